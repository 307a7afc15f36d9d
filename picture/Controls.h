// One press of a control of the form, by the control's name in the form's
// design, for every front end: the desktop's form and the page's module both
// turn "this control was pressed" into the model's action here, and learn
// from the answer what they must show again.
#pragma once

#include <cstdint>

namespace tanrelo {

// What a press changed, as a set of bits. A front end shows again exactly
// what is set, once, after the press.
inline constexpr std::uint32_t kShownNothing = 0;
inline constexpr std::uint32_t kShownHandled = 1;  // the name is a control of the table
inline constexpr std::uint32_t kShownEntry = 2;    // the entry labels and the selectors
inline constexpr std::uint32_t kShownPicture = 4;  // the drawing area's picture
inline constexpr std::uint32_t kShownStrip = 8;    // the text strip
inline constexpr std::uint32_t kShownQuit = 16;    // the program is to end

}  // namespace tanrelo
