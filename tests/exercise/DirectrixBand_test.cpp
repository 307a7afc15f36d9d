// The width of the band of hits at the default zoom, in pixels: the pixels of
// the 660 × 660 area whose centre hits, divided by the length in pixels of the
// part of the curve inside the area. The focus-and-directrix exercise's
// tolerance is chosen so that its band round the parabola F (0, 2), ℓ y＝−2,
// e 1 is about as wide as the two-foci exercise's round its worked ellipse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixState.h"
#include "exercise/ExerciseState.h"
#include "exercise/Locus.h"

namespace tanrelo {
namespace {

constexpr std::int32_t kDefaultPosition = 51;  // the zoom bar's starting position: ViewSpan 20

// The number of pixel centres of the area for which hit(P) holds.
long CountHits(std::int32_t span, const std::function<bool(TRealPoint)>& hit) {
  const Plane plane(span, kDrawingArea);
  long n = 0;
  for (int y = 0; y < kDrawingArea.Height; ++y) {
    for (int x = 0; x < kDrawingArea.Width; ++x) {
      if (hit(plane.DottoZahyo(ZahyoR(static_cast<float>(x), static_cast<float>(y))))) ++n;
    }
  }
  return n;
}

// The length in pixels of the curve t -> point(t), t in [t0, t1], counting
// only the pieces inside the area, as a fine polyline in double precision.
double LengthInPixels(std::int32_t span, double t0, double t1,
                      const std::function<void(double, double&, double&)>& point) {
  const double scale = kDrawingArea.Width / static_cast<double>(span);  // pixels per plane unit
  const double half = span / 2.0;
  constexpr int kSteps = 200000;
  double length = 0.0;
  double px = 0.0;
  double py = 0.0;
  point(t0, px, py);
  for (int i = 1; i <= kSteps; ++i) {
    double x = 0.0;
    double y = 0.0;
    point(t0 + (t1 - t0) * i / kSteps, x, y);
    const bool inside = std::fabs(x) <= half && std::fabs(y) <= half && std::fabs(px) <= half && std::fabs(py) <= half;
    if (inside) length += std::hypot(x - px, y - py) * scale;
    px = x;
    py = y;
  }
  return length;
}

// The two-foci exercise's band round x²/25 + y²/16 = 1 (F1 (−3, 0), F2 (3, 0), sum 10).
double EllipseBand(std::int32_t span) {
  ExerciseState s;
  s.ViewSpan = span;
  s.F1 = ZahyoR(-3, 0);
  s.F2 = ZahyoR(3, 0);
  s.KyoriMode = kKyoriModeWa;
  s.KyoriValue = 10;
  const long hits = CountHits(span, [&](TRealPoint p) {
    s.Zanzo[0] = p;
    return LocusTest(s).Hit;
  });
  const double length = LengthInPixels(span, 0.0, 2.0 * std::numbers::pi, [](double t, double& x, double& y) {
    x = 5.0 * std::cos(t);
    y = 4.0 * std::sin(t);
  });
  return static_cast<double>(hits) / length;
}

// The focus-and-directrix band round y = x²/8 (F (0, 2), ℓ y＝−2, e 1), for
// an error below each of `tolerances`.
std::vector<double> ParabolaBands(std::int32_t span, const std::vector<float>& tolerances) {
  directrix::ExerciseState s;
  s.ViewSpan = span;
  directrix::StartLayer(s, ZahyoR(0, 2), directrix::TSen{directrix::kSenY, -2.0f}, 10);
  std::vector<long> hits(tolerances.size(), 0);
  CountHits(span, [&](TRealPoint p) {
    s.P = p;
    const directrix::TLocusResult r = directrix::LocusTest(s);
    for (std::size_t i = 0; i < tolerances.size(); ++i) hits[i] += r.Error < tolerances[i] ? 1 : 0;
    return r.Hit;
  });
  const double length = LengthInPixels(span, -span, span, [](double t, double& x, double& y) {
    x = t;
    y = t * t / 8.0;
  });
  std::vector<double> bands;
  for (long n : hits) bands.push_back(static_cast<double>(n) / length);
  return bands;
}

// The chosen tolerance (0.04) gives the band nearest the ellipse's of the
// tolerances in hundredths round it; the test's own count of hits below it
// agrees with LocusTest's judgement.
TEST(DirectrixBand, TheParabolasBandIsAboutAsWideAsTheEllipses) {
  const std::int32_t span = PositiontoSpan(kDefaultPosition);
  ASSERT_EQ(span, 20);
  const double ellipse = EllipseBand(span);
  const std::vector<float> tolerances{0.03f, directrix::kHitTolerance, 0.05f};
  const std::vector<double> bands = ParabolaBands(span, tolerances);
  std::printf("band at ViewSpan %d: ellipse (sum 10, tolerance 0.06) %.3f px\n", span, ellipse);
  for (std::size_t i = 0; i < tolerances.size(); ++i) {
    std::printf("  parabola (e 1, tolerance %.2f) %.3f px\n", static_cast<double>(tolerances[i]), bands[i]);
  }
  EXPECT_EQ(directrix::kHitTolerance, 0.04f);
  EXPECT_LT(std::fabs(bands[1] - ellipse), std::fabs(bands[0] - ellipse));
  EXPECT_LT(std::fabs(bands[1] - ellipse), std::fabs(bands[2] - ellipse));
  EXPECT_NEAR(bands[1] / ellipse, 1.0, 0.05);
}

// The one tolerance serves every e: the bands of e 0.5 and e 2 round the same
// focus and line stay within a half either way of the two-foci band.
TEST(DirectrixBand, TheEllipseAndTheHyperbolaOfTheWorkedExampleAreNear) {
  const std::int32_t span = PositiontoSpan(kDefaultPosition);
  auto band = [&](std::int32_t eTenths, double length) {
    directrix::ExerciseState s;
    s.ViewSpan = span;
    directrix::StartLayer(s, ZahyoR(0, 2), directrix::TSen{directrix::kSenY, -2.0f}, eTenths);
    const long hits = CountHits(span, [&](TRealPoint p) {
      s.P = p;
      return directrix::LocusTest(s).Hit;
    });
    return static_cast<double>(hits) / length;
  };
  // e 0.5: vertices (0, 2/3) and (0, 6), so centre (0, 10/3), semi-axes
  // a = 8/3 along y and b = a·√(1 − e²) = 4/√3.
  const double ellipse = LengthInPixels(span, 0.0, 2.0 * std::numbers::pi, [](double t, double& x, double& y) {
    x = 4.0 / std::sqrt(3.0) * std::cos(t);
    y = 10.0 / 3.0 + 8.0 / 3.0 * std::sin(t);
  });
  // e 2: centre (0, −10/3), a = 8/3 along y, b = 8/√3; both branches.
  auto branch = [](double sign) {
    return [sign](double t, double& x, double& y) {
      x = 8.0 / std::sqrt(3.0) * std::sinh(t);
      y = -10.0 / 3.0 + sign * 8.0 / 3.0 * std::cosh(t);
    };
  };
  const double hyperbola = LengthInPixels(span, -3.0, 3.0, branch(1.0)) + LengthInPixels(span, -3.0, 3.0, branch(-1.0));
  const double e05 = band(5, ellipse);
  const double e2 = band(20, hyperbola);
  std::printf("band at ViewSpan %d, tolerance %.2f: e 0.5 %.3f px, e 2 %.3f px\n", span,
              static_cast<double>(directrix::kHitTolerance), e05, e2);
  const double twoFoci = EllipseBand(span);
  for (const double width : {e05, e2}) {
    EXPECT_GT(width, twoFoci / 1.5);
    EXPECT_LT(width, twoFoci * 1.5);
  }
}

}  // namespace
}  // namespace tanrelo
