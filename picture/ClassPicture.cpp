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

// Marks the pixels where the locus function changes sign between the
// pixel's centre and its right or lower neighbour. A pixel (X, Y) is the
// point ((X - W/2) S / R, -(Y - H/2) S / B) of the plane, as a click on it
// is (Plane::DottoZahyo), where S = viewSpan, W, H = the picture's width and
// height, and R, B = the same (the picture is the whole client area).
void DrawTrueCurve(TPicture& picture, std::int32_t viewSpan, const lesson::ClassTask& task) {
  const Locus f(task);
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  const double s = viewSpan;
  const auto plane_x = [&](std::int32_t x) { return (x - w / 2.0) * s / w; };
  const auto plane_y = [&](std::int32_t y) { return -(y - h / 2.0) * s / h; };
  const std::uint8_t colour = picture.ColorIndex(kClassCurveColor);

  // The sign of each pixel of this row and the next.
  std::vector<char> row(static_cast<std::size_t>(w));
  std::vector<char> next(static_cast<std::size_t>(w));
  const auto signs = [&](std::int32_t y, std::vector<char>& out) {
    const double py = plane_y(y);
    for (std::int32_t x = 0; x < w; ++x) out[static_cast<std::size_t>(x)] = f(plane_x(x), py) >= 0 ? 1 : 0;
  };
  if (h > 0) signs(0, row);
  for (std::int32_t y = 0; y < h; ++y) {
    const bool last = y + 1 == h;
    if (!last) signs(y + 1, next);
    std::uint8_t* line = picture.Bits() + static_cast<std::size_t>(y) * picture.BytesPerLine();
    for (std::int32_t x = 0; x < w; ++x) {
      const auto i = static_cast<std::size_t>(x);
      const bool right = x + 1 < w && row[i] != row[i + 1];
      const bool below = !last && row[i] != next[i];
      if (right || below) line[i] = colour;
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
    DrawZanzo(picture, plane, hits, kTenColor);
    return picture;
  }

  const bool directrix = task->Kind == lesson::TaskKind::Directrix;
  if (directrix) directrix::DrawChokusen(picture, viewSpan, SenOf(*task));
  if (revealed) DrawTrueCurve(picture, viewSpan, *task);
  const TRealPoint first{static_cast<float>(task->A), static_cast<float>(task->B)};
  if (directrix) {
    // A class works on one value of e: its hits are one layer, the first.
    DrawZanzo(picture, plane, hits, directrix::kLayerColors[0]);
    DrawPointMark(picture, plane, first, directrix::kMarkColor);
  } else {
    DrawZanzo(picture, plane, hits, kTenColor);
    DrawPointMark(picture, plane, first, kTenColor);
    DrawPointMark(picture, plane, TRealPoint{static_cast<float>(task->C), static_cast<float>(task->D)}, kTenColor);
  }
  return picture;
}

}  // namespace tanrelo
