// The class's picture: its dots and fixed points on the very pixels the
// learner's own drawing gives them, the revealed curve through the worked
// curves' known points, and nothing drawn off the picture at any zoom.
#include "picture/ClassPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "exercise/DirectrixKeypad.h"
#include "exercise/Keypad.h"
#include "picture/DirectrixDrawing.h"
#include "picture/PlaneDrawing.h"

#include "RecordedStrip.h"

namespace tanrelo {
namespace {

using lesson::ClassTask;
using lesson::TaskKind;
using picture_tests::RecordedStrip;

constexpr ClassTask kEllipse{TaskKind::Foci, -3, 0, 3, 0, kKyoriModeWa, 10};
constexpr ClassTask kHyperbola{TaskKind::Foci, -3, 0, 3, 0, kKyoriModeSa, 4};
constexpr ClassTask kParabola{TaskKind::Directrix, 0, 2, -2, 0, directrix::kSenY, 10};
constexpr ClassTask kSteep{TaskKind::Directrix, 0, 2, -2, 0, directrix::kSenY, 20};   // e = 2
constexpr ClassTask kSideways{TaskKind::Directrix, 2, 0, -2, 0, directrix::kSenX, 10};  // ℓ x＝−2

// Hits on and near the worked curves, and a few off the area at the widest
// zoom (their dots are clipped, in part or whole).
const std::vector<TRealPoint> kHits{{5.0f, 0.0f},    {0.0f, -4.0f},    {-4.0f, 2.4f},    {2.97f, 3.21f},
                                    {4.0f, 2.0f},    {-4.0f, 2.0f},    {0.0f, 0.0f},     {-0.03f, -0.64f},
                                    {17.97f, 18.0f}, {-18.0f, -17.8f}, {9.0f, -18.03f},  {-25.0f, 0.0f}};

// Where two pictures differ, as "(x, y)" of the first few pixels.
std::string Differences(const TPicture& a, const TPicture& b) {
  std::string out;
  int count = 0;
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) == b.Pixel(x, y)) continue;
      if (++count <= 8) out += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    }
  }
  return count == 0 ? out : out + std::to_string(count) + " pixels";
}

constexpr std::int32_t kSpans[] = {4, 11, 20, 36};

TEST(ClassPicture, TwoFociDrawnAsTheLearnersDrawingDrawsThem) {
  for (std::int32_t span : kSpans) {
    SCOPED_TRACE(span);
    Exercise exercise;
    ExerciseState& s = exercise.State;
    s.ViewSpan = span;
    s.F1 = {-3.0f, 0.0f};
    s.F2 = {3.0f, 0.0f};
    s.F1XState = s.F1YState = s.F2XState = s.F2YState = kEntered;
    for (const TRealPoint& hit : kHits) s.Zanzo[static_cast<std::size_t>(++s.ZanzoCount)] = hit;
    TPicture learner{kPaintBoxWidth, kPaintBoxHeight, clWhite};
    RecordedStrip strip;
    TPlaneDrawing{exercise, learner, strip}.PaintBox1Paint();

    const TPicture picture = DrawClassPicture(kEllipse, span, kHits, false);
    ASSERT_EQ(picture.Width(), learner.Width());
    ASSERT_EQ(picture.Height(), learner.Height());
    EXPECT_EQ(Differences(picture, learner), "");
  }
  // The first hit, (5, 0) at span 20: a maroon plus round (495, 330).
  const TPicture picture = DrawClassPicture(kEllipse, 20, kHits, false);
  for (auto [x, y] : {std::pair{495, 330}, {494, 330}, {496, 330}, {495, 329}, {495, 331}}) {
    EXPECT_EQ(picture.Pixel(x, y), clMaroon) << x << " " << y;
  }
  EXPECT_EQ(picture.Pixel(494, 329), clWhite);
}

TEST(ClassPicture, FocusAndDirectrixDrawnAsTheLearnersDrawingDrawsThem) {
  for (const ClassTask& task : {kParabola, kSideways}) {
    for (std::int32_t span : kSpans) {
      SCOPED_TRACE(std::to_string(task.Mode) + " " + std::to_string(span));
      directrix::Exercise exercise;
      directrix::ExerciseState& s = exercise.State;
      s.ViewSpan = span;
      s.FXState = s.FYState = kEntered;
      s.F = {static_cast<float>(task.A), static_cast<float>(task.B)};
      s.SenState = directrix::kSenComplete;
      s.Sen = {task.Mode, static_cast<float>(task.C)};
      s.LayerCount = 1;
      directrix::ZanzoLayer& layer = s.Layers[0];
      layer.RisinrituTenths = task.Value;
      for (const TRealPoint& hit : kHits) layer.Zanzo[static_cast<std::size_t>(layer.ZanzoCount++)] = hit;
      TPicture learner{kPaintBoxWidth, kPaintBoxHeight, clWhite};
      RecordedStrip strip{directrix::kResultBox};
      directrix::TDirectrixDrawing{exercise, learner, strip}.PaintBox1Paint();

      EXPECT_EQ(Differences(DrawClassPicture(task, span, kHits, false), learner), "");
    }
  }
}

TEST(ClassPicture, WithoutATaskOnlyTheGridAndTheDots) {
  const TPicture picture = DrawClassPicture(std::nullopt, 20, kHits, true);
  const TPicture grid = DrawClassPicture(std::nullopt, 20, {}, true);
  std::set<std::tuple<int, int, int>> colours;
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const TColor c = picture.Pixel(x, y);
      colours.insert({c.R, c.G, c.B});
      if (grid.Pixel(x, y) != c) {
        EXPECT_EQ(c, clMaroon) << x << " " << y;
      }
    }
  }
  // (0, 0) is a hit: the origin is maroon; no fixed point, no curve.
  EXPECT_EQ(picture.Pixel(330, 330), clMaroon);
  EXPECT_EQ(picture.Pixel(231, 330), clBlack);  // F1 (-3, 0) would be here
  EXPECT_EQ(colours, (std::set<std::tuple<int, int, int>>{{255, 255, 255}, {192, 192, 192}, {0, 0, 0}, {128, 0, 0}}));
}

// Whether a pixel of the curve's colour lies within `reach` pixels (in x and
// in y) of the plane's point at the span.
bool CurveNear(const TPicture& picture, std::int32_t span, TRealPoint p, std::int32_t reach) {
  const TPoint d = ZahyoRtoPoint(Plane(span, kDrawingArea).ZahyotoDot(p));
  for (std::int32_t y = d.Y - reach; y <= d.Y + reach; ++y) {
    for (std::int32_t x = d.X - reach; x <= d.X + reach; ++x) {
      if (x >= 0 && y >= 0 && x < picture.Width() && y < picture.Height() && picture.Pixel(x, y) == kClassCurveColor) {
        return true;
      }
    }
  }
  return false;
}

TEST(ClassPicture, RevealedCurvePassesThroughTheKnownPoints) {
  struct Case {
    const char* name;
    ClassTask task;
    std::vector<TRealPoint> on;   // points of the curve
    std::vector<TRealPoint> off;  // points well inside or outside it
  };
  const Case cases[] = {
      {"ellipse", kEllipse, {{5, 0}, {-5, 0}, {0, 4}, {0, -4}}, {{0, 0}, {3, 0}, {6, 0}, {0, 5}}},
      {"hyperbola", kHyperbola, {{2, 0}, {-2, 0}, {3, 2.5f}}, {{0, 0}, {3, 0}, {0, 4}}},
      {"parabola", kParabola, {{0, 0}, {4, 2}, {-4, 2}}, {{0, 2}, {0, -1}, {4, 0}}},
      {"e = 2", kSteep, {{0, -2.0f / 3}, {0, -6}}, {{0, 2}, {0, -3}, {0, -9}}},
      {"x＝−2", kSideways, {{0, 0}, {2, 4}, {2, -4}}, {{2, 0}, {-1, 0}, {0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPicture picture = DrawClassPicture(c.task, 20, {}, true);
    for (TRealPoint p : c.on) EXPECT_TRUE(CurveNear(picture, 20, p, 1)) << p.X << " " << p.Y;
    for (TRealPoint p : c.off) EXPECT_FALSE(CurveNear(picture, 20, p, 4)) << p.X << " " << p.Y;
    EXPECT_FALSE(CurveNear(DrawClassPicture(c.task, 20, {}, false), 20, c.on.front(), 1)) << "hidden";
  }
}

// How many pixels of the curve's colour a row (or, with column set, a
// column) of the picture holds.
int CurveCount(const TPicture& picture, std::int32_t at, bool column) {
  int count = 0;
  for (std::int32_t i = 0; i < picture.Width(); ++i) {
    count += (column ? picture.Pixel(at, i) : picture.Pixel(i, at)) == kClassCurveColor ? 1 : 0;
  }
  return count;
}

TEST(ClassPicture, EveryZoomSpanDrawsOnThePictureOnly) {
  // At span 20 the hyperbola leaves the area through its top and bottom rows
  // (x = ±9.17 at y = ±10) and the sideways parabola through its last
  // column (y = ±8.94 at x = 10): the edges are marked as any other pixel.
  const TPicture hyperbola = DrawClassPicture(kHyperbola, 20, {}, true);
  EXPECT_GE(CurveCount(hyperbola, 0, false), 2);
  EXPECT_GE(CurveCount(hyperbola, 659, false), 2);
  EXPECT_GE(CurveCount(DrawClassPicture(kSideways, 20, {}, true), 659, true), 2);
  // At span 4 (±2 across) the ellipse (±5, ±4) lies wholly off the area.
  const TPicture small = DrawClassPicture(kEllipse, 4, {}, true);
  for (std::int32_t y = 0; y < small.Height(); ++y) EXPECT_EQ(CurveCount(small, y, false), 0) << y;

  // Every span the zoom bar gives, every kind, hits off the area: the
  // picture keeps the area's size and the colours of the picture alone.
  std::set<std::int32_t> spans;
  for (std::int32_t position = 0; position <= 100; ++position) spans.insert(PositiontoSpan(position));
  ASSERT_GT(spans.size(), 10u);
  for (std::int32_t span : spans) {
    for (const ClassTask& task : {kEllipse, kHyperbola, kParabola, kSteep, kSideways}) {
      SCOPED_TRACE(std::to_string(span) + " " + std::to_string(task.Mode) + " " + std::to_string(task.Value));
      const TPicture picture = DrawClassPicture(task, span, kHits, true);
      ASSERT_EQ(picture.Width(), kDrawingArea.Width);
      ASSERT_EQ(picture.Height(), kDrawingArea.Height);
      EXPECT_LE(picture.ColorTable().size(), 6u);
    }
  }
}

}  // namespace
}  // namespace tanrelo
