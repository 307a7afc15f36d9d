// A form's table of controls, for any drawing of an exercise: each control's
// design name beside its handler's name and the action that runs it, and the
// press by name that every front end makes. The bits a press answers and
// what it hands the action are picture/Controls.h's kShown... and TPress.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "picture/Controls.h"

namespace tanrelo {

template <class Drawing>
struct TControlOf {
  std::string_view Name;     // the control's name in the form's design
  std::string_view Handler;  // the handler the design binds to its click
  // Runs the handler on the drawing's exercise; gives what to show again
  // (without kShownHandled).
  std::uint32_t (*Action)(Drawing& drawing, const TPress& press);
};

// The control of that design name in the table, or nullptr.
template <class Drawing>
const TControlOf<Drawing>* FindControlIn(std::span<const TControlOf<Drawing>> table, std::string_view name) {
  for (const TControlOf<Drawing>& c : table) {
    if (c.Name == name) return &c;
  }
  return nullptr;
}

// Presses the control of that design name: kShownNothing when the table has
// no such control (nothing changes), else kShownHandled with the bits of
// what the press changed.
template <class Drawing>
std::uint32_t PressControlIn(std::span<const TControlOf<Drawing>> table, Drawing& drawing, std::string_view name,
                             std::string_view caption, std::int32_t scrollPosition) {
  const TControlOf<Drawing>* control = FindControlIn(table, name);
  if (control == nullptr) return kShownNothing;
  return kShownHandled | control->Action(drawing, TPress{caption, scrollPosition});
}

}  // namespace tanrelo
