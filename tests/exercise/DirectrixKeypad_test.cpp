// Tests of the focus-and-directrix exercise's entry: every key in every state
// of each field, the selectors as a toggle-button group, the confirm key and
// Syokika.
#include "exercise/DirectrixKeypad.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixState.h"
#include "exercise/Palette.h"
#include "exercise/Plane.h"

#include "KeypadFixture.h"

namespace tanrelo::directrix {
namespace {

// The keys of the keypad that this exercise uses.
enum class Key : std::uint8_t { D0, D1, D2, D3, D4, D5, D6, D7, D8, D9, Minus, Dot, SenX, SenY, Kesu };
using enum Key;

constexpr std::array<std::string_view, 15> kKeyNames{"０", "１", "２", "３", "４", "５", "６", "７",
                                                     "８", "９", "－", "．", "x＝", "y＝", "取消"};
std::string_view KeyName(Key k) { return kKeyNames[static_cast<std::size_t>(k)]; }

void Press(Exercise& ex, Key k) {
  switch (k) {
    case Minus: ex.BtnMinusClick(); break;
    case Dot: ex.BtnDotClick(); break;
    case SenX: ex.BtnSenXClick(); break;
    case SenY: ex.BtnSenYClick(); break;
    case Kesu: ex.BtnKesuClick(); break;
    default: ex.Digit(static_cast<int>(k)); break;  // D0..D9
  }
}

void Press(Exercise& ex, const std::vector<Key>& keys) {
  for (Key k : keys) Press(ex, k);
}

constexpr std::array<Sbn, kFieldCount> kSelectors{Sbn::XZahyo, Sbn::YZahyo, Sbn::Sen, Sbn::Risinritu};
Sbn SelectorOf(std::int32_t field) { return kSelectors[static_cast<std::size_t>(field - 1)]; }

// Presses the field's selector unless it is down already.
void Select(Exercise& ex, std::int32_t field) { keypad_tests::PressUnlessDown(ex, SelectorOf(field)); }

// Everything the entry holds: the state and what the learner sees.
using Snapshot = keypad_tests::TSnapshot<ExerciseState, kFieldCount, kSpeedButtonCount>;
Snapshot Snap(const Exercise& ex) { return keypad_tests::Snap<Sbn, kFieldCount, kSpeedButtonCount>(ex); }

// One line per item, so that a failed comparison shows a readable difference.
std::string Describe(const Snapshot& s) {
  const ExerciseState& st = s.State;
  std::ostringstream o;
  o << "ViewSpan " << st.ViewSpan << " ActiveField " << st.ActiveField << " SignText '" << st.SignText << "'\n";
  o << "FXState " << st.FXState << " FXValue " << st.FXValue << " LblXZahyo '" << s.Labels[0] << "'\n";
  o << "FYState " << st.FYState << " FYValue " << st.FYValue << " LblYZahyo '" << s.Labels[1] << "'\n";
  o << "SenState " << st.SenState << " SenMode " << st.SenMode << " SenValue " << st.SenValue << " LblSen '"
    << s.Labels[2] << "'\n";
  o << "RisinrituState " << st.RisinrituState << " RisinrituTenths " << st.RisinrituTenths << " LblRisinritu '"
    << s.Labels[3] << "'\n";
  o << "ConditionSet " << st.ConditionSet << " F (" << st.F.X << ", " << st.F.Y << ") Sen " << st.Sen.Kind << " "
    << st.Sen.K << " LayerCount " << st.LayerCount << " PointSet " << st.PointSet << "\n";
  for (std::size_t i = 0; i < kSpeedButtonCount; ++i) {
    const SpeedButtonModel& b = s.Buttons[i];
    o << kSpeedButtonDesigns[i].Name << (b.Down ? " down " : " up ")
      << keypad_tests::ColourName(b.FontColor) << "\n";
  }
  return o.str();
}

void ExpectSnapshot(const Exercise& ex, const Snapshot& expected) {
  const Snapshot actual = Snap(ex);
  EXPECT_EQ(Describe(actual), Describe(expected));
  EXPECT_TRUE(actual.State == expected.State) << "a member that Describe does not show differs";
}

// Every field typed: F (1, −2), ℓ x＝3, e 1.5; nothing confirmed, F's X selected.
Exercise Prefilled() {
  Exercise ex;
  ex.Syokika(51);
  Press(ex, {D1});
  ex.Click(Sbn::YZahyo);
  Press(ex, {Minus, D2});
  ex.Click(Sbn::Sen);
  Press(ex, {SenX, D3});
  ex.Click(Sbn::Risinritu);
  Press(ex, {D1, Dot, D5});
  ex.Click(Sbn::XZahyo);
  return ex;
}

// ---------------------------------------------------------------------------
// The key table: each start is reached from Prefilled() by selecting the
// field and pressing the start's keys; each row presses one key and says what
// the field's members, its label and the pending minus become. Nothing else
// may change, which the comparison with the whole snapshot checks.

struct Start {
  std::string_view name;
  std::int32_t field;
  std::vector<Key> keys;
};

const std::vector<Start>& Starts() {
  static const std::vector<Start> kStarts{
      {"X empty (7 cancelled)", 1, {D7, Kesu}},
      {"X empty, minus pending", 1, {D7, Kesu, Minus}},
      {"X 7", 1, {D7}},
      {"X 7, minus pending", 1, {D7, Minus}},
      {"Y empty (7 cancelled)", 2, {D7, Kesu}},
      {"Y empty, minus pending", 2, {D7, Kesu, Minus}},
      {"Y 7", 2, {D7}},
      {"Y 7, minus pending", 2, {D7, Minus}},
      {"line cancelled (x＝7)", 3, {SenX, D7, Kesu}},
      {"line y＝, no digit (7 before)", 3, {SenX, D7, SenY}},
      {"line y＝, minus pending", 3, {SenX, D7, SenY, Minus}},
      {"line x＝7", 3, {SenX, D7}},
      {"line x＝7, minus pending", 3, {SenX, D7, Minus}},
      {"e cancelled (1.5)", 4, {}},  // Kesu below
      {"e 1", 4, {D1}},
      {"e 1.", 4, {D1, Dot}},
      {"e . (0.)", 4, {Dot}},
      {"e 1.5", 4, {D1, Dot, D5}},
  };
  return kStarts;
}

// What a field holds after the key: its entry state, its value (for e, the
// tenths), for the line its kind, its label and the pending minus.
struct Result {
  std::int32_t state;
  std::int32_t value;
  std::int32_t mode;  // the line's SenMode; 0 in the rows of other fields
  std::string_view label;
  std::string_view sign;
};

struct KeyRow {
  std::string_view start;
  Key key;
  Result result;
};

// Every key but the digits.
const std::vector<KeyRow>& KeyRows() {
  static const std::vector<KeyRow> kRows{
      {"X empty (7 cancelled)", Minus, {0, 7, 0, " －", "－"}},
      {"X empty (7 cancelled)", Dot, {0, 7, 0, "", ""}},
      {"X empty (7 cancelled)", SenX, {0, 7, 0, "", ""}},
      {"X empty (7 cancelled)", SenY, {0, 7, 0, "", ""}},
      {"X empty (7 cancelled)", Kesu, {0, 7, 0, "", ""}},
      {"X empty, minus pending", Minus, {0, 7, 0, " －", "－"}},
      {"X empty, minus pending", Dot, {0, 7, 0, " －", "－"}},
      {"X empty, minus pending", SenX, {0, 7, 0, " －", "－"}},
      {"X empty, minus pending", SenY, {0, 7, 0, " －", "－"}},
      {"X empty, minus pending", Kesu, {0, 7, 0, "", ""}},
      {"X 7", Minus, {9, 7, 0, " －", "－"}},
      {"X 7", Dot, {9, 7, 0, " ７", ""}},
      {"X 7", SenX, {9, 7, 0, " ７", ""}},
      {"X 7", SenY, {9, 7, 0, " ７", ""}},
      {"X 7", Kesu, {0, 7, 0, "", ""}},
      {"X 7, minus pending", Minus, {9, 7, 0, " －", "－"}},
      {"X 7, minus pending", Dot, {9, 7, 0, " －", "－"}},
      {"X 7, minus pending", SenX, {9, 7, 0, " －", "－"}},
      {"X 7, minus pending", SenY, {9, 7, 0, " －", "－"}},
      {"X 7, minus pending", Kesu, {0, 7, 0, "", ""}},
      {"Y empty (7 cancelled)", Minus, {0, 7, 0, " －", "－"}},
      {"Y empty (7 cancelled)", Dot, {0, 7, 0, "", ""}},
      {"Y empty (7 cancelled)", SenX, {0, 7, 0, "", ""}},
      {"Y empty (7 cancelled)", SenY, {0, 7, 0, "", ""}},
      {"Y empty (7 cancelled)", Kesu, {0, 7, 0, "", ""}},
      {"Y empty, minus pending", Minus, {0, 7, 0, " －", "－"}},
      {"Y empty, minus pending", Dot, {0, 7, 0, " －", "－"}},
      {"Y empty, minus pending", SenX, {0, 7, 0, " －", "－"}},
      {"Y empty, minus pending", SenY, {0, 7, 0, " －", "－"}},
      {"Y empty, minus pending", Kesu, {0, 7, 0, "", ""}},
      {"Y 7", Minus, {9, 7, 0, " －", "－"}},
      {"Y 7", Dot, {9, 7, 0, " ７", ""}},
      {"Y 7", SenX, {9, 7, 0, " ７", ""}},
      {"Y 7", SenY, {9, 7, 0, " ７", ""}},
      {"Y 7", Kesu, {0, 7, 0, "", ""}},
      {"Y 7, minus pending", Minus, {9, 7, 0, " －", "－"}},
      {"Y 7, minus pending", Dot, {9, 7, 0, " －", "－"}},
      {"Y 7, minus pending", SenX, {9, 7, 0, " －", "－"}},
      {"Y 7, minus pending", SenY, {9, 7, 0, " －", "－"}},
      {"Y 7, minus pending", Kesu, {0, 7, 0, "", ""}},

      {"line cancelled (x＝7)", Minus, {0, 7, 1, "", ""}},
      {"line cancelled (x＝7)", Dot, {0, 7, 1, "", ""}},
      {"line cancelled (x＝7)", SenX, {1, 7, 1, " x＝", ""}},
      {"line cancelled (x＝7)", SenY, {1, 7, 2, " y＝", ""}},
      {"line cancelled (x＝7)", Kesu, {0, 7, 1, "", ""}},
      {"line y＝, no digit (7 before)", Minus, {1, 7, 2, " y＝－", "－"}},
      {"line y＝, no digit (7 before)", Dot, {1, 7, 2, " y＝", ""}},
      {"line y＝, no digit (7 before)", SenX, {1, 7, 1, " x＝", ""}},
      {"line y＝, no digit (7 before)", SenY, {1, 7, 2, " y＝", ""}},
      {"line y＝, no digit (7 before)", Kesu, {0, 7, 2, "", ""}},
      {"line y＝, minus pending", Minus, {1, 7, 2, " y＝－", "－"}},
      {"line y＝, minus pending", Dot, {1, 7, 2, " y＝－", "－"}},
      {"line y＝, minus pending", SenX, {1, 7, 1, " x＝－", "－"}},
      {"line y＝, minus pending", SenY, {1, 7, 2, " y＝－", "－"}},
      {"line y＝, minus pending", Kesu, {0, 7, 2, "", ""}},
      {"line x＝7", Minus, {9, 7, 1, " x＝－", "－"}},
      {"line x＝7", Dot, {9, 7, 1, " x＝７", ""}},
      {"line x＝7", SenX, {1, 7, 1, " x＝", ""}},
      {"line x＝7", SenY, {1, 7, 2, " y＝", ""}},
      {"line x＝7", Kesu, {0, 7, 1, "", ""}},
      {"line x＝7, minus pending", Minus, {9, 7, 1, " x＝－", "－"}},
      {"line x＝7, minus pending", Dot, {9, 7, 1, " x＝－", "－"}},
      {"line x＝7, minus pending", SenX, {1, 7, 1, " x＝－", "－"}},
      {"line x＝7, minus pending", SenY, {1, 7, 2, " y＝－", "－"}},
      {"line x＝7, minus pending", Kesu, {0, 7, 1, "", ""}},

      {"e cancelled (1.5)", Minus, {0, 15, 0, "", ""}},
      {"e cancelled (1.5)", Dot, {2, 0, 0, " ０．", ""}},
      {"e cancelled (1.5)", SenX, {0, 15, 0, "", ""}},
      {"e cancelled (1.5)", SenY, {0, 15, 0, "", ""}},
      {"e cancelled (1.5)", Kesu, {0, 15, 0, "", ""}},
      {"e 1", Minus, {1, 10, 0, " １", ""}},
      {"e 1", Dot, {2, 10, 0, " １．", ""}},
      {"e 1", SenX, {1, 10, 0, " １", ""}},
      {"e 1", SenY, {1, 10, 0, " １", ""}},
      {"e 1", Kesu, {0, 10, 0, "", ""}},
      {"e 1.", Minus, {2, 10, 0, " １．", ""}},
      {"e 1.", Dot, {2, 10, 0, " １．", ""}},
      {"e 1.", SenX, {2, 10, 0, " １．", ""}},
      {"e 1.", SenY, {2, 10, 0, " １．", ""}},
      {"e 1.", Kesu, {0, 10, 0, "", ""}},
      {"e . (0.)", Minus, {2, 0, 0, " ０．", ""}},
      {"e . (0.)", Dot, {2, 0, 0, " ０．", ""}},
      {"e . (0.)", SenX, {2, 0, 0, " ０．", ""}},
      {"e . (0.)", SenY, {2, 0, 0, " ０．", ""}},
      {"e . (0.)", Kesu, {0, 0, 0, "", ""}},
      {"e 1.5", Minus, {9, 15, 0, " １．５", ""}},
      {"e 1.5", Dot, {9, 15, 0, " １．５", ""}},
      {"e 1.5", SenX, {9, 15, 0, " １．５", ""}},
      {"e 1.5", SenY, {9, 15, 0, " １．５", ""}},
      {"e 1.5", Kesu, {0, 15, 0, "", ""}},
  };
  return kRows;
}

// The digit keys "０".."９" from a start, by digit.
struct DigitRow {
  std::string_view start;
  std::int32_t state;
  std::int32_t mode;
  std::array<std::int32_t, 10> value;
  std::array<std::string_view, 10> label;
};

constexpr std::array<std::int32_t, 10> kPlain{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr std::array<std::int32_t, 10> kNegative{0, -1, -2, -3, -4, -5, -6, -7, -8, -9};
constexpr std::array<std::string_view, 10> kPlainLabels{" ０", " １", " ２", " ３", " ４",
                                                        " ５", " ６", " ７", " ８", " ９"};
constexpr std::array<std::string_view, 10> kMinusLabels{" ０",   " －１", " －２", " －３", " －４",
                                                        " －５", " －６", " －７", " －８", " －９"};

const std::vector<DigitRow>& DigitRows() {
  static const std::vector<DigitRow> kRows{
      {"X empty (7 cancelled)", 9, 0, kPlain, kPlainLabels},
      {"X empty, minus pending", 9, 0, kNegative, kMinusLabels},
      {"X 7", 9, 0, kPlain, kPlainLabels},
      {"X 7, minus pending", 9, 0, kNegative, kMinusLabels},
      {"Y empty (7 cancelled)", 9, 0, kPlain, kPlainLabels},
      {"Y empty, minus pending", 9, 0, kNegative, kMinusLabels},
      {"Y 7", 9, 0, kPlain, kPlainLabels},
      {"Y 7, minus pending", 9, 0, kNegative, kMinusLabels},
      // Before a kind of line, a digit does not fit.
      {"line cancelled (x＝7)", 0, 1, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {"", "", "", "", "", "", "", "", "", ""}},
      {"line y＝, no digit (7 before)", 9, 2, kPlain,
       {" y＝０", " y＝１", " y＝２", " y＝３", " y＝４", " y＝５", " y＝６", " y＝７", " y＝８", " y＝９"}},
      {"line y＝, minus pending", 9, 2, kNegative,
       {" y＝０", " y＝－１", " y＝－２", " y＝－３", " y＝－４", " y＝－５", " y＝－６", " y＝－７", " y＝－８",
        " y＝－９"}},
      {"line x＝7", 9, 1, kPlain,
       {" x＝０", " x＝１", " x＝２", " x＝３", " x＝４", " x＝５", " x＝６", " x＝７", " x＝８", " x＝９"}},
      {"line x＝7, minus pending", 9, 1, kNegative,
       {" x＝０", " x＝－１", " x＝－２", " x＝－３", " x＝－４", " x＝－５", " x＝－６", " x＝－７", " x＝－８",
        " x＝－９"}},
      {"e cancelled (1.5)", 1, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, kPlainLabels},
      // A digit with no room left starts a new e: "１" then "５" is ５, not 15.
      {"e 1", 1, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, kPlainLabels},
      {"e 1.", 9, 0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
       {" １．０", " １．１", " １．２", " １．３", " １．４", " １．５", " １．６", " １．７", " １．８", " １．９"}},
      {"e . (0.)", 9, 0, kPlain,
       {" ０．０", " ０．１", " ０．２", " ０．３", " ０．４", " ０．５", " ０．６", " ０．７", " ０．８", " ０．９"}},
      {"e 1.5", 1, 0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, kPlainLabels},
  };
  return kRows;
}

const Start& StartNamed(std::string_view name) {
  for (const Start& s : Starts()) {
    if (s.name == name) return s;
  }
  ADD_FAILURE() << "no start named " << name;
  return Starts().front();
}

// Where a field keeps its entry state and value.
struct FieldMembers {
  std::int32_t ExerciseState::*state;
  std::int32_t ExerciseState::*value;
};
constexpr std::array<FieldMembers, kFieldCount> kFieldMembers{{
    {&ExerciseState::FXState, &ExerciseState::FXValue},
    {&ExerciseState::FYState, &ExerciseState::FYValue},
    {&ExerciseState::SenState, &ExerciseState::SenValue},
    {&ExerciseState::RisinrituState, &ExerciseState::RisinrituTenths},
}};

void ExpectKey(const Start& start, Key key, const Result& result) {
  SCOPED_TRACE(std::string(start.name) + ", key " + std::string(KeyName(key)));
  Exercise ex = Prefilled();
  Select(ex, start.field);
  if (start.field == kFieldRisinritu) Press(ex, {Kesu});
  Press(ex, start.keys);

  Snapshot expected = Snap(ex);
  Press(ex, key);
  const FieldMembers& m = kFieldMembers[static_cast<std::size_t>(start.field - 1)];
  expected.State.*m.state = result.state;
  expected.State.*m.value = result.value;
  if (start.field == kFieldSen) expected.State.SenMode = result.mode;
  expected.Labels[static_cast<std::size_t>(start.field - 1)] = std::string(result.label);
  expected.State.SignText = std::string(result.sign);
  ExpectSnapshot(ex, expected);
}

TEST(DirectrixKeypadTable, EveryKeyInEveryStateOfEveryField) {
  std::size_t rows = 0;
  for (const KeyRow& row : KeyRows()) {
    ExpectKey(StartNamed(row.start), row.key, row.result);
    ++rows;
  }
  for (const DigitRow& row : DigitRows()) {
    for (std::size_t d = 0; d < 10; ++d) {
      ExpectKey(StartNamed(row.start), static_cast<Key>(d), {row.state, row.value[d], row.mode, row.label[d], ""});
      ++rows;
    }
  }
  // Five keys and ten digits from each start.
  EXPECT_EQ(rows, Starts().size() * 15);
}

// A digit with no key, or any key before the first initialisation (no
// field yet), changes nothing.
TEST(DirectrixKeypadTable, KeysWithNoFieldOrNoKeyDoNothing) {
  Exercise ex = Prefilled();
  for (int d : {-1, 10}) {
    SCOPED_TRACE(d);
    const Snapshot before = Snap(ex);
    ex.Digit(d);
    ExpectSnapshot(ex, before);
  }
  Exercise fresh;
  const Snapshot before = Snap(fresh);
  for (Key k : {D1, Minus, Dot, SenX, SenY, Kesu}) Press(fresh, k);
  ExpectSnapshot(fresh, before);
}

// ---------------------------------------------------------------------------
// The selectors.

TEST(DirectrixKeypadSelectors, SyokikaSelectsFsXAndKeepsTheConfirmedConditions) {
  Exercise ex = Prefilled();
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  ex.State.PointSet = 1;
  ex.Click(Sbn::Sen);
  Press(ex, {Minus});
  ex.Syokika(0);

  EXPECT_EQ(ex.State.ViewSpan, 36);
  EXPECT_EQ(ex.State.ActiveField, kFieldXZahyo);
  EXPECT_EQ(ex.State.SignText, "");
  EXPECT_EQ(ex.State.ConditionSet, 0);
  EXPECT_EQ(ex.State.PointSet, 0);
  for (std::int32_t f = kFieldXZahyo; f <= kFieldRisinritu; ++f) EXPECT_EQ(ex.Label(f), "") << f;
  EXPECT_EQ(ex.State.F, (TRealPoint{1.0f, -2.0f}));
  EXPECT_EQ(ex.State.Sen, (TSen{kSenX, 3.0f}));
  EXPECT_EQ(ex.State.LayerCount, 1);
  for (Sbn b : kSpeedButtons) {
    SCOPED_TRACE(DesignOf(b).Name);
    EXPECT_EQ(ex.Button(b).Down, b == Sbn::XZahyo);
    EXPECT_EQ(ex.Button(b).FontColor, b == Sbn::XZahyo ? clRed : clMaroon);
  }
}

// Clicks on the speed buttons: which selector is down, which caption is red,
// and the field the keypad edits.
TEST(DirectrixKeypadSelectors, ClicksFollowTheGroupRules) {
  struct Step {
    const char* what;
    Sbn click;
    std::array<bool, 4> down;   // the four selectors in field order
    std::array<bool, 4> red;
    std::int32_t field;
  } const steps[] = {
      {"the line's selector", Sbn::Sen, {false, false, true, false}, {false, false, true, false}, 3},
      {"e's selector", Sbn::Risinritu, {false, false, false, true}, {false, false, false, true}, 4},
      {"e's again: up, maroon, e still edited", Sbn::Risinritu, {false, false, false, false},
       {false, false, false, false}, 4},
      {"F's Y", Sbn::YZahyo, {false, true, false, false}, {false, true, false, false}, 2},
      {"F's point button: F's X", Sbn::FZahyo, {true, false, false, false}, {true, false, false, false}, 1},
      {"F's point button again", Sbn::FZahyo, {true, false, false, false}, {true, false, false, false}, 1},
  };
  Exercise ex;
  ex.Syokika(51);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ex.Click(step.click);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(ex.Button(kSelectors[i]).Down, step.down[i]) << DesignOf(kSelectors[i]).Name;
      EXPECT_EQ(ex.Button(kSelectors[i]).FontColor, step.red[i] ? clRed : clMaroon) << DesignOf(kSelectors[i]).Name;
    }
    EXPECT_FALSE(ex.Button(Sbn::FZahyo).Down);
    EXPECT_EQ(ex.State.ActiveField, step.field);
  }
}

// A pending minus belongs to no field, as in the two-foci exercise: it
// stays across a change of selection and a confirmation, a key that does not
// fit leaves it, and a digit that fits uses it (F's X or Y, the line's k) or
// drops it (e). Each row starts from Prefilled() (F (1, −2), x＝3, e 1.5, F's
// X selected), presses the steps in turn and checks the fields' values, the
// labels and the pending minus after the last.
struct Step {
  std::int32_t field;  // the selector clicked first (0: none; 5: F's point button; 6: 決定)
  std::vector<Key> keys;
};

struct CarryRow {
  const char* what;
  std::vector<Step> steps;
  std::array<std::int32_t, 4> values;  // FXValue, FYValue, SenValue, RisinrituTenths
  std::array<std::string_view, 4> labels;
  std::string_view sign;
  std::int32_t field;  // the field selected after the steps
};

TEST(DirectrixKeypadSelectors, APendingMinusStaysAcrossAChangeOfSelection) {
  const CarryRow rows[] = {
      {"X －, then Y: the minus shows in Y", {{0, {Minus}}, {2, {}}}, {1, -2, 3, 15},
       {" １", " －", " x＝３", " １．５"}, "－", 2},
      {"X －, then Y and ４", {{0, {Minus}}, {2, {D4}}}, {1, -4, 3, 15},
       {" １", " －４", " x＝３", " １．５"}, "", 2},
      {"X －, then Y and ０: never negative", {{0, {Minus}}, {2, {D0}}}, {1, 0, 3, 15},
       {" １", " ０", " x＝３", " １．５"}, "", 2},
      {"X －, then the line (x＝3) and ５", {{0, {Minus}}, {3, {D5}}}, {1, -2, -5, 15},
       {" １", " －２", " x＝－５", " １．５"}, "", 3},
      {"X －, then the line: 取消 drops it", {{0, {Minus}}, {3, {Kesu}}}, {1, -2, 3, 15},
       {" １", " －２", "", " １．５"}, "", 3},
      {"line cancelled, X －, then the line: ５ does not fit",
       {{3, {Kesu}}, {1, {Minus}}, {3, {D5}}}, {1, -2, 3, 15}, {" １", " －２", "", " １．５"}, "－", 3},
      {"line cancelled, X －, then the line: y＝ shows it, ５ takes it",
       {{3, {Kesu}}, {1, {Minus}}, {3, {SenY}}}, {1, -2, 3, 15}, {" １", " －２", " y＝－", " １．５"}, "－", 3},
      {"... and ５", {{3, {Kesu}}, {1, {Minus}}, {3, {SenY, D5}}}, {1, -2, -5, 15},
       {" １", " －２", " y＝－５", " １．５"}, "", 3},
      {"X －, then e (complete): ． does not fit and keeps it", {{0, {Minus}}, {4, {Dot}}}, {1, -2, 3, 15},
       {" １", " －２", " x＝３", " １．５"}, "－", 4},
      {"X －, then e (complete): ５ starts a new e and drops it unused", {{0, {Minus}}, {4, {D5, Dot}}},
       {1, -2, 3, 50}, {" １", " －２", " x＝３", " ５．"}, "", 4},
      {"... so back in Y, ３ is plain", {{0, {Minus}}, {4, {D5}}, {2, {D3}}}, {1, 3, 3, 50},
       {" １", " ３", " x＝３", " ５"}, "", 2},
      {"e cancelled, X －, then e: ２ drops it unused", {{4, {Kesu}}, {1, {Minus}}, {4, {D2}}}, {1, -2, 3, 20},
       {" １", " －２", " x＝３", " ２"}, "", 4},
      {"e cancelled, X －, then e: ． keeps it", {{4, {Kesu}}, {1, {Minus}}, {4, {Dot}}}, {1, -2, 3, 0},
       {" １", " －２", " x＝３", " ０．"}, "－", 4},
      {"Y －, F's point button, ６", {{2, {Minus}}, {5, {D6}}}, {-6, -2, 3, 15},
       {" －６", " －２", " x＝３", " １．５"}, "", 1},
      {"X －, X raised (X stays edited), ２", {{0, {Minus}}, {1, {D2}}}, {-2, -2, 3, 15},
       {" －２", " －２", " x＝３", " １．５"}, "", 1},
      {"line cancelled, X －, 決定 selects the line: y＝４", {{3, {Kesu}}, {1, {Minus}}, {6, {SenY, D4}}},
       {1, -2, -4, 15}, {" １", " －２", " y＝－４", " １．５"}, "", 3},
      {"X －, 決定 fixes (with X as it was), then ５", {{0, {Minus}}, {6, {D5}}}, {-5, -2, 3, 15},
       {" －５", " －２", " x＝３", " １．５"}, "", 1},
  };
  for (const CarryRow& row : rows) {
    SCOPED_TRACE(row.what);
    Exercise ex = Prefilled();
    for (const Step& step : row.steps) {
      if (step.field >= 1 && step.field <= 4) ex.Click(SelectorOf(step.field));
      if (step.field == 5) ex.Click(Sbn::FZahyo);
      if (step.field == 6) ex.BtnKetteiClick();
      Press(ex, step.keys);
    }
    EXPECT_EQ(ex.State.FXValue, row.values[0]);
    EXPECT_EQ(ex.State.FYValue, row.values[1]);
    EXPECT_EQ(ex.State.SenValue, row.values[2]);
    EXPECT_EQ(ex.State.RisinrituTenths, row.values[3]);
    for (std::int32_t f = kFieldXZahyo; f <= kFieldRisinritu; ++f) {
      EXPECT_EQ(ex.Label(f), row.labels[static_cast<std::size_t>(f - 1)]) << "field " << f;
    }
    EXPECT_EQ(ex.State.SignText, row.sign);
    EXPECT_EQ(ex.State.ActiveField, row.field);
  }
  // The fixing row confirmed X as 1, before the minus was used.
  Exercise ex = Prefilled();
  Press(ex, {Minus});
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  EXPECT_EQ(ex.State.F, (TRealPoint{1.0f, -2.0f}));
}

// ---------------------------------------------------------------------------
// The confirm key.

struct KetteiCase {
  const char* what;
  std::vector<std::pair<std::int32_t, std::vector<Key>>> typing;  // field, keys after 取消
  Kettei result;
  std::int32_t field;  // the field selected after it
};

TEST(DirectrixKettei, SelectsTheFieldToFixOrFixesTheConditions) {
  const KetteiCase cases[] = {
      {"all typed (F (1, −2), x＝3, e 1.5)", {}, Kettei::Fixed, 1},
      {"F's X missing", {{1, {}}}, Kettei::Selected, 1},
      {"F's Y missing", {{2, {}}}, Kettei::Selected, 2},
      {"F's X and the line missing: the first", {{3, {}}, {1, {}}}, Kettei::Selected, 1},
      {"a kind of line without k", {{3, {SenY}}}, Kettei::Selected, 3},
      {"e missing", {{4, {}}}, Kettei::Selected, 4},
      {"e 0", {{4, {D0}}}, Kettei::Selected, 4},
      {"e 0.", {{4, {D0, Dot}}}, Kettei::Selected, 4},
      {"e .", {{4, {Dot}}}, Kettei::Selected, 4},
      {"e 0.0", {{4, {Dot, D0}}}, Kettei::Selected, 4},
      {"e .5", {{4, {Dot, D5}}}, Kettei::Fixed, 1},
      {"e 1.", {{4, {D1, Dot}}}, Kettei::Fixed, 1},
      {"e 9.9", {{4, {D9, Dot, D9}}}, Kettei::Fixed, 1},
      {"F on the line x＝1", {{3, {SenX, D1}}}, Kettei::Selected, 3},
      {"F on the line y＝−2", {{3, {SenY, Minus, D2}}}, Kettei::Selected, 3},
      {"F beside the line y＝2", {{3, {SenY, D2}}}, Kettei::Fixed, 1},
      {"F's X on the line x＝1, with a minus pending there", {{3, {SenX, D1, Minus}}}, Kettei::Selected, 3},
  };
  for (const KetteiCase& c : cases) {
    SCOPED_TRACE(c.what);
    Exercise ex = Prefilled();
    for (const auto& [field, keys] : c.typing) {
      Select(ex, field);
      Press(ex, {Kesu});
      Press(ex, keys);
    }
    Select(ex, kFieldXZahyo);
    EXPECT_EQ(ex.BtnKetteiClick(), c.result);
    if (c.result == Kettei::Selected) {
      EXPECT_EQ(ex.State.ActiveField, c.field);
      EXPECT_TRUE(ex.Button(SelectorOf(c.field)).Down);
      EXPECT_EQ(ex.Button(SelectorOf(c.field)).FontColor, clRed);
      EXPECT_EQ(ex.State.ConditionSet, 0);
      EXPECT_EQ(ex.State.LayerCount, 0);
    } else {
      EXPECT_EQ(ex.State.ConditionSet, 1);
      for (Sbn b : kSpeedButtons) {
        EXPECT_FALSE(ex.Button(b).Down) << DesignOf(b).Name;
        EXPECT_EQ(ex.Button(b).FontColor, clMaroon) << DesignOf(b).Name;
      }
    }
  }
}

// Confirming fixes F and the line from the typed values and begins a layer
// of hits with the typed e; the labels keep showing the entry.
TEST(DirectrixKettei, FixesFTheLineAndALayerForE) {
  Exercise ex = Prefilled();
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  EXPECT_EQ(ex.State.F, (TRealPoint{1.0f, -2.0f}));
  EXPECT_EQ(ex.State.Sen, (TSen{kSenX, 3.0f}));
  ASSERT_EQ(ex.State.LayerCount, 1);
  EXPECT_EQ(ex.State.Layers[0].RisinrituTenths, 15);
  EXPECT_EQ(ex.State.Layers[0].ZanzoCount, 0);
  EXPECT_EQ(ex.Label(kFieldXZahyo), " １");
  EXPECT_EQ(ex.Label(kFieldYZahyo), " －２");
  EXPECT_EQ(ex.Label(kFieldSen), " x＝３");
  EXPECT_EQ(ex.Label(kFieldRisinritu), " １．５");

  // Only e changed: a second layer beside the first.
  ex.State.P = ZahyoR(0, 0);
  ZanzoKioku(ex.State);
  Select(ex, kFieldRisinritu);
  Press(ex, {Kesu, D2});
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  ASSERT_EQ(ex.State.LayerCount, 2);
  EXPECT_EQ(ex.State.Layers[0].ZanzoCount, 1);
  EXPECT_EQ(ex.State.Layers[1].RisinrituTenths, 20);

  // F changed: afresh.
  Select(ex, kFieldXZahyo);
  Press(ex, {D2});
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  ASSERT_EQ(ex.State.LayerCount, 1);
  EXPECT_EQ(ex.State.Layers[0].RisinrituTenths, 20);
  EXPECT_EQ(ex.State.F, (TRealPoint{2.0f, -2.0f}));
}

// The worked example, as a learner does it at the default zoom: F (0, 2),
// ℓ y＝−2, e 1 typed and confirmed, a click on the parabola y = x²/8 and one
// beside it; then e 0.5 and e 2, each with a click on its own curve, so
// that three layers of hits lie round the one focus.
TEST(DirectrixWorkedExample, ThreeCurvesRoundOneFocus) {
  Exercise ex;
  ex.Syokika(51);
  Press(ex, {D0});
  ex.Click(Sbn::YZahyo);
  Press(ex, {D2});
  ex.Click(Sbn::Sen);
  Press(ex, {SenY, Minus, D2});
  ex.Click(Sbn::Risinritu);
  Press(ex, {D1});
  EXPECT_EQ(ex.Label(kFieldSen), " y＝－２");
  EXPECT_EQ(ex.Label(kFieldRisinritu), " １");
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);

  // A click at a pixel: P placed there, tested, remembered when it hits.
  auto click = [&](float x, float y) {
    ex.State.ClickDot = ZahyoR(x, y);
    ex.State.P = PlaneOf(ex.State).DottoZahyo(ex.State.ClickDot);
    ex.State.PointSet = 1;
    EXPECT_TRUE(LocusReady(ex.State));
    const TLocusResult r = LocusTest(ex.State);
    if (r.Hit) ZanzoKioku(ex.State);
    return r;
  };
  const TLocusResult onParabola = click(462, 264);  // (4, 2)
  EXPECT_TRUE(onParabola.Hit);
  EXPECT_EQ(onParabola.Text, "ＰＦ＝4.00 ｅ×ＰＤ＝4.00 誤差＝0.00");
  // One pixel above, (4, 2 + 1/33): PF − PD is about −1/33, a hit; two
  // pixels above, about −2/33, a miss.
  const TLocusResult beside = click(462, 263);
  EXPECT_TRUE(beside.Hit);
  EXPECT_EQ(beside.Text, "ＰＦ＝4.00 ｅ×ＰＤ＝4.03 誤差＝0.03");
  EXPECT_FALSE(click(462, 262).Hit);

  Press(ex, {Kesu, Dot, D5});
  EXPECT_EQ(ex.Label(kFieldRisinritu), " ０．５");
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  EXPECT_TRUE(click(330, 132).Hit);  // (0, 6), the ellipse's far vertex

  ex.Click(Sbn::Risinritu);
  Press(ex, {Kesu, D2});
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  EXPECT_TRUE(click(330, 528).Hit);  // (0, −6), the hyperbola's branch beyond ℓ

  const auto layers = ZanzoLayers(ex.State);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].RisinrituTenths, 10);
  EXPECT_EQ(layers[1].RisinrituTenths, 5);
  EXPECT_EQ(layers[2].RisinrituTenths, 20);
  ASSERT_EQ(RememberedHits(layers[0]).size(), 2u);
  EXPECT_EQ(RememberedHits(layers[0])[0], ZahyoR(4, 2));
  EXPECT_EQ(RememberedHits(layers[1]).size(), 1u);
  EXPECT_EQ(RememberedHits(layers[2])[0], ZahyoR(0, -6));
}

}  // namespace
}  // namespace tanrelo::directrix
