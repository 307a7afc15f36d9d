// The actions that a form's press table runs, for the drawing of either
// exercise: a digit key, a key of the keypad's model, a speed button, the
// confirm key, retry and quit. Each runs the model's handler and answers
// what to show again (picture/ControlTable.h). The rows every form has in
// the same words (the ten digit keys, retry and quit) are made here too;
// each form's table (picture/Controls.cpp, picture/DirectrixControls.cpp)
// puts its own keys and selectors between them.
//
// Drawing is the exercise's drawing: Model() gives its keypad, and its
// BtnKetteiClick() confirms and draws what a fixing confirmation draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "exercise/KeypadRules.h"
#include "picture/ControlTable.h"

namespace tanrelo {

template <class Drawing, int D>
std::uint32_t DigitKey(Drawing& drawing, const TPress&) {
  drawing.Model().Digit(D);
  return kShownEntry;
}

// A key whose handler takes nothing: Handler is a member of the keypad.
template <class Drawing, auto Handler>
std::uint32_t Key(Drawing& drawing, const TPress&) {
  (drawing.Model().*Handler)();
  return kShownEntry;
}

// A key whose caption is data: the handler reads the pressed key's caption.
template <class Drawing, auto Handler>
std::uint32_t CaptionKey(Drawing& drawing, const TPress& press) {
  (drawing.Model().*Handler)(press.Caption);
  return kShownEntry;
}

// A speed button B of the keypad, clicked.
template <class Drawing, auto B>
std::uint32_t Selector(Drawing& drawing, const TPress&) {
  drawing.Model().Click(B);
  return kShownEntry;
}

template <class Drawing>
std::uint32_t KetteiKey(Drawing& drawing, const TPress&) {
  // Fixing the conditions draws a fresh picture and blanks the strip; moving
  // the selection changes the entry alone.
  if (drawing.BtnKetteiClick() == Kettei::Fixed) return kShownEntry | kShownPicture | kShownStrip;
  return kShownEntry;
}

template <class Drawing>
std::uint32_t SaiKey(Drawing& drawing, const TPress& press) {
  drawing.Model().Syokika(press.ScrollPosition);
  return kShownEntry;
}

template <class Drawing>
std::uint32_t SyuryoKey(Drawing&, const TPress&) {
  // No question and nothing to save.
  return kShownQuit;
}

// The digit keys Btn00..Btn09, in digit order.
template <class Drawing>
constexpr std::array<TControlOf<Drawing>, 10> DigitKeyControls() {
  return {{
      {"Btn00", "Btn00Click", &DigitKey<Drawing, 0>},
      {"Btn01", "Btn01Click", &DigitKey<Drawing, 1>},
      {"Btn02", "Btn02Click", &DigitKey<Drawing, 2>},
      {"Btn03", "Btn03Click", &DigitKey<Drawing, 3>},
      {"Btn04", "Btn04Click", &DigitKey<Drawing, 4>},
      {"Btn05", "Btn05Click", &DigitKey<Drawing, 5>},
      {"Btn06", "Btn06Click", &DigitKey<Drawing, 6>},
      {"Btn07", "Btn07Click", &DigitKey<Drawing, 7>},
      {"Btn08", "Btn08Click", &DigitKey<Drawing, 8>},
      {"Btn09", "Btn09Click", &DigitKey<Drawing, 9>},
  }};
}

// The retry key (its handler is the initialisation) and the quit key.
template <class Drawing>
constexpr std::array<TControlOf<Drawing>, 2> RetryAndQuitControls() {
  return {{
      {"BtnSai", "Syokika", &SaiKey<Drawing>},
      {"BtnSyuryo", "BtnSyuryoClick", &SyuryoKey<Drawing>},
  }};
}

// The rows of the tables, one after the other.
template <class T, std::size_t A, std::size_t B, std::size_t C>
constexpr std::array<T, A + B + C> JoinRows(const std::array<T, A>& a, const std::array<T, B>& b,
                                            const std::array<T, C>& c) {
  std::array<T, A + B + C> rows{};
  std::size_t i = 0;
  for (const T& row : a) rows[i++] = row;
  for (const T& row : b) rows[i++] = row;
  for (const T& row : c) rows[i++] = row;
  return rows;
}

}  // namespace tanrelo
