// TPlaneDrawing: the drawing of the exercise on the drawing area's picture,
// and the handlers that place P, zoom and confirm, for every front end.
//
// It draws the coordinate plane (a white square with a silver border, a
// silver grid of whole plane units and black axes), a maroon dot for F1, F2,
// P and every remembered hit, and, once F1, F2 and P are all set, the path
// F1-P-F2 in fuchsia for a hit or yellow for a miss, in that order. It runs
// the locus test and remembers a hit as it draws. The two texts of the text
// strip, P's coordinates and the test's result, go to the front end through
// TTextStrip, since each front end writes text with its own fonts.
//
// Nothing drawn is kept apart from the picture: every repaint draws
// everything again from the exercise state. Nothing is shown on a screen
// here either: a front end shows the picture and the strip once, after the
// handler has returned.
#pragma once

#include <cstdint>
#include <string>

#include "exercise/Keypad.h"
#include "exercise/Plane.h"
#include "picture/ExerciseDrawing.h"
#include "picture/Picture.h"

namespace tanrelo {

// A box of the text strip on the window's surface: left, top, right and
// bottom (right and bottom exclusive), with the text's origin at its top
// left corner.
struct TTextBox {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend constexpr bool operator==(const TTextBox&, const TTextBox&) = default;
};

inline constexpr TTextBox kPointBox{10, 5, 210, 25};    // P's coordinates, in clRed
inline constexpr TTextBox kResultBox{345, 5, 700, 25};  // the locus test's result, in clPurple
inline constexpr TTextBox kTextStrip{10, 5, 700, 25};   // both boxes and the gap, cleared together
// An exercise whose results are longer writes them in a wider box of its
// own, inside the strip and clear of the point box
// (picture/DirectrixDrawing.h).
// The strip's text height in pixels: 16 points at 96 pixels per inch, in the
// form's Gothic face.
inline constexpr std::int32_t kStripFontPixels = 21;

// The strip's boxes by name, as the front ends tell them apart (the page
// receives the number with each text written). Result is the result box of
// the exercise drawn.
enum class TStripBox : std::int32_t { Point = 0, Result = 1, Whole = 2 };

// The colour of F1, F2, P and every remembered hit.
inline constexpr TColor kTenColor = clMaroon;

// The drawing area's size in pixels, as the form's design lays it out.
inline constexpr std::int32_t kPaintBoxWidth = 660;
inline constexpr std::int32_t kPaintBoxHeight = 660;

// The window's canvas as the drawing writes on it: a font colour that stays
// as last set, and a text written into a box that is first filled with the
// window's colour (an empty text only clears the box).
class TTextStrip {
 public:
  virtual void SetFontColor(TColor color) = 0;
  virtual void TextRect(const TTextBox& box, std::int32_t x, std::int32_t y, const std::string& text) = 0;

 protected:
  ~TTextStrip() = default;
};

class TPlaneDrawing : public TExerciseDrawing<TPlaneDrawing, Exercise> {
 public:
  static constexpr TTextBox ResultBox = kResultBox;

  // Draws the exercise's state on picture and writes texts on strip; none
  // of them is owned. The picture's size is the drawing area's.
  TPlaneDrawing(Exercise& exercise, TPicture& picture, TTextStrip& strip)
      : TExerciseDrawing(exercise, picture, strip) {}

  // From TExerciseDrawing: CurrentPlane(), Model(), ZahyoHeimen_Draw(),
  // TenP_Dsp() (marks P and writes the point box), PaintBox1MouseDown(X, Y)
  // (places P and repaints) and ScrollBar1Scroll(ScrollPos) (zooms and
  // repaints).

  void Ten_Dsp(TRealPoint P);  // marks a point of the plane with a dot
  void Zanzo_Dsp();            // marks every remembered hit, oldest first
  void Sen_Dsp();              // locus test: result box, P, path, remembering a hit

  // The repaint: wipe and grid, remembered hits, F1, P and F2 as far as they
  // are entered and placed, and the locus test once all three are.
  void PaintBox1Paint();
  // The confirm key. When it fixes the conditions: a fresh grid, a blank text
  // strip and the two fixed points (P and the path come back at the next
  // repaint).
  Kettei BtnKetteiClick();

 private:
  friend TExerciseDrawing;
  TRealPoint& P() { return exercise_.State.Zanzo[0]; }  // P is the after-images' slot 0
};

}  // namespace tanrelo
