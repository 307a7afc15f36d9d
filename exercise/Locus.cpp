#include "exercise/Locus.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "exercise/Extended.h"
#include "exercise/Fixed2.h"
#include "exercise/Texts.h"

namespace tanrelo {

static_assert(HitTolerance(kKyoriModeWa) == 0.06f && HitTolerance(kKyoriModeSa) == 0.01f);

TLocusResult LocusTest(const ExerciseState& state) {
  const TRealPoint& p = state.Zanzo[0];
  const Extended d1 = Kyori(state.F1, p);
  const Extended d2 = Kyori(state.F2, p);
  const bool sum = state.KyoriMode == kKyoriModeWa;

  TLocusResult r;
  r.Value = sum ? (d1 + d2).ToFloat() : Fabs(d1 - d2).ToFloat();
  r.Error = Fabs(Extended(r.Value) - Extended(state.KyoriValue)).ToFloat();
  r.Hit = r.Error < HitTolerance(state.KyoriMode);
  r.Text = std::string(sum ? kWaResultCaption : kSaResultCaption) + Fixed2(r.Value) + std::string(kErrorCaption) +
           Fixed2(r.Error);
  return r;
}

void ZanzoKioku(ExerciseState& state) {
  assert(state.ZanzoCount >= 0 && state.ZanzoCount <= kZanzoCapacity);
  if (state.ZanzoCount >= kZanzoCapacity || state.ZanzoCount < 0) return;
  // Every repaint runs the test again while P stays put (a zoom drag sends
  // dozens of notifications): a copy of the newest hit would only fill the
  // memory and push out the hits still to come.
  if (state.ZanzoCount > 0 && state.Zanzo[static_cast<std::size_t>(state.ZanzoCount)] == state.Zanzo[0]) return;
  ++state.ZanzoCount;
  state.Zanzo[static_cast<std::size_t>(state.ZanzoCount)] = state.Zanzo[0];
}

std::span<const TRealPoint> RememberedHits(const ExerciseState& state) {
  assert(state.ZanzoCount >= 0 && state.ZanzoCount <= kZanzoCapacity);
  const auto n = static_cast<std::size_t>(std::clamp(state.ZanzoCount, 0, kZanzoCapacity));
  return std::span<const TRealPoint>(state.Zanzo).subspan(1, n);
}

}  // namespace tanrelo
