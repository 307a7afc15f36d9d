/*
 * Implements the focus-and-directrix keypad handlers as edits of State. Each key checks
 * State.ActiveField and that field's entry state, then changes only that field's value and state
 * or the pending SignText. Label rebuilds every visible text from the same members. Selection
 * changes go through the inherited SelectorClick, PointClick and PressSelector. BtnKetteiClick
 * checks the fields in entry order and calls StartLayer and sets ConditionSet only when every
 * check passes and F is off ℓ.
 */
#include "exercise/DirectrixKeypad.h"

#include <cassert>

#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixTexts.h"
#include "exercise/SpeedButtonGroup.h"
#include "exercise/Texts.h"

namespace tanrelo::directrix {
namespace {

bool IsCoordinateField(std::int32_t field) { return field == kFieldXZahyo || field == kFieldYZahyo; }

// A typed integer -9..9 as the label shows it: "－３", "０", "７".
std::string SignedDigit(std::int32_t v) {
  // The assert holds only in debug builds. -3 gives kMinusText followed by full-width 3, and 0 is
  // never shown with a sign.
  assert(v >= -9 && v <= 9);
  return (v < 0 ? std::string(kMinusText) : std::string()) + FullWidthDigit(v < 0 ? -v : v);
}

}  // namespace

std::string Exercise::Label(std::int32_t field) const {
  // A pending minus is shown only in the selected field; every other field shows what it holds.
  const bool minus = field == State.ActiveField && !State.SignText.empty();
  const std::string indent(kEntryIndent);
  switch (field) {
    case kFieldXZahyo:
    case kFieldYZahyo: {
      const bool x = field == kFieldXZahyo;
      // The minus replaces the coordinate's text, shown alone even when a value was already
      // entered.
      if (minus) return indent + State.SignText;
      if ((x ? State.FXState : State.FYState) != kEntered) return "";
      return indent + SignedDigit(x ? State.FXValue : State.FYValue);
    }
    case kFieldSen: {
      // With no kind chosen nothing shows, even with a minus pending.
      if (State.SenState == kSenNotChosen) return "";
      std::string text = indent + std::string(State.SenMode == kSenX ? kSenXCaption : kSenYCaption);
      // The caption is followed by the pending minus, and a completed k is hidden until the next
      // digit.
      if (minus) return text + State.SignText;
      if (State.SenState == kSenComplete) text += SignedDigit(State.SenValue);
      return text;
    }
    case kFieldRisinritu: {
      if (State.RisinrituState == kRisinrituNotEntered) return "";
      // Tenths 15 gives "１", "．", "５". A leading dot stores 0 tenths in kRisinrituPoint and shows
      // "０．".
      std::string text = indent + FullWidthDigit(State.RisinrituTenths / 10);
      if (State.RisinrituState == kRisinrituWhole) return text;
      text += kDotText;
      if (State.RisinrituState == kRisinrituComplete) text += FullWidthDigit(State.RisinrituTenths % 10);
      return text;
    }
    default:
      return "";
  }
}

// The state is reset first, then the selectors.
void Exercise::Syokika(std::int32_t scrollPosition) {
  directrix::Syokika(State, scrollPosition);
  ResetSelectors();
}

// Called through TKeypad, a friend, to route each of the five speed buttons to its handler.
void Exercise::RunHandler(Sbn b) {
  switch (b) {
    case Sbn::XZahyo: SbnXZahyoClick(); break;
    case Sbn::YZahyo: SbnYZahyoClick(); break;
    case Sbn::Sen: SbnSenClick(); break;
    case Sbn::Risinritu: SbnRisinrituClick(); break;
    case Sbn::FZahyo: SbnFZahyoClick(); break;
  }
}

void Exercise::SbnXZahyoClick() { SelectorClick(kFieldXZahyo, State.ActiveField); }
void Exercise::SbnYZahyoClick() { SelectorClick(kFieldYZahyo, State.ActiveField); }
void Exercise::SbnSenClick() { SelectorClick(kFieldSen, State.ActiveField); }
void Exercise::SbnRisinrituClick() { SelectorClick(kFieldRisinritu, State.ActiveField); }
// F's point button passes F's X field, kFieldXZahyo, to PointClick.
void Exercise::SbnFZahyoClick() { PointClick(kFieldXZahyo, State.ActiveField); }

void Exercise::SenKey(std::int32_t kind) {
  // Choosing a kind keeps SenValue but drops it from kSenComplete, so an earlier k is not shown or
  // confirmed until a new digit is typed.
  if (State.ActiveField != kFieldSen) return;
  State.SenMode = kind;
  State.SenState = kSenKindChosen;
}

void Exercise::BtnSenXClick() { SenKey(kSenX); }
void Exercise::BtnSenYClick() { SenKey(kSenY); }

// Whether the digit fitted e as typed so far: every digit does, as every
// digit fits the two-foci exercise's target distance once its kind is chosen.
bool Exercise::RisinrituDigit(int d) {
  switch (State.RisinrituState) {
    case kRisinrituNotEntered:
      // e is held in tenths: digit 1 gives 10 (e 1.0); after the point, digit 5 then makes 15.
      State.RisinrituTenths = 10 * d;
      State.RisinrituState = kRisinrituWhole;
      return true;
    case kRisinrituPoint:
      State.RisinrituTenths += d;
      State.RisinrituState = kRisinrituComplete;
      return true;
    default:  // "d" or "d．d": no room for the digit, which starts a new e
      State.RisinrituTenths = 10 * d;
      State.RisinrituState = kRisinrituWhole;
      return true;
  }
}

void Exercise::Digit(int d) {
  if (d < 0 || d > 9) return;
  switch (State.ActiveField) {
    case kFieldXZahyo:
      State.FXValue = SignedDigitValue(d, State.SignText);
      State.FXState = kEntered;
      break;
    case kFieldYZahyo:
      State.FYValue = SignedDigitValue(d, State.SignText);
      State.FYState = kEntered;
      break;
    case kFieldSen:
      if (State.SenState == kSenNotChosen) return;  // a pending minus stays
      State.SenValue = SignedDigitValue(d, State.SignText);
      State.SenState = kSenComplete;
      break;
    case kFieldRisinritu:
      // RisinrituDigit returns true in every state, so any digit typed in e drops a pending minus.
      if (RisinrituDigit(d)) State.SignText.clear();  // e is never negative
      break;
    default:  // no field before the first initialisation
      break;
  }
}

void Exercise::BtnMinusClick() {
  // The minus does nothing in e, or in ℓ before a kind is chosen.
  if (IsCoordinateField(State.ActiveField) || (State.ActiveField == kFieldSen && State.SenState != kSenNotChosen)) {
    PendMinus(State.SignText);
  }
}

void Exercise::BtnDotClick() {
  if (State.ActiveField != kFieldRisinritu) return;
  // A leading dot sets tenths to 0, so a following digit d gives 0.d. A dot in kRisinrituPoint or
  // kRisinrituComplete does nothing.
  if (State.RisinrituState == kRisinrituNotEntered) {
    State.RisinrituTenths = 0;
    State.RisinrituState = kRisinrituPoint;
  } else if (State.RisinrituState == kRisinrituWhole) {
    State.RisinrituState = kRisinrituPoint;
  }
}

void Exercise::BtnKesuClick() {
  // Only the entry state is reset; the old value stays stored but is neither shown nor confirmed,
  // and the next digit overwrites it.
  switch (State.ActiveField) {
    case kFieldXZahyo: State.FXState = kNotEntered; break;
    case kFieldYZahyo: State.FYState = kNotEntered; break;
    case kFieldSen: State.SenState = kSenNotChosen; break;
    case kFieldRisinritu: State.RisinrituState = kRisinrituNotEntered; break;
    default: break;
  }
  // The minus is dropped even when the field held nothing.
  State.SignText.clear();
}

// Moves the selection to a field to fix, as a click on its selector would.
Kettei Exercise::SelectToFix(std::int32_t field) {
  PressSelector(field);
  return Kettei::Selected;
}

Kettei Exercise::BtnKetteiClick() {
  // The order of checks is X, Y, ℓ, e: with both X and e empty, the selection goes to X.
  if (State.FXState != kEntered) return SelectToFix(kFieldXZahyo);
  if (State.FYState != kEntered) return SelectToFix(kFieldYZahyo);
  if (State.SenState != kSenComplete) return SelectToFix(kFieldSen);
  // Rejects "０" and "０．０", whose tenths are 0.
  if (!RisinrituConfirmable(State)) return SelectToFix(kFieldRisinritu);
  const TRealPoint f = ZahyoR(static_cast<float>(State.FXValue), static_cast<float>(State.FYValue));
  const TSen sen{State.SenMode, static_cast<float>(State.SenValue)};
  // F (0, 2) with y＝2 moves the selection to ℓ rather than to F's coordinates.
  if (OnSen(sen, f)) return SelectToFix(kFieldSen);

  // At this point the tenths are 1..99 (at most 9·10 + 9), which meets StartLayer's precondition.
  RaiseSelectors();
  StartLayer(State, f, sen, State.RisinrituTenths);
  State.ConditionSet = 1;
  return Kettei::Fixed;
}

}  // namespace tanrelo::directrix
