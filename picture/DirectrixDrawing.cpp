#include "picture/DirectrixDrawing.h"

#include <cassert>
#include <string>

#include "exercise/DirectrixLocus.h"
#include "picture/PlaneGrid.h"

namespace tanrelo::directrix {

TRealPoint Ashi(const TSen& sen, TRealPoint p) {
  assert(sen.Kind == kSenX || sen.Kind == kSenY);
  return sen.Kind == kSenX ? TRealPoint{sen.K, p.Y} : TRealPoint{p.X, sen.K};
}

void TDirectrixDrawing::Ten_Dsp(TRealPoint P, TColor color) { DrawPointMark(picture_, CurrentPlane(), P, color); }

void TDirectrixDrawing::Zanzo_Dsp() {
  for (const ZanzoLayer& layer : ZanzoLayers(exercise_.State)) {
    assert(layer.Slot >= 0 && layer.Slot < kLayerCapacity);
    const TColor color = kLayerColors[static_cast<std::size_t>(layer.Slot)];
    for (const TRealPoint& hit : RememberedHits(layer)) Ten_Dsp(hit, color);
  }
}

void TDirectrixDrawing::Chokusen_Dsp() {
  // From one edge of the grid's reach to the other, as the grid's lines are
  // drawn: a line at a whole k lies over the grid line of k.
  const ExerciseState& s = exercise_.State;
  const TSen& sen = s.Sen;
  assert(sen.Kind == kSenX || sen.Kind == kSenY);
  const Plane plane = CurrentPlane();
  const auto far = static_cast<float>(s.ViewSpan);
  const bool vertical = sen.Kind == kSenX;
  const TPoint a = ZahyoRtoPoint(plane.ZahyotoDot(vertical ? ZahyoR(sen.K, -far) : ZahyoR(-far, sen.K)));
  const TPoint b = ZahyoRtoPoint(plane.ZahyotoDot(vertical ? ZahyoR(sen.K, far) : ZahyoR(far, sen.K)));
  picture_.Pen.Color = kMarkColor;
  picture_.MoveTo(a.X, a.Y);
  picture_.LineTo(b.X, b.Y);
}

void TDirectrixDrawing::Sen_Dsp() {
  ExerciseState& s = exercise_.State;
  const TLocusResult r = LocusTest(s);
  DrawTest(r.Text, r.Hit, s.F, Ashi(s.Sen, s.P));
  if (r.Hit) ZanzoKioku(s);
}

void TDirectrixDrawing::PaintBox1Paint() {
  const ExerciseState& s = exercise_.State;
  ZahyoHeimen_Draw();
  if (s.SenState == kSenComplete && s.Sen.Kind != kSenNone) Chokusen_Dsp();
  if (s.LayerCount > 0) Zanzo_Dsp();
  if (FEntered(s)) Ten_Dsp(s.F, kMarkColor);
  if (s.PointSet == 1) Ten_Dsp(s.P, kMarkColor);
  if (LocusReady(s)) Sen_Dsp();
}

Kettei TDirectrixDrawing::BtnKetteiClick() {
  const Kettei result = exercise_.BtnKetteiClick();
  if (result != Kettei::Fixed) return result;
  StartAfresh();
  Chokusen_Dsp();
  Zanzo_Dsp();
  Ten_Dsp(exercise_.State.F, kMarkColor);
  return result;
}

}  // namespace tanrelo::directrix
