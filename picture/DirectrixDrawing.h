// TDirectrixDrawing: the focus-and-directrix exercise drawn on the drawing
// area's picture, and the handlers that place P, zoom and confirm, for every
// front end.
//
// It draws the coordinate plane as the two-foci exercise does
// (picture/PlaneGrid.h), the line ℓ across the area in maroon, the
// remembered hits of each layer in the layer's colour (kLayerColors, by the
// layer's slot, oldest layer first), a maroon dot for F and P, and, once the
// conditions are confirmed and P is placed, the path F-P-D (D the foot of the
// perpendicular from P to ℓ) in fuchsia for a hit or yellow for a miss. It
// runs the locus test and remembers a hit as it draws. P's coordinates go
// in the two-foci exercise's point box (picture/PlaneDrawing.h) in red, the
// test's result in purple in this exercise's own, wider result box.
//
// As there, nothing drawn is kept apart from the picture, and nothing is
// shown on a screen here: a front end shows the picture and the strip once,
// after the handler has returned.
//
// Names beyond those of picture/PlaneDrawing.h:
//   Chokusen 直線 straight line · Ashi 足 foot (of a perpendicular)
#pragma once

#include <array>
#include <cstdint>

#include "exercise/DirectrixKeypad.h"
#include "exercise/DirectrixState.h"
#include "exercise/Palette.h"
#include "exercise/Plane.h"
#include "picture/Picture.h"
#include "picture/ExerciseDrawing.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo::directrix {

// The result box. With P on the rim of the area at the widest zoom, F and ℓ
// at the far ends of -9..9 and e＝9.9, the result's numbers reach 2, 3 and 3
// digits before the point, up to 391 pixels in the strip's face: more than
// the two-foci exercise's 355. It takes the strip from 50 pixels after the
// point box to the strip's right end.
inline constexpr TTextBox kResultBox{260, 5, 700, 25};
static_assert(kResultBox.Left > kPointBox.Right && kResultBox.Right == kTextStrip.Right &&
                  kResultBox.Top == kTextStrip.Top && kResultBox.Bottom == kTextStrip.Bottom,
              "the result box lies in the strip, clear of the point box");

// The colour of the hits of a layer, by the layer's slot.
inline constexpr std::array<TColor, kLayerCapacity> kLayerColors{clNavy, clAmber, clSky};

// The colour of F, P and ℓ: the conditions and the moving point.
inline constexpr TColor kMarkColor = clMaroon;
static_assert(kMarkColor == clMaroon, "TExerciseDrawing::TenP_Dsp marks P in maroon in both exercises");

// The foot of the perpendicular from P to the line: (K, P.Y) on x＝K, (P.X, K)
// on y＝K. Precondition: the line's kind is kSenX or kSenY.
TRealPoint Ashi(const TSen& sen, TRealPoint p);

// Draws the line ℓ across the picture at viewSpan in kMarkColor, as the
// exercise draws its confirmed line (and the class's picture its task's).
// Precondition: the line's kind is kSenX or kSenY.
void DrawChokusen(TPicture& picture, std::int32_t viewSpan, const TSen& sen);

class TDirectrixDrawing : public TExerciseDrawing<TDirectrixDrawing, Exercise> {
 public:
  static constexpr TTextBox ResultBox = kResultBox;

  // Draws the exercise's state on picture and writes texts on strip; none
  // of them is owned. The picture's size is the drawing area's.
  TDirectrixDrawing(Exercise& exercise, TPicture& picture, TTextStrip& strip)
      : TExerciseDrawing(exercise, picture, strip) {}

  // From TExerciseDrawing, as in the two-foci drawing: CurrentPlane(),
  // Model(), ZahyoHeimen_Draw(), TenP_Dsp() (marks P and writes the point
  // box), PaintBox1MouseDown(X, Y) (places P and repaints) and
  // ScrollBar1Scroll(ScrollPos) (zooms and repaints).

  void Ten_Dsp(TRealPoint P, TColor color);  // marks a point of the plane with a dot
  void Zanzo_Dsp();                         // marks every remembered hit, oldest layer first
  void Chokusen_Dsp();                      // draws the confirmed ℓ across the area
  void Sen_Dsp();                           // locus test: result box, P, path, remembering a hit

  // The repaint: wipe and grid, ℓ once its kind and k are typed, the
  // remembered hits, F once both coordinates are typed (ℓ and F as last
  // confirmed, as the two-foci exercise marks F1), P once placed, and the
  // locus test once the conditions are confirmed and P is placed.
  void PaintBox1Paint();
  // The confirm key. When it fixes the conditions: a fresh grid, a blank
  // text strip, ℓ, the hits of the layers kept and F (P and the path come
  // back at the next repaint).
  Kettei BtnKetteiClick();

 private:
  friend TExerciseDrawing;
  TRealPoint& P() { return exercise_.State.P; }
};

}  // namespace tanrelo::directrix
