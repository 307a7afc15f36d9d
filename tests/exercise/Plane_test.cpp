// The plane of the exercise and the pixels of the drawing area: rounding,
// the zoom rule, the two mappings and the distance.
#include "exercise/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

#include "ExerciseAsserts.h"

namespace tanrelo {
namespace {

using exercise_asserts::SameFloat;
using exercise_asserts::SamePoint;
using exercise_asserts::Show;

std::string ShowLong(double x) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.25g", x);
  return buffer;
}

TEST(Roundoff, RoundsHalvesAwayFromZero) {
  static constexpr struct {
    double in;
    std::int32_t out;
  } kCases[] = {
      {0.5, 1},      {1.5, 2},       {2.5, 3},     {-0.5, -1},      {-1.5, -2},
      {-2.5, -3},    {0.4999, 0},    {-0.4999, 0}, {0.0, 0},        {-0.0, 0},
      {412.5, 413},  {-412.5, -413}, {247.5, 248}, {348.3333, 348}, {311.6667, 312},
      {1815.0, 1815}, {-1155.0, -1155},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("Roundoff(" + ShowLong(c.in) + ")");
    EXPECT_EQ(Roundoff(c.in), c.out);
  }
}

// The result is the low 32 bits of the truncated 64-bit value, and arguments
// beyond the 64-bit range give 0 instead of undefined behaviour.
TEST(Roundoff, KeepsTheLow32BitsOfWideValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    std::int32_t out;
  } cases[] = {
      {4294967296.0 + 7.0, 7},
      {-4294967296.0 - 7.0, -7},
      {2147483647.5, std::numeric_limits<std::int32_t>::min()},
      {1e30, 0},
      {-1e30, 0},
      {inf, 0},
      {-inf, 0},
      {nan, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Roundoff(" + ShowLong(c.in) + ")");
    EXPECT_EQ(Roundoff(c.in), c.out);
  }
}

TEST(PositiontoSpan, GivesTheSpanOfTheListedPositions) {
  static constexpr struct {
    std::int32_t position;
    std::int32_t span;
  } kCases[] = {
      {0, 36},  {1, 36},  {2, 35},  {10, 33}, {25, 28}, {45, 22}, {46, 21}, {48, 21}, {49, 20},
      {50, 20}, {51, 20}, {52, 19}, {55, 18}, {75, 12}, {90, 7},  {98, 5},  {99, 4},  {100, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    EXPECT_EQ(PositiontoSpan(c.position), c.span);
  }
}

// Every span 4..36 is reachable from the scroll bar and the span falls as the
// position grows; the ends and the multiples of 8 take one more or one fewer
// position than the others.
TEST(PositiontoSpan, ReachesEverySpanFrom4To36) {
  std::map<std::int32_t, int> positionsOfSpan;
  std::int32_t previous = PositiontoSpan(0);
  for (std::int32_t position = 0; position <= 100; ++position) {
    const std::int32_t span = PositiontoSpan(position);
    EXPECT_LE(span, previous) << "at position " << position;
    previous = span;
    ++positionsOfSpan[span];
  }
  ASSERT_EQ(positionsOfSpan.size(), 33u);
  EXPECT_EQ(positionsOfSpan.begin()->first, 4);
  EXPECT_EQ(positionsOfSpan.rbegin()->first, 36);
  for (const auto& [span, count] : positionsOfSpan) {
    const int expected = (span == 4 || span == 36) ? 2 : (span % 8 == 0) ? 4 : 3;
    EXPECT_EQ(count, expected) << "positions giving span " << span;
  }
}

TEST(Plane, ZahyotoDotPlacesPointsOfThePlane) {
  static constexpr struct {
    std::int32_t span;
    TRealPoint plane;
    TRealPoint dot;  // exact single-precision pixel position
    TPoint pixel;    // after ZahyoRtoPoint
  } kCases[] = {
      {20, {0, 0}, {330, 330}, {330, 330}},
      {20, {1, 0}, {363, 330}, {363, 330}},
      {20, {0, 1}, {330, 297}, {330, 297}},
      {20, {1, 1}, {363, 297}, {363, 297}},
      {20, {-9, 9}, {33, 33}, {33, 33}},
      {20, {9, -9}, {627, 627}, {627, 627}},
      // Halves round away from zero, so they are not placed symmetrically
      // about the centre pixel.
      {8, {1, 0}, {412.5f, 330}, {413, 330}},
      {8, {-1, 0}, {247.5f, 330}, {248, 330}},
      {8, {0, 1}, {330, 247.5f}, {330, 248}},
      {36, {1, 0}, {348.333343505859375f, 330}, {348, 330}},
      {36, {-1, 0}, {311.666656494140625f, 330}, {312, 330}},
      // One rounding of R*X/S + W/2: rounding the quotient -237.6 to single
      // precision first would give 92.399993896484375.
      {25, {-9, 9}, {92.40000152587890625f, 92.40000152587890625f}, {92, 92}},
      // Not clamped to the drawing area.
      {4, {9, -9}, {1815, 1815}, {1815, 1815}},
      {4, {-9, 9}, {-1155, -1155}, {-1155, -1155}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("span " + std::to_string(c.span) + ", plane point " + Show(c.plane));
    const TRealPoint dot = Plane(c.span, kDrawingArea).ZahyotoDot(c.plane);
    EXPECT_TRUE(SamePoint(dot, c.dot));
    EXPECT_EQ(ZahyoRtoPoint(dot), c.pixel);
  }
}

TEST(Plane, DottoZahyoTurnsPixelsIntoPlanePoints) {
  static constexpr struct {
    std::int32_t span;
    TRealPoint dot;
    TRealPoint plane;  // exact single-precision values
  } kCases[] = {
      {20, {0, 0}, {-10, 10}},
      {20, {330, 330}, {0.0f, -0.0f}},
      {20, {331, 329}, {0.0303030312061309814453125f, 0.0303030312061309814453125f}},
      {20, {659, 659}, {9.96969699859619140625f, -9.96969699859619140625f}},
      {36, {0, 0}, {-18, 18}},
      {4, {0, 0}, {-2, 2}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("span " + std::to_string(c.span) + ", pixel " + Show(c.dot));
    EXPECT_TRUE(SamePoint(Plane(c.span, kDrawingArea).DottoZahyo(c.dot), c.plane));
  }
}

// The centre row is Y = -0.0; it behaves as 0 wherever the program uses it.
TEST(Plane, CentreRowIsNegativeZeroThatActsAsZero) {
  const Plane plane(20, kDrawingArea);
  const TRealPoint p = plane.DottoZahyo(ZahyoR(429, 330));
  EXPECT_EQ(p.X, 3.0f);
  EXPECT_TRUE(std::signbit(p.Y));
  EXPECT_EQ(p.Y, 0.0f);
  EXPECT_EQ(ZahyoRtoPoint(plane.ZahyotoDot(p)), (TPoint{429, 330}));
  EXPECT_EQ(Roundoff(p.Y), 0);
}

// Width and ClientRight scale X, Height and ClientBottom scale Y: on an area
// that is not square each axis still spans ViewSpan units.
TEST(Plane, EachAxisUsesItsOwnSide) {
  const Plane plane(10, AreaGeometry{400, 200, 400, 200});
  EXPECT_TRUE(SamePoint(plane.DottoZahyo(ZahyoR(0, 0)), ZahyoR(-5, 5)));
  EXPECT_TRUE(SamePoint(plane.DottoZahyo(ZahyoR(400, 200)), ZahyoR(5, -5)));
  EXPECT_TRUE(SamePoint(plane.ZahyotoDot(ZahyoR(-5, 5)), ZahyoR(0, 0)));
  EXPECT_TRUE(SamePoint(plane.ZahyotoDot(ZahyoR(5, -5)), ZahyoR(400, 200)));
}

// A click mapped to the plane and back lands on the pixel that was clicked,
// at every span the scroll bar can give. Pixel (i, 659 - i) covers every
// column and every row.
TEST(Plane, EveryPixelSurvivesTheRoundTrip) {
  int failures = 0;
  for (std::int32_t span = 4; span <= 36; ++span) {
    const Plane plane(span, kDrawingArea);
    for (std::int32_t i = 0; i < 660; ++i) {
      const TPoint start{i, 659 - i};
      const TRealPoint p = plane.DottoZahyo(ZahyoR(static_cast<float>(start.X), static_cast<float>(start.Y)));
      const TPoint back = ZahyoRtoPoint(plane.ZahyotoDot(p));
      if (back != start && ++failures <= 10) {
        ADD_FAILURE() << "span " << span << ": pixel (" << start.X << ", " << start.Y << ") -> plane " << Show(p)
                      << " -> pixel (" << back.X << ", " << back.Y << ")";
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(Kyori, IsTheDistanceRoundedOnceToSinglePrecision) {
  static constexpr struct {
    TRealPoint a;
    TRealPoint b;
    float distance;
  } kCases[] = {
      {{0, 0}, {3, 4}, 5.0f},
      {{1, 2}, {4, 6}, 5.0f},
      {{-3, 0}, {3, 0}, 6.0f},
      {{0, 0}, {1, 1}, 1.41421353816986083984375f},
      {{-3, 0}, {0, 3}, 4.24264049530029296875f},
      {{2, -7}, {2, -7}, 0.0f},
      // A click at pixel (0, 13) at span 20 against F (0, -9): the difference
      // 18.606... of the Y coordinates is not a float, and rounding it before
      // squaring would give 21.1231021881103515625.
      {{0, -9}, {-10, 9.60606098175048828125f}, 21.123104095458984375f},
      // The same click with the axes swapped: the X difference 18.606... is
      // not a float either.
      {{-9, 0}, {9.60606098175048828125f, -10}, 21.123104095458984375f},
      // The squares are formed in extended precision: in single precision
      // they would overflow or vanish.
      {{0, 0}, {0x3p70f, 0x4p70f}, 0x5p70f},
      {{0, 0}, {0x3p-80f, 0x4p-80f}, 0x5p-80f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("Kyori" + Show(c.a) + Show(c.b));
    EXPECT_TRUE(SameFloat(Kyori(c.a, c.b), c.distance));
    EXPECT_TRUE(SameFloat(Kyori(c.b, c.a), c.distance));
  }
}

TEST(Kyori, IsSymmetricForClickedPoints) {
  const Plane plane(20, kDrawingArea);
  const TRealPoint fixed[] = {{-3, 0}, {3, 0}, {-9, 9}, {5, -4}};
  for (std::int32_t i = 0; i < 660; i += 7) {
    const TRealPoint p = plane.DottoZahyo(ZahyoR(static_cast<float>(i), static_cast<float>(659 - i)));
    for (const TRealPoint& f : fixed) {
      EXPECT_TRUE(SameFloat(Kyori(f, p), Kyori(p, f))) << "F " << Show(f) << ", P " << Show(p);
    }
  }
}

}  // namespace
}  // namespace tanrelo
