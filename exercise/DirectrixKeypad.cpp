#include "exercise/DirectrixKeypad.h"

#include <cassert>

#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixTexts.h"
#include "exercise/SpeedButtonGroup.h"
#include "exercise/Texts.h"

namespace tanrelo::directrix {
namespace {

// The selector of each field, in field order.
constexpr std::array<Sbn, kFieldCount> kSelectors{Sbn::XZahyo, Sbn::YZahyo, Sbn::Sen, Sbn::Risinritu};

Sbn SelectorOf(std::int32_t field) {
  assert(IsField(field));
  return kSelectors[static_cast<std::size_t>(field - kFieldXZahyo)];
}

bool IsCoordinateField(std::int32_t field) { return field == kFieldXZahyo || field == kFieldYZahyo; }

// A typed integer -9..9 as the label shows it: "－３", "０", "７".
std::string SignedDigit(std::int32_t v) {
  assert(v >= -9 && v <= 9);
  return (v < 0 ? std::string(kMinusText) : std::string()) + FullWidthDigit(v < 0 ? -v : v);
}

}  // namespace

std::string Exercise::Label(std::int32_t field) const {
  const bool minus = field == State.ActiveField && !State.SignText.empty();
  const std::string indent(kEntryIndent);
  switch (field) {
    case kFieldXZahyo:
    case kFieldYZahyo: {
      const bool x = field == kFieldXZahyo;
      if (minus) return indent + State.SignText;
      if ((x ? State.FXState : State.FYState) != kEntered) return "";
      return indent + SignedDigit(x ? State.FXValue : State.FYValue);
    }
    case kFieldSen: {
      if (State.SenState == kSenNotChosen) return "";
      std::string text = indent + std::string(State.SenMode == kSenX ? kSenXCaption : kSenYCaption);
      if (minus) return text + State.SignText;
      if (State.SenState == kSenComplete) text += SignedDigit(State.SenValue);
      return text;
    }
    case kFieldRisinritu: {
      if (State.RisinrituState == kRisinrituNotEntered) return "";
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

void Exercise::Syokika(std::int32_t scrollPosition) {
  directrix::Syokika(State, scrollPosition);
  for (Sbn s : kSelectors) SetDown(s, false);
  for (Sbn s : kSelectors) Btn(s).FontColor = clMaroon;
  SetDown(Sbn::XZahyo, true);
  Btn(Sbn::XZahyo).FontColor = clRed;
}

void Exercise::SetDown(Sbn b, bool down) { SetGroupDown(buttons_, kSpeedButtonDesigns, Index(b), down); }

void Exercise::Click(Sbn b) {
  ToggleOnClick(buttons_, kSpeedButtonDesigns, Index(b));
  RunHandler(b);
}

void Exercise::RunHandler(Sbn b) {
  switch (b) {
    case Sbn::XZahyo: SbnXZahyoClick(); break;
    case Sbn::YZahyo: SbnYZahyoClick(); break;
    case Sbn::Sen: SbnSenClick(); break;
    case Sbn::Risinritu: SbnRisinrituClick(); break;
    case Sbn::FZahyo: SbnFZahyoClick(); break;
  }
}

// The field becomes the one the keypad edits: its selector's caption red,
// the others maroon.
void Exercise::Select(std::int32_t field) {
  if (field != State.ActiveField) State.SignText.clear();
  State.ActiveField = field;
  for (Sbn s : kSelectors) Btn(s).FontColor = (s == SelectorOf(field)) ? clRed : clMaroon;
}

void Exercise::SelectorClick(Sbn b, std::int32_t field) {
  assert(SelectorOf(field) == b);
  if (Btn(b).Down) {
    Select(field);
  } else {
    Btn(b).FontColor = clMaroon;
  }
}

void Exercise::SbnXZahyoClick() { SelectorClick(Sbn::XZahyo, kFieldXZahyo); }
void Exercise::SbnYZahyoClick() { SelectorClick(Sbn::YZahyo, kFieldYZahyo); }
void Exercise::SbnSenClick() { SelectorClick(Sbn::Sen, kFieldSen); }
void Exercise::SbnRisinrituClick() { SelectorClick(Sbn::Risinritu, kFieldRisinritu); }

void Exercise::SbnFZahyoClick() {
  for (Sbn s : kSelectors) SetDown(s, s == Sbn::XZahyo);
  Select(kFieldXZahyo);
}

void Exercise::SenKey(std::int32_t kind) {
  if (State.ActiveField != kFieldSen) return;
  State.SenMode = kind;
  State.SenState = kSenKindChosen;
  State.SignText.clear();
}

void Exercise::BtnSenXClick() { SenKey(kSenX); }
void Exercise::BtnSenYClick() { SenKey(kSenY); }

void Exercise::RisinrituDigit(int d) {
  switch (State.RisinrituState) {
    case kRisinrituNotEntered:
      State.RisinrituTenths = 10 * d;
      State.RisinrituState = kRisinrituWhole;
      break;
    case kRisinrituPoint:
      State.RisinrituTenths += d;
      State.RisinrituState = kRisinrituComplete;
      break;
    default:  // a second digit before the point, or a third digit
      break;
  }
}

void Exercise::Digit(int d) {
  if (d < 0 || d > 9) return;
  const std::int32_t signedDigit = State.SignText.empty() ? d : -d;
  switch (State.ActiveField) {
    case kFieldXZahyo:
      State.FXValue = signedDigit;
      State.FXState = kEntered;
      break;
    case kFieldYZahyo:
      State.FYValue = signedDigit;
      State.FYState = kEntered;
      break;
    case kFieldSen:
      if (State.SenState == kSenNotChosen) return;
      State.SenValue = signedDigit;
      State.SenState = kSenComplete;
      break;
    case kFieldRisinritu:
      RisinrituDigit(d);
      return;
    default:  // no field before the first initialisation
      return;
  }
  State.SignText.clear();
}

void Exercise::BtnMinusClick() {
  if (IsCoordinateField(State.ActiveField) || (State.ActiveField == kFieldSen && State.SenState != kSenNotChosen)) {
    State.SignText = std::string(kMinusText);
  }
}

void Exercise::BtnDotClick() {
  if (State.ActiveField != kFieldRisinritu) return;
  if (State.RisinrituState == kRisinrituNotEntered) {
    State.RisinrituTenths = 0;
    State.RisinrituState = kRisinrituPoint;
  } else if (State.RisinrituState == kRisinrituWhole) {
    State.RisinrituState = kRisinrituPoint;
  }
}

void Exercise::BtnKesuClick() {
  switch (State.ActiveField) {
    case kFieldXZahyo: State.FXState = kNotEntered; break;
    case kFieldYZahyo: State.FYState = kNotEntered; break;
    case kFieldSen: State.SenState = kSenNotChosen; break;
    case kFieldRisinritu: State.RisinrituState = kRisinrituNotEntered; break;
    default: break;
  }
  State.SignText.clear();
}

// Presses the field's selector from code and runs its handler, as a click would.
Kettei Exercise::SelectToFix(std::int32_t field) {
  SetDown(SelectorOf(field), true);
  RunHandler(SelectorOf(field));
  return Kettei::Selected;
}

Kettei Exercise::BtnKetteiClick() {
  if (State.FXState != kEntered) return SelectToFix(kFieldXZahyo);
  if (State.FYState != kEntered) return SelectToFix(kFieldYZahyo);
  if (State.SenState != kSenComplete) return SelectToFix(kFieldSen);
  if (!RisinrituConfirmable(State)) return SelectToFix(kFieldRisinritu);
  const TRealPoint f = ZahyoR(static_cast<float>(State.FXValue), static_cast<float>(State.FYValue));
  const TSen sen{State.SenMode, static_cast<float>(State.SenValue)};
  if (OnSen(sen, f)) return SelectToFix(kFieldSen);

  for (Sbn s : kSelectors) SetDown(s, false);
  for (Sbn s : kSelectors) Btn(s).FontColor = clMaroon;
  StartLayer(State, f, sen, State.RisinrituTenths);
  State.ConditionSet = 1;
  return Kettei::Fixed;
}

}  // namespace tanrelo::directrix
