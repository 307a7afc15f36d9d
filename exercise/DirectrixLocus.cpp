/*
 * Computes the focus-and-directrix test and maintains the layers of remembered hits in
 * ExerciseState. LocusTest reads F, Sen, P and the newest layer's e without changing anything.
 * StartLayer rewrites F, Sen and the layer array on each confirmation, and ZanzoKioku appends P to
 * the newest layer. ZanzoLayers and RememberedHits return read-only views that end at the live
 * counts. Layers[0..LayerCount-1] run from oldest to newest, and StartLayer resets every slot
 * beyond the count.
 */
#include "exercise/DirectrixLocus.h"

#include <algorithm>
#include <cassert>

#include "exercise/Extended.h"
#include "exercise/Fixed2.h"
#include "exercise/DirectrixTexts.h"
#include "exercise/Texts.h"

namespace tanrelo::directrix {

// Pins the tolerance that the described band widths were measured at.
static_assert(kHitTolerance == 0.04f);

float SenKyori(const TSen& sen, TRealPoint p) {
  assert(sen.Kind == kSenX || sen.Kind == kSenY);
  const float along = sen.Kind == kSenX ? p.X : p.Y;
  // Both values are widened before subtracting, so the distance is rounded once, when ToFloat
  // stores it.
  return Fabs(Extended(along) - Extended(sen.K)).ToFloat();
}

// Only an exact zero counts, so a point a hair off ℓ is off it.
bool OnSen(const TSen& sen, TRealPoint p) { return SenKyori(sen, p) == 0.0f; }

TLocusResult LocusTest(const ExerciseState& state) {
  assert(state.LayerCount >= 1 && state.LayerCount <= kLayerCapacity);
  // The clamp keeps the index in range when asserts are compiled out: a count of 0 still reads
  // layer 0.
  const ZanzoLayer& layer = state.Layers[static_cast<std::size_t>(std::clamp(state.LayerCount, 1, kLayerCapacity) - 1)];
  TLocusResult r;
  r.PF = Kyori(state.F, state.P);
  r.PD = SenKyori(state.Sen, state.P);
  // e·PD is rounded to a float before the error is formed, matching the stored EPD. For example,
  // PF 5.00 and EPD 4.97 give Error 0.03, a hit.
  r.EPD = (Extended(Risinritu(layer.RisinrituTenths)) * Extended(r.PD)).ToFloat();
  r.Error = Fabs(Extended(r.PF) - Extended(r.EPD)).ToFloat();
  r.Hit = r.Error < kHitTolerance;
  r.Text = std::string(kPfCaption) + Fixed2(r.PF) + std::string(kEpdCaption) + Fixed2(r.EPD) +
           std::string(kErrorCaption) + Fixed2(r.Error);
  return r;
}

void StartLayer(ExerciseState& state, TRealPoint f, const TSen& sen, std::int32_t eTenths) {
  assert(eTenths >= 1 && eTenths <= 99);
  assert(state.LayerCount >= 0 && state.LayerCount <= kLayerCapacity);
  auto& layers = state.Layers;
  auto count = static_cast<std::size_t>(std::clamp(state.LayerCount, 0, kLayerCapacity));
  // A change of F or ℓ drops every layer by treating the count as 0; the stale slots are cleared
  // at the end.
  if (!(f == state.F) || !(sen == state.Sen)) count = 0;
  state.F = f;
  state.Sen = sen;

  // The layer of the same e, or else a new one in the slot no kept layer
  // uses; a full set gives up its oldest layer (and that layer's slot).
  ZanzoLayer fresh;
  fresh.RisinrituTenths = eTenths;
  const auto same = std::find_if(layers.begin(), layers.begin() + static_cast<std::ptrdiff_t>(count),
                                 [&](const ZanzoLayer& l) { return l.RisinrituTenths == eTenths; });
  // Layers after the match shift down over it and the reused layer goes last. For e 5, 10, 20 in
  // slots 0, 1, 2, confirming 10 gives 5, 20, 10 with slots 0, 2, 1.
  if (same != layers.begin() + static_cast<std::ptrdiff_t>(count)) {
    fresh.Slot = same->Slot;
    std::move(same + 1, layers.begin() + static_cast<std::ptrdiff_t>(count), same);
    --count;
  } else if (count == layers.size()) {
    fresh.Slot = layers[0].Slot;
    std::move(layers.begin() + 1, layers.end(), layers.begin());
    --count;
  } else {
    // Takes the lowest slot number that no kept layer uses.
    for (std::int32_t slot = 0; slot < kLayerCapacity; ++slot) {
      const bool used = std::any_of(layers.begin(), layers.begin() + static_cast<std::ptrdiff_t>(count),
                                    [&](const ZanzoLayer& l) { return l.Slot == slot; });
      if (!used) {
        fresh.Slot = slot;
        break;
      }
    }
  }
  // count is now the index of the newest layer.
  layers[count] = fresh;
  state.LayerCount = static_cast<std::int32_t>(count + 1);
  // Slots beyond the count hold nothing: a stale layer must not compare as state.
  for (std::size_t i = count + 1; i < layers.size(); ++i) layers[i] = ZanzoLayer{};
}

void ZanzoKioku(ExerciseState& state) {
  assert(state.LayerCount >= 0 && state.LayerCount <= kLayerCapacity);
  // These returns also protect release builds, where the asserts are gone.
  if (state.LayerCount < 1 || state.LayerCount > kLayerCapacity) return;
  ZanzoLayer& layer = state.Layers[static_cast<std::size_t>(state.LayerCount - 1)];
  assert(layer.ZanzoCount >= 0 && layer.ZanzoCount <= kZanzoCapacity);
  if (layer.ZanzoCount >= kZanzoCapacity || layer.ZanzoCount < 0) return;
  // A repaint with P unchanged runs the test again: no second copy.
  if (layer.ZanzoCount > 0 && layer.Zanzo[static_cast<std::size_t>(layer.ZanzoCount - 1)] == state.P) return;
  layer.Zanzo[static_cast<std::size_t>(layer.ZanzoCount)] = state.P;
  ++layer.ZanzoCount;
}

std::span<const ZanzoLayer> ZanzoLayers(const ExerciseState& state) {
  assert(state.LayerCount >= 0 && state.LayerCount <= kLayerCapacity);
  // The clamp keeps the view's length within the array.
  return std::span<const ZanzoLayer>(state.Layers)
      .first(static_cast<std::size_t>(std::clamp(state.LayerCount, 0, kLayerCapacity)));
}

std::span<const TRealPoint> RememberedHits(const ZanzoLayer& layer) {
  assert(layer.ZanzoCount >= 0 && layer.ZanzoCount <= kZanzoCapacity);
  return std::span<const TRealPoint>(layer.Zanzo)
      .first(static_cast<std::size_t>(std::clamp(layer.ZanzoCount, 0, kZanzoCapacity)));
}

}  // namespace tanrelo::directrix
