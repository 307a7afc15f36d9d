// TPicture: the drawing area's picture, one byte per pixel, with the pen and
// the brush that the program draws with.
//
// Each byte is an entry of the picture's colour table, which gains an entry
// for each new colour (at most 256; beyond that a colour is drawn in its
// nearest entry). Rows are BytesPerLine() apart, a multiple of four, so that
// a toolkit's indexed image can be laid over the very same bytes.
//
// The operations are those the program is written in: Rectangle, MoveTo and
// LineTo with a current position. Every pixel they set follows from integer
// end points alone (no antialiasing), and everything is clipped to the
// picture: coordinates far outside it are allowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exercise/Palette.h"
#include "exercise/Plane.h"

namespace tanrelo {

struct TPen {
  TColor Color = clBlack;
  std::int32_t Width = 1;
};

struct TBrush {
  TColor Color = clWhite;  // always solid
};

class TPicture {
 public:
  // An empty picture (0 x 0).
  TPicture() = default;
  // A picture of width x height pixels, all of colour paper.
  // Precondition: width and height are not negative.
  TPicture(std::int32_t width, std::int32_t height, TColor paper);

  TPen Pen;
  TBrush Brush;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::size_t BytesPerLine() const { return stride_; }
  const std::uint8_t* Bits() const { return bits_.data(); }
  std::uint8_t* Bits() { return bits_.data(); }
  const std::vector<TColor>& ColorTable() const { return colors_; }

  // The colour of pixel (x, y). Precondition: (x, y) lies on the picture.
  TColor Pixel(std::int32_t x, std::int32_t y) const;

  // The entry of color in the colour table, added if new; a full table gives
  // its nearest colour.
  std::uint8_t ColorIndex(TColor color);

  // Fills (left, top)..(right, bottom), right and bottom exclusive, with the
  // brush and outlines its outermost pixels with the pen (width 1).
  void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  void MoveTo(std::int32_t x, std::int32_t y);
  // A line of the pen's colour from the current position to (x, y), both end
  // points included (Bresenham's choice of pixels), which
  // becomes the current position. A line of length zero draws a round dot of
  // the pen's width centred on the pixel: the pixels whose centres lie within
  // (width - 1) / 2 of it, a plus of five pixels at width 3. A wider pen
  // draws that dot at every pixel of the line.
  void LineTo(std::int32_t x, std::int32_t y);
  TPoint PenPos() const { return pos_; }

 private:
  void Fill(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::uint8_t index);
  void Line(TPoint a, TPoint b, std::int32_t width, std::uint8_t index);
  void Dot(TPoint centre, std::int32_t width, std::uint8_t index);
  void Plot(std::int32_t x, std::int32_t y, std::uint8_t index) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) {
      bits_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x)] = index;
    }
  }

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> bits_;
  std::vector<TColor> colors_;
  TPoint pos_;
};

}  // namespace tanrelo
