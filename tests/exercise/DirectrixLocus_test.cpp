// The focus-and-directrix locus test and its layers of remembered hits.
#include "exercise/DirectrixLocus.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "ExerciseAsserts.h"
#include "exercise/DirectrixState.h"

namespace tanrelo::directrix {
namespace {

using exercise_asserts::Exact;
using exercise_asserts::SameFloat;
using exercise_asserts::Show;

// Confirmed conditions and P, as the keypad and a click leave them.
ExerciseState Conditions(TRealPoint f, TSen sen, std::int32_t eTenths, TRealPoint p) {
  ExerciseState s;
  s.ViewSpan = 20;
  StartLayer(s, f, sen, eTenths);
  s.ConditionSet = 1;
  s.P = p;
  s.PointSet = 1;
  return s;
}

struct LocusCase {
  const char* what;
  TRealPoint f;
  TSen sen;
  std::int32_t eTenths;
  TRealPoint p;
  float pf;
  float pd;
  float epd;
  float error;
  bool hit;
  const char* text;
};

constexpr TSen kYMinus2{kSenY, -2.0f};
constexpr TSen kXMinus1{kSenX, -1.0f};

constexpr LocusCase kCases[] = {
    {"parabola: P at F", {0, 2}, kYMinus2, 10, {0, 2}, 0, 4, 4, 4, false, "ＰＦ＝0.00 ｅ×ＰＤ＝4.00 誤差＝4.00"},
    {"parabola: P on the line", {0, 2}, kYMinus2, 10, {3, -2}, 5, 0, 0, 5, false, "ＰＦ＝5.00 ｅ×ＰＤ＝0.00 誤差＝5.00"},
    {"parabola: the vertex", {0, 2}, kYMinus2, 10, {0, 0}, 2, 2, 2, 0, true, "ＰＦ＝2.00 ｅ×ＰＤ＝2.00 誤差＝0.00"},
    {"parabola: (8, 8) on y = x²/8", {0, 2}, kYMinus2, 10, {8, 8}, 10, 10, 10, 0, true,
     "ＰＦ＝10.00 ｅ×ＰＤ＝10.00 誤差＝0.00"},
    {"parabola: the line's other side", {0, 2}, kYMinus2, 10, {0, -6}, 8, 4, 4, 4, false,
     "ＰＦ＝8.00 ｅ×ＰＤ＝4.00 誤差＝4.00"},
    {"hyperbola e 2: its branch beyond the line", {0, 2}, kYMinus2, 20, {0, -6}, 8, 4, 8, 0, true,
     "ＰＦ＝8.00 ｅ×ＰＤ＝8.00 誤差＝0.00"},
    {"hyperbola e 2: the parabola's vertex misses", {0, 2}, kYMinus2, 20, {0, 0}, 2, 2, 4, 2, false,
     "ＰＦ＝2.00 ｅ×ＰＤ＝4.00 誤差＝2.00"},
    {"ellipse e 0.5: its far vertex", {0, 2}, kYMinus2, 5, {0, 6}, 4, 8, 4, 0, true,
     "ＰＦ＝4.00 ｅ×ＰＤ＝4.00 誤差＝0.00"},
    {"ellipse e 0.5: the parabola's vertex misses", {0, 2}, kYMinus2, 5, {0, 0}, 2, 2, 1, 1, false,
     "ＰＦ＝2.00 ｅ×ＰＤ＝1.00 誤差＝1.00"},
    {"vertical line: the vertex", {1, 0}, kXMinus1, 10, {0, 0}, 1, 1, 1, 0, true,
     "ＰＦ＝1.00 ｅ×ＰＤ＝1.00 誤差＝0.00"},
    {"vertical line: above F", {1, 0}, kXMinus1, 10, {1, 2}, 2, 2, 2, 0, true, "ＰＦ＝2.00 ｅ×ＰＤ＝2.00 誤差＝0.00"},
    {"vertical line: the other side", {1, 0}, kXMinus1, 10, {-3, 0}, 4, 2, 2, 2, false,
     "ＰＦ＝4.00 ｅ×ＰＤ＝2.00 誤差＝2.00"},
};

TEST(DirectrixLocusTest, MeasuresPFPDAndTheError) {
  for (const LocusCase& c : kCases) {
    SCOPED_TRACE(std::string(c.what) + ", P " + Show(c.p));
    const TLocusResult r = LocusTest(Conditions(c.f, c.sen, c.eTenths, c.p));
    EXPECT_TRUE(SameFloat(r.PF, c.pf));
    EXPECT_TRUE(SameFloat(r.PD, c.pd));
    EXPECT_TRUE(SameFloat(r.EPD, c.epd));
    EXPECT_TRUE(SameFloat(r.Error, c.error));
    EXPECT_EQ(r.Hit, c.hit);
    EXPECT_EQ(r.Text, c.text);
  }
}

// e is the float nearest the typed tenths, and e·PD is that float times PD
// rounded once: e 0.1 at PD 9 is 0.1f × 9 = 0.900000013411045074462890625,
// which rounds to the float above 0.9f (the float nearest 0.9 lies below).
TEST(DirectrixLocusTest, EIsTheFloatNearestTheTypedTenths) {
  EXPECT_TRUE(SameFloat(Risinritu(1), 0.1f));
  EXPECT_TRUE(SameFloat(Risinritu(5), 0.5f));
  EXPECT_TRUE(SameFloat(Risinritu(15), 1.5f));
  EXPECT_TRUE(SameFloat(Risinritu(99), 9.9f));
  const TLocusResult r = LocusTest(Conditions({0, 5}, TSen{kSenY, 0.0f}, 1, {0, 9}));
  EXPECT_TRUE(SameFloat(r.PD, 9.0f));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(r.EPD), 0x3F666667u) << Exact(r.EPD);  // 0.90000003576…
  EXPECT_EQ(std::bit_cast<std::uint32_t>(0.9f), 0x3F666666u);
}

// An error equal to the tolerance misses; the float below it hits. F = P on
// the same row, the vertical line x＝0 at distance c: PF = 0, PD = c, e 1,
// so the error is c exactly.
TEST(DirectrixLocusTest, AnErrorEqualToTheToleranceMisses) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kHitTolerance), 0x3D23D70Au);  // 0.04f
  const struct {
    float c;
    bool hit;
  } cases[] = {
      {kHitTolerance, false},
      {std::nextafter(kHitTolerance, 0.0f), true},
      {std::nextafter(kHitTolerance, 1.0f), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Exact(c.c));
    const TLocusResult r = LocusTest(Conditions({c.c, 5}, TSen{kSenX, 0.0f}, 10, {c.c, 5}));
    ASSERT_TRUE(SameFloat(r.Error, c.c));
    EXPECT_EQ(r.Hit, c.hit);
  }
}

TEST(DirectrixLocusTest, OnlyAConfirmedExerciseWithPPlacedIsTested) {
  ExerciseState s;
  EXPECT_FALSE(LocusReady(s));
  s.PointSet = 1;
  EXPECT_FALSE(LocusReady(s));
  s.ConditionSet = 1;
  EXPECT_TRUE(LocusReady(s));
  s.PointSet = 0;
  EXPECT_FALSE(LocusReady(s));
}

TEST(DirectrixLocusTest, AFocusOnTheLineIsOnIt) {
  EXPECT_TRUE(OnSen(TSen{kSenX, 3.0f}, ZahyoR(3, -7)));
  EXPECT_FALSE(OnSen(TSen{kSenY, 3.0f}, ZahyoR(3, -7)));
  EXPECT_TRUE(OnSen(TSen{kSenY, -7.0f}, ZahyoR(3, -7)));
  EXPECT_TRUE(OnSen(TSen{kSenX, 0.0f}, ZahyoR(-0.0f, 1)));
}

// ---------------------------------------------------------------------------
// The layers.

// What a layer should hold: its e in tenths, its colour slot and its hits.
struct LayerView {
  std::int32_t eTenths;
  std::int32_t slot;
  std::int32_t hits;
};

std::string Describe(const ExerciseState& s) {
  std::string out;
  for (const ZanzoLayer& l : ZanzoLayers(s)) {
    out += "[e " + std::to_string(l.RisinrituTenths) + ", slot " + std::to_string(l.Slot) + ", " +
           std::to_string(l.ZanzoCount) + " hits]";
  }
  return out;
}

std::string Describe(const std::vector<LayerView>& layers) {
  std::string out;
  for (const LayerView& l : layers) {
    out += "[e " + std::to_string(l.eTenths) + ", slot " + std::to_string(l.slot) + ", " + std::to_string(l.hits) +
           " hits]";
  }
  return out;
}

// Remembers n distinct hits in the newest layer.
void Hit(ExerciseState& s, int n) {
  for (int i = 0; i < n; ++i) {
    s.P = ZahyoR(static_cast<float>(i) / 4.0f, static_cast<float>(s.LayerCount));
    ZanzoKioku(s);
  }
}

TEST(DirectrixLayers, OneLayerPerEWhileFAndTheLineStay) {
  const TRealPoint f{0, 2};
  struct Step {
    const char* what;
    TRealPoint f;
    TSen sen;
    std::int32_t eTenths;
    int hits;  // remembered after the confirmation
    std::vector<LayerView> layers;
  } const steps[] = {
      {"e 1", f, kYMinus2, 10, 2, {{10, 0, 2}}},
      {"e 0.5 beside it", f, kYMinus2, 5, 1, {{10, 0, 2}, {5, 1, 1}}},
      {"e 2: three layers", f, kYMinus2, 20, 3, {{10, 0, 2}, {5, 1, 1}, {20, 2, 3}}},
      {"e 1.5: the oldest (e 1) dropped, its slot taken", f, kYMinus2, 15, 0, {{5, 1, 1}, {20, 2, 3}, {15, 0, 0}}},
      {"e 0.5 again: emptied, newest, same slot", f, kYMinus2, 5, 4, {{20, 2, 3}, {15, 0, 0}, {5, 1, 4}}},
      {"e 0.5 once more: emptied again", f, kYMinus2, 5, 0, {{20, 2, 3}, {15, 0, 0}, {5, 1, 0}}},
      {"the line moved: afresh", f, TSen{kSenY, -3.0f}, 5, 1, {{5, 0, 1}}},
      {"e 2", f, TSen{kSenY, -3.0f}, 20, 0, {{5, 0, 1}, {20, 1, 0}}},
      {"the line's kind changed (x＝−3): afresh", f, TSen{kSenX, -3.0f}, 20, 0, {{20, 0, 0}}},
      {"e 1", f, TSen{kSenX, -3.0f}, 10, 2, {{20, 0, 0}, {10, 1, 2}}},
      {"F moved: afresh", TRealPoint{0, 3}, TSen{kSenX, -3.0f}, 10, 0, {{10, 0, 0}}},
  };
  ExerciseState s;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    StartLayer(s, step.f, step.sen, step.eTenths);
    Hit(s, step.hits);
    EXPECT_EQ(Describe(s), Describe(step.layers));
    EXPECT_EQ(s.F, step.f);
    EXPECT_EQ(s.Sen, step.sen);
    // Nothing is left beyond the layers in use.
    for (std::size_t i = static_cast<std::size_t>(s.LayerCount); i < s.Layers.size(); ++i) {
      EXPECT_TRUE(s.Layers[i] == ZanzoLayer{}) << "layer " << i;
    }
  }
}

// The hits of the dropped and kept layers move with their layer.
TEST(DirectrixLayers, KeptLayersKeepTheirHits) {
  ExerciseState s;
  for (std::int32_t e : {5, 10, 20}) {
    StartLayer(s, {0, 2}, kYMinus2, e);
    s.P = ZahyoR(static_cast<float>(e), 1);
    ZanzoKioku(s);
  }
  StartLayer(s, {0, 2}, kYMinus2, 15);
  const auto layers = ZanzoLayers(s);
  ASSERT_EQ(layers.size(), 3u);
  ASSERT_EQ(RememberedHits(layers[0]).size(), 1u);
  EXPECT_EQ(RememberedHits(layers[0])[0], ZahyoR(10, 1));
  EXPECT_EQ(RememberedHits(layers[1])[0], ZahyoR(20, 1));
  EXPECT_TRUE(RememberedHits(layers[2]).empty());
}

// Each layer holds 100 hits, oldest first, and a repaint with P unchanged
// adds no copy; without a layer nothing is remembered.
TEST(DirectrixLayers, EachLayerRemembersAHundredDistinctHits) {
  ExerciseState s;
  s.P = ZahyoR(1, 1);
  ZanzoKioku(s);
  EXPECT_EQ(s.LayerCount, 0);
  EXPECT_EQ(s.Layers[0].ZanzoCount, 0);

  StartLayer(s, {0, 2}, kYMinus2, 10);
  for (int n = 1; n <= kZanzoCapacity; ++n) {
    s.P = ZahyoR(static_cast<float>(n), 0);
    ZanzoKioku(s);
    ZanzoKioku(s);  // its repaint
  }
  s.P = ZahyoR(500, 0);
  ZanzoKioku(s);
  const auto hits = RememberedHits(ZanzoLayers(s)[0]);
  ASSERT_EQ(hits.size(), 100u);
  EXPECT_EQ(hits.front(), ZahyoR(1, 0));
  EXPECT_EQ(hits.back(), ZahyoR(100, 0));

  // The next layer starts empty and fills on its own.
  StartLayer(s, {0, 2}, kYMinus2, 5);
  s.P = ZahyoR(1, 0);
  ZanzoKioku(s);
  EXPECT_EQ(ZanzoLayers(s)[0].ZanzoCount, 100);
  EXPECT_EQ(ZanzoLayers(s)[1].ZanzoCount, 1);
}

}  // namespace
}  // namespace tanrelo::directrix
