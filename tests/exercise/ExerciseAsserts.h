// Assertions shared by the exercise model's tests. They say which value
// differed: floats are compared bit for bit (so -0.0 is not 0.0) and printed
// with their exact decimal value; exercise states are compared member by
// member and a failure names the members that differ.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "exercise/ExerciseState.h"
#include "exercise/Plane.h"

namespace exercise_asserts {

// The float's value with 20 decimals; glibc prints a binary value's digits
// exactly, so this shows the stored value rather than a rounded one.
inline std::string Exact(float v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.20f", static_cast<double>(v));
  return buffer;
}

inline std::string Show(tanrelo::TRealPoint p) { return "(" + Exact(p.X) + ", " + Exact(p.Y) + ")"; }

inline bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

inline testing::AssertionResult SameFloat(float actual, float expected) {
  if (SameBits(actual, expected)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Exact(actual) << " is not " << Exact(expected);
}

inline testing::AssertionResult SamePoint(tanrelo::TRealPoint actual, tanrelo::TRealPoint expected) {
  if (SameBits(actual.X, expected.X) && SameBits(actual.Y, expected.Y)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Show(actual) << " is not " << Show(expected);
}

// The names of the members in which a and b differ, e.g. " KyoriMode Zanzo[3]".
inline std::string StateDifferences(const tanrelo::ExerciseState& a, const tanrelo::ExerciseState& b) {
  std::string out;
#define EXERCISE_ASSERTS_MEMBER(m) \
  if (!(a.m == b.m)) out += " " #m;
  EXERCISE_ASSERTS_MEMBER(ViewSpan)
  EXERCISE_ASSERTS_MEMBER(ActiveField)
  EXERCISE_ASSERTS_MEMBER(PointText)
  EXERCISE_ASSERTS_MEMBER(KyoriCaption)
  EXERCISE_ASSERTS_MEMBER(ClickDot)
  EXERCISE_ASSERTS_MEMBER(F1)
  EXERCISE_ASSERTS_MEMBER(F2)
  EXERCISE_ASSERTS_MEMBER(F1XState)
  EXERCISE_ASSERTS_MEMBER(F1YState)
  EXERCISE_ASSERTS_MEMBER(F2XState)
  EXERCISE_ASSERTS_MEMBER(F2YState)
  EXERCISE_ASSERTS_MEMBER(PointSet)
  EXERCISE_ASSERTS_MEMBER(KyoriMode)
  EXERCISE_ASSERTS_MEMBER(KyoriState)
  EXERCISE_ASSERTS_MEMBER(KyoriValue)
  EXERCISE_ASSERTS_MEMBER(F1XValue)
  EXERCISE_ASSERTS_MEMBER(F1YValue)
  EXERCISE_ASSERTS_MEMBER(F2XValue)
  EXERCISE_ASSERTS_MEMBER(F2YValue)
  EXERCISE_ASSERTS_MEMBER(SignText)
  EXERCISE_ASSERTS_MEMBER(ZanzoCount)
#undef EXERCISE_ASSERTS_MEMBER
  for (std::size_t i = 0; i < a.Zanzo.size(); ++i) {
    if (!(a.Zanzo[i] == b.Zanzo[i])) out += " Zanzo[" + std::to_string(i) + "]";
  }
  return out;
}

inline testing::AssertionResult SameState(const tanrelo::ExerciseState& actual,
                                          const tanrelo::ExerciseState& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const std::string members = StateDifferences(actual, expected);
  return testing::AssertionFailure() << "the states differ in"
                                     << (members.empty() ? " a member that StateDifferences does not list" : members);
}

}  // namespace exercise_asserts
