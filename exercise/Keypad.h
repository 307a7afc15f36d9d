// The condition entry: the keypad's handlers as a state machine over the
// exercise state, and everything the learner sees of the entry (the texts of
// the five entry labels, and which selector button is down with which caption
// colour). The window shows exactly what this model holds after each handler
// and never reads a widget back.
//
// The selectors are toggle buttons ("speed buttons") of one group; they
// follow the group rules of exercise/SpeedButtonGroup.h, reproduced in the
// model so that they can be tested without a window. The rules this keypad
// shares with the focus-and-directrix one (selection, coordinates, the
// pending minus) are in exercise/KeypadRules.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "exercise/ExerciseState.h"
#include "exercise/KeypadRules.h"
#include "exercise/Palette.h"
#include "exercise/SpeedButtonGroup.h"
#include "exercise/Texts.h"

namespace tanrelo {

// The seven speed buttons of the conditions group. The first five are the
// selectors of the fields kFieldX1Zahyo..kFieldKyori, in field order.
enum class Sbn : std::uint8_t { X1Zahyo, Y1Zahyo, X2Zahyo, Y2Zahyo, Kyori, F1Zahyo, F2Zahyo };
inline constexpr std::size_t kSpeedButtonCount = 7;
inline constexpr std::array<Sbn, kSpeedButtonCount> kSpeedButtons{
    Sbn::X1Zahyo, Sbn::Y1Zahyo, Sbn::X2Zahyo, Sbn::Y2Zahyo, Sbn::Kyori, Sbn::F1Zahyo, Sbn::F2Zahyo};

// Each speed button's name in the form's design and its grouping there:
// every button is in group 1 and may leave the group with none down, except
// the F1 point button, which is in no group.
inline constexpr std::array<SpeedButtonDesign, kSpeedButtonCount> kSpeedButtonDesigns{{
    {"SbnX1Zahyo", 1, true},
    {"SbnY1Zahyo", 1, true},
    {"SbnX2Zahyo", 1, true},
    {"SbnY2Zahyo", 1, true},
    {"SbnKyori", 1, true},
    {"SbnF1Zahyo", 0, true},
    {"SbnF2Zahyo", 1, true},
}};
inline constexpr const SpeedButtonDesign& DesignOf(Sbn b) { return kSpeedButtonDesigns[static_cast<std::size_t>(b)]; }

// The selector of each field, in field order (kFieldX1Zahyo..kFieldKyori).
inline constexpr std::array<Sbn, kFieldCount> kFieldSelectors{Sbn::X1Zahyo, Sbn::Y1Zahyo, Sbn::X2Zahyo,
                                                              Sbn::Y2Zahyo, Sbn::Kyori};
static_assert(kFieldX1Zahyo == 1, "the keypad's rules count fields from 1");

// The full-width digit "０".."９" (U+FF10..U+FF19) of d. Precondition: d is 0..9.
std::string FullWidthDigit(int d);

// The digit of the digit key of that design name ("Btn00".."Btn09"), or -1
// for any other name.
int DigitKeyOf(std::string_view name);

class Exercise : public TKeypad<Exercise, Sbn, kSpeedButtonCount, kSpeedButtonDesigns, kFieldCount, kFieldSelectors> {
 public:
  // The one exercise state; the handlers below and the drawing read and write it.
  ExerciseState State;

  // Entry labels, by field (kFieldX1Zahyo..kFieldKyori): LblX1Zahyo, LblY1Zahyo, LblX2Zahyo,
  // LblY2Zahyo, LblKyori. Any other number reads an empty text.
  const std::string& Label(std::int32_t field) const;
  // Button(b), SetDown(b, down) and Click(b), the speed buttons as the
  // learner sees and clicks them, come from TKeypad.

  // Initialisation (retry, and the window's first activation): the state's
  // half (see Syokika in ExerciseState.h), then every selector up and maroon,
  // the labels emptied, and F1's X selector down and red.
  void Syokika(std::int32_t scrollPosition);

  // Handlers; the selectors' handlers expect the click's toggle to be done.
  void SbnX1ZahyoClick();
  void SbnY1ZahyoClick();
  void SbnX2ZahyoClick();
  void SbnY2ZahyoClick();
  void SbnKyoriClick();
  void SbnF1ZahyoClick();
  void SbnF2ZahyoClick();
  // caption: the caption read from the pressed key ("和＝" or "差＝").
  void BtnKyoriWaClick(std::string_view caption);
  void BtnKyoriSaClick(std::string_view caption);
  // A digit key "０".."９" (Btn00..Btn09): d is its digit. Any other d does nothing.
  void Digit(int d);
  void BtnMinusClick();
  void BtnKesuClick();
  // Moves to the first incomplete field, or fixes the conditions: KyoriState
  // kKyoriComplete, selectors up and maroon, the memory of hits emptied, F1
  // and F2 set from the typed values.
  Kettei BtnKetteiClick();

 private:
  friend TKeypad;
  void RunHandler(Sbn b);
  void KyoriKey(std::int32_t mode, std::string_view caption);

  std::array<std::string, kFieldCount> labels_{};  // one per field, in field order
};

}  // namespace tanrelo
