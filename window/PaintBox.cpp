#include "window/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "window/Canvas.h"

namespace tanrelo {

namespace {

// An indexed image's colours: one pixel, and eight pixels in a row, of each.
struct Colors {
  std::array<QRgb, 256> one{};
  std::array<std::array<QRgb, 8>, 256> eight{};
};

// Looks up n indexed pixels, eight at a time. Most of the area is paper
// between the grid lines: each block of eight is copied in the colour of its
// first pixel, and only the pixels that differ from it (a grid line, a dot)
// are looked up one by one.
void ToColors(const uchar* from, QRgb* to, int n, const Colors& colors) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {  // byte k of a block is pixel x + k
    for (; x + 8 <= n; x += 8) {
      std::uint64_t block;
      std::memcpy(&block, from + x, sizeof block);
      const auto first = static_cast<uchar>(block);
      std::memcpy(to + x, colors.eight[first].data(), sizeof(colors.eight[first]));
      // The bytes that differ from the first, as set bits.
      for (std::uint64_t differ = block ^ (first * std::uint64_t{0x0101010101010101u}); differ != 0;) {
        const int k = std::countr_zero(differ) / 8;
        to[x + k] = colors.one[from[x + k]];
        differ &= ~(std::uint64_t{0xFFu} << (8 * k));
      }
    }
  }
  for (; x < n; ++x) to[x] = colors.one[from[x]];
}

Colors ColorsOf(const TPicture& picture) {
  Colors colors;
  const std::vector<TColor>& table = picture.ColorTable();
  for (std::size_t k = 0; k < table.size() && k < colors.one.size(); ++k) {
    colors.one[k] = qRgb(table[k].R, table[k].G, table[k].B);
    colors.eight[k].fill(colors.one[k]);
  }
  return colors;
}

// w 256ths of a and the rest of b, channel by channel, rounded.
inline QRgb Blend(QRgb a, QRgb b, std::uint32_t w) {
  if (a == b) return a;
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * w + (b & 0xFF00FFu) * v + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0xFF00u) * w + (b & 0xFF00u) * v + 0x8000u) >> 8) & 0xFF00u;
  return 0xFF000000u | rb | g;
}

// The picture on device pixels, one device row at a time: a device row
// blends the two picture rows it covers, each first resampled across the
// device columns [left, right). The rows are asked for top to bottom, so
// the last two resampled picture rows are all that is kept.
class DeviceRows {
 public:
  DeviceRows(const TPicture& picture, const Colors& colors, double scale, QPointF offset)
      : picture_(picture),
        colors_(colors),
        columns_(DeviceCoverage(picture.Width(), scale, offset.x())),
        rows_(DeviceCoverage(picture.Height(), scale, offset.y())),
        line_(static_cast<std::size_t>(picture.Width())) {}

  int Width() const { return static_cast<int>(columns_.size()); }
  int Height() const { return static_cast<int>(rows_.size()); }

  // Columns [left, right) of the rows asked for from now on.
  void SetColumns(int left, int right) {
    left_ = left;
    right_ = right;
    for (Across& a : across_) {
      a.row = -1;
      a.pixels.resize(static_cast<std::size_t>(right - left));
    }
  }

  // Device row y (0 <= y < Height()), columns [left, right), into `to`.
  void Row(int y, QRgb* to) {
    const TCoverage c = rows_[static_cast<std::size_t>(y)];
    const QRgb* a = Resampled(c.First);
    const int n = right_ - left_;
    if (c.Weight == 256) {
      std::memcpy(to, a, static_cast<std::size_t>(n) * sizeof(QRgb));
      return;
    }
    // Most rows are paper and grid like the row below them.
    if (SameRows(c.First, c.First + 1)) {
      std::memcpy(to, a, static_cast<std::size_t>(n) * sizeof(QRgb));
      return;
    }
    const QRgb* b = Resampled(c.First + 1);
    const auto w = static_cast<std::uint32_t>(c.Weight);
    for (int x = 0; x < n; ++x) to[x] = Blend(a[x], b[x], w);
  }

 private:
  struct Across {
    int row = -1;
    std::vector<QRgb> pixels;
  };

  const std::uint8_t* Bits(int row) const {
    return picture_.Bits() + static_cast<std::size_t>(row) * picture_.BytesPerLine();
  }
  bool SameRows(int a, int b) const {
    return std::memcmp(Bits(a), Bits(b), static_cast<std::size_t>(picture_.Width())) == 0;
  }

  const QRgb* Resampled(int row) {
    for (Across& a : across_) {
      if (a.row == row) return a.pixels.data();
    }
    Across& a = across_[0].row < across_[1].row ? across_[0] : across_[1];
    const Across& other = &a == &across_[0] ? across_[1] : across_[0];
    a.row = row;
    if (other.row >= 0 && SameRows(row, other.row)) {
      a.pixels = other.pixels;
      return a.pixels.data();
    }
    ToColors(Bits(row), line_.data(), picture_.Width(), colors_);
    QRgb* out = a.pixels.data();
    for (int x = left_; x < right_; ++x) {
      const TCoverage c = columns_[static_cast<std::size_t>(x)];
      const QRgb first = line_[static_cast<std::size_t>(c.First)];
      *out++ = c.Weight == 256 ? first
                               : Blend(first, line_[static_cast<std::size_t>(c.First) + 1],
                                       static_cast<std::uint32_t>(c.Weight));
    }
    return a.pixels.data();
  }

  const TPicture& picture_;
  const Colors& colors_;
  std::vector<TCoverage> columns_;
  std::vector<TCoverage> rows_;
  std::vector<QRgb> line_;
  Across across_[2];
  int left_ = 0;
  int right_ = 0;
};

// A scale and an offset as the coverage measures them, in 256ths.
double In256ths(double v) { return std::round(v * 256.0) / 256.0; }

}  // namespace

std::vector<TCoverage> DeviceCoverage(std::int32_t n, double scale, double offset) {
  std::vector<TCoverage> out;
  if (n <= 0) return out;
  if (!(scale >= 1.0) || !std::isfinite(scale)) scale = 1.0;
  if (!(offset >= 0.0 && offset < 1.0)) offset = 0.0;
  // Edge k of the picture's pixels (the left edge of pixel k), in 256ths of
  // a device pixel.
  auto edge = [&](std::int64_t k) {
    return std::llround((offset + static_cast<double>(k) * scale) * 256.0);
  };
  const std::int64_t end = edge(n);
  out.resize(static_cast<std::size_t>((end + 255) / 256));
  std::int32_t first = 0;
  std::int64_t right = edge(1);
  for (std::size_t d = 0; d < out.size(); ++d) {
    const std::int64_t left = 256 * static_cast<std::int64_t>(d);
    while (first < n - 1 && right <= left) right = edge(++first + 1);
    // A pixel is at least one device pixel wide, so a device pixel reaches
    // into two picture pixels at most; beyond the last, it is the last's.
    const std::int64_t w = first == n - 1 ? 256 : std::min<std::int64_t>(right, left + 256) - left;
    out[d] = TCoverage{first, static_cast<std::int32_t>(w)};
  }
  return out;
}

QImage DeviceImage(const TPicture& picture, double scale, QPointF offset) {
  if (picture.Width() <= 0 || picture.Height() <= 0) return QImage();
  const Colors colors = ColorsOf(picture);
  DeviceRows rows(picture, colors, scale, offset);
  QImage image(rows.Width(), rows.Height(), QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  rows.SetColumns(0, rows.Width());
  for (int y = 0; y < rows.Height(); ++y) rows.Row(y, reinterpret_cast<QRgb*>(image.scanLine(y)));
  return image;
}

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

bool PaintBox::EnsurePicture() {
  if (picture_.Width() == width() && picture_.Height() == height() && !image_.isNull()) return false;
  picture_ = TPicture(width(), height(), ToTColor(color_));
  Wrap();
  return true;
}

void PaintBox::Wrap() {
  // A new image object each time: a copy that someone still holds keeps the
  // old one, and changing a shared image would make Qt copy the pixels away.
  image_ = QImage(picture_.Bits(), picture_.Width(), picture_.Height(),
                  static_cast<qsizetype>(picture_.BytesPerLine()), QImage::Format_Indexed8);
  QList<QRgb> colors;
  for (const TColor& c : picture_.ColorTable()) colors.append(qRgb(c.R, c.G, c.B));
  image_.setColorTable(colors);
}

TPicture& PaintBox::Picture() {
  if (EnsurePicture()) painted_ = false;
  return picture_;
}

const QImage& PaintBox::Image() {
  Picture();
  if (image_.colorCount() != static_cast<int>(picture_.ColorTable().size())) Wrap();
  return image_;
}

void PaintBox::Flush() {
  // One update request per batch of drawing: Qt copies the whole area at
  // the next paint.
  if (inPaint_ || updatePending_) return;
  updatePending_ = true;
  update();
}

void PaintBox::paintEvent(QPaintEvent* event) {
  updatePending_ = false;
  // First shown, or the picture was lost: the owner draws everything again.
  if (EnsurePicture() || !painted_) {
    painted_ = true;
    picture_.Brush.Color = ToTColor(color_);
    // Reset even when a receiver throws, or no later drawing would reach the screen.
    const QScopedValueRollback<bool> painting(inPaint_, true);
    emit paint();
  }
  const QRect area = event->rect() & QRect(0, 0, picture_.Width(), picture_.Height());
  if (area.isEmpty()) return;
  QPainter p(this);
  constexpr int kBandRows = 32;
  const Colors colors = ColorsOf(picture_);
  // Where the area lies on the device: a scale and the device position of
  // its top left corner, which need not be a whole device pixel.
  const QTransform& device = p.deviceTransform();
  const double scale = In256ths(device.m11());
  if (device.type() > QTransform::TxScale || device.m22() != device.m11() || scale <= 1.0) {
    // Copied to the screen through a small 32-bit band, a few rows at a
    // time, so that no 32-bit copy of the whole area is ever made.
    if (band_.width() < area.width() || band_.devicePixelRatio() != 1.0) {
      band_ = QImage(picture_.Width(), kBandRows, QImage::Format_RGB32);
    }
    const std::uint8_t* bits = picture_.Bits();
    const std::size_t stride = picture_.BytesPerLine();
    for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
      const int rows = std::min(kBandRows, area.bottom() - top + 1);
      for (int r = 0; r < rows; ++r) {
        ToColors(bits + static_cast<std::size_t>(top + r) * stride + static_cast<std::size_t>(area.left()),
                 reinterpret_cast<QRgb*>(band_.scanLine(r)), area.width(), colors);
      }
      p.drawImage(QPoint(area.left(), top), band_, QRect(0, 0, area.width(), rows));
    }
    return;
  }
  // Scaled: the band holds device pixels, and lies on whole device pixels.
  const QPointF origin(In256ths(device.dx()), In256ths(device.dy()));
  const QPointF start(std::floor(origin.x()), std::floor(origin.y()));
  const QPointF offset = origin - start;
  DeviceRows rows(picture_, colors, scale, offset);
  // The device pixels that the part to repaint touches.
  auto from = [scale](double off, int v) { return static_cast<int>(std::floor(off + v * scale)); };
  auto to = [scale](double off, int v, int limit) {
    return std::min(limit, static_cast<int>(std::ceil(off + v * scale)));
  };
  const int left = from(offset.x(), area.left());
  const int right = to(offset.x(), area.right() + 1, rows.Width());
  const int top = from(offset.y(), area.top());
  const int bottom = to(offset.y(), area.bottom() + 1, rows.Height());
  if (left >= right || top >= bottom) return;
  rows.SetColumns(left, right);
  if (band_.width() < right - left || band_.devicePixelRatio() != scale) {
    band_ = QImage(rows.Width(), kBandRows, QImage::Format_RGB32);
    band_.setDevicePixelRatio(scale);
  }
  for (int y = top; y < bottom; y += kBandRows) {
    const int n = std::min(kBandRows, bottom - y);
    for (int r = 0; r < n; ++r) rows.Row(y + r, reinterpret_cast<QRgb*>(band_.scanLine(r)));
    const QPointF at((start.x() + left - device.dx()) / device.m11(), (start.y() + y - device.dy()) / device.m11());
    p.drawImage(at, band_, QRectF(0, 0, right - left, n));
  }
}

QPoint PaintBox::PixelAt(const QMouseEvent& event) const {
  // Qt hands a widget the pointer's position rounded to a whole logical
  // pixel; the window's own position of it keeps the fraction that tells
  // which device pixel the pointer is on. An event made without one (its
  // window position no nearer than that rounding) keeps its own position.
  QPointF at = event.position();
  const QPointF inWindow = event.scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
  if (std::abs(inWindow.x() - at.x()) <= 0.5 && std::abs(inWindow.y() - at.y()) <= 0.5) at = inWindow;
  // The position is the top left corner of the device pixel under the
  // pointer; its centre decides.
  const double half = 0.5 / std::max(1.0, devicePixelRatioF());
  return QPoint(static_cast<int>(std::floor(at.x() + half)), static_cast<int>(std::floor(at.y() + half)));
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = PixelAt(*event);
  emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers the second press of a double click here; it is a press too.
  const QPoint at = PixelAt(*event);
  emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

}  // namespace tanrelo
