// What the drawings of both exercises do alike: they draw on the drawing
// area's picture and write on the text strip (picture/PlaneDrawing.h), map
// plane units to pixels at the exercise's ViewSpan, draw the grid, place P
// where the area is pressed, repaint when the zoom bar moves, mark P and
// write its coordinates in the point box, and draw the test's result and
// its path through P in fuchsia for a hit or yellow for a miss.
//
// TExerciseDrawing is the drawing's base: Derived is the exercise's drawing,
// with a public PaintBox1Paint() (the repaint) and a private P() that gives
// where its state keeps P (the base is its friend) and a public static
// constexpr TTextBox ResultBox, the box its test's result is written in (the
// point box and the whole strip are the same in both); Exercise is its keypad,
// whose State holds ViewSpan, PointSet, ClickDot and PointText.
#pragma once

#include <cstdint>
#include <string>

#include "exercise/Palette.h"
#include "exercise/Plane.h"
#include "picture/Picture.h"
#include "picture/PlaneGrid.h"

namespace tanrelo {

class TTextStrip;  // picture/PlaneDrawing.h
struct TTextBox;   // picture/PlaneDrawing.h

// "(x , y)": a point of the plane as the point box writes it.
std::string PointText(TRealPoint p);
// Writes "点Ｐ (x , y)" in red in the strip's point box, keeping "(x , y)" in
// pointText.
void WritePointBox(TTextStrip& strip, std::string& pointText, TRealPoint p);
// Writes the locus test's result text in purple in box, the exercise's
// result box.
void WriteResultBox(TTextStrip& strip, const TTextBox& box, const std::string& text);
// Blanks the whole text strip.
void ClearTextStrip(TTextStrip& strip);
// The path from a through p to b (pixels of the plane, each rounded to the
// nearest pixel), in fuchsia for a hit, else yellow.
void DrawTestPath(TPicture& picture, TRealPoint a, TRealPoint p, TRealPoint b, bool hit);

template <class Derived, class Exercise>
class TExerciseDrawing {
 public:
  // Draws the exercise's state on picture and writes texts on strip; none
  // of them is owned. The picture's size is the drawing area's.
  TExerciseDrawing(Exercise& exercise, TPicture& picture, TTextStrip& strip)
      : exercise_(exercise), picture_(picture), strip_(strip) {}
  TExerciseDrawing(const TExerciseDrawing&) = delete;
  TExerciseDrawing& operator=(const TExerciseDrawing&) = delete;

  // The mapping between plane units and the picture's pixels at the current
  // ViewSpan. Precondition: ViewSpan is set and the picture is not empty.
  Plane CurrentPlane() const { return PicturePlane(picture_, exercise_.State.ViewSpan); }

  // The exercise drawn, whose handlers the controls run.
  Exercise& Model() const { return exercise_; }

  // Wipes the area and draws border, grid and axes.
  void ZahyoHeimen_Draw() { DrawPlaneGrid(picture_, exercise_.State.ViewSpan); }

  // Marks P in maroon and writes the point box.
  void TenP_Dsp() {
    const TRealPoint p = self().P();
    DrawPointMark(picture_, CurrentPlane(), p, clMaroon);
    WritePointBox(strip_, exercise_.State.PointText, p);
  }

  // A press of any mouse button at pixel (X, Y) of the area: places P and
  // repaints.
  void PaintBox1MouseDown(std::int32_t X, std::int32_t Y) {
    // Every button places P; nothing is tested first.
    auto& s = exercise_.State;
    s.PointSet = 1;
    s.ClickDot = TRealPoint{static_cast<float>(X), static_cast<float>(Y)};
    self().P() = CurrentPlane().DottoZahyo(s.ClickDot);
    self().PaintBox1Paint();
  }

  // A notification of the zoom scroll bar with its new position (0..100):
  // ViewSpan from it, and a repaint.
  void ScrollBar1Scroll(std::int32_t ScrollPos) {
    exercise_.State.ViewSpan = PositiontoSpan(ScrollPos);
    self().PaintBox1Paint();
  }

 protected:
  ~TExerciseDrawing() = default;

  // The locus test's result drawn: the result box, P and the point box, and
  // the path from `from` through P to `to` (points of the plane).
  void DrawTest(const std::string& resultText, bool hit, TRealPoint from, TRealPoint to) {
    const Plane plane = CurrentPlane();
    const TRealPoint a = plane.ZahyotoDot(from);
    const TRealPoint p = plane.ZahyotoDot(self().P());
    const TRealPoint b = plane.ZahyotoDot(to);
    WriteResultBox(strip_, Derived::ResultBox, resultText);
    TenP_Dsp();
    DrawTestPath(picture_, a, p, b, hit);
  }

  // What a fixing confirmation draws first: a fresh grid and a blank strip.
  void StartAfresh() {
    ZahyoHeimen_Draw();
    ClearTextStrip(strip_);
  }

  Exercise& exercise_;
  TPicture& picture_;
  TTextStrip& strip_;

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace tanrelo
