#include "window/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>
#include <bit>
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

}  // namespace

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
  // Copied to the screen through a small 32-bit band, a few rows at a time,
  // so that no 32-bit copy of the whole area is ever made.
  const QRect area = event->rect() & QRect(0, 0, picture_.Width(), picture_.Height());
  if (area.isEmpty()) return;
  QPainter p(this);
  constexpr int kBandRows = 32;
  if (band_.width() < area.width()) band_ = QImage(picture_.Width(), kBandRows, QImage::Format_RGB32);
  Colors colors;
  const std::vector<TColor>& table = picture_.ColorTable();
  for (std::size_t k = 0; k < table.size(); ++k) {
    colors.one[k] = qRgb(table[k].R, table[k].G, table[k].B);
    colors.eight[k].fill(colors.one[k]);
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
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers the second press of a double click here; it is a press too.
  const QPoint at = event->position().toPoint();
  emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

}  // namespace tanrelo
