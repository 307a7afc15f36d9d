// The exercise state: Syokika, the initialisation that the first activation
// of the window and the retry key run on it, and the three predicates that
// decide what the repaint marks and whether it runs the locus test. (What
// Syokika leaves, member by member, is checked with the whole entry in
// Keypad_test.cpp.)
#include "exercise/ExerciseState.h"

#include <gtest/gtest.h>

#include <string>

#include "ExerciseAsserts.h"

namespace tanrelo {
namespace {

using exercise_asserts::SameState;

// A state in the middle of an exercise, with every member away from its start
// value.
ExerciseState MidExercise() {
  ExerciseState s;
  s.ViewSpan = 7;
  s.ActiveField = 4;
  s.PointText = "(3.00 , 0.21)";
  s.KyoriCaption = "差＝";
  s.ClickDot = ZahyoR(429, 323);
  s.F1 = ZahyoR(-5, 1);
  s.F2 = ZahyoR(5, -1);
  for (std::size_t i = 0; i < s.Zanzo.size(); ++i) {
    s.Zanzo[i] = ZahyoR(static_cast<float>(i) / 4.0f, -static_cast<float>(i) - 1.0f);
  }
  s.F1XState = 9;
  s.F1YState = 9;
  s.F2XState = 9;
  s.F2YState = 9;
  s.PointSet = 1;
  s.KyoriMode = 2;
  s.KyoriState = 8;
  s.KyoriValue = 6;
  s.F1XValue = -5;
  s.F1YValue = 1;
  s.F2XValue = 5;
  s.F2YValue = -1;
  s.SignText = "－";
  s.ZanzoCount = 3;
  return s;
}

struct StartCase {
  const char* name;
  ExerciseState state;
};

TEST(Syokika, TwiceIsTheSameAsOnce) {
  const StartCase starts[] = {{"program start", ExerciseState{}}, {"mid exercise", MidExercise()}};
  for (const StartCase& start : starts) {
    SCOPED_TRACE(start.name);
    ExerciseState s = start.state;
    Syokika(s, 51);
    const ExerciseState once = s;
    Syokika(s, 51);
    EXPECT_TRUE(SameState(s, once));
  }
}

// Entry states as the program stores them: 0 not entered, 9 entered. Each
// row sets F1's and F2's states differently, so a predicate that reads the
// other point's states, or adds the two states instead of multiplying them,
// fails a row.
TEST(EntryPredicates, APointIsEnteredWhenBothItsCoordinatesAre) {
  static constexpr struct {
    std::int32_t f1x, f1y, f2x, f2y;
    bool f1Entered, f2Entered;
  } kCases[] = {
      {0, 0, 9, 9, false, true},  {0, 9, 9, 0, false, false}, {9, 0, 0, 9, false, false},
      {9, 9, 0, 0, true, false},  {9, 9, 9, 9, true, true},   {0, 0, 0, 0, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("F1 states " + std::to_string(c.f1x) + "/" + std::to_string(c.f1y) + ", F2 states " +
                 std::to_string(c.f2x) + "/" + std::to_string(c.f2y));
    ExerciseState s;
    s.F1XState = c.f1x;
    s.F1YState = c.f1y;
    s.F2XState = c.f2x;
    s.F2YState = c.f2y;
    EXPECT_EQ(F1Entered(s), c.f1Entered);
    EXPECT_EQ(F2Entered(s), c.f2Entered);
  }
}

// The locus test runs once all four coordinates are entered and P has been
// placed; the target's own state plays no part (it is 0 after a retry, and the
// test then runs on the conditions confirmed before).
TEST(EntryPredicates, LocusReadyNeedsTheFourCoordinatesAndP) {
  static constexpr struct {
    std::int32_t f1x, f1y, f2x, f2y, pointSet;
    bool ready;
  } kCases[] = {
      {9, 9, 9, 9, 1, true},   {9, 9, 9, 9, 0, false}, {0, 9, 9, 9, 1, false}, {9, 0, 9, 9, 1, false},
      {9, 9, 0, 9, 1, false},  {9, 9, 9, 0, 1, false}, {0, 0, 0, 0, 1, false}, {0, 0, 0, 0, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("states " + std::to_string(c.f1x) + "/" + std::to_string(c.f1y) + "/" + std::to_string(c.f2x) +
                 "/" + std::to_string(c.f2y) + ", PointSet " + std::to_string(c.pointSet));
    ExerciseState s;  // KyoriState 0
    s.F1XState = c.f1x;
    s.F1YState = c.f1y;
    s.F2XState = c.f2x;
    s.F2YState = c.f2y;
    s.PointSet = c.pointSet;
    EXPECT_EQ(LocusReady(s), c.ready);
  }
}

}  // namespace
}  // namespace tanrelo
