#include "picture/DirectrixDrawing.h"

#include <cassert>
#include <string>

#include "exercise/DirectrixLocus.h"
#include "exercise/Fixed2.h"
#include "exercise/Texts.h"
#include "picture/PlaneGrid.h"

namespace tanrelo::directrix {

TRealPoint Ashi(const TSen& sen, TRealPoint p) {
  assert(sen.Kind == kSenX || sen.Kind == kSenY);
  return sen.Kind == kSenX ? TRealPoint{sen.K, p.Y} : TRealPoint{p.X, sen.K};
}

Plane TDirectrixDrawing::CurrentPlane() const { return PicturePlane(picture_, exercise_.State.ViewSpan); }

void TDirectrixDrawing::ZahyoHeimen_Draw() { DrawPlaneGrid(picture_, exercise_.State.ViewSpan); }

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

void TDirectrixDrawing::TenP_Dsp() {
  ExerciseState& s = exercise_.State;
  const TRealPoint p = s.P;
  Ten_Dsp(p, kMarkColor);
  s.PointText =
      std::string(kPointOpen) + Fixed2(p.X) + std::string(kPointComma) + Fixed2(p.Y) + std::string(kPointClose);
  strip_.SetFontColor(clRed);
  strip_.TextRect(kPointBox, kPointBox.Left, kPointBox.Top, std::string(kPointCaption) + s.PointText);
}

void TDirectrixDrawing::Sen_Dsp() {
  ExerciseState& s = exercise_.State;
  const Plane plane = CurrentPlane();
  const TRealPoint f = plane.ZahyotoDot(s.F);
  const TRealPoint p = plane.ZahyotoDot(s.P);
  const TRealPoint d = plane.ZahyotoDot(Ashi(s.Sen, s.P));
  const TLocusResult r = LocusTest(s);

  strip_.SetFontColor(clPurple);
  strip_.TextRect(kResultBox, kResultBox.Left, kResultBox.Top, r.Text);
  TenP_Dsp();

  picture_.Pen.Color = r.Hit ? clFuchsia : clYellow;
  picture_.MoveTo(Roundoff(f.X), Roundoff(f.Y));
  picture_.LineTo(Roundoff(p.X), Roundoff(p.Y));
  picture_.LineTo(Roundoff(d.X), Roundoff(d.Y));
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

void TDirectrixDrawing::PaintBox1MouseDown(std::int32_t X, std::int32_t Y) {
  // Every button places P; nothing is tested first.
  ExerciseState& s = exercise_.State;
  s.PointSet = 1;
  s.ClickDot = TRealPoint{static_cast<float>(X), static_cast<float>(Y)};
  s.P = CurrentPlane().DottoZahyo(s.ClickDot);
  PaintBox1Paint();
}

void TDirectrixDrawing::ScrollBar1Scroll(std::int32_t ScrollPos) {
  exercise_.State.ViewSpan = PositiontoSpan(ScrollPos);
  PaintBox1Paint();
}

Kettei TDirectrixDrawing::BtnKetteiClick() {
  const Kettei result = exercise_.BtnKetteiClick();
  if (result != Kettei::Fixed) return result;
  ZahyoHeimen_Draw();
  strip_.TextRect(kTextStrip, kTextStrip.Left, kTextStrip.Top, std::string());
  Chokusen_Dsp();
  Zanzo_Dsp();
  Ten_Dsp(exercise_.State.F, kMarkColor);
  return result;
}

}  // namespace tanrelo::directrix
