// The locus test and the memory of hits.
//
// The test forms the sum (kKyoriModeWa) or the absolute difference (any other
// mode) of the distances PF1 and PF2, compares it with the typed target and
// counts P as a hit when the error is strictly below the mode's tolerance.
// Hits are remembered, as copies of P, in Zanzo[1..ZanzoCount], oldest first.
#pragma once

#include <span>
#include <string>

#include "exercise/ExerciseState.h"

namespace tanrelo {

// The tolerance of a mode in hundredths of a plane unit: 6 for a sum, 1 for
// a difference (any other mode).
inline constexpr std::int32_t HitToleranceHundredths(std::int32_t kyoriMode) {
  return kyoriMode == kKyoriModeWa ? 6 : 1;
}

// The tolerance as a single-precision constant: 0.06f for a sum, 0.01f for a
// difference (the quotient is rounded once, to the float nearest the decimal).
inline constexpr float HitTolerance(std::int32_t kyoriMode) {
  return static_cast<float>(HitToleranceHundredths(kyoriMode)) / 100.0f;
}

struct TLocusResult {
  float Value = 0.0f;  // PF1 + PF2, or |PF1 - PF2|
  float Error = 0.0f;  // |Value - KyoriValue|
  bool Hit = false;    // Error < HitTolerance
  std::string Text;    // "距離の和＝10.00 誤差＝0.00"
};

// Tests P = Zanzo[0] against F1, F2, KyoriMode and KyoriValue. Changes nothing.
TLocusResult LocusTest(const ExerciseState& state);

// Remembers a copy of P when fewer than kZanzoCapacity hits are held and P
// is not already the newest hit (a repaint with P unchanged adds no copy); a
// full memory changes nothing. Precondition: ZanzoCount is 0..kZanzoCapacity.
void ZanzoKioku(ExerciseState& state);

// The remembered hits, oldest first (slots 1..ZanzoCount; never slot 0).
// Precondition: ZanzoCount is 0..kZanzoCapacity.
std::span<const TRealPoint> RememberedHits(const ExerciseState& state);

// Forgets every remembered hit.
inline void ForgetHits(ExerciseState& state) { state.ZanzoCount = 0; }

}  // namespace tanrelo
