#include "window/DeviceImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tanrelo {

namespace {

// Looks up n indexed pixels, eight at a time. Most of the area is paper
// between the grid lines: each block of eight is copied in the colour of its
// first pixel, and only the pixels that differ from it (a grid line, a dot)
// are looked up one by one.
void ToColors(const uchar* from, QRgb* to, int n, const TDeviceRows::Colors& colors) {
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

// w 256ths of a and the rest of b, channel by channel, rounded.
inline QRgb Blend(QRgb a, QRgb b, std::uint32_t w) {
  if (a == b) return a;
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * w + (b & 0xFF00FFu) * v + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0xFF00u) * w + (b & 0xFF00u) * v + 0x8000u) >> 8) & 0xFF00u;
  return 0xFF000000u | rb | g;
}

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
  TDeviceRows rows(picture, scale, offset);
  QImage image(rows.Width(), rows.Height(), QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  rows.SetColumns(0, rows.Width());
  for (int y = 0; y < rows.Height(); ++y) rows.Row(y, reinterpret_cast<QRgb*>(image.scanLine(y)));
  return image;
}

TDeviceRows::TDeviceRows(const TPicture& picture, double scale, QPointF offset)
    : picture_(picture),
      identity_(scale == 1.0 && offset.x() == 0.0 && offset.y() == 0.0),
      width_(picture.Width()),
      height_(picture.Height()) {
  const std::vector<TColor>& table = picture.ColorTable();
  for (std::size_t k = 0; k < table.size() && k < colors_.one.size(); ++k) {
    colors_.one[k] = qRgb(table[k].R, table[k].G, table[k].B);
    colors_.eight[k].fill(colors_.one[k]);
  }
  if (identity_) return;
  columns_ = DeviceCoverage(picture.Width(), scale, offset.x());
  rows_ = DeviceCoverage(picture.Height(), scale, offset.y());
  width_ = static_cast<int>(columns_.size());
  height_ = static_cast<int>(rows_.size());
  line_.resize(static_cast<std::size_t>(picture.Width()));
}

void TDeviceRows::SetColumns(int left, int right) {
  left_ = left;
  right_ = right;
  if (identity_) return;
  for (Across& a : across_) {
    a.row = -1;
    a.pixels.resize(static_cast<std::size_t>(right - left));
  }
}

void TDeviceRows::Row(int y, QRgb* to) {
  const int n = right_ - left_;
  if (identity_) {
    ToColors(Bits(y) + left_, to, n, colors_);
    return;
  }
  const TCoverage c = rows_[static_cast<std::size_t>(y)];
  const QRgb* a = Resampled(c.First);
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

const std::uint8_t* TDeviceRows::Bits(int row) const {
  return picture_.Bits() + static_cast<std::size_t>(row) * picture_.BytesPerLine();
}

bool TDeviceRows::SameRows(int a, int b) const {
  return std::memcmp(Bits(a), Bits(b), static_cast<std::size_t>(picture_.Width())) == 0;
}

const QRgb* TDeviceRows::Resampled(int row) {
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

}  // namespace tanrelo
