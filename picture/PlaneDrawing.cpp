/*
 * Draws the two-foci exercise from its state. The repaint draws the grid, the remembered hits, F1,
 * P and F2 in kTenColor, then runs the locus test. The path runs from F1 through P to F2, and a
 * hit is remembered as it is drawn. Confirming redraws only when the keypad answers Fixed.
 */
#include "picture/PlaneDrawing.h"

#include "exercise/Locus.h"
#include "picture/PlaneGrid.h"

namespace tanrelo {

void TPlaneDrawing::Ten_Dsp(TRealPoint P) { DrawPointMark(picture_, CurrentPlane(), P, kTenColor); }

void TPlaneDrawing::Zanzo_Dsp() {
  DrawZanzo(picture_, CurrentPlane(), RememberedHits(exercise_.State), kTenColor);
}

void TPlaneDrawing::Sen_Dsp() {
  ExerciseState& s = exercise_.State;
  const TLocusResult r = LocusTest(s);
  DrawTest(r.Text, r.Hit, s.F1, s.F2);
  // Zanzo_Dsp has already run in this repaint, so the new hit is drawn from the next repaint on.
  if (r.Hit) ZanzoKioku(s);
}

void TPlaneDrawing::PaintBox1Paint() {
  const ExerciseState& s = exercise_.State;
  ZahyoHeimen_Draw();
  if (s.ZanzoCount > 0) Zanzo_Dsp();
  if (F1Entered(s)) Ten_Dsp(s.F1);
  // P is kept in Zanzo[0], so it is marked from that slot.
  if (s.PointSet == 1) Ten_Dsp(s.Zanzo[0]);
  if (F2Entered(s)) Ten_Dsp(s.F2);
  if (LocusReady(s)) Sen_Dsp();
}

Kettei TPlaneDrawing::BtnKetteiClick() {
  const Kettei result = exercise_.BtnKetteiClick();
  if (result != Kettei::Fixed) return result;
  StartAfresh();
  Ten_Dsp(exercise_.State.F1);
  Ten_Dsp(exercise_.State.F2);
  return result;
}

}  // namespace tanrelo
