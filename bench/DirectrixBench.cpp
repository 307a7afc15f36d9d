// Figures for the focus-and-directrix exercise's repaint, measured on the
// picture (the drawing's own pixels, the strip's texts formed but not drawn:
// the exercise has no window of its own here), beside the two-foci
// exercise's repaint measured the same way, in the program of bench/Bench.cpp
// and against the same floor (BM_ImageFill: filling the 660 x 660 image once).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "exercise/DirectrixKeypad.h"
#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixState.h"
#include "exercise/Keypad.h"
#include "exercise/Plane.h"
#include "picture/DirectrixDrawing.h"
#include "picture/Picture.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo {
namespace {

// A strip that forms nothing on a screen: the texts are made by the drawing
// and dropped here.
class NoStrip : public TTextStrip {
 public:
  void SetFontColor(TColor) override {}
  void TextRect(const TTextBox&, std::int32_t, std::int32_t, const std::string& text) override {
    benchmark::DoNotOptimize(text.data());
  }
};

namespace dx = directrix;

void Type(dx::Exercise& e, dx::Sbn b) {
  if (!e.Button(b).Down) e.Click(b);
  e.BtnKesuClick();
}

// Confirms F (0, 2), ℓ y＝−2 and e (in tenths) through the keypad.
void Conditions(dx::Exercise& e, int tenths) {
  Type(e, dx::Sbn::XZahyo);
  e.Digit(0);
  Type(e, dx::Sbn::YZahyo);
  e.Digit(2);
  Type(e, dx::Sbn::Sen);
  e.BtnSenYClick();
  e.BtnMinusClick();
  e.Digit(2);
  Type(e, dx::Sbn::Risinritu);
  if (tenths >= 10) e.Digit(tenths / 10);
  if (tenths % 10 != 0) {
    e.BtnDotClick();
    e.Digit(tenths % 10);
  }
  e.BtnKetteiClick();
}

// n points of the curve PF = e·PD round F (0, 2), ℓ y＝−2, inside the area at
// ViewSpan 36, spread along it: in polar form round F, r = 4e / (1 − e sin θ).
std::vector<TRealPoint> CurvePoints(double e, std::size_t n) {
  std::vector<TRealPoint> all;
  constexpr int kSteps = 20000;
  for (int i = 0; i < kSteps; ++i) {
    const double theta = 2.0 * std::numbers::pi * i / kSteps;
    const double denominator = 1.0 - e * std::sin(theta);
    if (denominator <= 0.0) continue;
    const double r = 4.0 * e / denominator;
    const double x = r * std::cos(theta);
    const double y = 2.0 + r * std::sin(theta);
    if (std::fabs(x) < 17.5 && std::fabs(y) < 17.5) all.push_back(ZahyoR(static_cast<float>(x), static_cast<float>(y)));
  }
  std::vector<TRealPoint> picked;
  for (std::size_t k = 0; k < n; ++k) picked.push_back(all[k * all.size() / n]);
  return picked;
}

// The repaint at a span with 0 or 300 remembered hits (three layers of 100:
// e 1, 0.5 and 2, each on its curve), P a miss so that the memory does not
// change.
void BM_DirectrixRepaint(benchmark::State& state) {
  dx::Exercise exercise;
  TPicture picture(660, 660, clWhite);
  NoStrip strip;
  dx::TDirectrixDrawing drawing(exercise, picture, strip);
  exercise.Syokika(51);
  const bool hits = state.range(1) != 0;
  for (const int tenths : {10, 5, 20}) {
    Conditions(exercise, tenths);
    if (!hits) continue;
    for (const TRealPoint p : CurvePoints(tenths / 10.0, kZanzoCapacity)) {
      exercise.State.P = p;
      dx::ZanzoKioku(exercise.State);
    }
  }
  std::int32_t remembered = 0;
  for (const dx::ZanzoLayer& layer : dx::ZanzoLayers(exercise.State)) remembered += layer.ZanzoCount;
  if (remembered != (hits ? 3 * kZanzoCapacity : 0)) {
    state.SkipWithError("the layers do not hold the hits asked for");
    return;
  }
  exercise.State.ViewSpan = static_cast<std::int32_t>(state.range(0));
  exercise.State.P = ZahyoR(0.0f, 3.0f);  // PF 1, e·PD 10: a miss
  exercise.State.PointSet = 1;
  for (auto _ : state) {
    drawing.PaintBox1Paint();
    benchmark::DoNotOptimize(picture.Bits());
  }
  state.counters["hits"] = remembered;
}
BENCHMARK(BM_DirectrixRepaint)->ArgsProduct({{4, 20, 36}, {0, 1}});

// The two-foci exercise's repaint measured the same way (on the picture,
// texts formed and dropped), with 0 or 100 hits, for a like-for-like ratio.
void BM_PlanePictureRepaint(benchmark::State& state) {
  Exercise exercise;
  TPicture picture(660, 660, clWhite);
  NoStrip strip;
  TPlaneDrawing drawing(exercise, picture, strip);
  exercise.Syokika(51);
  ExerciseState& s = exercise.State;
  s.F1 = {-3, 0};
  s.F2 = {3, 0};
  s.F1XState = s.F1YState = s.F2XState = s.F2YState = kEntered;
  s.KyoriMode = kKyoriModeWa;
  s.KyoriValue = 10;
  s.KyoriState = kEntered;
  s.PointSet = 1;
  s.ViewSpan = static_cast<std::int32_t>(state.range(0));
  s.Zanzo[0] = {0.0f, 3.0f};  // a miss
  const auto hits = static_cast<std::int32_t>(state.range(1));
  for (std::int32_t k = 1; k <= hits; ++k) {
    s.Zanzo[static_cast<std::size_t>(k)] = {static_cast<float>(k % 10) - 5.0f, static_cast<float>(k % 7) - 3.0f};
  }
  s.ZanzoCount = hits;
  for (auto _ : state) {
    drawing.PaintBox1Paint();
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_PlanePictureRepaint)->ArgsProduct({{36}, {0, 100}});

}  // namespace
}  // namespace tanrelo
