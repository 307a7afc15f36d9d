// Tests of the condition entry: the keypad's two transition tables, the
// selector and point buttons as a toggle-button group, the confirm key,
// Syokika, and a long random session checked against the invariants of the
// entry after every step.
#include "exercise/Keypad.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ExerciseAsserts.h"
#include "KeypadFixture.h"
#include "exercise/ExerciseState.h"
#include "exercise/Locus.h"
#include "exercise/Palette.h"
#include "exercise/Plane.h"

namespace tanrelo {
namespace {

// The keys of the keypad that have a handler. ("．", "√" and "＋" have none.)
enum class Key : std::uint8_t { D0, D1, D2, D3, D4, D5, D6, D7, D8, D9, Minus, Wa, Sa, Kesu };
using enum Key;
using exercise_asserts::SameState;

// Indexed by the Key enum's underlying value, so the order must match the enum: the ten digits at
// 0..9, then minus, sum, difference and cancel. The names serve only the trace messages.
constexpr std::array<std::string_view, 14> kKeyNames{"０", "１", "２", "３", "４", "５", "６",
                                                     "７", "８", "９", "－", "和＝", "差＝", "取消"};
std::string_view KeyName(Key k) { return kKeyNames[static_cast<std::size_t>(k)]; }

// The captions of the sum and difference keys, as the window reads them from the keys.
constexpr std::string_view kWa = "和＝";
constexpr std::string_view kSa = "差＝";
constexpr std::string_view kMinus = "－";
constexpr std::array<std::string_view, 10> kDigits{"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// Relies on D0..D9 having the underlying values 0..9, so the default branch hands Digit the digit
// itself. A key added to the enum without its own case would also reach Digit.
void Press(Exercise& ex, Key k) {
  switch (k) {
    case Minus: ex.BtnMinusClick(); break;
    case Wa: ex.BtnKyoriWaClick(kWa); break;
    case Sa: ex.BtnKyoriSaClick(kSa); break;
    case Kesu: ex.BtnKesuClick(); break;
    default: ex.Digit(static_cast<int>(k)); break;  // D0..D9
  }
}

// Keys are pressed in list order, each after the previous one has taken effect; the vector
// overload below does the same for stored sequences.
void Press(Exercise& ex, std::initializer_list<Key> keys) {
  for (Key k : keys) Press(ex, k);
}

void Press(Exercise& ex, const std::vector<Key>& keys) {
  for (Key k : keys) Press(ex, k);
}

// Position f-1 holds the selector of field f. SelectorOf and SetSelection rely on this order.
constexpr std::array<Sbn, kFieldCount> kSelectors{Sbn::X1Zahyo, Sbn::Y1Zahyo, Sbn::X2Zahyo, Sbn::Y2Zahyo, Sbn::Kyori};

// The Sbn value doubles as the position in Snapshot::Buttons, matching how Snap fills Buttons[i]
// from static_cast<Sbn>(i).
std::size_t Index(Sbn b) { return static_cast<std::size_t>(b); }
// The field must be 1..5: field 3 gives kSelectors[2], the X2Zahyo selector, while 0 or 6 would
// index outside the array.
Sbn SelectorOf(std::int32_t field) { return kSelectors[static_cast<std::size_t>(field - 1)]; }

// Presses the field's selector unless it is down already.
void Select(Exercise& ex, std::int32_t field) { keypad_tests::PressUnlessDown(ex, SelectorOf(field)); }

// P placed, with `hits` distinct hits remembered before it.
void PlaceP(Exercise& ex, TRealPoint p, int hits) {
  // Sets PointSet directly instead of going through a click in the drawing area. Each pass writes
  // a different point into Zanzo[0] (x shifted by i) and lets ZanzoKioku remember it. With p (0,
  // 0) and three hits, (0, 0), (1, 0) and (2, 0) are remembered.
  ex.State.PointSet = 1;
  for (int i = 0; i < hits; ++i) {
    ex.State.Zanzo[0] = TRealPoint{p.X + static_cast<float>(i), p.Y};
    ZanzoKioku(ex.State);
  }
  // P itself becomes the current point afterwards; with hits 0 only this write happens.
  ex.State.Zanzo[0] = p;
}

// Everything that the entry holds: the exercise state and what the learner sees.
using Snapshot = keypad_tests::TSnapshot<ExerciseState, kFieldCount, kSpeedButtonCount>;
// Fixes the template arguments: Sbn numbers the buttons, with kFieldCount labels and
// kSpeedButtonCount buttons.
Snapshot Snap(const Exercise& ex) { return keypad_tests::Snap<Sbn, kFieldCount, kSpeedButtonCount>(ex); }
using keypad_tests::ColourName;

// One line per item, so that a failed comparison shows a readable difference.
std::string Describe(const Snapshot& s) {
  // Labels[0..4] belong to fields 1..5. Only Zanzo[0] of the remembered points is printed here.
  const ExerciseState& st = s.State;
  std::ostringstream o;
  o << "ViewSpan " << st.ViewSpan << "\nActiveField " << st.ActiveField << "\n";
  o << "F1XState " << st.F1XState << " F1XValue " << st.F1XValue << " LblX1Zahyo '" << s.Labels[0] << "'\n";
  o << "F1YState " << st.F1YState << " F1YValue " << st.F1YValue << " LblY1Zahyo '" << s.Labels[1] << "'\n";
  o << "F2XState " << st.F2XState << " F2XValue " << st.F2XValue << " LblX2Zahyo '" << s.Labels[2] << "'\n";
  o << "F2YState " << st.F2YState << " F2YValue " << st.F2YValue << " LblY2Zahyo '" << s.Labels[3] << "'\n";
  o << "KyoriState " << st.KyoriState << " KyoriValue " << st.KyoriValue << " KyoriMode " << st.KyoriMode
    << " KyoriCaption '" << st.KyoriCaption << "' LblKyori '" << s.Labels[4] << "'\n";
  o << "SignText '" << st.SignText << "'\n";
  o << "F1 (" << st.F1.X << ", " << st.F1.Y << ") F2 (" << st.F2.X << ", " << st.F2.Y << ")\n";
  o << "PointSet " << st.PointSet << " P (" << st.Zanzo[0].X << ", " << st.Zanzo[0].Y << ") ZanzoCount "
    << st.ZanzoCount << "\n";
  o << "PointText '" << st.PointText << "' ClickDot (" << st.ClickDot.X << ", " << st.ClickDot.Y << ")\n";
  // One line per speed button, by its design name, with its up/down state and caption colour.
  for (std::size_t i = 0; i < kSpeedButtonCount; ++i) {
    const SpeedButtonModel& b = s.Buttons[i];
    o << DesignOf(static_cast<Sbn>(i)).Name << (b.Down ? " down " : " up ") << ColourName(b.FontColor) << "\n";
  }
  return o.str();
}

// The text comparison gives a readable line-by-line difference of what Describe prints. SameState
// then compares the states themselves, so members that Describe leaves out are still checked as
// far as SameState covers them.
void ExpectSnapshot(const Exercise& ex, const Snapshot& expected) {
  const Snapshot actual = Snap(ex);
  EXPECT_EQ(Describe(actual), Describe(expected));
  EXPECT_TRUE(SameState(actual.State, expected.State));
}

// The look of a selection: `field` pressed with a red caption and the other
// selectors raised and maroon (field 0: all raised and maroon). ActiveField
// is set to `field` unless it is 0.
void SetSelection(Snapshot& s, std::int32_t field) {
  // With field 0, ActiveField keeps its old value, because raising every selector leaves the last
  // field active.
  if (field != 0) s.State.ActiveField = field;
  // Only the five selectors are set. The F1Zahyo and F2Zahyo buttons keep their look from the
  // snapshot.
  for (std::int32_t f = kFieldX1Zahyo; f <= kFieldKyori; ++f) {
    SpeedButtonModel& b = s.Buttons[Index(SelectorOf(f))];
    b.Down = (f == field);
    b.FontColor = (f == field) ? clRed : clMaroon;
  }
}

// Every field complete: F1 (1, -2), F2 (3, -4), the difference 56, with
// SbnKyori pressed and field 5 active. Nothing confirmed yet.
Exercise Prefilled() {
  // Syokika leaves field 1 selected, so the first digit goes to F1 X. Each selector click moves
  // the entry. "－" then "２" gives -2, and "差＝" then "５" "６" leaves the difference 56 in KyoriState
  // 9. Nothing is confirmed, so F1 and F2 keep whatever Syokika left.
  Exercise ex;
  ex.Syokika(51);
  Press(ex, {D1});
  ex.Click(Sbn::Y1Zahyo);
  Press(ex, {Minus, D2});
  ex.Click(Sbn::X2Zahyo);
  Press(ex, {D3});
  ex.Click(Sbn::Y2Zahyo);
  Press(ex, {Minus, D4});
  ex.Click(Sbn::Kyori);
  Press(ex, {Sa, D5, D6});
  return ex;
}

// The byte strings pin the test's own constants to UTF-8. The equalities after them tie those
// constants to the ones the production code uses, so every expected label built from kDigits, kWa
// and kSa matches what the window writes.
TEST(KeypadText, FullWidthCharactersAreTheExpectedCodePoints) {
  EXPECT_EQ(std::string(kDigits[0]), "\xEF\xBC\x90");  // U+FF10
  EXPECT_EQ(std::string(kDigits[9]), "\xEF\xBC\x99");  // U+FF19
  EXPECT_EQ(std::string(kMinus), "\xEF\xBC\x8D");      // U+FF0D
  EXPECT_EQ(std::string(kWa), "\xE5\x92\x8C\xEF\xBC\x9D");
  EXPECT_EQ(std::string(kSa), "\xE5\xB7\xAE\xEF\xBC\x9D");
  EXPECT_EQ(kWaCaption, kWa);
  EXPECT_EQ(kSaCaption, kSa);
  EXPECT_EQ(kMinusText, kMinus);
  // FullWidthDigit must agree with kDigits for each of 0..9.
  for (int d = 0; d <= 9; ++d) EXPECT_EQ(FullWidthDigit(d), kDigits[static_cast<std::size_t>(d)]) << d;
}

TEST(KeypadDigits, TheDigitKeysAreKnownByTheirDesignNames) {
  static constexpr struct {
    std::string_view name;
    int digit;
  } kCases[] = {
      {"Btn00", 0},  {"Btn05", 5},     {"Btn09", 9},  {"Btn0", -1},      {"Btn10", -1}, {"Btn0A", -1},
      {"Btn000", -1}, {"btn05", -1}, {"BtnMinus", -1}, {"", -1},       {"Btn0/", -1}, {"Btn0:", -1},
  };
  // Only "Btn" followed by two decimal digits, the first being 0, names a digit key; anything else
  // gives -1. The check is case-sensitive, and "Btn0/" and "Btn0:" sit just outside '0'..'9' in
  // ASCII, so they test both ends of the digit range.
  for (const auto& c : kCases) EXPECT_EQ(DigitKeyOf(c.name), c.digit) << "'" << c.name << "'";
}

// A digit that no key has, or any digit before the first initialisation
// (no field yet), changes nothing.
TEST(KeypadDigits, ADigitWithNoKeyOrNoFieldDoesNothing) {
  // A minus is made pending first, so a stray digit would also show by emptying SignText.
  Exercise ex = Prefilled();
  Press(ex, {Minus});
  for (int d : {-1, 10, -100, 1000}) {
    SCOPED_TRACE(d);
    const Snapshot before = Snap(ex);
    ex.Digit(d);
    ExpectSnapshot(ex, before);
  }
  // A keypad that never went through Syokika has no field yet, so even the valid digits 0..9 must
  // leave it untouched.
  Exercise fresh;
  const Snapshot before = Snap(fresh);
  for (int d = 0; d <= 9; ++d) fresh.Digit(d);
  ExpectSnapshot(fresh, before);
}

// ---------------------------------------------------------------------------
// The coordinate-field table: every key in every state, in each of fields 1..4.

enum class CoordinateStart : std::uint8_t { Empty, EmptyMinus, Entered, EnteredMinus };
// Indexed by CoordinateStart; used only in trace messages.
constexpr std::array<std::string_view, 4> kCoordinateStartNames{"state 0 (value 7)", "state 0, minus pending",
                                                                "state 9 (value 7)", "state 9, minus pending"};

// The expected results for the field under test after one key: its entry state, its value, its
// label and SignText.
struct CoordinateRow {
  CoordinateStart start;
  Key key;
  std::int32_t state;
  std::int32_t value;
  std::string_view label;
  std::string_view sign;
};

// Every start holds the value 7: typed and cancelled (state 0) or typed (state 9).
constexpr CoordinateRow kCoordinateKeyRows[] = {
    {CoordinateStart::Empty, Minus, 0, 7, " －", "－"},
    {CoordinateStart::Empty, Kesu, 0, 7, "", ""},
    {CoordinateStart::Empty, Wa, 0, 7, "", ""},
    {CoordinateStart::Empty, Sa, 0, 7, "", ""},

    {CoordinateStart::EmptyMinus, Minus, 0, 7, " －", "－"},
    {CoordinateStart::EmptyMinus, Kesu, 0, 7, "", ""},
    {CoordinateStart::EmptyMinus, Wa, 0, 7, " －", "－"},
    {CoordinateStart::EmptyMinus, Sa, 0, 7, " －", "－"},

    {CoordinateStart::Entered, Minus, 9, 7, " －", "－"},
    {CoordinateStart::Entered, Kesu, 0, 7, "", ""},
    {CoordinateStart::Entered, Wa, 9, 7, " ７", ""},
    {CoordinateStart::Entered, Sa, 9, 7, " ７", ""},

    {CoordinateStart::EnteredMinus, Minus, 9, 7, " －", "－"},
    {CoordinateStart::EnteredMinus, Kesu, 0, 7, "", ""},
    {CoordinateStart::EnteredMinus, Wa, 9, 7, " －", "－"},
    {CoordinateStart::EnteredMinus, Sa, 9, 7, " －", "－"},
};

// The digit keys "０".."９" from each start, by digit: every digit enters the
// coordinate (state 9) and uses up the minus.
struct CoordinateDigitRow {
  // The ten expected values and labels are indexed by the digit pressed.
  CoordinateStart start;
  std::array<std::int32_t, 10> value;
  std::array<std::string_view, 10> label;
};
constexpr std::array<std::string_view, 10> kPlainLabels{" ０", " １", " ２", " ３", " ４",
                                                        " ５", " ６", " ７", " ８", " ９"};
// Zero with a pending minus is shown and stored as plain 0, so " －０" never appears.
constexpr std::array<std::string_view, 10> kMinusLabels{" ０",   " －１", " －２", " －３", " －４",
                                                        " －５", " －６", " －７", " －８", " －９"};
// Empty and Entered expect the same values: the 7 held before never combines with the new digit,
// since a coordinate takes one digit.
constexpr CoordinateDigitRow kCoordinateDigitRows[] = {
    {CoordinateStart::Empty, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kPlainLabels},
    {CoordinateStart::EmptyMinus, {0, -1, -2, -3, -4, -5, -6, -7, -8, -9}, kMinusLabels},
    {CoordinateStart::Entered, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kPlainLabels},
    {CoordinateStart::EnteredMinus, {0, -1, -2, -3, -4, -5, -6, -7, -8, -9}, kMinusLabels},
};

// Every key in every start: the rows above, each digit row as ten rows.
std::vector<CoordinateRow> CoordinateRows() {
  // The 40 digit rows (4 starts × 10 digits) come first, then the 16 key rows, 56 in all. Each
  // digit row expects state 9 and an empty sign, and static_cast<Key>(d) relies on D0..D9 being
  // 0..9.
  std::vector<CoordinateRow> rows;
  for (const CoordinateDigitRow& r : kCoordinateDigitRows) {
    for (std::size_t d = 0; d < 10; ++d) rows.push_back({r.start, static_cast<Key>(d), 9, r.value[d], r.label[d], ""});
  }
  rows.insert(rows.end(), std::begin(kCoordinateKeyRows), std::end(kCoordinateKeyRows));
  return rows;
}

// Member pointers let one loop write the expected state and value of whichever coordinate field is
// under test.
struct CoordinateField {
  std::int32_t field;
  std::string_view name;
  std::int32_t ExerciseState::*state;
  std::int32_t ExerciseState::*value;
};

constexpr std::array<CoordinateField, 4> kCoordinateFields{{
    {1, "field 1 (F1 X)", &ExerciseState::F1XState, &ExerciseState::F1XValue},
    {2, "field 2 (F1 Y)", &ExerciseState::F1YState, &ExerciseState::F1YValue},
    {3, "field 3 (F2 X)", &ExerciseState::F2XState, &ExerciseState::F2XValue},
    {4, "field 4 (F2 Y)", &ExerciseState::F2YState, &ExerciseState::F2YValue},
}};

// Each row starts from a keypad whose other fields are all filled in, so a
// key that touches the wrong field, or anything beyond its own field's
// state, value, label and the pending minus, shows up in the comparison.
TEST(KeypadCoordinateTable, EveryKeyInEveryState) {
  // 4 fields × 56 rows gives 224 cases, each starting from a fresh Prefilled keypad.
  for (const CoordinateField& f : kCoordinateFields) {
    for (const CoordinateRow& row : CoordinateRows()) {
      SCOPED_TRACE(std::string(f.name) + ", " +
                   std::string(kCoordinateStartNames[static_cast<std::size_t>(row.start)]) + ", key " +
                   std::string(KeyName(row.key)));
      Exercise ex = Prefilled();
      // The field is selected first, so the setup keys below go to it.
      Select(ex, f.field);
      // Typing 7 leaves state 9 with value 7. A cancel after it drops to state 0 but keeps the 7,
      // which is how both Empty starts hold 7.
      Press(ex, {D7});
      if (row.start == CoordinateStart::Empty || row.start == CoordinateStart::EmptyMinus) Press(ex, {Kesu});
      if (row.start == CoordinateStart::EmptyMinus || row.start == CoordinateStart::EnteredMinus) Press(ex, {Minus});

      // The snapshot is taken after the setup and before the key, so only the four items the row
      // names may differ.
      Snapshot expected = Snap(ex);
      Press(ex, row.key);
      expected.State.*f.state = row.state;
      expected.State.*f.value = row.value;
      expected.Labels[static_cast<std::size_t>(f.field - 1)] = std::string(row.label);
      expected.State.SignText = std::string(row.sign);
      ExpectSnapshot(ex, expected);
    }
  }
}

// ---------------------------------------------------------------------------
// The distance-field table: every key in KyoriState 0, 1, 8 and 9.

enum class KyoriStart : std::uint8_t { K0, K1, K8, K9 };
// Indexed by KyoriStart; used only in trace messages. Each name records how that start is reached
// from Prefilled.
constexpr std::array<std::string_view, 4> kKyoriStartNames{
    "KyoriState 0 (差＝56 cancelled)", "KyoriState 1 (和＝ over 56)", "KyoriState 8 (和＝4)", "KyoriState 9 (差＝56)"};

// minusPending says whether the setup presses "－" before the key. The tables show mode 1 with the
// caption "和＝" and mode 2 with "差＝".
struct KyoriRow {
  KyoriStart start;
  bool minusPending;
  Key key;
  std::int32_t state;
  std::int32_t value;
  std::int32_t mode;
  std::string_view caption;
  std::string_view label;
  std::string_view sign;
};

// Most starts have a minus pending, so that every row shows whether the key
// keeps or empties it; the minus key itself is also tried without one.
constexpr KyoriRow kKyoriKeyRows[] = {
    {KyoriStart::K0, true, Minus, 0, 56, 2, "差＝", "", "－"},
    {KyoriStart::K0, false, Minus, 0, 56, 2, "差＝", "", "－"},
    {KyoriStart::K0, true, Wa, 1, 56, 1, "和＝", " 和＝", "－"},
    {KyoriStart::K0, true, Sa, 1, 56, 2, "差＝", " 差＝", "－"},
    {KyoriStart::K0, true, Kesu, 0, 56, 2, "差＝", "", ""},

    {KyoriStart::K1, true, Minus, 1, 56, 1, "和＝", " 和＝", "－"},
    {KyoriStart::K1, false, Minus, 1, 56, 1, "和＝", " 和＝", "－"},
    {KyoriStart::K1, true, Wa, 1, 56, 1, "和＝", " 和＝", "－"},
    {KyoriStart::K1, true, Sa, 1, 56, 2, "差＝", " 差＝", "－"},
    {KyoriStart::K1, true, Kesu, 0, 56, 1, "和＝", "", ""},

    {KyoriStart::K8, true, Minus, 8, 4, 1, "和＝", " 和＝４", "－"},
    {KyoriStart::K8, false, Minus, 8, 4, 1, "和＝", " 和＝４", "－"},
    {KyoriStart::K8, true, Wa, 1, 4, 1, "和＝", " 和＝", "－"},
    {KyoriStart::K8, true, Sa, 1, 4, 2, "差＝", " 差＝", "－"},
    {KyoriStart::K8, true, Kesu, 0, 4, 1, "和＝", "", ""},

    {KyoriStart::K9, true, Minus, 9, 56, 2, "差＝", " 差＝５６", "－"},
    {KyoriStart::K9, false, Minus, 9, 56, 2, "差＝", " 差＝５６", "－"},
    {KyoriStart::K9, true, Wa, 1, 56, 1, "和＝", " 和＝", "－"},
    {KyoriStart::K9, true, Sa, 1, 56, 2, "差＝", " 差＝", "－"},
    {KyoriStart::K9, true, Kesu, 0, 56, 2, "差＝", "", ""},
};

// The digit keys "０".."９" from each start, minus pending, by digit. A digit
// never changes the kind of target; it empties the minus unless it is ignored
// before a kind is chosen.
struct KyoriDigitRow {
  KyoriStart start;
  std::int32_t mode;
  std::string_view caption;
  std::string_view sign;
  std::array<std::int32_t, 10> state;
  std::array<std::int32_t, 10> value;
  std::array<std::string_view, 10> label;
};
constexpr KyoriDigitRow kKyoriDigitRows[] = {
    {KyoriStart::K0, 2, "差＝", "－",
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {56, 56, 56, 56, 56, 56, 56, 56, 56, 56},
     {"", "", "", "", "", "", "", "", "", ""}},
    {KyoriStart::K1, 1, "和＝", "",
     {1, 8, 8, 8, 8, 8, 8, 8, 8, 8},
     {56, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     {" 和＝", " 和＝１", " 和＝２", " 和＝３", " 和＝４", " 和＝５", " 和＝６", " 和＝７", " 和＝８", " 和＝９"}},
    {KyoriStart::K8, 1, "和＝", "",
     {9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
     {40, 41, 42, 43, 44, 45, 46, 47, 48, 49},
     {" 和＝４０", " 和＝４１", " 和＝４２", " 和＝４３", " 和＝４４", " 和＝４５", " 和＝４６", " 和＝４７", " 和＝４８",
      " 和＝４９"}},
    {KyoriStart::K9, 2, "差＝", "",
     {9, 8, 8, 8, 8, 8, 8, 8, 8, 8},
     {56, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     {" 差＝５６", " 差＝１", " 差＝２", " 差＝３", " 差＝４", " 差＝５", " 差＝６", " 差＝７", " 差＝８", " 差＝９"}},
};

// Every key in every start: the rows above, each digit row as ten rows.
std::vector<KyoriRow> KyoriRows() {
  // 40 digit rows, all with a minus pending, then the 20 key rows, 60 in all.
  std::vector<KyoriRow> rows;
  for (const KyoriDigitRow& r : kKyoriDigitRows) {
    for (std::size_t d = 0; d < 10; ++d) {
      rows.push_back({r.start, true, static_cast<Key>(d), r.state[d], r.value[d], r.mode, r.caption, r.label[d], r.sign});
    }
  }
  rows.insert(rows.end(), std::begin(kKyoriKeyRows), std::end(kKyoriKeyRows));
  return rows;
}

TEST(KeypadDistanceTable, EveryKeyInEveryState) {
  for (const KyoriRow& row : KyoriRows()) {
    SCOPED_TRACE(std::string(kKyoriStartNames[static_cast<std::size_t>(row.start)]) +
                 (row.minusPending ? ", minus pending" : "") + ", key " + std::string(KeyName(row.key)));
    // Prefilled leaves 差＝56 in KyoriState 9. A cancel gives K0 with mode 2 and 56 kept, "和＝" gives
    // K1 with mode 1 and 56 kept, and "和＝" "４" gives K8.
    Exercise ex = Prefilled();  // field 5 active, 差＝56, KyoriState 9
    switch (row.start) {
      case KyoriStart::K0: Press(ex, {Kesu}); break;
      case KyoriStart::K1: Press(ex, {Wa}); break;
      case KyoriStart::K8: Press(ex, {Wa, D4}); break;
      case KyoriStart::K9: break;
    }
    if (row.minusPending) Press(ex, {Minus});

    // As in the coordinate table, only the items the row names may change under the key.
    Snapshot expected = Snap(ex);
    Press(ex, row.key);
    expected.State.KyoriState = row.state;
    expected.State.KyoriValue = row.value;
    expected.State.KyoriMode = row.mode;
    expected.State.KyoriCaption = std::string(row.caption);
    expected.Labels[4] = std::string(row.label);
    expected.State.SignText = std::string(row.sign);
    ExpectSnapshot(ex, expected);
  }
}

// ---------------------------------------------------------------------------
// Key sequences.

struct CoordinateSequence {
  std::string_view name;
  std::vector<Key> keys;
  std::int32_t value;
  std::string_view label;
  std::int32_t state;
  std::string_view sign;
};

// Each row starts right after Syokika, with field 1 selected, so every key goes to F1 X. "digit,
// minus, digit" gives 3, then a pending minus, then -4 once "４" uses it up.
TEST(KeypadSequences, CoordinateField) {
  static const CoordinateSequence kRows[] = {
      {"minus then digit", {Minus, D3}, -3, " －３", 9, ""},
      {"digit then minus keeps the value", {D3, Minus}, 3, " －", 9, "－"},
      {"digit, minus, digit", {D3, Minus, D4}, -4, " －４", 9, ""},
      {"minus then zero", {Minus, D0}, 0, " ０", 9, ""},
      {"one digit per coordinate", {D1, D2}, 2, " ２", 9, ""},
      {"the minus applies to one digit only", {Minus, D1, D2}, 2, " ２", 9, ""},
      {"minus twice", {Minus, Minus, D5}, -5, " －５", 9, ""},
      {"cancel keeps the value", {D3, Kesu}, 3, "", 0, ""},
      {"cancel drops the minus", {Minus, Kesu, D6}, 6, " ６", 9, ""},
      {"cancel after digit and minus", {D9, Minus, Kesu}, 9, "", 0, ""},
      {"sum and difference keys ignored", {D8, Wa, Sa}, 8, " ８", 9, ""},
  };
  for (const CoordinateSequence& row : kRows) {
    SCOPED_TRACE(row.name);
    Exercise ex;
    ex.Syokika(51);
    for (Key k : row.keys) Press(ex, k);
    EXPECT_EQ(ex.State.F1XValue, row.value);
    EXPECT_EQ(ex.Label(1), row.label);
    EXPECT_EQ(ex.State.F1XState, row.state);
    EXPECT_EQ(ex.State.SignText, row.sign);
  }
}

struct KyoriSequence {
  std::string_view name;
  std::vector<Key> keys;
  std::int32_t state;
  std::int32_t value;
  std::int32_t mode;
  std::string_view label;
};

// The click on the Kyori selector moves the entry to field 5 first. "a third digit starts a new
// number" gives 12 in state 9, then "３" restarts at 3 in state 8. SignText ends empty in every
// row, since the one row with a minus also ends with a digit after a kind is chosen, which empties
// it.
TEST(KeypadSequences, DistanceField) {
  static const KyoriSequence kRows[] = {
      {"digit before a kind of target", {D7}, 0, 0, 0, ""},
      {"two digits", {Wa, D1, D2}, 9, 12, 1, " 和＝１２"},
      {"a third digit starts a new number", {Wa, D1, D2, D3}, 8, 3, 1, " 和＝３"},
      {"zero as first digit ignored", {Wa, D0}, 1, 0, 1, " 和＝"},
      {"zero ignored, then 5 0", {Wa, D0, D5, D0}, 9, 50, 1, " 和＝５０"},
      {"difference with a zero", {Sa, D1, D0}, 9, 10, 2, " 差＝１０"},
      {"zero after two digits ignored", {Wa, D9, D9, D0}, 9, 99, 1, " 和＝９９"},
      {"sum to difference keeps the value", {Wa, D3, Sa}, 1, 3, 2, " 差＝"},
      {"the minus never applies", {Minus, Wa, D4}, 8, 4, 1, " 和＝４"},
      {"digits ignored after cancel", {Wa, D3, Kesu, D4}, 0, 3, 1, ""},
      {"a new kind after cancel", {Wa, D3, Kesu, Sa, D4}, 8, 4, 2, " 差＝４"},
  };
  for (const KyoriSequence& row : kRows) {
    SCOPED_TRACE(row.name);
    Exercise ex;
    ex.Syokika(51);
    ex.Click(Sbn::Kyori);
    for (Key k : row.keys) Press(ex, k);
    EXPECT_EQ(ex.State.KyoriState, row.state);
    EXPECT_EQ(ex.State.KyoriValue, row.value);
    EXPECT_EQ(ex.State.KyoriMode, row.mode);
    EXPECT_EQ(ex.Label(5), row.label);
    EXPECT_EQ(ex.State.SignText, "");
  }
}

class KeypadTest : public ::testing::Test {
 protected:
  // Every test starts with field 1 selected and ViewSpan 20.
  void SetUp() override { ex.Syokika(51); }

  // Types the four coordinates and a target into a freshly initialised keypad.
  void TypeAll(std::initializer_list<Key> x1, std::initializer_list<Key> y1, std::initializer_list<Key> x2,
               std::initializer_list<Key> y2, std::initializer_list<Key> kyori) {
    // Select only presses a selector that is not down, so TypeAll works whatever the previous
    // selection.
    Select(ex, 1);
    Press(ex, x1);
    Select(ex, 2);
    Press(ex, y1);
    Select(ex, 3);
    Press(ex, x2);
    Select(ex, 4);
    Press(ex, y2);
    Select(ex, 5);
    Press(ex, kyori);
  }

  Exercise ex;
};

// After "３" then "－" the label shows " －", but the confirmation takes the stored value 3, so F1
// becomes (3, 6).
TEST_F(KeypadTest, DigitThenMinusConfirmsTheOldValue) {
  TypeAll({D5}, {D6}, {D7}, {D8}, {Wa, D9});
  Select(ex, 1);
  Press(ex, {D3, Minus});
  ASSERT_EQ(ex.Label(1), " －");
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  EXPECT_EQ(ex.State.F1, (TRealPoint{3.0f, 6.0f}));
  EXPECT_EQ(ex.State.SignText, kMinus);  // confirmation leaves the minus pending
  Press(ex, {D4});
  EXPECT_EQ(ex.State.F1XValue, -4);
  EXPECT_EQ(ex.Label(1), " －４");
  EXPECT_EQ(ex.State.F1, (TRealPoint{3.0f, 6.0f}));  // until the next confirmation
}

// The minus pressed in field 1 leaves " －" on field 1's label without entering it (state 0), and
// the first digit in field 2 uses the minus up.
TEST_F(KeypadTest, PendingMinusCarriesAcrossAFieldChange) {
  Press(ex, {Minus});
  ex.Click(Sbn::Y1Zahyo);
  Press(ex, {D4});
  EXPECT_EQ(ex.State.F1YValue, -4);
  EXPECT_EQ(ex.Label(2), " －４");
  EXPECT_EQ(ex.Label(1), " －");
  EXPECT_EQ(ex.State.F1XState, 0);
  EXPECT_EQ(ex.State.SignText, "");
}

// A digit ignored in KyoriState 0 leaves the minus pending, so the minus still applies to the next
// coordinate digit.
TEST_F(KeypadTest, PendingMinusSurvivesAnIgnoredTargetDigit) {
  ex.Click(Sbn::Kyori);
  Press(ex, {Minus, D7});
  EXPECT_EQ(ex.State.SignText, kMinus);
  EXPECT_EQ(ex.State.KyoriState, 0);
  EXPECT_EQ(ex.Label(5), "");
  ex.Click(Sbn::X1Zahyo);
  Press(ex, {D2});
  EXPECT_EQ(ex.State.F1XValue, -2);
  EXPECT_EQ(ex.Label(1), " －２");
}

// "和＝" "３" "差＝" keeps the value 3 but leaves KyoriState 1, which counts as incomplete. The
// confirmation therefore selects field 5 rather than fixing.
TEST_F(KeypadTest, SwitchingSumToDifferenceNeedsANewDigitBeforeFixing) {
  TypeAll({D1}, {D2}, {D3}, {D4}, {Wa, D3, Sa});
  ASSERT_EQ(ex.State.KyoriValue, 3);
  ex.Click(Sbn::X1Zahyo);
  EXPECT_EQ(ex.BtnKetteiClick(), Kettei::Selected);
  EXPECT_EQ(ex.State.ActiveField, 5);
  EXPECT_TRUE(ex.Button(Sbn::Kyori).Down);
  EXPECT_EQ(ex.Button(Sbn::Kyori).FontColor, clRed);
  EXPECT_EQ(ex.Button(Sbn::X1Zahyo).FontColor, clMaroon);
  EXPECT_FALSE(ex.Button(Sbn::X1Zahyo).Down);
}

// ---------------------------------------------------------------------------
// The confirm key.

struct ConfirmRow {
  std::string_view name;
  std::uint8_t missing;  // bit f-1 set: field f is made incomplete
  bool kyoriByNewKind;   // field 5 made incomplete by "和＝" (state 1) instead of cancel (state 0)
  std::int32_t selectedBefore;  // 0: no selector down
  std::int32_t expectedField;
};

// A field counts as incomplete below kEntered for coordinates or below kKyoriOneDigit for the
// target. The first incomplete field in order 1..5 is selected: 0b01010 marks fields 2 and 4, so
// field 2 is expected.
TEST(KeypadConfirm, MovesToTheFirstIncompleteField) {
  static constexpr ConfirmRow kRows[] = {
      {"F1 X missing", 0b00001, false, 5, 1},
      {"F1 Y missing", 0b00010, false, 1, 2},
      {"F2 X missing", 0b00100, false, 0, 3},
      {"F2 Y missing", 0b01000, false, 2, 4},
      {"target cancelled", 0b10000, false, 3, 5},
      {"target kind chosen anew", 0b10000, true, 4, 5},
      {"target kind chosen anew, none down", 0b10000, true, 0, 5},
      {"F1 Y and F2 Y missing", 0b01010, false, 5, 2},
      {"F2 X and target missing", 0b10100, false, 1, 3},
      {"F2 Y and target missing", 0b11000, true, 0, 4},
      {"everything missing", 0b11111, false, 5, 1},
      {"the missing field already selected", 0b00100, false, 3, 3},
  };
  for (const ConfirmRow& row : kRows) {
    SCOPED_TRACE(row.name);
    Exercise ex = Prefilled();
    for (std::int32_t f = kFieldX1Zahyo; f <= kFieldKyori; ++f) {
      // Bit f-1 of the mask stands for field f.
      if ((row.missing & (1u << (f - 1))) == 0) continue;
      Select(ex, f);
      // "和＝" leaves KyoriState 1 and a cancel leaves 0; both are incomplete.
      Press(ex, (f == 5 && row.kyoriByNewKind) ? Wa : Kesu);
    }
    if (row.selectedBefore != 0) {
      Select(ex, row.selectedBefore);
    } else {
      // Clicking the selector that is down raises it, which leaves no selector down.
      for (Sbn s : kSelectors) {
        if (ex.Button(s).Down) ex.Click(s);
      }
    }

    Snapshot expected = Snap(ex);
    // The confirmation may change only the selection: no value, entry state, F1 or F2.
    EXPECT_EQ(ex.BtnKetteiClick(), Kettei::Selected);
    SetSelection(expected, row.expectedField);
    ExpectSnapshot(ex, expected);
  }
}

// A one-digit target (KyoriState 8) is enough to fix the conditions, and the confirmation raises
// it to 9. F1 comes from "－９" and "０" as (-9, 0), and F2 from "９" and "－３" as (9, -3).
TEST_F(KeypadTest, ConfirmWithAOneDigitTargetFixesTheConditions) {
  const TRealPoint p{1.5f, -2.25f};
  TypeAll({Minus, D9}, {D0}, {D9}, {Minus, D3}, {Wa, D7});
  PlaceP(ex, p, 5);
  Press(ex, {Minus});  // pending, and untouched by the confirmation
  ASSERT_EQ(ex.State.KyoriState, 8);
  ASSERT_EQ(ex.State.ZanzoCount, 5);

  Snapshot expected = Snap(ex);
  EXPECT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  expected.State.KyoriState = 9;
  // The hit count is reset while P (Zanzo[0]) and PointSet stay as they were.
  expected.State.ZanzoCount = 0;
  expected.State.F1 = TRealPoint{-9.0f, 0.0f};
  expected.State.F2 = TRealPoint{9.0f, -3.0f};
  SetSelection(expected, 0);  // all raised and maroon; ActiveField stays 5
  ExpectSnapshot(ex, expected);
  EXPECT_EQ(ex.State.Zanzo[0], p);
  EXPECT_EQ(ex.State.PointSet, 1);
}

TEST_F(KeypadTest, KeysStillWorkAfterConfirmation) {
  TypeAll({D1}, {D2}, {D3}, {D4}, {Sa, D1, D2});
  // Field 2 is selected before the confirmation, so ActiveField stays 2 after all selectors are
  // raised.
  Select(ex, 2);
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  for (Sbn s : kSelectors) ASSERT_FALSE(ex.Button(s).Down);

  // A coordinate reaches F1 only at the next confirmation.
  Press(ex, {Minus, D6});
  // With no selector down the keys still go to the active field 2.
  EXPECT_EQ(ex.State.F1YValue, -6);
  EXPECT_EQ(ex.Label(2), " －６");
  EXPECT_EQ(ex.State.F1, (TRealPoint{1.0f, 2.0f}));
  PlaceP(ex, TRealPoint{0.0f, 0.0f}, 3);
  EXPECT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  EXPECT_EQ(ex.State.F1, (TRealPoint{1.0f, -6.0f}));
  EXPECT_EQ(ex.State.ZanzoCount, 0);

  // After confirmation a target digit starts a new number, with no selector down.
  ex.Click(Sbn::Kyori);
  ex.Click(Sbn::Kyori);
  ASSERT_FALSE(ex.Button(Sbn::Kyori).Down);
  ASSERT_EQ(ex.State.KyoriState, 9);
  // After a confirmation the target is in state 9, so a digit starts a new one-digit number (state
  // 8). "和＝" then changes the kind while keeping the value 7.
  Press(ex, {D7});
  EXPECT_EQ(ex.State.KyoriValue, 7);
  EXPECT_EQ(ex.State.KyoriState, 8);
  EXPECT_EQ(ex.Label(5), " 差＝７");
  Press(ex, {Wa});
  EXPECT_EQ(ex.State.KyoriMode, 1);
  EXPECT_EQ(ex.State.KyoriValue, 7);
  EXPECT_EQ(ex.Label(5), " 和＝");
}

TEST_F(KeypadTest, CancelKeepsTheValueAndConfirmReturnsToTheField) {
  TypeAll({D1}, {D2}, {D3}, {D4}, {Wa, D5});
  for (std::int32_t f = kFieldX1Zahyo; f <= kFieldKyori; ++f) {
    SCOPED_TRACE("field " + std::to_string(f));
    // Each field is tested on a copy, so every case starts from the same filled keypad.
    Exercise e = ex;
    Select(e, f);
    Press(e, {Kesu});
    EXPECT_EQ(e.Label(f), "");
    const std::array<std::int32_t, 5> values{e.State.F1XValue, e.State.F1YValue, e.State.F2XValue,
                                             e.State.F2YValue, e.State.KyoriValue};
    EXPECT_EQ(values, (std::array<std::int32_t, 5>{1, 2, 3, 4, 5}));
    // Another field is selected first, so that selecting f is a visible change made by the
    // confirmation.
    Select(e, f == 1 ? 5 : 1);
    EXPECT_EQ(e.BtnKetteiClick(), Kettei::Selected);
    EXPECT_EQ(e.State.ActiveField, f);
    EXPECT_TRUE(e.Button(SelectorOf(f)).Down);
    EXPECT_EQ(e.Button(SelectorOf(f)).FontColor, clRed);
  }
}

// ---------------------------------------------------------------------------
// Selectors and point buttons.

TEST(KeypadSelectors, ClickingAnotherSelectorMovesTheSelection) {
  // Every ordered pair of distinct fields, 20 cases.
  for (std::int32_t from = kFieldX1Zahyo; from <= kFieldKyori; ++from) {
    for (std::int32_t to = kFieldX1Zahyo; to <= kFieldKyori; ++to) {
      if (from == to) continue;
      SCOPED_TRACE("from field " + std::to_string(from) + " to field " + std::to_string(to));
      Exercise ex = Prefilled();
      Select(ex, from);
      Snapshot expected = Snap(ex);
      ex.Click(SelectorOf(to));
      SetSelection(expected, to);
      ExpectSnapshot(ex, expected);
    }
  }
}

TEST(KeypadSelectors, ClickingThePressedSelectorRaisesItAndKeepsTheField) {
  struct Row {
    std::int32_t field;
    std::string_view labelAfterEight;
  };
  // Field 5 starts at 差＝56 in state 9, so "８" starts a new number and shows " 差＝８".
  static constexpr Row kRows[] = {{1, " ８"}, {2, " ８"}, {3, " ８"}, {4, " ８"}, {5, " 差＝８"}};
  for (const Row& row : kRows) {
    SCOPED_TRACE("field " + std::to_string(row.field));
    Exercise ex = Prefilled();
    Select(ex, row.field);
    Snapshot expected = Snap(ex);
    // Raising the pressed selector keeps ActiveField, so the next digit still goes to that field.
    ex.Click(SelectorOf(row.field));
    SetSelection(expected, 0);
    ExpectSnapshot(ex, expected);
    EXPECT_EQ(ex.State.ActiveField, row.field);

    Press(ex, {D8});
    EXPECT_EQ(ex.Label(row.field), row.labelAfterEight);
    for (Sbn s : kSelectors) EXPECT_FALSE(ex.Button(s).Down);

    ex.Click(SelectorOf(row.field));  // and a further click presses it again
    EXPECT_TRUE(ex.Button(SelectorOf(row.field)).Down);
    EXPECT_EQ(ex.Button(SelectorOf(row.field)).FontColor, clRed);
  }
}

// F1Zahyo selects field 1 and F2Zahyo field 3, each ending raised; field 0 stands for no selector
// down.
TEST(KeypadPointButtons, EachSelectsItsPointsXWhateverWasDown) {
  struct Row {
    Sbn button;
    std::int32_t field;
  };
  static constexpr Row kRows[] = {{Sbn::F1Zahyo, 1}, {Sbn::F2Zahyo, 3}};
  for (const Row& row : kRows) {
    for (std::int32_t before = 0; before <= kFieldKyori; ++before) {
      SCOPED_TRACE(std::string(DesignOf(row.button).Name) + ", before: field " + std::to_string(before) +
                   (before == 0 ? " (none down)" : ""));
      Exercise ex = Prefilled();
      if (before != 0) {
        Select(ex, before);
      } else {
        // Prefilled leaves the Kyori selector down, so one click raises every selector.
        ex.Click(Sbn::Kyori);  // raise the pressed one
      }
      Snapshot expected = Snap(ex);
      ex.Click(row.button);
      SetSelection(expected, row.field);  // the point buttons themselves end raised
      ExpectSnapshot(ex, expected);

      ex.Click(row.button);  // a second click changes nothing more
      ExpectSnapshot(ex, expected);
    }
  }
}

TEST(KeypadPointButtons, GroupingAsTheFormSetsIt) {
  for (Sbn s : kSelectors) {
    EXPECT_EQ(DesignOf(s).GroupIndex, 1);
    EXPECT_TRUE(DesignOf(s).AllowAllUp);
  }
  // F2Zahyo shares group 1 with the selectors while F1Zahyo is in group 0. The SetDown calls below
  // show what that means for each.
  EXPECT_EQ(DesignOf(Sbn::F2Zahyo).GroupIndex, 1);
  EXPECT_EQ(DesignOf(Sbn::F1Zahyo).GroupIndex, 0);
  Exercise ex;
  ex.SetDown(Sbn::F1Zahyo, true);  // a button in no group never stays down
  EXPECT_FALSE(ex.Button(Sbn::F1Zahyo).Down);
  ex.SetDown(Sbn::F2Zahyo, true);  // pressing one of the group raises the others
  ex.SetDown(Sbn::Y2Zahyo, true);
  EXPECT_FALSE(ex.Button(Sbn::F2Zahyo).Down);
  EXPECT_TRUE(ex.Button(Sbn::Y2Zahyo).Down);
}

// ---------------------------------------------------------------------------
// Syokika.

TEST_F(KeypadTest, SyokikaResetsTheEntryAndKeepsTheValues) {
  // Builds a mid-exercise state: fixed conditions, P with four hits, point text and click dot set,
  // then field 4 entered with 7 and a minus pending.
  TypeAll({Minus, D1}, {D2}, {D3}, {Minus, D4}, {Sa, D5, D6});
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  PlaceP(ex, TRealPoint{2.0f, 3.0f}, 4);
  ex.State.PointText = "(2.00 , 3.00)";
  ex.State.ClickDot = TRealPoint{396.0f, 231.0f};
  // The memory's unused slots hold old points too, so that a write to any slot shows.
  for (std::size_t i = 5; i < ex.State.Zanzo.size(); ++i) {
    ex.State.Zanzo[i] = TRealPoint{static_cast<float>(i) / 4.0f, -static_cast<float>(i)};
  }
  Select(ex, 4);
  Press(ex, {D7, Minus});

  struct Start {
    const char* name;
    Exercise exercise;
  };
  // The same resets are checked from a keypad that was never initialised and from the mid-exercise
  // one.
  const Start starts[] = {{"program start", Exercise{}}, {"mid exercise", ex}};
  struct Row {
    std::int32_t position;
    std::int32_t viewSpan;
  };
  // Scroll position to view span: 0 gives 36, 51 gives 20 and 100 gives 4.
  static constexpr Row kRows[] = {{0, 36}, {51, 20}, {100, 4}};
  for (const Start& start : starts) {
    for (const Row& row : kRows) {
      SCOPED_TRACE(std::string(start.name) + ", scroll position " + std::to_string(row.position));
      Exercise e = start.exercise;
      Snapshot expected = Snap(e);
      // Syokika clears the entry states, the target caption, the sign, PointSet and the labels,
      // and selects field 1. Everything not reset below must stay, including the typed values,
      // KyoriMode, F1, F2, the hits, PointText and ClickDot.
      e.Syokika(row.position);

      expected.State.ViewSpan = row.viewSpan;
      expected.State.KyoriCaption.clear();
      expected.State.SignText.clear();
      expected.State.F1XState = expected.State.F1YState = expected.State.F2XState = expected.State.F2YState = 0;
      expected.State.KyoriState = 0;
      expected.State.PointSet = 0;
      for (auto& label : expected.Labels) label.clear();
      SetSelection(expected, 1);
      ExpectSnapshot(e, expected);
      EXPECT_FALSE(F1Entered(e.State));
      EXPECT_FALSE(F2Entered(e.State));
      EXPECT_FALSE(LocusReady(e.State));

      // Twice is the same as once.
      e.Syokika(row.position);
      ExpectSnapshot(e, expected);
    }
  }
}

TEST_F(KeypadTest, ValuesFromBeforeARetryNeverReachTheFixedPoints) {
  TypeAll({D1}, {D2}, {D3}, {D4}, {Wa, D5});
  ASSERT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  // New values typed but not confirmed, then a retry.
  Select(ex, 1);
  Press(ex, {D6});
  Select(ex, 3);
  Press(ex, {D7});
  // The digits 6 and 7 stay in F1XValue and F2XValue, but the retry leaves every field at state 0.
  ex.Syokika(51);

  // A target digit does nothing until a kind of target is chosen again.
  Select(ex, 5);
  // With KyoriState 0 and no kind chosen, a target digit is ignored.
  Press(ex, {D8});
  EXPECT_EQ(ex.State.KyoriState, 0);
  EXPECT_EQ(ex.Label(5), "");

  // Confirming walks through the fields one by one; retyping all but one is
  // never enough.
  const TRealPoint f1{1.0f, 2.0f};
  const TRealPoint f2{3.0f, 4.0f};
  struct Step {
    std::int32_t expectedField;
    std::vector<Key> keys;
  };
  // Each step fills only the field that the confirmation just selected, so the confirmations walk
  // through fields 1 to 5 in order.
  const Step steps[] = {{1, {D9}}, {2, {D2}}, {3, {Minus, D1}}, {4, {D0}}, {5, {Sa, D3}}};
  for (const Step& step : steps) {
    SCOPED_TRACE("field " + std::to_string(step.expectedField));
    EXPECT_EQ(ex.BtnKetteiClick(), Kettei::Selected);
    EXPECT_EQ(ex.State.ActiveField, step.expectedField);
    // F1 and F2 keep the values fixed before the retry until the final confirmation.
    EXPECT_EQ(ex.State.F1, f1);
    EXPECT_EQ(ex.State.F2, f2);
    Press(ex, step.keys);
  }
  EXPECT_EQ(ex.BtnKetteiClick(), Kettei::Fixed);
  // F1 takes the new 9 and the retyped 2, and F2 takes -1 and 0; the 6 and 7 typed before the
  // retry are never used.
  EXPECT_EQ(ex.State.F1, (TRealPoint{9.0f, 2.0f}));
  EXPECT_EQ(ex.State.F2, (TRealPoint{-1.0f, 0.0f}));
  EXPECT_EQ(ex.State.KyoriMode, 2);
  EXPECT_EQ(ex.State.KyoriValue, 3);
}

// ---------------------------------------------------------------------------
// A long random session: keys, selector and point buttons, confirmations,
// clicks in the drawing area and retries, with the invariants checked after
// every step.

std::string KyoriDigits(std::int32_t v) {
  // "?" can never match a label, so a target value outside 1..99 fails the label check. 56 gives
  // "５６".
  if (v < 1 || v > 99) return "?";
  if (v < 10) return std::string(kDigits[static_cast<std::size_t>(v)]);
  return std::string(kDigits[static_cast<std::size_t>(v / 10)]) +
         std::string(kDigits[static_cast<std::size_t>(v % 10)]);
}

// An exact comparison with each whole number from -9 to 9, so 2.5 or 10 fails.
bool IsWholeCoordinate(float x) {
  for (int i = -9; i <= 9; ++i) {
    if (x == static_cast<float>(i)) return true;
  }
  return false;
}

// The first broken invariant, or empty.
std::string Violation(const Exercise& ex) {
  const ExerciseState& s = ex.State;
  const std::array<std::int32_t, 4> states{s.F1XState, s.F1YState, s.F2XState, s.F2YState};
  const std::array<std::int32_t, 4> values{s.F1XValue, s.F1YValue, s.F2XValue, s.F2YValue};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string field = "field " + std::to_string(i + 1);
    // A coordinate is only ever empty (0) or entered (9).
    if (states[i] != 0 && states[i] != 9) return field + ": entry state " + std::to_string(states[i]);
    if (values[i] < -9 || values[i] > 9) return field + ": value " + std::to_string(values[i]);
    const std::string& label = ex.Label(static_cast<std::int32_t>(i + 1));
    // An empty label is allowed only in state 0.
    if (label.empty()) {
      if (states[i] != 0) return field + ": empty label in state 9";
      continue;
    }
    // A pending minus may show on the label in either state.
    if (label == " －") continue;
    bool known = false;
    for (int d = 0; d <= 9 && !known; ++d) {
      const std::string digit(kDigits[static_cast<std::size_t>(d)]);
      // shown is d for a plain label or -d for a minus label with d non-zero; 100 marks no match,
      // so " －０" is never accepted.
      const int shown = (label == " " + digit) ? d : (d != 0 && label == " －" + digit) ? -d : 100;
      if (shown == 100) continue;
      known = true;
      // A digit label means the field was entered and must show its stored value.
      if (states[i] != 9) return field + ": label '" + label + "' in state 0";
      if (values[i] != shown) return field + ": label '" + label + "' with value " + std::to_string(values[i]);
    }
    if (!known) return field + ": label '" + label + "'";
  }

  if (s.KyoriState != 0 && s.KyoriState != 1 && s.KyoriState != 8 && s.KyoriState != 9)
    return "KyoriState " + std::to_string(s.KyoriState);
  if (s.PointSet != 0 && s.PointSet != 1) return "PointSet " + std::to_string(s.PointSet);
  if (s.ActiveField < 1 || s.ActiveField > 5) return "ActiveField " + std::to_string(s.ActiveField);
  if (s.KyoriMode < 0 || s.KyoriMode > 2) return "KyoriMode " + std::to_string(s.KyoriMode);
  if (s.KyoriValue < 0 || s.KyoriValue > 99) return "KyoriValue " + std::to_string(s.KyoriValue);
  if (s.ZanzoCount < 0 || s.ZanzoCount > kZanzoCapacity) return "ZanzoCount " + std::to_string(s.ZanzoCount);
  if (!IsWholeCoordinate(s.F1.X) || !IsWholeCoordinate(s.F1.Y)) return "F1 not a whole point in -9..9";
  if (!IsWholeCoordinate(s.F2.X) || !IsWholeCoordinate(s.F2.Y)) return "F2 not a whole point in -9..9";
  if (s.SignText != "" && s.SignText != kMinus) return "SignText '" + s.SignText + "'";

  const std::string& lblKyori = ex.Label(5);
  if (s.KyoriState == 0) {
    if (!lblKyori.empty()) return "LblKyori '" + lblKyori + "' in KyoriState 0";
  } else {
    // Once a kind is chosen (states 1, 8, 9), the mode must be 1 or 2 and the caption must match
    // it.
    if (s.KyoriMode != 1 && s.KyoriMode != 2) {
      return "KyoriMode " + std::to_string(s.KyoriMode) + " with a kind chosen";
    }
    if (s.KyoriCaption != (s.KyoriMode == 1 ? kWa : kSa)) return "KyoriCaption '" + s.KyoriCaption + "' for its mode";
    std::string expected = " " + s.KyoriCaption;
    // States 8 and 9 show the typed digits after the caption; state 1 shows only the caption.
    if (s.KyoriState >= 8) {
      if (s.KyoriValue < 1) return "KyoriValue 0 with a digit typed";
      expected += KyoriDigits(s.KyoriValue);
    }
    if (lblKyori != expected) return "LblKyori '" + lblKyori + "', expected '" + expected + "'";
  }

  int down = 0;
  for (std::size_t i = 0; i < kSpeedButtonCount; ++i) {
    const auto b = static_cast<Sbn>(i);
    // Counts the group-1 buttons that are down; at most one may be.
    if (DesignOf(b).GroupIndex == 1 && ex.Button(b).Down) ++down;
  }
  if (down > 1) return std::to_string(down) + " buttons of the group down";
  if (ex.Button(Sbn::F1Zahyo).Down) return "SbnF1Zahyo down";
  if (ex.Button(Sbn::F2Zahyo).Down) return "SbnF2Zahyo down";
  for (std::int32_t f = kFieldX1Zahyo; f <= kFieldKyori; ++f) {
    const SpeedButtonModel& b = ex.Button(SelectorOf(f));
    const std::string name(DesignOf(SelectorOf(f)).Name);
    // A selector's caption is red exactly when it is down, and a down selector must belong to the
    // active field.
    if (b.FontColor != (b.Down ? clRed : clMaroon)) return name + ": caption " + ColourName(b.FontColor);
    if (b.Down && s.ActiveField != f) return name + " down with ActiveField " + std::to_string(s.ActiveField);
  }
  return "";
}

TEST(KeypadProperty, RandomSessionKeepsTheInvariants) {
  constexpr std::uint32_t kSeed = 20240611u;
  constexpr int kSteps = 200000;
  std::mt19937 rng(kSeed);
  // Returns a value in 0..n-1.
  auto below = [&rng](std::uint32_t n) { return static_cast<std::int32_t>(rng() % n); };

  Exercise ex;
  ex.Syokika(51);
  // Which coordinates have been typed since the last retry, and the value
  // each held right after its last digit.
  std::array<bool, 4> typed{};
  std::array<std::int32_t, 4> lastTyped{};
  int fixes = 0;
  int retries = 0;

  for (int step = 0; step < kSteps; ++step) {
    const Snapshot before = Snap(ex);
    std::string action;
    std::string frame;  // a broken rule about what the action may change
    const std::int32_t roll = below(100);

    // Bands of the roll: 55% keys, 20% button clicks, 10% confirmations, 2% retries and 13% clicks
    // in the drawing area.
    if (roll < 55) {
      // below(14) covers every Key value.
      const Key k = static_cast<Key>(below(14));
      action = "key " + std::string(KeyName(k));
      Press(ex, k);
      const std::int32_t f = ex.State.ActiveField;
      const std::array<std::int32_t, 4> values{ex.State.F1XValue, ex.State.F1YValue, ex.State.F2XValue,
                                               ex.State.F2YValue};
      const std::array<std::int32_t, 4> old{before.State.F1XValue, before.State.F1YValue, before.State.F2XValue,
                                            before.State.F2YValue};
      const bool digit = k <= D9;
      for (std::int32_t i = 1; i <= 4; ++i) {
        const auto j = static_cast<std::size_t>(i - 1);
        // A digit may change only the active field's value; with field 5 active no coordinate may
        // change.
        if (digit && i == f) {
          typed[j] = true;
          lastTyped[j] = values[j];
        } else if (values[j] != old[j]) {
          frame = "value of field " + std::to_string(i) + " changed";
        }
      }
      const ExerciseState& a = ex.State;
      const ExerciseState& b = before.State;
      // No key may change the buttons, the selection, F1, F2, P or the hits.
      if (Snap(ex).Buttons != before.Buttons || a.ActiveField != b.ActiveField || a.F1 != b.F1 || a.F2 != b.F2 ||
          a.ZanzoCount != b.ZanzoCount || a.PointSet != b.PointSet || a.Zanzo != b.Zanzo)
        frame = "a key changed the selection, F1, F2, P or the hits";
    } else if (roll < 75) {
      // Picks one of the first seven Sbn values, which the Click call receives.
      const auto b = static_cast<Sbn>(below(7));
      action = "click " + std::string(DesignOf(b).Name);
      ex.Click(b);
      Snapshot expected = before;
      // A click may change only ActiveField and the buttons.
      expected.State.ActiveField = ex.State.ActiveField;
      expected.Buttons = Snap(ex).Buttons;
      if (!(Snap(ex) == expected)) frame = "a button click changed more than the selection";
      if (b == Sbn::F1Zahyo && ex.State.ActiveField != 1) frame = "SbnF1Zahyo did not select field 1";
      if (b == Sbn::F2Zahyo && ex.State.ActiveField != 3) frame = "SbnF2Zahyo did not select field 3";
    } else if (roll < 85) {
      action = "confirm";
      const Kettei result = ex.BtnKetteiClick();
      // The first incomplete field is found from the state before the confirmation, with the same
      // thresholds the keypad uses.
      const std::array<std::int32_t, kFieldCount> states{before.State.F1XState, before.State.F1YState, before.State.F2XState,
                                               before.State.F2YState, before.State.KyoriState};
      std::int32_t firstMissing = 0;
      for (std::int32_t f = kFieldX1Zahyo; f <= kFieldKyori && firstMissing == 0; ++f) {
        if (states[static_cast<std::size_t>(f - 1)] < (f == kFieldKyori ? kKyoriOneDigit : kEntered)) firstMissing = f;
      }
      if (firstMissing != 0) {
        Snapshot expected = before;
        SetSelection(expected, firstMissing);
        if (result != Kettei::Selected || !(Snap(ex) == expected)) frame = "confirm did not select the missing field";
      } else {
        ++fixes;
        // A fix while some coordinate has had no digit since the last retry would use a value from
        // before the retry.
        for (bool t : typed) {
          if (!t) frame = "a coordinate from before the retry was fixed";
        }
        // The expected F1 and F2 come from the model, not from the keypad's own values.
        const TRealPoint f1{static_cast<float>(lastTyped[0]), static_cast<float>(lastTyped[1])};
        const TRealPoint f2{static_cast<float>(lastTyped[2]), static_cast<float>(lastTyped[3])};
        Snapshot expected = before;
        expected.State.KyoriState = 9;
        expected.State.ZanzoCount = 0;
        expected.State.F1 = f1;
        expected.State.F2 = f2;
        SetSelection(expected, 0);
        if (result != Kettei::Fixed || !(Snap(ex) == expected)) frame = "confirm did not fix the typed conditions";
      }
    } else if (roll < 87) {
      const std::int32_t position = below(101);
      action = "Syokika at " + std::to_string(position);
      ++retries;
      ex.Syokika(position);
      // After a retry every coordinate must be typed again before a fix.
      typed = {};
      const ExerciseState& a = ex.State;
      const ExerciseState& b = before.State;
      if (a.F1XValue != b.F1XValue || a.F1YValue != b.F1YValue || a.F2XValue != b.F2XValue ||
          a.F2YValue != b.F2YValue || a.KyoriMode != b.KyoriMode || a.KyoriValue != b.KyoriValue || a.F1 != b.F1 ||
          a.F2 != b.F2 || a.ZanzoCount != b.ZanzoCount || a.Zanzo != b.Zanzo)
        frame = "Syokika changed a value, F1, F2 or the hits";
      if (a.ViewSpan != PositiontoSpan(position)) frame = "ViewSpan " + std::to_string(a.ViewSpan);
    } else {
      // P lies in -10..10 in both axes, in steps of 0.5.
      const TRealPoint p{static_cast<float>(below(41) - 20) / 2.0f, static_cast<float>(below(41) - 20) / 2.0f};
      const int hits = below(3);
      action = "click in the drawing area, " + std::to_string(hits) + " hits";
      PlaceP(ex, p, hits);
    }

    // A broken invariant is reported before a frame rule, and the message carries the seed and
    // step so the session can be replayed.
    std::string why = Violation(ex);
    if (why.empty()) why = frame;
    if (!why.empty()) {
      FAIL() << "seed " << kSeed << ", step " << step << ", after " << action << ": " << why << "\nbefore:\n"
             << Describe(before) << "after:\n"
             << Describe(Snap(ex));
    }
  }
  // The session must have reached the interesting states often.
  EXPECT_GT(fixes, 1000);
  EXPECT_GT(retries, 1000);
}

}  // namespace
}  // namespace tanrelo
