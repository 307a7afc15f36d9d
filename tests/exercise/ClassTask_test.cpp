// Tests of a class's task: its text both ways, the task that each
// exercise's confirmed conditions set, and the test of a click, which must
// agree with what each exercise's own drawing finds when the conditions are
// typed on its keypad and the same pixel is pressed at the same zoom.
#include "exercise/ClassTask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/DirectrixKeypad.h"
#include "exercise/DirectrixLocus.h"
#include "exercise/Keypad.h"
#include "exercise/Locus.h"
#include "picture/DirectrixDrawing.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo::lesson {
namespace {

// A text strip that keeps nothing: these tests read the exercise's state.
class NoStrip final : public TTextStrip {
 public:
  void SetFontColor(TColor) override {}
  void TextRect(const TTextBox&, std::int32_t, std::int32_t, const std::string&) override {}
};

constexpr std::int32_t kDefaultPosition = 51;  // the zoom bar's start: ViewSpan 20

ClassTask Foci(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t mode, std::int32_t v) {
  return ClassTask{TaskKind::Foci, a, b, c, d, mode, v};
}
ClassTask Directrix(std::int32_t a, std::int32_t b, std::int32_t sen, std::int32_t k, std::int32_t tenths) {
  return ClassTask{TaskKind::Directrix, a, b, k, 0, sen, tenths};
}

// ---- The text ----

TEST(TaskText, RoundTripsEveryKindOfTask) {
  const struct {
    std::string_view text;
    ClassTask task;
  } rows[] = {
      {"foci -3,0 3,0 sum 10", Foci(-3, 0, 3, 0, kKyoriModeWa, 10)},
      {"foci 0,-9 9,9 diff 1", Foci(0, -9, 9, 9, kKyoriModeSa, 1)},
      {"foci -9,-9 -9,-9 sum 99", Foci(-9, -9, -9, -9, kKyoriModeWa, 99)},
      {"foci 1,2 1,2 diff 5", Foci(1, 2, 1, 2, kKyoriModeSa, 5)},
      {"directrix 0,2 y=-2 e=10", Directrix(0, 2, directrix::kSenY, -2, 10)},
      {"directrix -9,9 x=9 e=1", Directrix(-9, 9, directrix::kSenX, 9, 1)},
      {"directrix 0,0 x=-1 e=99", Directrix(0, 0, directrix::kSenX, -1, 99)},
      {"directrix 5,0 y=3 e=5", Directrix(5, 0, directrix::kSenY, 3, 5)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(TaskText(row.task), row.text);
    const auto parsed = ParseTask(row.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, row.task);
  }
}

TEST(TaskText, ParseTaskRefusesEveryOtherText) {
  const std::string_view refused[] = {
      "",
      "foci",
      "foci -3,0 3,0 sum",
      "foci +3,0 3,0 sum 10",     // plus sign
      "foci -3,0 3,0 sum +10",
      "foci -3,0 03,0 sum 10",    // leading zero
      "foci -3,0 3,0 sum 010",
      "foci -0,0 3,0 sum 10",     // negative zero
      "directrix 0,2 y=-0 e=10",
      "directrix 0,2 y=-2 e=010",
      "foci -10,0 3,0 sum 10",    // out of range
      "foci -3,0 3,10 sum 10",
      "foci -3,0 3,0 sum 0",
      "foci -3,0 3,0 sum 100",
      "foci -3,0 3,0 diff -5",
      "directrix 0,2 y=10 e=10",
      "directrix 0,2 y=-2 e=0",
      "directrix 0,2 y=-2 e=100",
      "directrix 0,2 y=2 e=10",   // F on ℓ
      "directrix 4,0 x=4 e=5",
      "foci  -3,0 3,0 sum 10",    // spaces
      "foci -3,0 3,0 sum 10 ",
      " foci -3,0 3,0 sum 10",
      "foci -3, 0 3,0 sum 10",
      "directrix 0,2 y= -2 e=10",
      "directrix 0,2 y=-2  e=10",
      "foci -3,0 3,0\tsum 10",
      "foci -3,0 3,0 sum 10\n",   // trailing bytes
      "foci -3,0 3,0 sum 10x",
      "directrix 0,2 y=-2 e=10,",
      std::string_view("foci -3,0 3,0 sum 10\0", 21),
      "foci -3,0 3,0 和 10",      // non-ASCII
      "foci －3,0 3,0 sum 10",
      "directrix 0,2 ｙ=-2 e=10",
      "FOCI -3,0 3,0 sum 10",     // other spellings
      "foci -3,0 3,0 Sum 10",
      "foci -3,0 3,0 add 10",
      "directrix 0,2 z=-2 e=10",
      "directrix 0,2 y=-2 e=1.0",
      "directrix 0,2 y=-2",
      "foci 3,0 sum 10",
      "directrix 0,2 1,2 y=-2 e=10",
  };
  for (const std::string_view text : refused) {
    SCOPED_TRACE(std::string(text));
    EXPECT_FALSE(ParseTask(text).has_value());
  }
}

// ---- The exercises as the page drives them ----

// The two-foci exercise: its keypad and its drawing.
struct FociPage {
  Exercise ex;
  TPicture picture{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  NoStrip strip;
  TPlaneDrawing drawing{ex, picture, strip};

  FociPage() { ex.Syokika(kDefaultPosition); }

  void Coordinate(Sbn selector, std::int32_t v) {
    if (!ex.Button(selector).Down) ex.Click(selector);
    ex.BtnKesuClick();
    if (v < 0) ex.BtnMinusClick();
    ex.Digit(v < 0 ? -v : v);
  }
  // Types the conditions (the target as its two digits) and confirms them.
  void Enter(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t mode, std::int32_t value) {
    Coordinate(Sbn::X1Zahyo, a);
    Coordinate(Sbn::Y1Zahyo, b);
    Coordinate(Sbn::X2Zahyo, c);
    Coordinate(Sbn::Y2Zahyo, d);
    if (!ex.Button(Sbn::Kyori).Down) ex.Click(Sbn::Kyori);
    if (mode == kKyoriModeWa) ex.BtnKyoriWaClick("和＝");
    else ex.BtnKyoriSaClick("差＝");
    ex.Digit(value / 10);
    ex.Digit(value % 10);
    ASSERT_EQ(drawing.BtnKetteiClick(), Kettei::Fixed);
  }
  // A press at a pixel; the exercise's verdict on it.
  bool Click(std::int32_t x, std::int32_t y) {
    drawing.PaintBox1MouseDown(x, y);
    return LocusTest(ex.State).Hit;
  }
  TRealPoint P() const { return ex.State.Zanzo[0]; }
};

// The focus-and-directrix exercise: its keypad and its drawing.
struct DirectrixPage {
  directrix::Exercise ex;
  TPicture picture{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  NoStrip strip;
  directrix::TDirectrixDrawing drawing{ex, picture, strip};

  DirectrixPage() { ex.Syokika(kDefaultPosition); }

  void Select(directrix::Sbn selector) {
    if (!ex.Button(selector).Down) ex.Click(selector);
    ex.BtnKesuClick();
  }
  void Signed(std::int32_t v) {
    if (v < 0) ex.BtnMinusClick();
    ex.Digit(v < 0 ? -v : v);
  }
  // Types F, ℓ and e ("d．d") and confirms them.
  void Enter(std::int32_t fx, std::int32_t fy, std::int32_t sen, std::int32_t k, std::int32_t tenths) {
    Select(directrix::Sbn::XZahyo);
    Signed(fx);
    Select(directrix::Sbn::YZahyo);
    Signed(fy);
    Select(directrix::Sbn::Sen);
    if (sen == directrix::kSenX) ex.BtnSenXClick();
    else ex.BtnSenYClick();
    Signed(k);
    Select(directrix::Sbn::Risinritu);
    ex.Digit(tenths / 10);
    ex.BtnDotClick();
    ex.Digit(tenths % 10);
    ASSERT_EQ(drawing.BtnKetteiClick(), Kettei::Fixed);
  }
  bool Click(std::int32_t x, std::int32_t y) {
    drawing.PaintBox1MouseDown(x, y);
    return directrix::LocusTest(ex.State).Hit;
  }
  TRealPoint P() const { return ex.State.P; }
};

// ---- The task the conditions set ----

TEST(TaskOf, ReadsTheTwoFociConditionsOnceAClickIsTested) {
  FociPage page;
  EXPECT_FALSE(TaskOf(page.ex.State).has_value());
  page.Enter(-3, 0, 3, 0, kKyoriModeWa, 10);
  EXPECT_FALSE(TaskOf(page.ex.State).has_value()) << "no click yet";
  page.Click(495, 330);
  EXPECT_EQ(TaskOf(page.ex.State), Foci(-3, 0, 3, 0, kKyoriModeWa, 10));

  // New conditions confirmed: the task follows them at the next click.
  page.Enter(2, -1, -4, 5, kKyoriModeSa, 7);
  page.Click(100, 100);
  EXPECT_EQ(TaskOf(page.ex.State), Foci(2, -1, -4, 5, kKyoriModeSa, 7));

  // Retry: no conditions until they are confirmed again.
  page.ex.Syokika(kDefaultPosition);
  EXPECT_FALSE(TaskOf(page.ex.State).has_value());
}

// The keypad never confirms these, but a state that holds them is no task.
TEST(TaskOf, NoKindOfTargetOrATargetOfZeroIsNoTask) {
  FociPage page;
  page.Enter(-3, 0, 3, 0, kKyoriModeSa, 7);
  page.Click(330, 330);
  ASSERT_TRUE(TaskOf(page.ex.State).has_value());
  ExerciseState s = page.ex.State;
  s.KyoriValue = 0;
  EXPECT_FALSE(TaskOf(s).has_value());
  s = page.ex.State;
  s.KyoriMode = kKyoriModeNone;
  EXPECT_FALSE(TaskOf(s).has_value());
}

TEST(TaskOf, ReadsFLineAndTheNewestLayersE) {
  DirectrixPage page;
  EXPECT_FALSE(TaskOf(page.ex.State).has_value());
  page.Enter(0, 2, directrix::kSenY, -2, 10);
  EXPECT_FALSE(TaskOf(page.ex.State).has_value()) << "no click yet";
  page.Click(462, 264);
  EXPECT_EQ(TaskOf(page.ex.State), Directrix(0, 2, directrix::kSenY, -2, 10));

  // Same F and ℓ, another e: a second layer, and the task is its e.
  page.Enter(0, 2, directrix::kSenY, -2, 5);
  page.Click(330, 132);
  EXPECT_EQ(page.ex.State.LayerCount, 2);
  EXPECT_EQ(TaskOf(page.ex.State), Directrix(0, 2, directrix::kSenY, -2, 5));

  page.Enter(-7, 3, directrix::kSenX, 4, 25);
  page.Click(10, 650);
  EXPECT_EQ(TaskOf(page.ex.State), Directrix(-7, 3, directrix::kSenX, 4, 25));

  page.ex.Syokika(kDefaultPosition);
  EXPECT_FALSE(TaskOf(page.ex.State).has_value());
}

// ---- The test of a click ----

struct Click {
  std::int32_t x, y;
  std::int32_t position;  // the zoom bar's position
  std::optional<bool> hit;  // the expected verdict where the test knows it
};

// Every click of the table is pressed on the exercise's own page at the same
// zoom; TestClick must give the same P and the same verdict.
template <class Page>
void ExpectAgreement(const ClassTask& task, const std::vector<Click>& clicks,
                     void (*enter)(Page&, const ClassTask&)) {
  Page page;
  enter(page, task);
  for (const Click& c : clicks) {
    SCOPED_TRACE(TaskText(task) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") position " +
                 std::to_string(c.position));
    page.drawing.ScrollBar1Scroll(c.position);
    const bool hit = page.Click(c.x, c.y);
    const auto tested = TestClick(task, c.x, c.y, page.ex.State.ViewSpan);
    ASSERT_TRUE(tested.has_value());
    EXPECT_EQ(tested->P, page.P());
    EXPECT_EQ(tested->Hit, hit);
    if (c.hit) {
      EXPECT_EQ(hit, *c.hit);
    }
  }
}

void EnterFoci(FociPage& page, const ClassTask& t) { page.Enter(t.A, t.B, t.C, t.D, t.Mode, t.Value); }
void EnterDirectrix(DirectrixPage& page, const ClassTask& t) { page.Enter(t.A, t.B, t.Mode, t.C, t.Value); }

TEST(TestClick, AgreesWithTheTwoFociExercise) {
  // F1 (−3, 0), F2 (3, 0), sum 10: the ellipse x²/25 + y²/16 = 1, 33 pixels
  // a unit at ViewSpan 20.
  ExpectAgreement<FociPage>(Foci(-3, 0, 3, 0, kKyoriModeWa, 10),
                            {
                                {495, 330, 51, true},   // (5, 0)
                                {165, 330, 51, true},   // (−5, 0)
                                {330, 198, 51, true},   // (0, 4)
                                {330, 462, 51, true},   // (0, −4)
                                {496, 330, 51, false},  // beside (5, 0)
                                {330, 330, 51, false},  // the centre
                                {0, 0, 51, false},
                                {659, 659, 51, false},
                                {429, 330, 100, std::nullopt},  // ViewSpan 4, 165 pixels a unit
                                {422, 330, 0, true},    // ViewSpan 36: (5, 0) is 91.7 pixels out
                                {421, 330, 0, false},
                            },
                            EnterFoci);
  ExpectAgreement<FociPage>(Foci(2, -1, -4, 5, kKyoriModeSa, 3),
                            {{330, 330, 51, std::nullopt},
                             {100, 500, 51, std::nullopt},
                             {600, 40, 20, std::nullopt},
                             {250, 300, 75, std::nullopt}},
                            EnterFoci);
}

TEST(TestClick, AgreesWithTheFocusDirectrixExercise) {
  // F (0, 2), ℓ y＝−2, e 1: the parabola y = x²/8.
  ExpectAgreement<DirectrixPage>(Directrix(0, 2, directrix::kSenY, -2, 10),
                                 {
                                     {462, 264, 51, true},   // (4, 2)
                                     {462, 263, 51, true},   // one pixel above
                                     {462, 262, 51, false},  // two pixels above
                                     {330, 330, 51, true},   // the vertex
                                     {330, 329, 51, false},
                                     {0, 0, 51, false},
                                     {659, 659, 51, false},
                                     {0, 659, 100, std::nullopt},
                                     {400, 300, 0, std::nullopt},
                                 },
                                 EnterDirectrix);
  ExpectAgreement<DirectrixPage>(Directrix(-3, 1, directrix::kSenX, 2, 25),
                                 {{330, 330, 51, std::nullopt}, {100, 200, 30, std::nullopt}, {650, 5, 90, std::nullopt}},
                                 EnterDirectrix);
}

// A row and a column of pixels through each worked example's curve, every
// pixel pressed on the page: the band's edges, where the two tests could
// part, are crossed many times.
TEST(TestClick, AgreesAcrossWholeRowsOfPixels) {
  const ClassTask ellipse = Foci(-3, 0, 3, 0, kKyoriModeWa, 10);
  const ClassTask parabola = Directrix(0, 2, directrix::kSenY, -2, 10);
  std::vector<Click> line;
  for (std::int32_t i = 0; i < kDrawingArea.ClientRight; ++i) {
    line.push_back({i, 264, 51, std::nullopt});
    line.push_back({462, i, 51, std::nullopt});
  }
  ExpectAgreement<FociPage>(ellipse, line, EnterFoci);
  ExpectAgreement<DirectrixPage>(parabola, line, EnterDirectrix);
}

TEST(TestClick, RefusesWhatThePageCannotSend) {
  const ClassTask task = Foci(-3, 0, 3, 0, kKyoriModeWa, 10);
  const struct {
    std::int32_t x, y, span;
  } refused[] = {
      {-1, 330, 20}, {660, 330, 20}, {330, -1, 20}, {330, 660, 20},
      {330, 330, 3}, {330, 330, 37}, {330, 330, 0}, {330, 330, -20},
      {INT32_MIN, 0, 20}, {0, INT32_MAX, 20}, {0, 0, INT32_MAX},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(std::to_string(r.x) + ", " + std::to_string(r.y) + " span " + std::to_string(r.span));
    EXPECT_FALSE(TestClick(task, r.x, r.y, r.span).has_value());
  }
  // The edges just inside, at the spans of both ends of the zoom bar.
  for (const std::int32_t span : {4, 36}) {
    EXPECT_TRUE(TestClick(task, 0, 0, span).has_value());
    EXPECT_TRUE(TestClick(task, 659, 659, span).has_value());
  }
  // A task ParseTask could not give is no task to test against.
  EXPECT_FALSE(TestClick(Directrix(0, 2, directrix::kSenY, 2, 10), 330, 330, 20).has_value());
  EXPECT_FALSE(TestClick(Foci(-3, 0, 3, 0, kKyoriModeNone, 10), 330, 330, 20).has_value());
  EXPECT_FALSE(TestClick(Foci(-3, 0, 3, 0, kKyoriModeWa, 100), 330, 330, 20).has_value());
  EXPECT_FALSE(TestClick(ClassTask{static_cast<TaskKind>(3), 0, 0, 0, 0, 1, 10}, 330, 330, 20).has_value());
}

TEST(IsZoomSpan, IsTrueExactlyForTheSpansOfTheZoomBar) {
  for (std::int32_t span = -2; span <= 40; ++span) {
    EXPECT_EQ(IsZoomSpan(span), span >= 4 && span <= 36) << span;
  }
}

// Two foci typed in either order are one curve: one task for the class,
// and the same hit or miss for every pixel of the area.
TEST(Canonical, TheFociInEitherOrderAreOneTaskWithTheSameHits) {
  const struct {
    const char* typed;
    const char* kept;
  } rows[] = {
      {"foci 3,0 -3,0 sum 10", "foci -3,0 3,0 sum 10"},
      {"foci -3,0 3,0 sum 10", "foci -3,0 3,0 sum 10"},
      {"foci 0,4 0,-4 diff 5", "foci 0,-4 0,4 diff 5"},
      {"foci 2,-1 2,-7 diff 3", "foci 2,-7 2,-1 diff 3"},
      {"foci 1,1 1,1 sum 4", "foci 1,1 1,1 sum 4"},
      {"directrix 0,2 y=-2 e=10", "directrix 0,2 y=-2 e=10"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    const auto typed = ParseTask(row.typed);
    ASSERT_TRUE(typed);
    EXPECT_EQ(TaskText(Canonical(*typed)), row.kept);
    const auto kept = Canonical(*typed);
    for (std::int32_t y = 0; y < 660; y += 3)
      for (std::int32_t x = 0; x < 660; x += 3) {
        const auto a = TestClick(*typed, x, y, 20), b = TestClick(kept, x, y, 20);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->Hit, b->Hit) << x << ", " << y;
      }
  }
}

}  // namespace
}  // namespace tanrelo::lesson
