// The width in pixels of the band of hits round a curve, for the figures of
// docs/performance.md: the two-foci exercise's worked ellipse (F1 (−3, 0),
// F2 (3, 0), sum 10) against the focus-and-directrix exercise's parabola
// (F (0, 2), ℓ y＝−2, e 1) and its ellipse and hyperbola (e 0.5, e 2), each
// with its exercise's own locus test and tolerance.
//
// Two measures, at ViewSpan 4, 20 (the default zoom) and 36:
//  - mean: the pixels of the 660 × 660 area whose centre hits, divided by
//    the length in pixels of the curve inside the area;
//  - across: the width of the band along the curve's normal, found by
//    stepping P along it in steps of a hundredth of a pixel, at 400 places
//    spread evenly by length along the curve inside the area: the least,
//    the median and the largest.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixState.h"
#include "exercise/ExerciseState.h"
#include "exercise/Locus.h"
#include "exercise/Plane.h"

namespace tanrelo {
namespace {

struct Curve {
  const char* name;
  std::function<bool(TRealPoint)> hit;           // the exercise's locus test
  std::function<double(double, double)> excess;  // zero on the curve, in double
  std::function<void(double, double&, double&)> point;  // the curve, t over the ranges
  std::vector<std::pair<double, double>> ranges;        // of t, one per branch
};

struct Point {
  double x;
  double y;
};

// The curve inside the area at this span, as a fine polyline.
std::vector<std::vector<Point>> Inside(const Curve& c, std::int32_t span) {
  const double half = span / 2.0;
  constexpr int kSteps = 400000;
  std::vector<std::vector<Point>> pieces(1);
  for (const auto& [t0, t1] : c.ranges) {
    for (int i = 0; i <= kSteps; ++i) {
      Point p{};
      c.point(t0 + (t1 - t0) * i / kSteps, p.x, p.y);
      if (std::fabs(p.x) <= half && std::fabs(p.y) <= half) {
        pieces.back().push_back(p);
      } else if (!pieces.back().empty()) {
        pieces.emplace_back();
      }
    }
    if (!pieces.back().empty()) pieces.emplace_back();
  }
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

double Length(const std::vector<Point>& piece) {
  double length = 0.0;
  for (std::size_t i = 1; i < piece.size(); ++i) {
    length += std::hypot(piece[i].x - piece[i - 1].x, piece[i].y - piece[i - 1].y);
  }
  return length;
}

double MeanWidth(const Curve& c, std::int32_t span) {
  const Plane plane(span, kDrawingArea);
  long hits = 0;
  for (int y = 0; y < kDrawingArea.Height; ++y) {
    for (int x = 0; x < kDrawingArea.Width; ++x) {
      if (c.hit(plane.DottoZahyo(ZahyoR(static_cast<float>(x), static_cast<float>(y))))) ++hits;
    }
  }
  double length = 0.0;
  for (const auto& piece : Inside(c, span)) length += Length(piece);
  const double scale = kDrawingArea.Width / static_cast<double>(span);
  return static_cast<double>(hits) / (length * scale);
}

// The band's widths across the curve at places spread evenly along it.
std::vector<double> AcrossWidths(const Curve& c, std::int32_t span) {
  const double scale = kDrawingArea.Width / static_cast<double>(span);  // pixels per plane unit
  const auto pieces = Inside(c, span);
  double total = 0.0;
  for (const auto& piece : pieces) total += Length(piece);
  constexpr int kPlaces = 400;
  constexpr double kStep = 0.01;  // pixels
  constexpr double kReach = 6.0;  // pixels either side
  std::vector<double> widths;
  double walked = 0.0;
  double next = total / (2 * kPlaces);
  for (const auto& piece : pieces) {
    for (std::size_t i = 1; i < piece.size(); ++i) {
      walked += std::hypot(piece[i].x - piece[i - 1].x, piece[i].y - piece[i - 1].y);
      if (walked < next) continue;
      next += total / kPlaces;
      const Point p = piece[i];
      const double h = 1e-7;
      double nx = (c.excess(p.x + h, p.y) - c.excess(p.x - h, p.y)) / (2 * h);
      double ny = (c.excess(p.x, p.y + h) - c.excess(p.x, p.y - h)) / (2 * h);
      const double norm = std::hypot(nx, ny);
      nx /= norm;
      ny /= norm;
      long in = 0;
      for (double s = -kReach; s <= kReach; s += kStep) {
        const double d = s / scale;
        if (c.hit(ZahyoR(static_cast<float>(p.x + d * nx), static_cast<float>(p.y + d * ny)))) ++in;
      }
      widths.push_back(static_cast<double>(in) * kStep);
    }
  }
  std::sort(widths.begin(), widths.end());
  return widths;
}

Curve TwoFoci() {
  auto state = std::make_shared<ExerciseState>();
  state->F1 = ZahyoR(-3, 0);
  state->F2 = ZahyoR(3, 0);
  state->KyoriMode = kKyoriModeWa;
  state->KyoriValue = 10;
  return Curve{"two foci: ellipse, sum 10, tolerance 0.06",
               [state](TRealPoint p) {
                 state->Zanzo[0] = p;
                 return LocusTest(*state).Hit;
               },
               [](double x, double y) { return std::hypot(x + 3, y) + std::hypot(x - 3, y) - 10.0; },
               [](double t, double& x, double& y) {
                 x = 5.0 * std::cos(t);
                 y = 4.0 * std::sin(t);
               },
               {{0.0, 2.0 * std::numbers::pi}}};
}

// F (0, 2), ℓ y＝−2: in polar form round F, r = 4e / (1 − e sin θ). The
// branch round F takes the angles where sin θ < 1/e; for e > 1 the other
// branch (beyond ℓ) takes the rest, where r is negative.
Curve FocusDirectrix(const char* name, int tenths) {
  auto state = std::make_shared<directrix::ExerciseState>();
  directrix::StartLayer(*state, ZahyoR(0, 2), directrix::TSen{directrix::kSenY, -2.0f}, tenths);
  const double e = tenths / 10.0;
  const double top = std::asin(std::min(1.0, 1.0 / e));
  std::vector<std::pair<double, double>> ranges{{-std::numbers::pi - top + 1e-6, top - 1e-6}};
  if (e > 1.0) ranges.emplace_back(top + 1e-6, std::numbers::pi - top - 1e-6);
  return Curve{name,
               [state](TRealPoint p) {
                 state->P = p;
                 return directrix::LocusTest(*state).Hit;
               },
               [e](double x, double y) { return std::hypot(x, y - 2) - e * std::fabs(y + 2); },
               [e](double t, double& x, double& y) {
                 const double r = 4.0 * e / (1.0 - e * std::sin(t));
                 x = r * std::cos(t);
                 y = 2.0 + r * std::sin(t);
               },
               ranges};
}

}  // namespace
}  // namespace tanrelo

int main() {
  using namespace tanrelo;
  const Curve curves[] = {
      TwoFoci(),
      FocusDirectrix("focus and directrix: parabola, e 1, tolerance 0.04", 10),
      FocusDirectrix("focus and directrix: ellipse, e 0.5, tolerance 0.04", 5),
      FocusDirectrix("focus and directrix: hyperbola, e 2, tolerance 0.04", 20),
  };
  std::printf("| curve | ViewSpan | mean | across: least | median | largest |\n|---|---|---|---|---|---|\n");
  for (const Curve& c : curves) {
    for (const std::int32_t span : {20, 4, 36}) {
      const std::vector<double> across = AcrossWidths(c, span);
      if (across.empty()) {
        std::printf("| %s | %d | (outside the area) | | | |\n", c.name, span);
        continue;
      }
      std::printf("| %s | %d | %.2f px | %.2f px | %.2f px | %.2f px |\n", c.name, span, MeanWidth(c, span),
                  across.front(), across[across.size() / 2], across.back());
    }
  }
  return 0;
}
