// A form's table of controls, for any drawing of an exercise: each control's
// design name beside its handler's name and the action that runs it, the
// press by name that every front end makes, and the bits a press answers
// with. Each form's own table is in a file of its own (picture/Controls.h
// for the two-foci form).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tanrelo {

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
