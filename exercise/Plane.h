// The plane of the exercise and the pixels of the drawing area.
//
// Plane units: X to the right, Y upwards, origin at the centre of the drawing
// area. Pixels: X to the right, Y downwards, origin at the top left corner.
// The drawing area shows ViewSpan plane units across its width and across its
// height. Every real is stored in single precision; every intermediate is
// formed as an Extended (the x87 extended format's 64-bit significand, on
// every platform) and rounded once, where it is stored, in the order of
// operations written below.
#pragma once

#include <cassert>
#include <cstdint>

#include "exercise/Extended.h"

namespace tanrelo {

// A point of the plane in plane units, or a pixel position held as reals
// before it is rounded to whole pixels.
struct TRealPoint {
  float X = 0.0f;
  float Y = 0.0f;
  friend bool operator==(const TRealPoint&, const TRealPoint&) = default;
};

// A whole pixel of the drawing area.
struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The drawing area's size and the right and bottom edges of its client
// rectangle, read by the two mappings. The program's area is 660 x 660.
struct AreaGeometry {
  std::int32_t Width = 660;
  std::int32_t Height = 660;
  std::int32_t ClientRight = 660;
  std::int32_t ClientBottom = 660;
};

// The drawing area of the program.
inline constexpr AreaGeometry kDrawingArea{660, 660, 660, 660};

// Rounds to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Negative zero counts as not negative. The result is the low 32 bits of the
// truncated 64-bit value; arguments beyond the 64-bit range (and NaN) give 0.
std::int32_t Roundoff(Extended X);

// The point (X, Y).
TRealPoint ZahyoR(float X, float Y);

// Rounds a pixel position held as reals to whole pixels with Roundoff.
TPoint ZahyoRtoPoint(TRealPoint D);

// The distance AB in plane units: the root of the sum of the squares, all in
// the extended format, rounded once to single precision. Symmetric in A and B.
float Kyori(TRealPoint A, TRealPoint B);

// The view span for a position of the zoom scroll bar (0..100): 36 at 0,
// 20 at 51, 4 at 100.
std::int32_t PositiontoSpan(std::int32_t Position);

// The mapping between plane units and pixels at one view span on one drawing
// area. A small value: make one where it is needed from the current ViewSpan.
// In the formulas below X, Y are the coordinates of the point mapped, and
// S = ViewSpan, W, H = Width, Height, R, B = ClientRight, ClientBottom.
class Plane {
 public:
  // Precondition: ViewSpan, ClientRight and ClientBottom are not zero (the
  // mappings divide by them).
  Plane(std::int32_t viewSpan, AreaGeometry area) : span_(viewSpan), area_(area) {
    assert(viewSpan != 0 && area.ClientRight != 0 && area.ClientBottom != 0);
  }

  // Plane units to pixels: (R*X/S + W/2, B*(-Y)/S + H/2). Not clamped.
  TRealPoint ZahyotoDot(TRealPoint P) const;
  // Pixels to plane units: ((X - W/2)*S/R, -(Y - H/2)*S/B). The centre row
  // gives Y = -0.0.
  TRealPoint DottoZahyo(TRealPoint D) const;

  std::int32_t ViewSpan() const { return span_; }
  const AreaGeometry& Area() const { return area_; }

 private:
  std::int32_t span_;
  AreaGeometry area_;
};

}  // namespace tanrelo
