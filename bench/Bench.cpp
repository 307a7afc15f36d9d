// Figures for the drawing area's repaint, the click, the locus test and the
// plane mapping, on the real form on Qt's offscreen platform, with the floor
// they are compared with: filling the 660 x 660 image once.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTest>

#include <cstdlib>
#include <memory>

#include "exercise/Locus.h"
#include "window/Application.h"
#include "window/Fonts.h"
#include "window/Quorvelsrc.h"

namespace tanrelo {
namespace {

std::unique_ptr<TQuorvel_Form> g_form;

// Sets conditions F1 (-3, 0), F2 (3, 0), sum 10 as if typed and confirmed.
void Conditions(TQuorvel_Form& form) {
  ExerciseState& s = form.Model().State;
  s.F1 = {-3, 0};
  s.F2 = {3, 0};
  s.F1XState = s.F1YState = s.F2XState = s.F2YState = 9;
  s.KyoriMode = 1;
  s.KyoriValue = 10;
  s.KyoriState = 9;
  s.PointSet = 1;
}

void BM_ImageFill(benchmark::State& state) {
  QImage image(660, 660, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ImageFill);

// The full repaint at a span, with 0 or 100 remembered hits, the locus test
// running on a P that misses (so the memory does not change).
void BM_Repaint(benchmark::State& state) {
  TQuorvel_Form& form = *g_form;
  Conditions(form);
  ExerciseState& s = form.Model().State;
  s.ViewSpan = static_cast<std::int32_t>(state.range(0));
  s.Zanzo[0] = {0.0f, 3.0f};  // a miss
  const auto hits = static_cast<std::int32_t>(state.range(1));
  s.ZanzoCount = 0;
  for (std::int32_t k = 1; k <= hits; ++k) {
    s.Zanzo[static_cast<std::size_t>(k)] = {static_cast<float>(k % 10) - 5.0f, static_cast<float>(k % 7) - 3.0f};
  }
  s.ZanzoCount = hits;
  for (auto _ : state) {
    form.PaintBox1Paint();
    benchmark::DoNotOptimize(form.PaintBox1->Image().constBits());
  }
}
BENCHMARK(BM_Repaint)->ArgsProduct({{4, 20, 36}, {0, 100}});

// The click: mapping, repaint, test and append (the memory is kept full so
// every iteration does the same work).
void BM_Click(benchmark::State& state) {
  TQuorvel_Form& form = *g_form;
  Conditions(form);
  ExerciseState& s = form.Model().State;
  s.ViewSpan = 20;
  s.ZanzoCount = 100;
  int i = 0;
  for (auto _ : state) {
    form.PaintBox1MouseDown(100 + (i % 400), 198);
    ++i;
  }
}
BENCHMARK(BM_Click);

// The expose: the drawing area copied to the window (what follows every
// repaint and click on screen), its image unchanged.
void BM_Expose(benchmark::State& state) {
  TQuorvel_Form& form = *g_form;
  form.PaintBox1->repaint();  // the first paint draws; the rest only copy
  for (auto _ : state) form.PaintBox1->repaint();
}
BENCHMARK(BM_Expose);

void BM_LocusTest(benchmark::State& state) {
  ExerciseState s;
  s.F1 = {-3, 0};
  s.F2 = {3, 0};
  s.KyoriMode = 1;
  s.KyoriValue = 10;
  s.Zanzo[0] = {0.0f, 4.0f};
  for (auto _ : state) benchmark::DoNotOptimize(LocusTest(s));
}
BENCHMARK(BM_LocusTest);

void BM_DottoZahyo(benchmark::State& state) {
  const Plane plane(20, kDrawingArea);
  float x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(plane.DottoZahyo({x, 198.0f}));
    x = x < 659.0f ? x + 1.0f : 0.0f;
  }
}
BENCHMARK(BM_DottoZahyo);

}  // namespace
}  // namespace tanrelo

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int appArgc = 1;
  tanrelo::TApplication app(appArgc, argv);
  tanrelo::RegisterFontFaces();
  tanrelo::g_form = std::make_unique<tanrelo::TQuorvel_Form>();
  tanrelo::g_form->resize(1017, 713);
  tanrelo::g_form->show();
  if (!QTest::qWaitForWindowExposed(tanrelo::g_form.get())) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tanrelo::g_form.reset();
  return 0;
}
