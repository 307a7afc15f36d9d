/*
 * Resets the two-foci exercise's entry states for a retry or first activation; the typed values,
 * hits, P and foci stay.
 */
#include "exercise/ExerciseState.h"

#include <cassert>

namespace tanrelo {

void Syokika(ExerciseState& state, std::int32_t scrollPosition) {
  assert(scrollPosition >= 0 && scrollPosition <= 100);
  state.ViewSpan = PositiontoSpan(scrollPosition);
  state.KyoriCaption.clear();
  state.SignText.clear();
  state.KyoriState = kKyoriNotChosen;
  state.F1XState = kNotEntered;
  state.F1YState = kNotEntered;
  state.F2XState = kNotEntered;
  state.F2YState = kNotEntered;
  state.PointSet = 0;
  // Entry starts again at F1's X, the first field.
  state.ActiveField = kFieldX1Zahyo;
}

}  // namespace tanrelo
