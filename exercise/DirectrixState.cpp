/*
 * Resets the focus-and-directrix exercise's entry states for a retry or the first activation, and
 * turns e held in tenths into a float through Extended arithmetic.
 */
#include "exercise/DirectrixState.h"

#include <cassert>

#include "exercise/Extended.h"

namespace tanrelo::directrix {

void Syokika(ExerciseState& state, std::int32_t scrollPosition) {
  assert(scrollPosition >= 0 && scrollPosition <= 100);
  state.ViewSpan = PositiontoSpan(scrollPosition);
  state.SignText.clear();
  state.FXState = kNotEntered;
  state.FYState = kNotEntered;
  state.SenState = kSenNotChosen;
  state.RisinrituState = kRisinrituNotEntered;
  state.PointSet = 0;
  state.ConditionSet = 0;
  state.ActiveField = kFieldXZahyo;
}

// The division runs in Extended and rounds to float once, so 15 tenths gives 1.5f.
float Risinritu(std::int32_t tenths) { return (Extended(tenths) / 10).ToFloat(); }

}  // namespace tanrelo::directrix
