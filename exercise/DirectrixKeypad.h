// The focus-and-directrix exercise's condition entry: the keypad's handlers
// as a state machine over the exercise state, and everything the learner
// sees of the entry (the texts of the four entry labels, and which selector
// is down with which caption colour). The window shows exactly what this
// model holds after each handler and never reads a widget back.
//
// The form's controls of the entry, by their design names:
//   selectors   SbnXZahyo, SbnYZahyo (F's coordinates), SbnSen (ℓ),
//               SbnRisinritu (e): group 1, AllowAllUp; SbnFZahyo, the point
//               button of F, in no group
//   labels      LblXZahyo, LblYZahyo, LblSen, LblRisinritu
//   keys        Btn00..Btn09 "０".."９", BtnMinus "－", BtnDot "．",
//               BtnSenX "x＝", BtnSenY "y＝", BtnKesu "取消", BtnKettei "決定"
// The selectors follow the group rules of exercise/SpeedButtonGroup.h; the
// selection, the coordinates and the pending minus follow the rules both
// keypads share (exercise/KeypadRules.h).
//
// The entry, field by field (a key that does not fit a field does nothing):
//  - F's X and Y: as F1's in the two-foci exercise. A digit enters the
//    coordinate (a pending minus makes it negative, a zero is never
//    negative); the minus key leaves a minus pending, shown alone.
//  - ℓ: "x＝" or "y＝" chooses the kind; then the minus key and a digit give
//    k as for a coordinate (a minus pending before the kind was chosen
//    applies too, and the label shows it after the kind). Before a kind is
//    chosen, digits and the minus do not fit.
//  - e: at most one digit before the point and one after. A first digit
//    gives "d"; "．" gives "d．" ("．" first gives "０．", the leading zero
//    implied); a digit after the point completes "d．d". A digit with no
//    room left ("d" or "d．d" typed) starts a new e, "d", as a digit starts
//    a new target distance in the two-foci exercise once it has two. A
//    second point and the minus do not fit. "０", "０．" and "０．０" are held and shown, but e is
//    0 and cannot be confirmed; "１．" is e = 1. A digit that fits drops a
//    pending minus unused (e is never negative), as the two-foci exercise's
//    target distance does.
//  - 取消 empties the selected field and drops a pending minus.
//  - A pending minus stays across a change of selection and a confirmation,
//    as in the two-foci exercise; the label of the selected field shows it
//    where the next digit would take it (F's X or Y, ℓ once its kind is
//    chosen), and the field left shows what it holds.
// 決定 moves the selection to the first field that cannot be confirmed (F's X,
// F's Y, ℓ, e in that order), and to ℓ when F lies on ℓ (no curve has its
// focus on its directrix); otherwise it fixes the conditions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "exercise/DirectrixState.h"
#include "exercise/Keypad.h"
#include "exercise/KeypadRules.h"
#include "exercise/Palette.h"
#include "exercise/SpeedButtonGroup.h"

namespace tanrelo::directrix {

// From exercise/KeypadRules.h: Kettei, what 決定 did (Selected or Fixed); from
// exercise/SpeedButtonGroup.h: SpeedButtonDesign and SpeedButtonModel, a
// speed button's design and look.

// The five speed buttons of the conditions group. The first four are the
// selectors of the fields kFieldXZahyo..kFieldRisinritu, in field order.
enum class Sbn : std::uint8_t { XZahyo, YZahyo, Sen, Risinritu, FZahyo };
inline constexpr std::size_t kSpeedButtonCount = 5;
inline constexpr std::array<Sbn, kSpeedButtonCount> kSpeedButtons{Sbn::XZahyo, Sbn::YZahyo, Sbn::Sen, Sbn::Risinritu,
                                                                   Sbn::FZahyo};

// Each speed button's name in the form's design and its grouping there.
inline constexpr std::array<SpeedButtonDesign, kSpeedButtonCount> kSpeedButtonDesigns{{
    {"SbnXZahyo", 1, true},
    {"SbnYZahyo", 1, true},
    {"SbnSen", 1, true},
    {"SbnRisinritu", 1, true},
    {"SbnFZahyo", 0, true},
}};
inline constexpr const SpeedButtonDesign& DesignOf(Sbn b) { return kSpeedButtonDesigns[static_cast<std::size_t>(b)]; }

// The selector of each field, in field order (kFieldXZahyo..kFieldRisinritu).
inline constexpr std::array<Sbn, kFieldCount> kFieldSelectors{Sbn::XZahyo, Sbn::YZahyo, Sbn::Sen, Sbn::Risinritu};
static_assert(kFieldXZahyo == 1, "the keypad's rules count fields from 1");

// The entry labels' design names, by field.
inline constexpr std::array<std::string_view, kFieldCount> kLabelNames{"LblXZahyo", "LblYZahyo", "LblSen",
                                                                       "LblRisinritu"};

// Whether e as typed can be confirmed: a digit typed and a value above 0.
inline bool RisinrituConfirmable(const ExerciseState& s) {
  return s.RisinrituState != kRisinrituNotEntered && s.RisinrituTenths > 0;
}

class Exercise : public TKeypad<Exercise, Sbn, kSpeedButtonCount, kSpeedButtonDesigns, kFieldCount, kFieldSelectors> {
 public:
  // The one exercise state; the handlers below and the drawing read and write it.
  ExerciseState State;

  // The text of the entry label of a field (kFieldXZahyo..kFieldRisinritu),
  // made from the state: " －３", " x＝－２", " １．５", or empty. Any other
  // number reads an empty text.
  std::string Label(std::int32_t field) const;
  // Button(b), SetDown(b, down) and Click(b), the speed buttons as the
  // learner sees and clicks them, come from TKeypad.

  // Initialisation (retry, and the first activation): the state's half (see
  // Syokika in DirectrixState.h), then every selector up and maroon, and
  // F's X selector down and red.
  void Syokika(std::int32_t scrollPosition);

  // Handlers; the selectors' handlers expect the click's toggle to be done.
  void SbnXZahyoClick();
  void SbnYZahyoClick();
  void SbnSenClick();
  void SbnRisinrituClick();
  void SbnFZahyoClick();
  void BtnSenXClick();
  void BtnSenYClick();
  // A digit key "０".."９" (Btn00..Btn09): d is its digit. Any other d does nothing.
  void Digit(int d);
  void BtnMinusClick();
  void BtnDotClick();
  void BtnKesuClick();
  // Moves the selection (see above), or fixes the conditions: selectors up
  // and maroon, F and ℓ set from the typed values, the layers of hits
  // changed by StartLayer with the typed e, ConditionSet 1.
  Kettei BtnKetteiClick();

 private:
  friend TKeypad;
  void RunHandler(Sbn b);
  void SenKey(std::int32_t kind);
  bool RisinrituDigit(int d);
  Kettei SelectToFix(std::int32_t field);
};

}  // namespace tanrelo::directrix
