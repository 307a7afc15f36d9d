#include "exercise/ExerciseState.h"

namespace tanrelo {

void Syokika(ExerciseState& state, std::int32_t scrollPosition) {
  state.ViewSpan = PositiontoSpan(scrollPosition);
  state.KyoriCaption.clear();
  state.SignText.clear();
  state.KyoriState = 0;
  state.F1XState = 0;
  state.F1YState = 0;
  state.F2XState = 0;
  state.F2YState = 0;
  state.PointSet = 0;
  state.ActiveField = 1;
}

}  // namespace tanrelo
