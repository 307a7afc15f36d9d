// The focus-and-directrix locus test and its layers of remembered hits.
//
// The test measures, for P, the distance PF to the focus, the distance PD to
// the line ℓ (D the foot of the perpendicular from P to ℓ) and the error
// |PF − e·PD|. Each is formed as an Extended from stored floats and rounded
// once to a float where it is stored: PF as Kyori does, PD = |P.X − K| for
// x＝K or |P.Y − K| for y＝K, e·PD = e × PD, the error = |PF − e·PD|. P hits
// when the error is strictly below kHitTolerance.
//
// The tolerance, 0.04, is chosen so that at the default zoom (ViewSpan 20 on
// the 660 × 660 area) the band of hits round the parabola F (0, 2), ℓ y＝−2,
// e 1 is about as wide as the two-foci exercise's band round its worked
// ellipse (F1 (−3, 0), F2 (3, 0), sum 10, tolerance 0.06): counting the pixels
// whose centre hits and dividing by the curve's length in pixels inside the
// area gives 2.24 pixels for the ellipse and 2.27 for the parabola (1.69 at
// 0.03, 2.81 at 0.05). The band narrows towards the vertex, where PF − PD
// changes fastest, and widens along the arms. One tolerance serves every e:
// round the same F and ℓ the band is 3.25 pixels for e 0.5 and 1.66 for e 2.
// tests/exercise measures these bands.
//
// The layers: hits are remembered in the newest layer, 100 at most, as the
// two-foci exercise remembers them. Confirming the conditions (StartLayer)
// keeps the earlier layers only when F and ℓ are unchanged, each layer with
// its own e:
//  - F or ℓ changed (or no layer yet): every layer is dropped and one empty
//    layer begins.
//  - Same F and ℓ, an e that no layer holds: a new empty layer begins as the
//    newest; with three layers already, the oldest is dropped first, and the
//    new layer takes its colour slot.
//  - Same F and ℓ, the e of a layer held: that layer is emptied and becomes
//    the newest, keeping its colour (confirming starts that e's hits afresh,
//    as a confirmation empties the two-foci exercise's memory).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "exercise/DirectrixState.h"

namespace tanrelo::directrix {

// The tolerance in hundredths of a plane unit, and as the float nearest it.
inline constexpr std::int32_t kHitToleranceHundredths = 4;
inline constexpr float kHitTolerance = static_cast<float>(kHitToleranceHundredths) / 100.0f;

struct TLocusResult {
  float PF = 0.0f;     // the distance from P to F
  float PD = 0.0f;     // the distance from P to ℓ
  float EPD = 0.0f;    // e·PD
  float Error = 0.0f;  // |PF − e·PD|
  bool Hit = false;    // Error < kHitTolerance
  std::string Text;    // "ＰＦ＝5.00 ｅ×ＰＤ＝5.00 誤差＝0.00"
};

// The distance from P to the line. Precondition: the line's kind is kSenX or kSenY.
float SenKyori(const TSen& sen, TRealPoint p);

// Whether the point lies on the line (a focus there gives no curve).
bool OnSen(const TSen& sen, TRealPoint p);

// Tests P against the confirmed F, ℓ and the newest layer's e. Changes
// nothing. Precondition: LayerCount is 1..kLayerCapacity and the line's kind
// is kSenX or kSenY (both hold from the first confirmation on).
TLocusResult LocusTest(const ExerciseState& state);

// The confirmation's change to the layers (see the rules above), F and Sen
// set to the new values. Precondition: eTenths is 1..99, LayerCount is
// 0..kLayerCapacity.
void StartLayer(ExerciseState& state, TRealPoint f, const TSen& sen, std::int32_t eTenths);

// Remembers a copy of P in the newest layer when it holds fewer than
// kZanzoCapacity hits and P is not already its newest hit; otherwise, and
// with no layer, changes nothing.
void ZanzoKioku(ExerciseState& state);

// The layers, oldest first; the last is the newest.
std::span<const ZanzoLayer> ZanzoLayers(const ExerciseState& state);

// A layer's hits, oldest first.
std::span<const TRealPoint> RememberedHits(const ZanzoLayer& layer);

}  // namespace tanrelo::directrix
