// One press of a control of the form, by the control's name in the form's
// design, for every front end: the desktop's form and the page's module both
// turn "this control was pressed" into the model's action here, and learn
// from the answer what they must show again.
//
// The table holds every push button and speed button that has a handler in
// the design, with that handler's name beside the control's. The keypad's
// keys with no handler (BtnDot, BtnRoot, BtnPlus) are not in it: a press of
// one does nothing on either front end.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tanrelo {

class TPlaneDrawing;

// What a press changed, as a set of bits. A front end shows again exactly
// what is set, once, after the press.
inline constexpr std::uint32_t kShownNothing = 0;
inline constexpr std::uint32_t kShownHandled = 1;  // the name is a control of the table
inline constexpr std::uint32_t kShownEntry = 2;    // the entry labels and the selectors
inline constexpr std::uint32_t kShownPicture = 4;  // the drawing area's picture
inline constexpr std::uint32_t kShownStrip = 8;    // the text strip
inline constexpr std::uint32_t kShownQuit = 16;    // the program is to end

// What a press hands the control's action besides the drawing: the pressed
// control's caption as shown (the sum and difference keys' captions are
// data) and the zoom bar's position (which the retry key reads).
struct TPress {
  std::string_view Caption;
  std::int32_t ScrollPosition = 0;
};

struct TControl {
  std::string_view Name;     // the control's name in the form's design
  std::string_view Handler;  // the handler the design binds to its click
  // Runs the handler on the drawing's exercise; gives what to show again
  // (without kShownHandled).
  std::uint32_t (*Action)(TPlaneDrawing& drawing, const TPress& press);
};

// The controls of the table, digit keys first, then the other keys, the
// selectors and the retry and quit keys.
std::span<const TControl> ControlTable();

// The control of that design name, or nullptr.
const TControl* FindControl(std::string_view name);

// Presses the control of that design name: kShownNothing when the name is no
// control of the table (nothing changes), else kShownHandled with the bits
// of what the press changed. A press of BtnSyuryo changes nothing in the
// model and answers kShownQuit: the front end ends the program.
// scrollPosition is 0..100, the zoom bar's range.
std::uint32_t PressControl(TPlaneDrawing& drawing, std::string_view name, std::string_view caption,
                           std::int32_t scrollPosition);

}  // namespace tanrelo
