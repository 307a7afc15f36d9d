#include "picture/PlaneGrid.h"

#include <cassert>

namespace tanrelo {

Plane PicturePlane(const TPicture& picture, std::int32_t viewSpan) {
  assert(picture.Width() > 0 && picture.Height() > 0);
  const std::int32_t w = picture.Width();
  const std::int32_t h = picture.Height();
  return Plane(viewSpan, AreaGeometry{w, h, w, h});
}

void DrawPlaneGrid(TPicture& picture, std::int32_t viewSpan) {
  // The area's colour is white: the brush takes it, and the rectangle over
  // the whole area wipes everything drawn before.
  picture.Brush.Color = clWhite;
  picture.Pen.Color = clSilver;
  picture.Rectangle(0, 0, picture.Width(), picture.Height());

  const Plane plane = PicturePlane(picture, viewSpan);
  const auto far = static_cast<float>(viewSpan);
  for (std::int32_t i = -viewSpan; i <= viewSpan; ++i) {
    const auto at = static_cast<float>(i);
    const TPoint a = ZahyoRtoPoint(plane.ZahyotoDot(ZahyoR(at, -far)));
    const TPoint b = ZahyoRtoPoint(plane.ZahyotoDot(ZahyoR(at, far)));
    picture.Pen.Color = i == 0 ? clBlack : clSilver;
    picture.MoveTo(a.X, a.Y);  // the line x = i, drawn upwards
    picture.LineTo(b.X, b.Y);
    // The same end points exchanged: on the square area, the line y = -i.
    picture.MoveTo(a.Y, a.X);
    picture.LineTo(b.Y, b.X);
  }
}

void DrawPointMark(TPicture& picture, const Plane& plane, TRealPoint P, TColor color) {
  const TRealPoint d = plane.ZahyotoDot(P);
  picture.Pen.Color = color;
  picture.Pen.Width = 3;
  const std::int32_t x = Roundoff(d.X);
  const std::int32_t y = Roundoff(d.Y);
  picture.MoveTo(x, y);
  picture.LineTo(x, y);
  picture.Pen.Width = 1;
}

void DrawZanzo(TPicture& picture, const Plane& plane, std::span<const TRealPoint> hits, TColor color) {
  for (const TRealPoint& hit : hits) DrawPointMark(picture, plane, hit, color);
}

}  // namespace tanrelo
