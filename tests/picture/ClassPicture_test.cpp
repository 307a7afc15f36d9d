// The class's picture: its dots and fixed points on the very pixels the
// learner's own drawing gives them, the revealed curve through the worked
// curves' known points, and nothing drawn off the picture at any zoom.
#include "picture/ClassPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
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

constexpr std::int32_t kSpans[] = {4, 11, 20, 36};

using Pixels = std::set<std::pair<std::int32_t, std::int32_t>>;

// The pixels where two pictures of one size differ.
Pixels Differences(const TPicture& a, const TPicture& b) {
  Pixels out;
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) out.insert({x, y});
    }
  }
  return out;
}

// The pixels of the picture whose squared distances from centre lie in
// [from2, to2].
Pixels Band(TPoint centre, std::int32_t from2, std::int32_t to2) {
  Pixels out;
  std::int32_t r = 0;
  while ((r + 1) * (r + 1) <= to2) ++r;
  for (std::int32_t y = std::max(centre.Y - r, 0); y <= std::min(centre.Y + r, kPaintBoxHeight - 1); ++y) {
    for (std::int32_t x = std::max(centre.X - r, 0); x <= std::min(centre.X + r, kPaintBoxWidth - 1); ++x) {
      const std::int32_t d2 = (x - centre.X) * (x - centre.X) + (y - centre.Y) * (y - centre.Y);
      if (d2 >= from2 && d2 <= to2) out.insert({x, y});
    }
  }
  return out;
}

// The pixels of the picture whose centres lie from `from` to `to` pixels
// away from centre.
Pixels Ring(TPoint centre, std::int32_t from, std::int32_t to) { return Band(centre, from * from, to * to); }

// The learner's own drawing of the task at the span, with the hits as the
// learner's remembered hits (two foci, or no task: the first exercise's
// drawing with F1 and F2 at the task's points; a focus and directrix: the
// second's, one layer of the task's e).
TPicture LearnersDrawing(const ClassTask& task, std::int32_t span, const std::vector<TRealPoint>& hits) {
  TPicture learner{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  if (task.Kind == TaskKind::Foci) {
    Exercise exercise;
    ExerciseState& s = exercise.State;
    s.ViewSpan = span;
    s.F1 = {static_cast<float>(task.A), static_cast<float>(task.B)};
    s.F2 = {static_cast<float>(task.C), static_cast<float>(task.D)};
    s.F1XState = s.F1YState = s.F2XState = s.F2YState = kEntered;
    for (const TRealPoint& hit : hits) s.Zanzo[static_cast<std::size_t>(++s.ZanzoCount)] = hit;
    RecordedStrip strip;
    TPlaneDrawing{exercise, learner, strip}.PaintBox1Paint();
  } else {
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
    for (const TRealPoint& hit : hits) layer.Zanzo[static_cast<std::size_t>(layer.ZanzoCount++)] = hit;
    RecordedStrip strip{directrix::kResultBox};
    directrix::TDirectrixDrawing{exercise, learner, strip}.PaintBox1Paint();
  }
  return learner;
}

// The pixel the learner's drawing marks a hit on: the centre of the plus of
// five pixels its repaint adds (clipped to the picture); none when the plus
// lies wholly off the picture.
std::optional<TPoint> LearnersPixel(const ClassTask& task, std::int32_t span, TRealPoint hit) {
  const Pixels plus = Differences(LearnersDrawing(task, span, {hit}), LearnersDrawing(task, span, {}));
  for (auto [x, y] : plus) {
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      if (Ring(TPoint{x + dx, y + dy}, 0, 1) == plus) return TPoint{x + dx, y + dy};
    }
  }
  EXPECT_TRUE(plus.empty()) << "not a plus of five pixels: " << plus.size();
  return std::nullopt;
}

TEST(ClassPicture, EachHitIsADiscRoundThePixelOfTheLearnersDrawing) {
  const struct {
    std::optional<ClassTask> task;
    TColor dot;
  } cases[] = {{std::nullopt, clMaroon}, {kEllipse, clMaroon}, {kParabola, clNavy}, {kSideways, clNavy}};
  for (const auto& c : cases) {
    // Without a task the learner's drawing of two foci gives the pixels.
    const ClassTask learners = c.task.value_or(kEllipse);
    for (std::int32_t span : kSpans) {
      const TPicture none = DrawClassPicture(c.task, span, {}, false);
      for (const TRealPoint& hit : kHits) {
        SCOPED_TRACE(std::to_string(learners.Mode) + (c.task ? "" : " no task") + " span " + std::to_string(span) +
                     " hit " + std::to_string(hit.X) + ", " + std::to_string(hit.Y));
        const TPicture one = DrawClassPicture(c.task, span, std::vector{hit}, false);
        const Pixels dot = Differences(one, none);
        for (auto [x, y] : dot) EXPECT_EQ(one.Pixel(x, y), c.dot) << x << " " << y;
        if (const std::optional<TPoint> centre = LearnersPixel(learners, span, hit)) {
          EXPECT_EQ(dot, Ring(*centre, 0, kClassDotRadius)) << "round " << centre->X << ", " << centre->Y;
        } else {
          // Its pixel two or more off the picture: at most the disc's rim.
          for (auto [x, y] : dot) {
            EXPECT_TRUE(std::min({x, y, kPaintBoxWidth - 1 - x, kPaintBoxHeight - 1 - y}) <= kClassDotRadius - 2)
                << x << " " << y;
          }
        }
      }
    }
  }
  // The first hit, (5, 0) at span 20: a maroon disc seven pixels across
  // round (495, 330).
  const TPicture picture = DrawClassPicture(kEllipse, 20, kHits, false);
  for (auto [x, y] : {std::pair{495, 330}, {498, 330}, {492, 330}, {495, 327}, {495, 333}, {497, 332}, {493, 328}}) {
    EXPECT_EQ(picture.Pixel(x, y), clMaroon) << x << " " << y;
  }
  for (auto [x, y] : {std::pair{498, 332}, {492, 328}, {495, 334}, {499, 330}}) {
    EXPECT_NE(picture.Pixel(x, y), clMaroon) << x << " " << y;
  }
}

TEST(ClassPicture, FixedPointsAreRingsOverTheDotsAndTheLineIsThick) {
  for (const ClassTask& task : {kEllipse, kParabola, kSideways}) {
    SCOPED_TRACE(std::to_string(task.Mode));
    std::vector<TRealPoint> points{{static_cast<float>(task.A), static_cast<float>(task.B)}};
    if (task.Kind == TaskKind::Foci) points.push_back({static_cast<float>(task.C), static_cast<float>(task.D)});
    // Hits on the fixed points themselves and round them: the marks are
    // drawn over them.
    std::vector<TRealPoint> hits = kHits;
    for (TRealPoint p : points) {
      for (float d : {0.0f, 0.2f, -0.25f}) hits.push_back({p.X + d, p.Y - d});
    }
    // The learner's drawing of a hit on a fixed point, its own fixed points
    // moved away (the learner's marks would hide the hit's).
    ClassTask away = task;
    away.A = away.B = 99;
    if (task.Kind == TaskKind::Foci) away.C = away.D = 99;
    int marks = 0;
    for (std::int32_t span : kSpans) {
      const TPicture picture = DrawClassPicture(task, span, hits, true);
      for (TRealPoint p : points) {
        const std::optional<TPoint> centre = LearnersPixel(away, span, p);
        if (!centre) continue;  // off the picture at this span
        ++marks;
        SCOPED_TRACE(std::to_string(span) + ": " + std::to_string(centre->X) + ", " + std::to_string(centre->Y));
        const auto all = [&](const Pixels& pixels, TColor colour) {
          for (auto [x, y] : pixels) EXPECT_EQ(picture.Pixel(x, y), colour) << x << " " << y;
        };
        all(Ring(*centre, 0, 1), clMaroon);  // the learner's plus
        all(Band(*centre, 2, kClassRingInner * kClassRingInner - 1), clWhite);
        all(Ring(*centre, kClassRingInner, kClassRingOuter), clMaroon);
        all(Band(*centre, kClassRingOuter * kClassRingOuter + 1, (kClassRingOuter + 1) * (kClassRingOuter + 1)),
            clWhite);
      }
    }
    EXPECT_GE(marks, 3 * static_cast<int>(points.size()));
  }
  // ℓ at span 20, three pixels wide and maroon: y＝−2 on row 396, x＝−2 on
  // column 264 (beside the hits and the curve).
  const TPicture parabola = DrawClassPicture(kParabola, 20, {}, false);
  const TPicture sideways = DrawClassPicture(kSideways, 20, {}, false);
  for (std::int32_t along : {20, 120, 600}) {
    for (std::int32_t across = 393; across <= 399; ++across) {
      EXPECT_EQ(parabola.Pixel(along, across) == clMaroon, std::abs(across - 396) <= 1) << along << " " << across;
    }
    for (std::int32_t across = 261; across <= 267; ++across) {
      EXPECT_EQ(sideways.Pixel(across, along) == clMaroon, std::abs(across - 264) <= 1) << along << " " << across;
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

// How many pixels of the curve's colour a row (or, with column set, a
// column) of the picture holds.
int CurveCount(const TPicture& picture, std::int32_t at, bool column) {
  int count = 0;
  for (std::int32_t i = 0; i < picture.Width(); ++i) {
    count += (column ? picture.Pixel(at, i) : picture.Pixel(i, at)) == kClassCurveColor ? 1 : 0;
  }
  return count;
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
  // Three pixels wide where it crosses a row or a column, centred on the
  // pixel nearest it: the ellipse's vertices (5, 0) at (495, 330) and
  // (0, 4) at (330, 198), over the dots of hits on them.
  const TPicture ellipse = DrawClassPicture(kEllipse, 20, kHits, true);
  for (std::int32_t x = 480; x <= 510; ++x) {
    EXPECT_EQ(ellipse.Pixel(x, 330) == kClassCurveColor, std::abs(x - 495) <= 1) << x;
  }
  for (std::int32_t y = 183; y <= 213; ++y) {
    EXPECT_EQ(ellipse.Pixel(330, y) == kClassCurveColor, std::abs(y - 198) <= 1) << y;
  }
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
