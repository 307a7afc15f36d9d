// The locus test and the memory of hits.
#include "exercise/Locus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "ExerciseAsserts.h"
#include "exercise/Fixed2.h"

namespace tanrelo {
namespace {

using exercise_asserts::Exact;
using exercise_asserts::SameFloat;
using exercise_asserts::SamePoint;
using exercise_asserts::SameState;
using exercise_asserts::Show;
using testing::StartsWith;

// A click at ViewSpan 20 on the program's drawing area, tested against the
// conditions. Value and Error are given as the leading digits of their exact
// single-precision values.
struct ClickCase {
  TRealPoint f1;
  TRealPoint f2;
  std::int32_t mode;
  std::int32_t target;
  TPoint pixel;
  TRealPoint p;  // where the click lands, to 1e-6
  const char* value;
  const char* error;
  bool hit;
  const char* text;
};

constexpr ClickCase kClicks[] = {
    {{-3, 0}, {3, 0}, 1, 10, {330, 198}, {0, 4},  //
     "10.00000000000000000000", "0.00000000000000000000", true, "距離の和＝10.00 誤差＝0.00"},
    {{-3, 0}, {3, 0}, 1, 10, {330, 231}, {0, 3},  //
     "8.48528099", "1.51471900", false, "距離の和＝8.49 誤差＝1.51"},
    {{-3, 0}, {3, 0}, 1, 10, {165, 316}, {-5, 14.0f / 33.0f},  //
     "10.05574131", "0.05574131", true, "距離の和＝10.06 誤差＝0.06"},
    {{-3, 0}, {3, 0}, 1, 10, {165, 315}, {-5, 15.0f / 33.0f},  //
     "10.06390571", "0.06390571", false, "距離の和＝10.06 誤差＝0.06"},
    {{-3, 0}, {3, 0}, 1, 10, {330, 210}, {0, 120.0f / 33.0f},  //
     "9.42828559", "0.57171440", false, "距離の和＝9.43 誤差＝0.57"},
    {{-5, 0}, {5, 0}, 2, 6, {429, 330}, {3, -0.0f},  //
     "6.00000000000000000000", "0.00000000000000000000", true, "距離の差＝6.00 誤差＝0.00"},
    {{-5, 0}, {5, 0}, 2, 6, {429, 323}, {3, 7.0f / 33.0f},  //
     "5.99159431", "0.00840568", true, "距離の差＝5.99 誤差＝0.01"},
    {{-5, 0}, {5, 0}, 2, 6, {429, 322}, {3, 8.0f / 33.0f},  //
     "5.98903369", "0.01096630", false, "距離の差＝5.99 誤差＝0.01"},
};

std::string Describe(const ClickCase& c) {
  return "F1 " + Show(c.f1) + ", F2 " + Show(c.f2) + ", mode " + std::to_string(c.mode) + ", target " +
         std::to_string(c.target) + ", pixel (" + std::to_string(c.pixel.X) + ", " + std::to_string(c.pixel.Y) + ")";
}

// The state that the window holds when the click is tested.
ExerciseState StateAfterClick(const ClickCase& c) {
  ExerciseState s;
  s.ViewSpan = 20;
  s.F1 = c.f1;
  s.F2 = c.f2;
  s.KyoriMode = c.mode;
  s.KyoriValue = c.target;
  s.Zanzo[0] = PlaneOf(s).DottoZahyo(ZahyoR(static_cast<float>(c.pixel.X), static_cast<float>(c.pixel.Y)));
  return s;
}

TEST(LocusTest, JudgesClicksOnTheDrawingArea) {
  for (const ClickCase& c : kClicks) {
    SCOPED_TRACE(Describe(c));
    const ExerciseState s = StateAfterClick(c);
    EXPECT_NEAR(s.Zanzo[0].X, c.p.X, 1e-6);
    EXPECT_NEAR(s.Zanzo[0].Y, c.p.Y, 1e-6);

    const TLocusResult r = LocusTest(s);
    EXPECT_THAT(Exact(r.Value), StartsWith(c.value));
    EXPECT_THAT(Exact(r.Error), StartsWith(c.error));
    EXPECT_EQ(r.Hit, c.hit);
    EXPECT_EQ(r.Text, c.text);
  }
}

// Before a kind of target has ever been chosen KyoriMode is 0, which the test
// treats exactly as a difference: same value, tolerance and caption.
TEST(LocusTest, ModeZeroIsADifference) {
  for (const ClickCase& c : kClicks) {
    if (c.mode != 2) continue;
    SCOPED_TRACE(Describe(c));
    ExerciseState s = StateAfterClick(c);
    s.KyoriMode = 0;
    const TLocusResult r = LocusTest(s);
    EXPECT_THAT(Exact(r.Value), StartsWith(c.value));
    EXPECT_THAT(Exact(r.Error), StartsWith(c.error));
    EXPECT_EQ(r.Hit, c.hit);
    EXPECT_EQ(r.Text, c.text);
    EXPECT_TRUE(r.Text.starts_with("距離の差＝"));
  }
}

// In a run with no confirmation yet F1 and F2 are both the origin, the kind
// is 0 (a difference) and the target 0: every P hits with a difference of 0.
TEST(LocusTest, BeforeAnyConfirmationUsesTheOriginAndADifference) {
  ExerciseState s;
  Syokika(s, 51);
  s.F1XState = s.F1YState = s.F2XState = s.F2YState = 9;
  s.Zanzo[0] = PlaneOf(s).DottoZahyo(ZahyoR(330, 198));
  s.PointSet = 1;
  ASSERT_TRUE(LocusReady(s));

  const TLocusResult r = LocusTest(s);
  EXPECT_EQ(r.Value, 0.0f);
  EXPECT_TRUE(r.Hit);
  EXPECT_EQ(r.Text, "距離の差＝0.00 誤差＝0.00");
}

// After the retry key the remembered hits stay, and once the four coordinates
// have been entered again (without confirmation) and P is placed, the test
// runs on the previously confirmed F1, F2, kind and target.
TEST(LocusTest, AfterARetryUsesThePreviouslyConfirmedConditions) {
  ExerciseState s;
  Syokika(s, 51);
  s.F1 = ZahyoR(-3, 0);
  s.F2 = ZahyoR(3, 0);
  s.KyoriMode = 1;
  s.KyoriValue = 10;
  s.Zanzo[0] = ZahyoR(0, -4);
  ZanzoKioku(s);
  s.Zanzo[0] = ZahyoR(0, 4);
  ZanzoKioku(s);

  Syokika(s, 51);
  ASSERT_EQ(RememberedHits(s).size(), 2u);
  s.F1XState = s.F1YState = s.F2XState = s.F2YState = 9;
  s.PointSet = 1;
  ASSERT_TRUE(LocusReady(s));

  const TLocusResult r = LocusTest(s);
  EXPECT_TRUE(r.Hit);
  EXPECT_EQ(r.Text, "距離の和＝10.00 誤差＝0.00");
}

// The tolerances are the single-precision constants 0.06f and 0.01f, not
// their double-precision neighbours.
TEST(LocusTest, TolerancesAreSinglePrecisionConstants) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(HitTolerance(1)), 0x3D75C28Fu);  // 0.06f
  EXPECT_EQ(std::bit_cast<std::uint32_t>(HitTolerance(2)), 0x3C23D70Au);  // 0.01f
  EXPECT_EQ(std::bit_cast<std::uint32_t>(HitTolerance(0)), 0x3C23D70Au);
}

// An Error equal to the tolerance misses; the next float below it hits. To
// land Error exactly on a chosen float e, P is put on F2 at distance e from
// F1 = (0, 0) with a target of 0 (never typed): then PF1 = e and PF2 = 0
// exactly, so the sum and the difference are both e, and so is the error.
TEST(LocusTest, AnErrorEqualToTheToleranceMisses) {
  for (const std::int32_t mode : {1, 2, 0}) {
    const float tolerance = HitTolerance(mode);
    const struct {
      float error;
      bool hit;
    } cases[] = {
        {tolerance, false},
        {std::nextafter(tolerance, 0.0f), true},
        {std::nextafter(tolerance, 1.0f), false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", error " + Exact(c.error));
      ExerciseState s;
      s.KyoriMode = mode;
      s.KyoriValue = 0;
      s.F1 = ZahyoR(0, 0);
      s.Zanzo[0] = ZahyoR(c.error, 0);
      s.F2 = s.Zanzo[0];
      const TLocusResult r = LocusTest(s);
      ASSERT_TRUE(SameFloat(r.Error, c.error));
      EXPECT_EQ(r.Hit, c.hit);
    }
  }
}

// The result text uses the decimal separator of the user's settings.
TEST(LocusTest, TextUsesTheDecimalSeparator) {
  SetDecimalSeparator(",");
  const std::string text = LocusTest(StateAfterClick(kClicks[6])).Text;
  SetDecimalSeparator(".");
  EXPECT_EQ(text, "距離の差＝5,99 誤差＝0,01");
}

// The memory of hits, on a state whose other members are all filled in, so
// that a stray write shows.
class ZanzoMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    s.ViewSpan = 20;
    s.ActiveField = 5;
    s.PointText = "(3.00 , 0.21)";
    s.KyoriCaption = "差＝";
    s.ClickDot = ZahyoR(429, 323);
    s.F1 = ZahyoR(-5, 1);
    s.F2 = ZahyoR(5, -1);
    s.F1XState = s.F1YState = s.F2XState = s.F2YState = 9;
    s.PointSet = 1;
    s.KyoriMode = 2;
    s.KyoriState = 9;
    s.KyoriValue = 6;
    s.F1XValue = -5;
    s.F1YValue = 1;
    s.F2XValue = 5;
    s.F2YValue = -1;
    s.SignText = "－";
    // Stale points above ZanzoCount, which must never be read.
    for (std::size_t i = 1; i < s.Zanzo.size(); ++i) s.Zanzo[i] = ZahyoR(-99, static_cast<float>(i));
  }

  // Places P and remembers it.
  void RememberAt(float x, float y) {
    s.Zanzo[0] = ZahyoR(x, y);
    ZanzoKioku(s);
  }

  ExerciseState s;
};

TEST_F(ZanzoMemory, RemembersCopiesOfPAndChangesNothingElse) {
  for (std::int32_t n = 1; n <= kZanzoCapacity; ++n) {
    SCOPED_TRACE("hit " + std::to_string(n));
    const TRealPoint p = ZahyoR(static_cast<float>(n) / 8.0f, -static_cast<float>(n));
    ExerciseState expected = s;
    expected.Zanzo[0] = p;
    expected.Zanzo[static_cast<std::size_t>(n)] = p;
    expected.ZanzoCount = n;
    RememberAt(p.X, p.Y);
    ASSERT_TRUE(SameState(s, expected));
  }
}

// A repaint while P stays put runs the test again; only a P that is not
// already the newest hit is remembered.
TEST_F(ZanzoMemory, RemembersPOnlyWhenItIsNotAlreadyTheNewestHit) {
  struct Step {
    const char* what;
    TRealPoint p;
    std::int32_t count;  // ZanzoCount after remembering p
  } const steps[] = {
      {"the first hit", {0.0f, 4.0f}, 1},
      {"a repaint with P unchanged (a scroll notification, an expose)", {0.0f, 4.0f}, 1},
      {"another repaint, the end of scroll", {0.0f, 4.0f}, 1},
      {"a new hit", {5.0f, 0.0f}, 2},
      {"the first hit again, now not the newest", {0.0f, 4.0f}, 3},
      {"a point one float away from the newest", {0.0f, 4.0000005f}, 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    RememberAt(step.p.X, step.p.Y);
    EXPECT_EQ(s.ZanzoCount, step.count);
    EXPECT_EQ(s.Zanzo[static_cast<std::size_t>(s.ZanzoCount)], step.p);
  }
  RememberAt(-0.0f, 4.0000005f);  // equal to the newest (-0 == +0): no copy
  EXPECT_EQ(s.ZanzoCount, 4);
}

// The hundredth distinct hit fills the memory; nothing is remembered after.
TEST_F(ZanzoMemory, TheHundredthDistinctHitFillsTheMemory) {
  for (std::int32_t n = 1; n <= kZanzoCapacity; ++n) {
    RememberAt(static_cast<float>(n), 1);
    RememberAt(static_cast<float>(n), 1);  // its repaint
  }
  EXPECT_EQ(s.ZanzoCount, kZanzoCapacity);
  EXPECT_EQ(s.Zanzo[100], (TRealPoint{100.0f, 1.0f}));
  RememberAt(500, 1);
  EXPECT_EQ(s.ZanzoCount, kZanzoCapacity);
  EXPECT_EQ(s.Zanzo[100], (TRealPoint{100.0f, 1.0f}));
}

TEST_F(ZanzoMemory, FullMemoryIgnoresTheNextHit) {
  for (std::int32_t n = 1; n <= kZanzoCapacity; ++n) RememberAt(static_cast<float>(n), 0);
  ASSERT_EQ(s.ZanzoCount, 100);

  s.Zanzo[0] = ZahyoR(7, 7);
  const ExerciseState before = s;
  ZanzoKioku(s);
  EXPECT_TRUE(SameState(s, before));

  // The visit still covers exactly slots 1..100.
  const auto hits = RememberedHits(s);
  ASSERT_EQ(hits.size(), 100u);
  EXPECT_EQ(hits.data(), &s.Zanzo[1]);
  EXPECT_TRUE(SamePoint(hits.back(), ZahyoR(100, 0)));
}

TEST_F(ZanzoMemory, RememberedHitsAreVisitedOldestFirstWithoutP) {
  s.Zanzo[0] = ZahyoR(1, 1);
  EXPECT_TRUE(RememberedHits(s).empty()) << "P itself is not a remembered hit";

  RememberAt(-3, 0.5f);
  RememberAt(4, -2);
  RememberAt(0, 4);
  s.Zanzo[0] = ZahyoR(8, 8);  // P moves on; the hits stay

  const auto hits = RememberedHits(s);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits.data(), &s.Zanzo[1]);
  EXPECT_TRUE(SamePoint(hits[0], ZahyoR(-3, 0.5f)));
  EXPECT_TRUE(SamePoint(hits[1], ZahyoR(4, -2)));
  EXPECT_TRUE(SamePoint(hits[2], ZahyoR(0, 4)));
}

// A P that hits is remembered again at each repaint while it stays put.
TEST_F(ZanzoMemory, RepeatedRememberingOfOnePointKeepsOneCopy) {
  RememberAt(0, 4);
  ZanzoKioku(s);
  ZanzoKioku(s);
  const auto hits = RememberedHits(s);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_TRUE(SamePoint(hits[0], ZahyoR(0, 4)));
}

TEST_F(ZanzoMemory, ForgetHitsEmptiesTheMemoryForTheNextExercise) {
  for (int n = 0; n < 5; ++n) RememberAt(static_cast<float>(n), 1);
  ForgetHits(s);
  EXPECT_EQ(s.ZanzoCount, 0);
  EXPECT_TRUE(RememberedHits(s).empty());

  RememberAt(2, 2);
  const auto hits = RememberedHits(s);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_TRUE(SamePoint(hits[0], ZahyoR(2, 2)));
}

}  // namespace
}  // namespace tanrelo
