#include "picture/ClassPicture.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

#include "exercise/DirectrixState.h"
#include "exercise/ExerciseState.h"
#include "picture/DirectrixDrawing.h"
#include "picture/PlaneDrawing.h"
#include "picture/PlaneGrid.h"

namespace tanrelo {
namespace {

// The line ℓ of a focus-and-directrix task.
directrix::TSen SenOf(const lesson::ClassTask& task) {
  return directrix::TSen{task.Mode, static_cast<float>(task.C)};
}

// The task's locus function at (x, y) of the plane, in double: zero on the
// true curve, of one sign inside it and of the other outside.
//   two foci:             PF1 + PF2 - d (sum) or |PF1 - PF2| - d (difference)
//   a focus and directrix: PF - e PD, D the foot of the perpendicular on ℓ
// where P = (x, y), d = Value and e = Value / 10.
class Locus {
 public:
  explicit Locus(const lesson::ClassTask& task) : task_(task) {}

  double operator()(double x, double y) const {
    const double pf1 = Distance(x - task_.A, y - task_.B);
    if (task_.Kind == lesson::TaskKind::Directrix) {
      const double pd = std::abs(task_.Mode == directrix::kSenX ? x - task_.C : y - task_.C);
      return pf1 - task_.Value / 10.0 * pd;
    }
    const double pf2 = Distance(x - task_.C, y - task_.D);
    return (task_.Mode == kKyoriModeWa ? pf1 + pf2 : std::abs(pf1 - pf2)) - task_.Value;
  }

 private:
  // The root of the sum of the squares: the operands are at most a few
  // dozen units, far from overflow, and std::hypot's care would double the
  // curve's time (bench/ClassBench.cpp).
  static double Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

  lesson::ClassTask task_;
};

// The picture's pixel of the plane's point P: the pixel the learner's own
// drawing marks P on (DrawPointMark).
TPoint PixelOf(const Plane& plane, TRealPoint P) { return ZahyoRtoPoint(plane.ZahyotoDot(P)); }

// Sets the pixels round centre whose squared distance from it lies in
// [from2, to2], clipped to the picture.
void FillRing(TPicture& picture, TPoint centre, std::int32_t from2, std::int32_t to2, TColor color) {
  const std::uint8_t index = picture.ColorIndex(color);
  const auto reach = static_cast<std::int32_t>(std::sqrt(static_cast<double>(to2)));
  for (std::int32_t dy = -reach; dy <= reach; ++dy) {
    const std::int32_t y = centre.Y + dy;
    if (y < 0 || y >= picture.Height()) continue;
    std::uint8_t* line = picture.Bits() + static_cast<std::size_t>(y) * picture.BytesPerLine();
    for (std::int32_t dx = -reach; dx <= reach; ++dx) {
      const std::int32_t x = centre.X + dx;
      const std::int32_t d2 = dx * dx + dy * dy;
      if (x >= 0 && x < picture.Width() && d2 >= from2 && d2 <= to2) line[static_cast<std::size_t>(x)] = index;
    }
  }
}

// Each hit as a filled disc of kClassDotRadius round its pixel, oldest
// first.
void DrawDots(TPicture& picture, const Plane& plane, std::span<const TRealPoint> hits, TColor color) {
  picture.Pen.Color = color;
  picture.Pen.Width = 2 * kClassDotRadius + 1;  // a dot of that width: the pixels within the radius
  for (const TRealPoint& hit : hits) {
    const TPoint d = PixelOf(plane, hit);
    picture.MoveTo(d.X, d.Y);
    picture.LineTo(d.X, d.Y);
  }
  picture.Pen.Width = 1;
}

// A fixed point: a white disc, the ring in the colour, and the learner's
// own mark of the point at its centre.
void DrawFixedPoint(TPicture& picture, const Plane& plane, TRealPoint P, TColor color) {
  const TPoint d = PixelOf(plane, P);
  const std::int32_t rim = kClassRingOuter + 1;
  FillRing(picture, d, 0, rim * rim, clWhite);
  FillRing(picture, d, kClassRingInner * kClassRingInner, kClassRingOuter * kClassRingOuter, color);
  DrawPointMark(picture, plane, P, color);
}

// Marks the curve where the locus function changes sign between a pixel's
// centre and its right or lower neighbour: of the two, the pixel nearer the
// curve (the smaller value) and its neighbours on either side along that
// direction, kClassLineWidth pixels in all. A pixel (X, Y) is the point
// ((X - W/2) S / R, -(Y - H/2) S / B) of the plane, as a click on it is
// (Plane::DottoZahyo), where S = viewSpan, W, H = the picture's width and
// height, and R, B = the same (the picture is the whole client area).
void DrawTrueCurve(TPicture& picture, std::int32_t viewSpan, const lesson::ClassTask& task) {
  static_assert(kClassLineWidth % 2 == 1, "the curve is centred on a pixel");
  constexpr std::int32_t kReach = kClassLineWidth / 2;
  const Locus f(task);
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  const double s = viewSpan;
  const auto plane_x = [&](std::int32_t x) { return (x - w / 2.0) * s / w; };
  const auto plane_y = [&](std::int32_t y) { return -(y - h / 2.0) * s / h; };
  const std::uint8_t colour = picture.ColorIndex(kClassCurveColor);
  const auto mark = [&](std::int32_t x, std::int32_t y) {
    if (x >= 0 && x < w && y >= 0 && y < h) {
      picture.Bits()[static_cast<std::size_t>(y) * picture.BytesPerLine() + static_cast<std::size_t>(x)] = colour;
    }
  };

  // The function's value at each pixel of this row and the next.
  std::vector<double> row(static_cast<std::size_t>(w));
  std::vector<double> next(static_cast<std::size_t>(w));
  const auto values = [&](std::int32_t y, std::vector<double>& out) {
    const double py = plane_y(y);
    for (std::int32_t x = 0; x < w; ++x) out[static_cast<std::size_t>(x)] = f(plane_x(x), py);
  };
  const auto changes = [](double a, double b) { return (a >= 0) != (b >= 0); };
  if (h > 0) values(0, row);
  for (std::int32_t y = 0; y < h; ++y) {
    const bool last = y + 1 == h;
    if (!last) values(y + 1, next);
    for (std::int32_t x = 0; x < w; ++x) {
      const auto i = static_cast<std::size_t>(x);
      if (x + 1 < w && changes(row[i], row[i + 1])) {
        const std::int32_t c = std::abs(row[i]) <= std::abs(row[i + 1]) ? x : x + 1;
        for (std::int32_t k = -kReach; k <= kReach; ++k) mark(c + k, y);
      }
      if (!last && changes(row[i], next[i])) {
        const std::int32_t c = std::abs(row[i]) <= std::abs(next[i]) ? y : y + 1;
        for (std::int32_t k = -kReach; k <= kReach; ++k) mark(x, c + k);
      }
    }
    row.swap(next);
  }
}

}  // namespace

TPicture DrawClassPicture(const std::optional<lesson::ClassTask>& task, std::int32_t viewSpan,
                          std::span<const TRealPoint> hits, bool revealed) {
  assert(viewSpan != 0);
  TPicture picture(kDrawingArea.Width, kDrawingArea.Height, clWhite);
  DrawPlaneGrid(picture, viewSpan);
  const Plane plane = PicturePlane(picture, viewSpan);
  if (!task) {
    DrawDots(picture, plane, hits, kTenColor);
    return picture;
  }

  const bool directrix = task->Kind == lesson::TaskKind::Directrix;
  if (directrix) {
    // The exercise's line, drawn with a wider pen: a dot of the width at
    // every pixel of it.
    picture.Pen.Width = kClassLineWidth;
    directrix::DrawChokusen(picture, viewSpan, SenOf(*task));
    picture.Pen.Width = 1;
  }
  // A class works on one value of e: its hits are one layer, the first.
  DrawDots(picture, plane, hits, directrix ? directrix::kLayerColors[0] : kTenColor);
  // Over the dots, so that it shows through the thickest crowd of them.
  if (revealed) DrawTrueCurve(picture, viewSpan, *task);
  const TRealPoint first{static_cast<float>(task->A), static_cast<float>(task->B)};
  if (directrix) {
    DrawFixedPoint(picture, plane, first, directrix::kMarkColor);
  } else {
    DrawFixedPoint(picture, plane, first, kTenColor);
    DrawFixedPoint(picture, plane, TRealPoint{static_cast<float>(task->C), static_cast<float>(task->D)}, kTenColor);
  }
  return picture;
}

}  // namespace tanrelo
