// The toggle-button ("speed button") group rules of a form's selectors, over
// any fixed set of buttons described by their design (name, group index,
// AllowAllUp) and shown as SpeedButtonModel values. Both keypads keep their
// buttons in an array and follow these rules through the two functions below:
//  1. Buttons with the same non-zero group index are exclusive: when one goes
//     down, the others go up without running their handlers and keep their
//     caption colours.
//  2. A click toggles a grouped button before its handler runs; with
//     AllowAllUp the button that is down goes up and leaves none down.
//  3. Setting Down from code presses or raises a grouped button.
//  4. A button in no group (index 0) never stays down.
// (The window runs a click only on release over the button.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exercise/Palette.h"

namespace tanrelo {

// A speed button's name in the form's design and its grouping there. The
// rules read the grouping from a keypad's table of these; the window's design
// file spells it too, and a window test holds the two together.
struct SpeedButtonDesign {
  std::string_view Name;
  std::int32_t GroupIndex;
  bool AllowAllUp;
};

// What the learner sees of a speed button.
struct SpeedButtonModel {
  bool Down = false;
  TColor FontColor = clMaroon;  // the caption's colour
  friend bool operator==(const SpeedButtonModel&, const SpeedButtonModel&) = default;
};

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
