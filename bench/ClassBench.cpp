// Figures for the teacher's view: the class's picture of a full class (40
// learners with 100 hits each, on the worked ellipse, the curve revealed) at
// the default span, and its PNG, as the server answers view.png. Beside them
// the same picture unrevealed (what the curve costs) and the picture written
// as RGB by libpng's simplified writer (what the palette saves).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Png.h"
#include "exercise/ExerciseState.h"
#include "exercise/Plane.h"
#include "picture/ClassPicture.h"

namespace tanrelo {
namespace {

constexpr std::int32_t kDefaultSpan = 20;  // PositiontoSpan(51), the zoom bar's start
constexpr lesson::ClassTask kEllipse{lesson::TaskKind::Foci, -3, 0, 3, 0, kKyoriModeWa, 10};

// 4000 clicks on and about the ellipse x²/25 + y²/16 = 1, each taken at a
// pixel of the area, as a learner's page sends them.
std::vector<TRealPoint> ClassHits() {
  std::mt19937 random(27);
  std::uniform_real_distribution<double> angle(0.0, 2 * std::numbers::pi);
  std::uniform_real_distribution<double> spread(-0.05, 0.05);
  const Plane plane(kDefaultSpan, kDrawingArea);
  std::vector<TRealPoint> hits;
  for (int i = 0; i < 40 * 100; ++i) {
    const double t = angle(random);
    const TRealPoint p{static_cast<float>(5 * std::cos(t) + spread(random)),
                       static_cast<float>(4 * std::sin(t) + spread(random))};
    const TPoint d = ZahyoRtoPoint(plane.ZahyotoDot(p));
    hits.push_back(plane.DottoZahyo(TRealPoint{static_cast<float>(d.X), static_cast<float>(d.Y)}));
  }
  return hits;
}

void BM_ClassPicture(benchmark::State& state) {
  const std::vector<TRealPoint> hits = ClassHits();
  const bool revealed = state.range(0) != 0;
  for (auto _ : state) {
    TPicture picture = DrawClassPicture(kEllipse, kDefaultSpan, hits, revealed);
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_ClassPicture)->ArgName("revealed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  const TPicture picture = DrawClassPicture(kEllipse, kDefaultSpan, ClassHits(), true);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string png = server::EncodePng(picture);
    size = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

// The alternative: the same pixels as 8-bit RGB, with libpng's defaults.
void BM_EncodePngRgb(benchmark::State& state) {
  const TPicture picture = DrawClassPicture(kEllipse, kDefaultSpan, ClassHits(), true);
  std::vector<std::uint8_t> rgb;
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const TColor c = picture.Pixel(x, y);
      rgb.insert(rgb.end(), {c.R, c.G, c.B});
    }
  }
  std::size_t size = 0;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.Width());
    image.height = static_cast<png_uint_32>(picture.Height());
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t length = 0;
    png_image_write_to_memory(&image, nullptr, &length, 0, rgb.data(), 0, nullptr);
    std::vector<std::uint8_t> out(length);
    if (!png_image_write_to_memory(&image, out.data(), &length, 0, rgb.data(), 0, nullptr)) {
      state.SkipWithError(image.message);
      break;
    }
    size = length;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodePngRgb)->Unit(benchmark::kMillisecond);

// What view.png costs the server for one request: draw, then encode.
void BM_ClassView(benchmark::State& state) {
  const std::vector<TRealPoint> hits = ClassHits();
  for (auto _ : state) {
    const std::string png = server::EncodePng(DrawClassPicture(kEllipse, kDefaultSpan, hits, true));
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_ClassView)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tanrelo

BENCHMARK_MAIN();
