// The press of a control by its design name: the handler it runs and the
// bits it answers, on an exercise drawn on a 660-pixel picture with the text
// strip's writes counted.
#include "picture/Controls.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "exercise/Keypad.h"
#include "picture/PlaneDrawing.h"

#include "ControlTableAsserts.h"

namespace tanrelo {
namespace {

class CountedStrip : public TTextStrip {
 public:
  int writes = 0;
  void SetFontColor(TColor) override {}
  void TextRect(const TTextBox&, std::int32_t, std::int32_t, const std::string&) override { ++writes; }
};

// Everything a press could change: the state, the entry view and the pixels.
struct Look {
  ExerciseState State;
  std::array<std::string, kFieldCount> Labels;
  std::array<SpeedButtonModel, kSpeedButtonCount> Buttons;
  std::vector<std::uint8_t> Pixels;
  friend bool operator==(const Look&, const Look&) = default;
};

class Press : public ::testing::Test {
 protected:
  void SetUp() override {
    exercise.Syokika(51);  // ViewSpan 20
    drawing.PaintBox1Paint();
    strip.writes = 0;
  }

  Look Now() const {
    Look look;
    look.State = exercise.State;
    for (std::int32_t f = kFieldX1Zahyo; f <= kFieldKyori; ++f) {
      look.Labels[static_cast<std::size_t>(f - kFieldX1Zahyo)] = exercise.Label(f);
    }
    for (std::size_t i = 0; i < kSpeedButtonCount; ++i) look.Buttons[i] = exercise.Button(kSpeedButtons[i]);
    const std::uint8_t* bits = picture.Bits();
    look.Pixels.assign(bits, bits + picture.BytesPerLine() * static_cast<std::size_t>(picture.Height()));
    return look;
  }

  std::uint32_t Click(const char* name, const char* caption = "", std::int32_t position = 51) {
    return PressControl(drawing, name, caption, position);
  }

  Exercise exercise;
  TPicture picture{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  CountedStrip strip;
  TPlaneDrawing drawing{exercise, picture, strip};
};

constexpr std::uint32_t kKey = kShownHandled | kShownEntry;

// The worked example typed on the keys: every key answers the entry alone,
// and the confirmation that fixes the conditions the picture and the strip
// too, having drawn the fresh grid and cleared the strip.
TEST_F(Press, TheWorkedExampleShowsTheEntryAfterEachKeyAndAllOnConfirming) {
  const struct {
    const char* name;
    const char* caption;
    std::uint32_t shown;
  } kSteps[] = {
      {"BtnMinus", "－", kKey},  {"Btn03", "３", kKey},      {"SbnY1Zahyo", "", kKey},   {"Btn00", "０", kKey},
      {"SbnX2Zahyo", "", kKey},  {"Btn03", "３", kKey},      {"SbnY2Zahyo", "", kKey},   {"Btn00", "０", kKey},
      {"SbnKyori", "", kKey},    {"BtnKyoriWa", "和＝", kKey}, {"Btn01", "１", kKey},     {"Btn00", "０", kKey},
      {"BtnKettei", "決定", kShownHandled | kShownEntry | kShownPicture | kShownStrip},
  };
  const Look before = Now();
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(Click(step.name, step.caption), step.shown);
  }
  EXPECT_EQ(exercise.State.F1, (TRealPoint{-3.0f, 0.0f}));
  EXPECT_EQ(exercise.State.F2, (TRealPoint{3.0f, 0.0f}));
  EXPECT_EQ(exercise.State.KyoriMode, kKyoriModeWa);
  EXPECT_EQ(exercise.State.KyoriValue, 10);
  EXPECT_EQ(exercise.State.KyoriCaption, "和＝");
  EXPECT_EQ(strip.writes, 1);  // the whole strip, cleared
  EXPECT_NE(Now().Pixels, before.Pixels);
  EXPECT_EQ(picture.Pixel(231, 330), clMaroon);  // F1
  EXPECT_EQ(picture.Pixel(429, 330), clMaroon);  // F2
}

TEST_F(Press, AConfirmationThatOnlySelectsShowsTheEntryAlone) {
  Click("Btn05");
  const Look before = Now();
  EXPECT_EQ(Click("BtnKettei"), kKey);
  EXPECT_EQ(exercise.State.ActiveField, kFieldY1Zahyo);  // the first field not typed
  EXPECT_EQ(Now().Pixels, before.Pixels);
  EXPECT_EQ(strip.writes, 0);
}

// The difference key's caption is what the key shows, and the retry key
// reads the zoom bar's position it is handed.
TEST_F(Press, TheCaptionAndThePositionReachTheirHandlers) {
  Click("SbnKyori");
  EXPECT_EQ(Click("BtnKyoriSa", "差＝"), kKey);
  EXPECT_EQ(exercise.State.KyoriMode, kKyoriModeSa);
  EXPECT_EQ(exercise.State.KyoriCaption, "差＝");
  EXPECT_EQ(exercise.Label(kFieldKyori), " 差＝");

  const Look before = Now();
  EXPECT_EQ(Click("BtnSai", "再試行", 100), kKey);
  EXPECT_EQ(exercise.State.ViewSpan, 4);
  EXPECT_EQ(exercise.State.KyoriCaption, "");
  EXPECT_EQ(exercise.State.ActiveField, kFieldX1Zahyo);
  EXPECT_EQ(Now().Pixels, before.Pixels);  // drawn again at the next repaint
}

// A name that is no control of the table, a key of the design without a
// handler among them, changes nothing and answers nothing; the quit key
// changes nothing either and answers that the program is to end.
TEST_F(Press, UnknownNamesAndTheQuitKeyChangeNothing) {
  Click("Btn04");
  Click("SbnKyori");
  Click("BtnKyoriWa", "和＝");
  const struct {
    const char* name;
    std::uint32_t shown;
  } kCases[] = {
      {"", kShownNothing},         {"BtnDot", kShownNothing},    {"BtnRoot", kShownNothing},
      {"BtnPlus", kShownNothing},  {"btn00", kShownNothing},     {"Btn10", kShownNothing},
      {"Btn0", kShownNothing},     {"PaintBox1", kShownNothing}, {"ScrollBar1", kShownNothing},
      {"BtnSyuryo", kShownHandled | kShownQuit},
  };
  const Look before = Now();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Click(c.name, "１", 0), c.shown);
    EXPECT_TRUE(Now() == before);
    EXPECT_EQ(strip.writes, 0);
  }
}

// Each name is found at its own row, so no row hides another, and every
// handler name is the design's for one control only.
TEST(ControlTable, NamesAndHandlersAreEachOnce) {
  const auto names = picture_tests::ExpectEachNameAndHandlerOnce(ControlTable(), &FindControl);
  EXPECT_EQ(names.size(), 24u);  // ten digits, five other keys, seven selectors, retry and quit
}

}  // namespace
}  // namespace tanrelo
