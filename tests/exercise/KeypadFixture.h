// Plumbing that the tests of both keypads share: a snapshot of everything
// the entry holds (the exercise state, the entry labels and the speed
// buttons as the learner sees them), a readable colour name, and a press of
// a field's selector that never raises it. Each test keeps its own fields,
// its own description of a snapshot and its own expected values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "exercise/Palette.h"
#include "exercise/SpeedButtonGroup.h"

namespace tanrelo::keypad_tests {

// S is the exercise state; labels by field from field 1, buttons by index.
template <class S, std::size_t FieldCount, std::size_t ButtonCount>
struct TSnapshot {
  S State;
  std::array<std::string, FieldCount> Labels;
  std::array<SpeedButtonModel, ButtonCount> Buttons;
  friend bool operator==(const TSnapshot&, const TSnapshot&) = default;
};

// The snapshot of a keypad whose speed buttons are numbered 0..Buttons-1 of
// its enum Sbn and whose fields are 1..FieldCount.
template <class Sbn, std::size_t FieldCount, std::size_t ButtonCount, class Exercise>
auto Snap(const Exercise& ex) {
  TSnapshot<decltype(ex.State), FieldCount, ButtonCount> s;
  s.State = ex.State;
  for (std::size_t i = 0; i < FieldCount; ++i) s.Labels[i] = ex.Label(static_cast<std::int32_t>(i + 1));
  for (std::size_t i = 0; i < ButtonCount; ++i) s.Buttons[i] = ex.Button(static_cast<Sbn>(i));
  return s;
}

inline std::string ColourName(TColor c) {
  if (c == clRed) return "red";
  if (c == clMaroon) return "maroon";
  return "rgb(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// Clicks the selector unless it is down already (a click on a pressed
// selector would raise it).
template <class Exercise, class Sbn>
void PressUnlessDown(Exercise& ex, Sbn selector) {
  if (!ex.Button(selector).Down) ex.Click(selector);
}

}  // namespace tanrelo::keypad_tests
