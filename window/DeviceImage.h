// The drawing area's picture on device pixels: its colours looked up from the
// picture's table and, on a scaled screen, resampled.
//
// At a whole scale factor each pixel becomes a square of device pixels. At a
// fractional one each device pixel takes the colours of the picture pixels it
// covers, weighted by how much of it each covers (a box filter), so that every
// line one pixel wide gets the same weight wherever it lies: at 1.5 a full
// device pixel and a half-tone one, instead of one or two full ones by turns.
#pragma once

#include <QImage>
#include <QPointF>
#include <array>
#include <cstdint>
#include <vector>

#include "picture/Picture.h"

namespace tanrelo {

// How one axis of the picture falls on device pixels: for each device pixel,
// the first picture pixel that it covers and how much of it that one covers,
// in 256ths; the rest is the next picture pixel's. Device pixel 0 is the one
// in which the picture starts.
struct TCoverage {
  std::int32_t First;
  std::int32_t Weight;  // 1..256
};
// The coverage of `n` picture pixels (n >= 1) at `scale` device pixels each
// (scale >= 1), the first starting `offset` into device pixel 0 (0 <= offset
// < 1). The picture's edges are measured in 256ths of a device pixel, so each
// picture pixel covers the same total weight wherever it lies whenever scale
// and offset are multiples of 1/256 (1.25, 1.5, 1.75 ...). The parts of the
// first and last device pixels beyond the picture take its edge pixels.
std::vector<TCoverage> DeviceCoverage(std::int32_t n, double scale, double offset);

// The picture in the screen's colours (RGB32) as the drawing area shows it at
// `scale` (>= 1) device pixels per pixel, its top left corner lying `offset`
// into the first device pixel; the image has that device pixel ratio.
QImage DeviceImage(const TPicture& picture, double scale, QPointF offset = QPointF(0, 0));

// The picture on device pixels, one device row at a time, for a copy to the
// screen through a few rows: a device row blends the two picture rows it
// covers, each first resampled across the device columns [left, right). At
// scale 1 with no offset, device pixels are the picture's own and a row is
// only looked up. The rows are asked for top to bottom, so the last two
// resampled picture rows are all that is kept. The picture must outlive it
// and keep its size and colours meanwhile.
class TDeviceRows {
 public:
  TDeviceRows(const TPicture& picture, double scale, QPointF offset);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Columns [left, right) of the rows asked for from now on.
  void SetColumns(int left, int right);
  // Device row y (0 <= y < Height()), columns [left, right), into `to`.
  void Row(int y, QRgb* to);

  // The picture's colours: one pixel, and eight pixels in a row, of each.
  struct Colors {
    std::array<QRgb, 256> one{};
    std::array<std::array<QRgb, 8>, 256> eight{};
  };

 private:
  struct Across {
    int row = -1;
    std::vector<QRgb> pixels;
  };

  const std::uint8_t* Bits(int row) const;
  bool SameRows(int a, int b) const;
  const QRgb* Resampled(int row);

  const TPicture& picture_;
  Colors colors_;
  bool identity_;
  int width_;
  int height_;
  std::vector<TCoverage> columns_;
  std::vector<TCoverage> rows_;
  std::vector<QRgb> line_;
  Across across_[2];
  int left_ = 0;
  int right_ = 0;
};

}  // namespace tanrelo
