#include "picture/PlaneDrawing.h"

#include "exercise/Fixed2.h"
#include "exercise/Locus.h"
#include "exercise/Texts.h"
#include "picture/PlaneGrid.h"

namespace tanrelo {

Plane TPlaneDrawing::CurrentPlane() const { return PicturePlane(picture_, exercise_.State.ViewSpan); }

void TPlaneDrawing::ZahyoHeimen_Draw() { DrawPlaneGrid(picture_, exercise_.State.ViewSpan); }

void TPlaneDrawing::Ten_Dsp(TRealPoint P) { DrawPointMark(picture_, CurrentPlane(), P, clMaroon); }

void TPlaneDrawing::Zanzo_Dsp() {
  for (const TRealPoint& hit : RememberedHits(exercise_.State)) Ten_Dsp(hit);
}

void TPlaneDrawing::TenP_Dsp() {
  ExerciseState& s = exercise_.State;
  const TRealPoint p = s.Zanzo[0];
  Ten_Dsp(p);
  s.PointText =
      std::string(kPointOpen) + Fixed2(p.X) + std::string(kPointComma) + Fixed2(p.Y) + std::string(kPointClose);
  strip_.SetFontColor(clRed);
  strip_.TextRect(kPointBox, kPointBox.Left, kPointBox.Top, std::string(kPointCaption) + s.PointText);
}

void TPlaneDrawing::Sen_Dsp() {
  ExerciseState& s = exercise_.State;
  const Plane plane = CurrentPlane();
  const TRealPoint f1 = plane.ZahyotoDot(s.F1);
  const TRealPoint f2 = plane.ZahyotoDot(s.F2);
  const TRealPoint p = plane.ZahyotoDot(s.Zanzo[0]);
  const TLocusResult r = LocusTest(s);

  strip_.SetFontColor(clPurple);
  strip_.TextRect(kResultBox, kResultBox.Left, kResultBox.Top, r.Text);
  TenP_Dsp();

  picture_.Pen.Color = r.Hit ? clFuchsia : clYellow;
  picture_.MoveTo(Roundoff(f1.X), Roundoff(f1.Y));
  picture_.LineTo(Roundoff(p.X), Roundoff(p.Y));
  picture_.LineTo(Roundoff(f2.X), Roundoff(f2.Y));
  if (picture_.Pen.Color == clFuchsia) ZanzoKioku(s);
}

void TPlaneDrawing::PaintBox1Paint() {
  const ExerciseState& s = exercise_.State;
  ZahyoHeimen_Draw();
  if (s.ZanzoCount > 0) Zanzo_Dsp();
  if (F1Entered(s)) Ten_Dsp(s.F1);
  if (s.PointSet == 1) Ten_Dsp(s.Zanzo[0]);
  if (F2Entered(s)) Ten_Dsp(s.F2);
  if (LocusReady(s)) Sen_Dsp();
}

void TPlaneDrawing::PaintBox1MouseDown(std::int32_t X, std::int32_t Y) {
  // Every button places P; nothing is tested first.
  ExerciseState& s = exercise_.State;
  s.PointSet = 1;
  s.ClickDot = TRealPoint{static_cast<float>(X), static_cast<float>(Y)};
  s.Zanzo[0] = CurrentPlane().DottoZahyo(s.ClickDot);
  PaintBox1Paint();
}

void TPlaneDrawing::ScrollBar1Scroll(std::int32_t ScrollPos) {
  exercise_.State.ViewSpan = PositiontoSpan(ScrollPos);
  PaintBox1Paint();
}

Kettei TPlaneDrawing::BtnKetteiClick() {
  const Kettei result = exercise_.BtnKetteiClick();
  if (result != Kettei::Fixed) return result;
  ZahyoHeimen_Draw();
  strip_.TextRect(kTextStrip, kTextStrip.Left, kTextStrip.Top, std::string());
  Ten_Dsp(exercise_.State.F1);
  Ten_Dsp(exercise_.State.F2);
  return result;
}

}  // namespace tanrelo
