/*
 * Helpers shared by both exercises' drawings: writing the point box and the result box, blanking
 * the strip, and drawing the test's path. Each writer sets its font colour before writing, because
 * the strip keeps the last colour set.
 */
#include "picture/ExerciseDrawing.h"

#include "exercise/Fixed2.h"
#include "exercise/Texts.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo {

std::string PointText(TRealPoint p) {
  // Each coordinate is formatted by Fixed2 and placed between the opening, comma and closing
  // pieces from Texts.h.
  return std::string(kPointOpen) + Fixed2(p.X) + std::string(kPointComma) + Fixed2(p.Y) + std::string(kPointClose);
}

void WritePointBox(TTextStrip& strip, std::string& pointText, TRealPoint p) {
  // pointText keeps only the coordinates, while the box also shows the caption before them.
  pointText = PointText(p);
  strip.SetFontColor(clRed);
  strip.TextRect(kPointBox, kPointBox.Left, kPointBox.Top, std::string(kPointCaption) + pointText);
}

void WriteResultBox(TTextStrip& strip, const TTextBox& box, const std::string& text) {
  strip.SetFontColor(clPurple);
  strip.TextRect(box, box.Left, box.Top, text);
}

void ClearTextStrip(TTextStrip& strip) { strip.TextRect(kTextStrip, kTextStrip.Left, kTextStrip.Top, std::string()); }

void DrawTestPath(TPicture& picture, TRealPoint a, TRealPoint p, TRealPoint b, bool hit) {
  picture.Pen.Color = hit ? clFuchsia : clYellow;
  // The points arrive as real pixel positions, so each corner is rounded to its nearest pixel
  // before drawing.
  picture.MoveTo(Roundoff(a.X), Roundoff(a.Y));
  picture.LineTo(Roundoff(p.X), Roundoff(p.Y));
  picture.LineTo(Roundoff(b.X), Roundoff(b.Y));
}

}  // namespace tanrelo
