/*
 * Draws the focus-and-directrix exercise from its state. The repaint draws the grid, the confirmed
 * line, the remembered hits, F and P, then runs the locus test. The test's path runs from F
 * through P to the foot of P's perpendicular on the line. A hit is remembered through ZanzoKioku
 * while drawing, so every repaint that hits calls it again. The confirm handler redraws only when
 * the keypad answers Kettei::Fixed.
 */
#include "picture/DirectrixDrawing.h"

#include <cassert>
#include <string>

#include "exercise/DirectrixLocus.h"
#include "picture/PlaneGrid.h"

namespace tanrelo::directrix {

TRealPoint Ashi(const TSen& sen, TRealPoint p) {
  assert(sen.Kind == kSenX || sen.Kind == kSenY);
  // For example, on x＝2 the point P(5, 3) has its foot at (2, 3); on y＝2 the foot is (5, 2).
  return sen.Kind == kSenX ? TRealPoint{sen.K, p.Y} : TRealPoint{p.X, sen.K};
}

void TDirectrixDrawing::Ten_Dsp(TRealPoint P, TColor color) { DrawPointMark(picture_, CurrentPlane(), P, color); }

void TDirectrixDrawing::Zanzo_Dsp() {
  // Layers are drawn in the order ZanzoLayers yields them. The slot, not the position in that
  // order, picks the colour.
  for (const ZanzoLayer& layer : ZanzoLayers(exercise_.State)) {
    assert(layer.Slot >= 0 && layer.Slot < kLayerCapacity);
    DrawZanzo(picture_, CurrentPlane(), RememberedHits(layer), kLayerColors[static_cast<std::size_t>(layer.Slot)]);
  }
}

void DrawChokusen(TPicture& picture, std::int32_t viewSpan, const TSen& sen) {
  // From one edge of the grid's reach to the other, as the grid's lines are
  // drawn: a line at a whole k lies over the grid line of k.
  assert(sen.Kind == kSenX || sen.Kind == kSenY);
  const Plane plane = PicturePlane(picture, viewSpan);
  // The ends lie at ±viewSpan plane units along the line, so the segment crosses the area at any
  // zoom. For example, viewSpan 10 and x＝3 give a segment from (3, -10) to (3, 10).
  const auto far = static_cast<float>(viewSpan);
  const bool vertical = sen.Kind == kSenX;
  const TPoint a = ZahyoRtoPoint(plane.ZahyotoDot(vertical ? ZahyoR(sen.K, -far) : ZahyoR(-far, sen.K)));
  const TPoint b = ZahyoRtoPoint(plane.ZahyotoDot(vertical ? ZahyoR(sen.K, far) : ZahyoR(far, sen.K)));
  picture.Pen.Color = kMarkColor;
  picture.MoveTo(a.X, a.Y);
  picture.LineTo(b.X, b.Y);
}

void TDirectrixDrawing::Chokusen_Dsp() { DrawChokusen(picture_, exercise_.State.ViewSpan, exercise_.State.Sen); }

void TDirectrixDrawing::Sen_Dsp() {
  ExerciseState& s = exercise_.State;
  const TLocusResult r = LocusTest(s);
  DrawTest(r.Text, r.Hit, s.F, Ashi(s.Sen, s.P));
  // The hit is remembered after Zanzo_Dsp has already run in the repaint, so this hit first
  // appears among the layers at the next repaint.
  if (r.Hit) ZanzoKioku(s);
}

void TDirectrixDrawing::PaintBox1Paint() {
  const ExerciseState& s = exercise_.State;
  ZahyoHeimen_Draw();
  // Both checks are needed: the line must be complete and of a real kind, which also meets
  // DrawChokusen's precondition.
  if (s.SenState == kSenComplete && s.Sen.Kind != kSenNone) Chokusen_Dsp();
  if (s.LayerCount > 0) Zanzo_Dsp();
  if (FEntered(s)) Ten_Dsp(s.F, kMarkColor);
  if (s.PointSet == 1) Ten_Dsp(s.P, kMarkColor);
  if (LocusReady(s)) Sen_Dsp();
}

Kettei TDirectrixDrawing::BtnKetteiClick() {
  const Kettei result = exercise_.BtnKetteiClick();
  // Any answer but Fixed leaves the picture as it was.
  if (result != Kettei::Fixed) return result;
  StartAfresh();
  Chokusen_Dsp();
  Zanzo_Dsp();
  Ten_Dsp(exercise_.State.F, kMarkColor);
  return result;
}

}  // namespace tanrelo::directrix
