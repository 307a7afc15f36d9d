/*
 * Writes rectangles, lines and dots straight into an image's pixel memory. Each public call clips
 * to the image and picks 8-bit indexed or 32-bit pixel code by the image's format. For an indexed
 * image, the colour becomes a table index once, before any pixel is written. Solid runs go through
 * FillRun, vertical lines step down by the row stride, slanted lines follow Bresenham, and dots
 * test each pixel of a square against a circle.
 */
#include "window/Raster.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tanrelo::raster {
namespace {

// The image's rows, looked up once per operation (QImage::scanLine checks
// for a shared copy on every call).
template <typename Pixel>
class Rows {
 public:
  explicit Rows(QImage& image) : bits_(image.bits()), stride_(image.bytesPerLine()) {}
  Pixel* operator[](int y) const { return reinterpret_cast<Pixel*>(bits_ + stride_ * y); }
  // QImage rows are padded to a multiple of 4 bytes, so the stride divides exactly for 32-bit
  // pixels; for bytes the step is the stride itself.
  qsizetype Step() const { return stride_ / static_cast<qsizetype>(sizeof(Pixel)); }

 private:
  uchar* bits_;
  qsizetype stride_;
};

// Writes n pixels of one value from p on: a copy from a row of that colour,
// which the C library does with wide stores.
void FillRun(QRgb* p, int n, QRgb color) {
  // Kept per thread and rebuilt only when the colour changes or a longer run is asked for. Filling
  // 200-pixel rows in red builds one 1024-entry red row, and every later row copies from it.
  static thread_local std::vector<QRgb> pattern;
  if (pattern.empty() || pattern.front() != color || pattern.size() < static_cast<std::size_t>(n)) {
    pattern.assign(std::max<std::size_t>(static_cast<std::size_t>(n), 1024), color);
  }
  std::memcpy(p, pattern.data(), static_cast<std::size_t>(n) * sizeof(QRgb));
}

void FillRun(uchar* p, int n, uchar index) { std::memset(p, index, static_cast<std::size_t>(n)); }

template <typename Pixel>
void FillRectOf(QImage& image, const QRect& r, Pixel value) {
  // For an indexed image the value passed is the table index, for a 32-bit one the pixel itself.
  if (r == image.rect()) {
    image.fill(static_cast<uint>(value));  // Qt's vectorised fill
    return;
  }
  const Rows<Pixel> rows(image);
  for (int y = r.top(); y <= r.bottom(); ++y) FillRun(rows[y] + r.left(), r.width(), value);
}

template <typename Pixel>
void LineOf(QImage& image, QPoint a, QPoint b, Pixel value) {
  const int w = image.width();
  const int h = image.height();
  const Rows<Pixel> rows(image);
  if (a.x() == b.x()) {  // vertical: the grid's columns
    if (a.x() < 0 || a.x() >= w) return;
    const int y0 = std::max(std::min(a.y(), b.y()), 0);
    const int y1 = std::min(std::max(a.y(), b.y()), h - 1);
    if (y0 > y1) return;
    Pixel* px = rows[y0] + a.x();
    const qsizetype step = rows.Step();
    for (int y = y0; y <= y1; ++y, px += step) *px = value;
    return;
  }
  if (a.y() == b.y()) {  // horizontal: the grid's rows
    if (a.y() < 0 || a.y() >= h) return;
    const int x0 = std::max(std::min(a.x(), b.x()), 0);
    const int x1 = std::min(std::max(a.x(), b.x()), w - 1);
    if (x0 > x1) return;
    FillRun(rows[a.y()] + x0, x1 - x0 + 1, value);
    return;
  }
  // Bresenham over the whole line, plotting the pixels on the image. The
  // program's slanted lines (the path) are a few thousand pixels at most.
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(b.x()) - a.x());
  const std::int64_t dy = -std::llabs(static_cast<std::int64_t>(b.y()) - a.y());
  const int sx = a.x() < b.x() ? 1 : -1;
  const int sy = a.y() < b.y() ? 1 : -1;
  // From (0,0) to (3,1): dx 3, dy -1, err 2. The loop plots (0,0), (1,0), (2,1) and (3,1),
  // stepping y only when e2 <= dx.
  std::int64_t err = dx + dy;
  int x = a.x();
  int y = a.y();
  for (;;) {
    if (x >= 0 && x < w && y >= 0 && y < h) rows[y][x] = value;
    if (x == b.x() && y == b.y()) break;
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

template <typename Pixel>
void DotOf(QImage& image, QPoint centre, int width, Pixel value) {
  const int w = image.width();
  const int h = image.height();
  const Rows<Pixel> rows(image);
  // Width 5 gives reach 2 and r2 16, so (1,1) is kept (8) and (2,1) is not (20). This gives 13
  // pixels. An even width keeps the reach of the odd width below it but a larger r2, so width 4
  // fills the whole 3 by 3 square.
  const int reach = (width - 1) / 2;
  const int r2 = (width - 1) * (width - 1);  // (2 * distance)^2 compared with (width - 1)^2
  for (int dy = -reach; dy <= reach; ++dy) {
    const int y = centre.y() + dy;
    if (y < 0 || y >= h) continue;
    Pixel* row = rows[y];
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = centre.x() + dx;
      if (x < 0 || x >= w || 4 * (dx * dx + dy * dy) > r2) continue;
      row[x] = value;
    }
  }
}

bool Indexed(const QImage& image) { return image.format() == QImage::Format_Indexed8; }

}  // namespace

uchar ColorIndex(QImage& image, QRgb color) {
  const int count = image.colorCount();
  for (int i = 0; i < count; ++i) {
    // An exact match compares the whole QRgb, alpha included; the nearest-colour search below
    // weighs red, green and blue only.
    if (image.color(i) == color) return static_cast<uchar>(i);
  }
  if (count < 256) {
    image.setColorCount(count + 1);
    image.setColor(count, color);
    return static_cast<uchar>(count);
  }
  int best = 0;
  int bestDistance = INT32_MAX;
  for (int i = 0; i < count; ++i) {
    const QRgb c = image.color(i);
    const int dr = qRed(c) - qRed(color);
    const int dg = qGreen(c) - qGreen(color);
    const int db = qBlue(c) - qBlue(color);
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly less, so on a tie the lower index wins. The largest distance, 3 × 255², fits easily
    // in an int.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uchar>(best);
}

void FillRect(QImage& image, const QRect& rect, QRgb color) {
  // Clipped before ColorIndex, so an empty or off-image rectangle adds no colour to an indexed
  // table.
  const QRect r = rect & image.rect();
  if (r.isEmpty()) return;
  if (Indexed(image)) {
    FillRectOf<uchar>(image, r, ColorIndex(image, color));
  } else {
    FillRectOf<QRgb>(image, r, color);
  }
}

void Line(QImage& image, QPoint a, QPoint b, QRgb color) {
  if (image.width() == 0 || image.height() == 0) return;
  if (Indexed(image)) {
    // The colour is looked up, and possibly added, even when the whole line lies off the image.
    LineOf<uchar>(image, a, b, ColorIndex(image, color));
  } else {
    LineOf<QRgb>(image, a, b, color);
  }
}

void Dot(QImage& image, QPoint centre, int width, QRgb color) {
  // Width 1 gives reach 0 and r2 0, so only the centre pixel is written.
  if (image.width() == 0 || image.height() == 0 || width < 1) return;
  if (Indexed(image)) {
    DotOf<uchar>(image, centre, width, ColorIndex(image, color));
  } else {
    DotOf<QRgb>(image, centre, width, color);
  }
}

}  // namespace tanrelo::raster
