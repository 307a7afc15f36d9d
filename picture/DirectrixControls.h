// One press of a control of the focus-and-directrix form, by the control's
// name in the form's design, for every front end, as picture/Controls.h does
// for the two-foci form: the same bits of what to show again, the same
// TPress.
//
// The table holds every push button and speed button of the form that has a
// handler: the digit keys, the minus, point and line keys, 取消 and 決定, the
// five speed buttons, and the retry and quit keys. No key's caption is data
// here, so no action reads the press's caption.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "picture/ControlTable.h"

namespace tanrelo::directrix {

class TDirectrixDrawing;

using TControl = TControlOf<TDirectrixDrawing>;

// The controls of the table, digit keys first, then the other keys, the
// selectors and the retry and quit keys.
std::span<const TControl> ControlTable();

// The control of that design name, or nullptr.
const TControl* FindControl(std::string_view name);

// Presses the control of that design name, as tanrelo::PressControl does:
// kShownNothing for a name the table lacks, else kShownHandled with the
// bits of what changed; BtnSyuryo answers kShownQuit and changes nothing.
// scrollPosition is 0..100, the zoom bar's range.
std::uint32_t PressControl(TDirectrixDrawing& drawing, std::string_view name, std::string_view caption,
                           std::int32_t scrollPosition);

}  // namespace tanrelo::directrix
