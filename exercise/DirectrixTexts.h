// Every text the focus-and-directrix exercise writes while it runs, beside
// the two-foci exercise's (exercise/Texts.h, whose entry indent, minus, digits,
// point box and error caption this exercise writes too): the line keys'
// captions as the line's label shows them, the point of e, and the strip's
// result words. The form's own captions are in its design.
//
// Spelled as Texts.h spells its texts, one to a line,
//   inline constexpr std::string_view kName = "text";
// in plain UTF-8 with no escapes, so that the page's build can read this file
// as it reads that one.
#pragma once

#include <string_view>

namespace tanrelo::directrix {

// The line's label: " x＝k" (a vertical line) or " y＝k" (a horizontal one),
// the captions of the keys BtnSenX and BtnSenY.
inline constexpr std::string_view kSenXCaption = "x＝";
inline constexpr std::string_view kSenYCaption = "y＝";

// The point of e in its label, the caption of BtnDot (U+FF0E): " １．５".
inline constexpr std::string_view kDotText = "．";

// The strip's result box: "ＰＦ＝5.00 ｅ×ＰＤ＝5.00 誤差＝0.00" (the error caption
// is the two-foci exercise's kErrorCaption).
inline constexpr std::string_view kPfCaption = "ＰＦ＝";
inline constexpr std::string_view kEpdCaption = " ｅ×ＰＤ＝";

}  // namespace tanrelo::directrix
