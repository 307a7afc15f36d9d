#include "exercise/Keypad.h"

#include "exercise/Locus.h"

namespace tanrelo {
namespace {

constexpr std::array<Sbn, 5> kSelectors{Sbn::X1Zahyo, Sbn::Y1Zahyo, Sbn::X2Zahyo, Sbn::Y2Zahyo, Sbn::Kyori};

bool IsCoordinateField(std::int32_t field) { return field >= 1 && field <= 4; }

}  // namespace

std::string FullWidthDigit(int d) {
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
  if (field < 1 || field > 5) return empty;
  return labels_[static_cast<std::size_t>(field - 1)];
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
  if (Btn(b).Down) {
    State.ActiveField = field;
    for (Sbn s : kSelectors) Btn(s).FontColor = (s == b) ? clRed : clMaroon;
  } else {
    Btn(b).FontColor = clMaroon;
  }
}

void Exercise::SbnX1ZahyoClick() { SelectorClick(Sbn::X1Zahyo, 1); }
void Exercise::SbnY1ZahyoClick() { SelectorClick(Sbn::Y1Zahyo, 2); }
void Exercise::SbnX2ZahyoClick() { SelectorClick(Sbn::X2Zahyo, 3); }
void Exercise::SbnY2ZahyoClick() { SelectorClick(Sbn::Y2Zahyo, 4); }
void Exercise::SbnKyoriClick() { SelectorClick(Sbn::Kyori, 5); }

void Exercise::PointClick(std::int32_t field, Sbn selector) {
  State.ActiveField = field;
  for (Sbn s : kSelectors) SetDown(s, s == selector);
  for (Sbn s : kSelectors) Btn(s).FontColor = (s == selector) ? clRed : clMaroon;
}

void Exercise::SbnF1ZahyoClick() { PointClick(1, Sbn::X1Zahyo); }
void Exercise::SbnF2ZahyoClick() { PointClick(3, Sbn::X2Zahyo); }

void Exercise::KyoriKey(std::int32_t mode, std::string_view caption) {
  if (State.ActiveField != 5) return;
  State.KyoriState = 1;
  State.KyoriMode = mode;
  State.KyoriCaption = std::string(caption);
  labels_[4] = " " + State.KyoriCaption;
}

void Exercise::BtnKyoriWaClick(std::string_view caption) { KyoriKey(1, caption); }
void Exercise::BtnKyoriSaClick(std::string_view caption) { KyoriKey(2, caption); }

std::int32_t* Exercise::FieldState() {
  switch (State.ActiveField) {
    case 1: return &State.F1XState;
    case 2: return &State.F1YState;
    case 3: return &State.F2XState;
    case 4: return &State.F2YState;
    case 5: return &State.KyoriState;
    default: return nullptr;
  }
}

std::int32_t* Exercise::FieldValue() {
  switch (State.ActiveField) {
    case 1: return &State.F1XValue;
    case 2: return &State.F1YValue;
    case 3: return &State.F2XValue;
    case 4: return &State.F2YValue;
    case 5: return &State.KyoriValue;
    default: return nullptr;
  }
}

std::string* Exercise::FieldLabel() {
  if (State.ActiveField < 1 || State.ActiveField > 5) return nullptr;
  return &labels_[static_cast<std::size_t>(State.ActiveField - 1)];
}

void Exercise::DigitKey(int d) {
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
    *state = 9;
    State.SignText.clear();
    return;
  }

  // The target distance: a minus never applies to it.
  switch (State.KyoriState) {
    case 0:
      return;  // no kind of target chosen: nothing, a pending minus stays
    case 8:
      State.KyoriValue = State.KyoriValue * 10 + d;
      *label += digit;
      State.KyoriState = 9;
      break;
    default:
      if (d == 0) break;  // a target never begins with 0
      State.KyoriValue = d;
      *label = " " + State.KyoriCaption + digit;
      State.KyoriState = 8;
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
    *state = 0;
  }
  State.SignText.clear();
}

Kettei Exercise::BtnKetteiClick() {
  struct Step {
    const std::int32_t* state;
    std::int32_t complete;
    Sbn selector;
  };
  const std::array<Step, 5> steps{{{&State.F1XState, 9, Sbn::X1Zahyo},
                                   {&State.F1YState, 9, Sbn::Y1Zahyo},
                                   {&State.F2XState, 9, Sbn::X2Zahyo},
                                   {&State.F2YState, 9, Sbn::Y2Zahyo},
                                   {&State.KyoriState, 8, Sbn::Kyori}}};
  for (const Step& step : steps) {
    if (*step.state < step.complete) {
      SetDown(step.selector, true);
      RunHandler(step.selector);
      return Kettei::Selected;
    }
  }

  State.KyoriState = 9;
  for (Sbn s : kSelectors) SetDown(s, false);
  for (Sbn s : kSelectors) Btn(s).FontColor = clMaroon;
  ForgetHits(State);
  State.F1 = ZahyoR(static_cast<float>(State.F1XValue), static_cast<float>(State.F1YValue));
  State.F2 = ZahyoR(static_cast<float>(State.F2XValue), static_cast<float>(State.F2YValue));
  return Kettei::Fixed;
}

}  // namespace tanrelo
