// The rules that both exercises' keypads follow, whatever their fields:
//  - the selectors: which field the keypad edits, shown by which selector is
//    down with a red caption (the others maroon), kept by the group rules of
//    exercise/SpeedButtonGroup.h; a point button selects its point's X;
//    initialisation selects the first field; fixing the conditions raises
//    every selector;
//  - a coordinate -9..9: a digit enters it, negative with a pending minus
//    (a zero never is); the minus key leaves the minus pending;
//  - the pending minus ("－" in SignText) belongs to no field: it stays across
//    a change of selection and a confirmation, until a digit key that fits
//    the selected field, the cancel key or initialisation empties it. A key
//    that does not fit the selected field does nothing, and leaves it too.
//
// TKeypad is the keypad's base: Derived is the exercise's keypad, with a
// private RunHandler(Sbn) (the click handler of a speed button; the base is
// its friend), Designs its speed buttons' designs and Selectors the selector
// of each field, in field order from field 1.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

#include "exercise/ExerciseState.h"
#include "exercise/Palette.h"
#include "exercise/SpeedButtonGroup.h"
#include "exercise/Texts.h"

namespace tanrelo {

// What confirmation (決定) did.
enum class Kettei : std::uint8_t {
  Selected,  // moved the selection to the first field to fix
  Fixed,     // fixed the conditions: the drawing starts afresh with them
};

// A digit key d (0..9) where a minus applies (a coordinate, or the line's
// k): the value d, or -d with a pending minus, which it empties.
inline std::int32_t SignedDigitValue(int d, std::string& signText) {
  assert(d >= 0 && d <= 9);
  const std::int32_t value = signText.empty() ? d : -d;
  signText.clear();
  return value;
}

// The minus key where a minus fits: pending from now on.
inline void PendMinus(std::string& signText) { signText = std::string(kMinusText); }

template <class Derived, class Sbn, std::size_t N, const std::array<SpeedButtonDesign, N>& Designs,
          std::size_t FieldCount, const std::array<Sbn, FieldCount>& Selectors>
class TKeypad {
 public:
  const SpeedButtonModel& Button(Sbn b) const { return buttons_[Index(b)]; }

  // Sets Down from code (no effect on a button in no group).
  void SetDown(Sbn b, bool down) { SetGroupDown(buttons_, Designs, Index(b), down); }

  // A click on a speed button, as the toolkit delivers it: a grouped button
  // is toggled first, then the button's handler runs.
  void Click(Sbn b) {
    ToggleOnClick(buttons_, Designs, Index(b));
    static_cast<Derived&>(*this).RunHandler(b);
  }

 protected:
  // The selector of a field (1..FieldCount).
  static Sbn SelectorOf(std::int32_t field) {
    assert(field >= 1 && static_cast<std::size_t>(field) <= FieldCount);
    return Selectors[static_cast<std::size_t>(field - 1)];
  }

  SpeedButtonModel& Btn(Sbn b) { return buttons_[Index(b)]; }

  // The selectors' half of the initialisation: every selector up and maroon,
  // then the first field's down and red.
  void ResetSelectors() {
    RaiseSelectors();
    SetDown(SelectorOf(1), true);
    Btn(SelectorOf(1)).FontColor = clRed;
  }

  // Every selector up and maroon: no field shown as selected.
  void RaiseSelectors() {
    for (Sbn s : Selectors) SetDown(s, false);
    for (Sbn s : Selectors) Btn(s).FontColor = clMaroon;
  }

  // The handler of the field's selector, after the click's toggle: a selector
  // pressed selects its field (its caption red, the others maroon); raised,
  // its caption goes maroon and the field stays the one edited.
  void SelectorClick(std::int32_t field, std::int32_t& activeField) {
    const Sbn b = SelectorOf(field);
    if (Btn(b).Down) {
      Select(field, activeField);
    } else {
      Btn(b).FontColor = clMaroon;
    }
  }

  // A point button: its point's X field selected, its selector alone down.
  void PointClick(std::int32_t field, std::int32_t& activeField) {
    for (Sbn s : Selectors) SetDown(s, s == SelectorOf(field));
    Select(field, activeField);
  }

  // Presses the field's selector from code and runs its handler, as a click
  // would (confirmation moving the selection to a field to fix).
  void PressSelector(std::int32_t field) {
    SetDown(SelectorOf(field), true);
    static_cast<Derived&>(*this).RunHandler(SelectorOf(field));
  }

 private:
  static std::size_t Index(Sbn b) { return static_cast<std::size_t>(b); }

  void Select(std::int32_t field, std::int32_t& activeField) {
    activeField = field;
    for (Sbn s : Selectors) Btn(s).FontColor = (s == SelectorOf(field)) ? clRed : clMaroon;
  }

  std::array<SpeedButtonModel, N> buttons_{};
};

}  // namespace tanrelo
