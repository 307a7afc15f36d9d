#include "exercise/Keypad.h"

#include <cassert>

#include "exercise/Locus.h"

namespace tanrelo {
namespace {

constexpr std::array<Sbn, 5> kSelectors{Sbn::X1Zahyo, Sbn::Y1Zahyo, Sbn::X2Zahyo, Sbn::Y2Zahyo, Sbn::Kyori};

bool IsCoordinateField(std::int32_t field) { return field >= kFieldX1Zahyo && field <= kFieldY2Zahyo; }

// The slot of a field's label in labels_.
std::size_t LabelSlot(std::int32_t field) {
  assert(IsField(field));
  return static_cast<std::size_t>(field - kFieldX1Zahyo);
}

}  // namespace

std::string FullWidthDigit(int d) {
  assert(d >= 0 && d <= 9);
  // U+FF10 + d in UTF-8: EF BC 90+d.
  std::string s = "\xEF\xBC\x90";
  s[2] = static_cast<char>(0x90 + (d % 10 + 10) % 10);
  return s;
}

Exercise::Exercise() {
  Btn(Sbn::F1Zahyo).GroupIndex = 0;  // in no group: never stays down
}

const std::string& Exercise::Label(std::int32_t field) const {
  static const std::string empty;
  if (!IsField(field)) return empty;
  return labels_[LabelSlot(field)];
}

void Exercise::Syokika(std::int32_t scrollPosition) {
  tanrelo::Syokika(State, scrollPosition);
  for (Sbn s : kSelectors) SetDown(s, false);
  for (Sbn s : kSelectors) Btn(s).FontColor = clMaroon;
  for (auto& label : labels_) label.clear();
  SetDown(Sbn::X1Zahyo, true);
  Btn(Sbn::X1Zahyo).FontColor = clRed;
}

void Exercise::SetDown(Sbn b, bool down) {
  SpeedButtonModel& button = Btn(b);
  if (button.GroupIndex == 0) return;
  if (down) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      if (i != Index(b) && buttons_[i].GroupIndex == button.GroupIndex) buttons_[i].Down = false;
    }
  }
  button.Down = down;
}

void Exercise::Click(Sbn b) {
  const SpeedButtonModel& button = Btn(b);
  if (button.GroupIndex != 0) {
    if (!button.Down) {
      SetDown(b, true);
    } else if (button.AllowAllUp) {
      SetDown(b, false);
    }
  }
  RunHandler(b);
}

// The click handler of a speed button.
void Exercise::RunHandler(Sbn b) {
  switch (b) {
    case Sbn::X1Zahyo: SbnX1ZahyoClick(); break;
    case Sbn::Y1Zahyo: SbnY1ZahyoClick(); break;
    case Sbn::X2Zahyo: SbnX2ZahyoClick(); break;
    case Sbn::Y2Zahyo: SbnY2ZahyoClick(); break;
    case Sbn::Kyori: SbnKyoriClick(); break;
    case Sbn::F1Zahyo: SbnF1ZahyoClick(); break;
    case Sbn::F2Zahyo: SbnF2ZahyoClick(); break;
  }
}

void Exercise::SelectorClick(Sbn b, std::int32_t field) {
  assert(kSelectors[LabelSlot(field)] == b);
  if (Btn(b).Down) {
    State.ActiveField = field;
    for (Sbn s : kSelectors) Btn(s).FontColor = (s == b) ? clRed : clMaroon;
  } else {
    Btn(b).FontColor = clMaroon;
  }
}

void Exercise::SbnX1ZahyoClick() { SelectorClick(Sbn::X1Zahyo, kFieldX1Zahyo); }
void Exercise::SbnY1ZahyoClick() { SelectorClick(Sbn::Y1Zahyo, kFieldY1Zahyo); }
void Exercise::SbnX2ZahyoClick() { SelectorClick(Sbn::X2Zahyo, kFieldX2Zahyo); }
void Exercise::SbnY2ZahyoClick() { SelectorClick(Sbn::Y2Zahyo, kFieldY2Zahyo); }
void Exercise::SbnKyoriClick() { SelectorClick(Sbn::Kyori, kFieldKyori); }

void Exercise::PointClick(std::int32_t field, Sbn selector) {
  assert(kSelectors[LabelSlot(field)] == selector);
  State.ActiveField = field;
  for (Sbn s : kSelectors) SetDown(s, s == selector);
  for (Sbn s : kSelectors) Btn(s).FontColor = (s == selector) ? clRed : clMaroon;
}

void Exercise::SbnF1ZahyoClick() { PointClick(kFieldX1Zahyo, Sbn::X1Zahyo); }
void Exercise::SbnF2ZahyoClick() { PointClick(kFieldX2Zahyo, Sbn::X2Zahyo); }

void Exercise::KyoriKey(std::int32_t mode, std::string_view caption) {
  assert(mode == kKyoriModeWa || mode == kKyoriModeSa);
  if (State.ActiveField != kFieldKyori) return;
  State.KyoriState = kKyoriKindChosen;
  State.KyoriMode = mode;
  State.KyoriCaption = std::string(caption);
  labels_[LabelSlot(kFieldKyori)] = " " + State.KyoriCaption;
}

void Exercise::BtnKyoriWaClick(std::string_view caption) { KyoriKey(kKyoriModeWa, caption); }
void Exercise::BtnKyoriSaClick(std::string_view caption) { KyoriKey(kKyoriModeSa, caption); }

std::int32_t* Exercise::FieldState() {
  switch (State.ActiveField) {
    case kFieldX1Zahyo: return &State.F1XState;
    case kFieldY1Zahyo: return &State.F1YState;
    case kFieldX2Zahyo: return &State.F2XState;
    case kFieldY2Zahyo: return &State.F2YState;
    case kFieldKyori: return &State.KyoriState;
    default: return nullptr;
  }
}

std::int32_t* Exercise::FieldValue() {
  switch (State.ActiveField) {
    case kFieldX1Zahyo: return &State.F1XValue;
    case kFieldY1Zahyo: return &State.F1YValue;
    case kFieldX2Zahyo: return &State.F2XValue;
    case kFieldY2Zahyo: return &State.F2YValue;
    case kFieldKyori: return &State.KyoriValue;
    default: return nullptr;
  }
}

std::string* Exercise::FieldLabel() {
  if (!IsField(State.ActiveField)) return nullptr;
  return &labels_[LabelSlot(State.ActiveField)];
}

void Exercise::DigitKey(int d) {
  assert(d >= 0 && d <= 9);
  std::int32_t* state = FieldState();
  if (state == nullptr) return;  // no field before the first initialisation
  std::int32_t* value = FieldValue();
  std::string* label = FieldLabel();
  const std::string digit = FullWidthDigit(d);

  if (IsCoordinateField(State.ActiveField)) {
    if (d == 0) {
      *value = 0;
      *label = " " + digit;  // a zero is never shown with a minus
    } else {
      *value = State.SignText.empty() ? d : -d;
      *label = " " + State.SignText + digit;
    }
    *state = kEntered;
    State.SignText.clear();
    return;
  }

  // The target distance: a minus never applies to it.
  switch (State.KyoriState) {
    case kKyoriNotChosen:
      return;  // nothing, and a pending minus stays
    case kKyoriOneDigit:
      State.KyoriValue = State.KyoriValue * 10 + d;
      *label += digit;
      State.KyoriState = kKyoriComplete;
      break;
    default:  // kKyoriKindChosen or kKyoriComplete: a digit starts a new number
      if (d == 0) break;  // a target never begins with 0
      State.KyoriValue = d;
      *label = " " + State.KyoriCaption + digit;
      State.KyoriState = kKyoriOneDigit;
      break;
  }
  State.SignText.clear();
}

void Exercise::Btn00Click() { DigitKey(0); }
void Exercise::Btn01Click() { DigitKey(1); }
void Exercise::Btn02Click() { DigitKey(2); }
void Exercise::Btn03Click() { DigitKey(3); }
void Exercise::Btn04Click() { DigitKey(4); }
void Exercise::Btn05Click() { DigitKey(5); }
void Exercise::Btn06Click() { DigitKey(6); }
void Exercise::Btn07Click() { DigitKey(7); }
void Exercise::Btn08Click() { DigitKey(8); }
void Exercise::Btn09Click() { DigitKey(9); }

void Exercise::BtnMinusClick() {
  State.SignText = std::string(kMinusText);
  if (IsCoordinateField(State.ActiveField)) *FieldLabel() = " " + State.SignText;
}

void Exercise::BtnKesuClick() {
  if (std::int32_t* state = FieldState()) {
    *FieldLabel() = "";
    *state = IsCoordinateField(State.ActiveField) ? kNotEntered : kKyoriNotChosen;
  }
  State.SignText.clear();
}

Kettei Exercise::BtnKetteiClick() {
  struct Step {
    const std::int32_t* state;
    std::int32_t complete;
    Sbn selector;
  };
  // The target counts as typed from its first digit.
  const std::array<Step, 5> steps{{{&State.F1XState, kEntered, Sbn::X1Zahyo},
                                   {&State.F1YState, kEntered, Sbn::Y1Zahyo},
                                   {&State.F2XState, kEntered, Sbn::X2Zahyo},
                                   {&State.F2YState, kEntered, Sbn::Y2Zahyo},
                                   {&State.KyoriState, kKyoriOneDigit, Sbn::Kyori}}};
  for (const Step& step : steps) {
    if (*step.state < step.complete) {
      SetDown(step.selector, true);
      RunHandler(step.selector);
      return Kettei::Selected;
    }
  }

  State.KyoriState = kKyoriComplete;
  for (Sbn s : kSelectors) SetDown(s, false);
  for (Sbn s : kSelectors) Btn(s).FontColor = clMaroon;
  ForgetHits(State);
  State.F1 = ZahyoR(static_cast<float>(State.F1XValue), static_cast<float>(State.F1YValue));
  State.F2 = ZahyoR(static_cast<float>(State.F2XValue), static_cast<float>(State.F2YValue));
  return Kettei::Fixed;
}

}  // namespace tanrelo
