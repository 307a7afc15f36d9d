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

#include "picture/ControlTable.h"

namespace tanrelo {

class TPlaneDrawing;

using TControl = TControlOf<TPlaneDrawing>;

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
