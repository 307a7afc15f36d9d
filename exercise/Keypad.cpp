#include "exercise/Keypad.h"

#include <cassert>

#include "exercise/Locus.h"

namespace tanrelo {
namespace {

// The entry's fields, in field order (kFieldX1Zahyo..kFieldKyori): where
// each keeps its entry state and typed value, and the state
// from which confirmation counts it as typed (the target from its first digit).
struct Field {
  std::int32_t ExerciseState::*state;
  std::int32_t ExerciseState::*value;
  std::int32_t complete;
};
constexpr std::array<Field, kFieldCount> kFields{{
    {&ExerciseState::F1XState, &ExerciseState::F1XValue, kEntered},
    {&ExerciseState::F1YState, &ExerciseState::F1YValue, kEntered},
    {&ExerciseState::F2XState, &ExerciseState::F2XValue, kEntered},
    {&ExerciseState::F2YState, &ExerciseState::F2YValue, kEntered},
    {&ExerciseState::KyoriState, &ExerciseState::KyoriValue, kKyoriOneDigit},
}};

bool IsCoordinateField(std::int32_t field) { return field >= kFieldX1Zahyo && field <= kFieldY2Zahyo; }

// The slot of a field in kFields and in labels_.
std::size_t Slot(std::int32_t field) {
  assert(IsField(field));
  return static_cast<std::size_t>(field - kFieldX1Zahyo);
}

}  // namespace

std::string FullWidthDigit(int d) {
  assert(d >= 0 && d <= 9);
  constexpr std::size_t kBytes = kFullWidthDigits.size() / 10;
  return std::string(kFullWidthDigits.substr(static_cast<std::size_t>((d % 10 + 10) % 10) * kBytes, kBytes));
}

int DigitKeyOf(std::string_view name) {
  if (name.size() != 5 || !name.starts_with("Btn0") || name[4] < '0' || name[4] > '9') return -1;
  return name[4] - '0';
}

const std::string& Exercise::Label(std::int32_t field) const {
  static const std::string empty;
  if (!IsField(field)) return empty;
  return labels_[Slot(field)];
}

void Exercise::Syokika(std::int32_t scrollPosition) {
  tanrelo::Syokika(State, scrollPosition);
  for (auto& label : labels_) label.clear();
  ResetSelectors();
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

void Exercise::SbnX1ZahyoClick() { SelectorClick(kFieldX1Zahyo, State.ActiveField); }
void Exercise::SbnY1ZahyoClick() { SelectorClick(kFieldY1Zahyo, State.ActiveField); }
void Exercise::SbnX2ZahyoClick() { SelectorClick(kFieldX2Zahyo, State.ActiveField); }
void Exercise::SbnY2ZahyoClick() { SelectorClick(kFieldY2Zahyo, State.ActiveField); }
void Exercise::SbnKyoriClick() { SelectorClick(kFieldKyori, State.ActiveField); }
void Exercise::SbnF1ZahyoClick() { PointClick(kFieldX1Zahyo, State.ActiveField); }
void Exercise::SbnF2ZahyoClick() { PointClick(kFieldX2Zahyo, State.ActiveField); }

void Exercise::KyoriKey(std::int32_t mode, std::string_view caption) {
  assert(mode == kKyoriModeWa || mode == kKyoriModeSa);
  if (State.ActiveField != kFieldKyori) return;
  State.KyoriState = kKyoriKindChosen;
  State.KyoriMode = mode;
  State.KyoriCaption = std::string(caption);
  labels_[Slot(kFieldKyori)] = std::string(kEntryIndent) + State.KyoriCaption;
}

void Exercise::BtnKyoriWaClick(std::string_view caption) { KyoriKey(kKyoriModeWa, caption); }
void Exercise::BtnKyoriSaClick(std::string_view caption) { KyoriKey(kKyoriModeSa, caption); }

void Exercise::Digit(int d) {
  if (d < 0 || d > 9) return;
  if (!IsField(State.ActiveField)) return;  // no field before the first initialisation
  const Field& field = kFields[Slot(State.ActiveField)];
  std::int32_t& state = State.*field.state;
  std::int32_t& value = State.*field.value;
  std::string& label = labels_[Slot(State.ActiveField)];
  const std::string digit = FullWidthDigit(d);

  if (IsCoordinateField(State.ActiveField)) {
    // A zero is never shown with a minus.
    label = std::string(kEntryIndent) + (d == 0 ? std::string() : State.SignText) + digit;
    value = SignedDigitValue(d, State.SignText);
    state = kEntered;
    return;
  }

  // The target distance: a minus never applies to it.
  switch (state) {
    case kKyoriNotChosen:
      return;  // nothing, and a pending minus stays
    case kKyoriOneDigit:
      value = value * 10 + d;
      label += digit;
      state = kKyoriComplete;
      break;
    default:  // kKyoriKindChosen or kKyoriComplete: a digit starts a new number
      if (d == 0) break;  // a target never begins with 0
      value = d;
      label = std::string(kEntryIndent) + State.KyoriCaption + digit;
      state = kKyoriOneDigit;
      break;
  }
  State.SignText.clear();
}

void Exercise::BtnMinusClick() {
  // Pending in every field, the target's too, where it shows nowhere.
  PendMinus(State.SignText);
  if (IsCoordinateField(State.ActiveField)) {
    labels_[Slot(State.ActiveField)] = std::string(kEntryIndent) + State.SignText;
  }
}

void Exercise::BtnKesuClick() {
  if (IsField(State.ActiveField)) {
    labels_[Slot(State.ActiveField)] = "";
    State.*kFields[Slot(State.ActiveField)].state =
        IsCoordinateField(State.ActiveField) ? kNotEntered : kKyoriNotChosen;
  }
  State.SignText.clear();
}

Kettei Exercise::BtnKetteiClick() {
  for (std::int32_t field = kFieldX1Zahyo; field <= kFieldKyori; ++field) {
    const Field& f = kFields[Slot(field)];
    if (State.*f.state < f.complete) {
      PressSelector(field);
      return Kettei::Selected;
    }
  }

  State.KyoriState = kKyoriComplete;
  RaiseSelectors();
  ForgetHits(State);
  State.F1 = ZahyoR(static_cast<float>(State.F1XValue), static_cast<float>(State.F1YValue));
  State.F2 = ZahyoR(static_cast<float>(State.F2XValue), static_cast<float>(State.F2YValue));
  return Kettei::Fixed;
}

}  // namespace tanrelo
