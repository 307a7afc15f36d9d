// The toggle-button ("speed button") group rules of a form's selectors, over
// any fixed set of buttons described by their design (name, group index,
// AllowAllUp) and shown as SpeedButtonModel values:
//  1. Buttons with the same non-zero group index are exclusive: when one goes
//     down, the others go up without running their handlers and keep their
//     caption colours.
//  2. A click toggles a grouped button before its handler runs; with
//     AllowAllUp the button that is down goes up and leaves none down.
//  3. Setting Down from code presses or raises a grouped button.
//  4. A button in no group (index 0) never stays down.
#pragma once

#include <array>
#include <cstddef>

#include "exercise/Keypad.h"

namespace tanrelo {

// Sets Down of button b from code (rule 3; no effect on a button in no group).
template <std::size_t N>
void SetGroupDown(std::array<SpeedButtonModel, N>& buttons, const std::array<SpeedButtonDesign, N>& designs,
                  std::size_t b, bool down) {
  const std::int32_t group = designs[b].GroupIndex;
  if (group == 0) return;
  if (down) {
    for (std::size_t other = 0; other < N; ++other) {
      if (other != b && designs[other].GroupIndex == group) buttons[other].Down = false;
    }
  }
  buttons[b].Down = down;
}

// The toggle a click makes before the button's handler runs (rules 2 and 4).
template <std::size_t N>
void ToggleOnClick(std::array<SpeedButtonModel, N>& buttons, const std::array<SpeedButtonDesign, N>& designs,
                   std::size_t b) {
  if (designs[b].GroupIndex == 0) return;
  if (!buttons[b].Down) {
    SetGroupDown(buttons, designs, b, true);
  } else if (designs[b].AllowAllUp) {
    SetGroupDown(buttons, designs, b, false);
  }
}

}  // namespace tanrelo
