// The focus-and-directrix form's press table, both ways: each design name
// runs the model's handler it names (the same state as calling the handler
// directly), and each handler is reached from one name only.
#include "picture/DirectrixControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "exercise/DirectrixKeypad.h"
#include "picture/DirectrixDrawing.h"

#include "ControlTableAsserts.h"

namespace tanrelo::directrix {
namespace {

class SilentStrip : public TTextStrip {
 public:
  void SetFontColor(TColor) override {}
  void TextRect(const TTextBox&, std::int32_t, std::int32_t, const std::string&) override {}
};

constexpr std::uint32_t kKey = kShownHandled | kShownEntry;

// F (1, 2) and ℓ x＝−3 typed, e selected with "１" typed: every key has
// something to act on.
void Ready(Exercise& x) {
  x.Syokika(51);
  x.Digit(1);
  x.Click(Sbn::YZahyo);
  x.Digit(2);
  x.Click(Sbn::Sen);
  x.BtnSenXClick();
  x.BtnMinusClick();
  x.Digit(3);
  x.Click(Sbn::Risinritu);
  x.Digit(1);
}

TEST(DirectrixControlTable, EachNameRunsItsHandlerAndAnswersWhatChanged) {
  const struct {
    const char* name;
    std::function<void(Exercise&)> direct;
    std::uint32_t shown;
  } kRows[] = {
      {"Btn00", [](Exercise& x) { x.Digit(0); }, kKey},
      {"Btn01", [](Exercise& x) { x.Digit(1); }, kKey},
      {"Btn02", [](Exercise& x) { x.Digit(2); }, kKey},
      {"Btn03", [](Exercise& x) { x.Digit(3); }, kKey},
      {"Btn04", [](Exercise& x) { x.Digit(4); }, kKey},
      {"Btn05", [](Exercise& x) { x.Digit(5); }, kKey},
      {"Btn06", [](Exercise& x) { x.Digit(6); }, kKey},
      {"Btn07", [](Exercise& x) { x.Digit(7); }, kKey},
      {"Btn08", [](Exercise& x) { x.Digit(8); }, kKey},
      {"Btn09", [](Exercise& x) { x.Digit(9); }, kKey},
      {"BtnMinus", [](Exercise& x) { x.BtnMinusClick(); }, kKey},
      {"BtnDot", [](Exercise& x) { x.BtnDotClick(); }, kKey},
      {"BtnSenX", [](Exercise& x) { x.BtnSenXClick(); }, kKey},
      {"BtnSenY", [](Exercise& x) { x.BtnSenYClick(); }, kKey},
      {"BtnKesu", [](Exercise& x) { x.BtnKesuClick(); }, kKey},
      {"BtnKettei", [](Exercise& x) { x.BtnKetteiClick(); }, kKey | kShownPicture | kShownStrip},
      {"SbnXZahyo", [](Exercise& x) { x.Click(Sbn::XZahyo); }, kKey},
      {"SbnYZahyo", [](Exercise& x) { x.Click(Sbn::YZahyo); }, kKey},
      {"SbnSen", [](Exercise& x) { x.Click(Sbn::Sen); }, kKey},
      {"SbnRisinritu", [](Exercise& x) { x.Click(Sbn::Risinritu); }, kKey},
      {"SbnFZahyo", [](Exercise& x) { x.Click(Sbn::FZahyo); }, kKey},
      {"BtnSai", [](Exercise& x) { x.Syokika(100); }, kKey},
      {"BtnSyuryo", [](Exercise&) {}, kShownHandled | kShownQuit},
      // Names the table lacks: the first form's keys, a wrong case, the area.
      {"BtnKyoriWa", [](Exercise&) {}, kShownNothing},
      {"SbnF1Zahyo", [](Exercise&) {}, kShownNothing},
      {"BtnRoot", [](Exercise&) {}, kShownNothing},
      {"btnsenx", [](Exercise&) {}, kShownNothing},
      {"PaintBox1", [](Exercise&) {}, kShownNothing},
      {"", [](Exercise&) {}, kShownNothing},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    Exercise pressed;
    Exercise called;
    Ready(pressed);
    Ready(called);
    TPicture picture{kPaintBoxWidth, kPaintBoxHeight, clWhite};
    SilentStrip strip;
    TDirectrixDrawing drawing{pressed, picture, strip};
    EXPECT_EQ(PressControl(drawing, row.name, "", 100), row.shown);
    row.direct(called);
    EXPECT_TRUE(pressed.State == called.State);
    for (Sbn b : kSpeedButtons) EXPECT_TRUE(pressed.Button(b) == called.Button(b));
  }
}

// A confirmation that only moves the selection leaves the picture alone.
TEST(DirectrixControlTable, AConfirmationThatOnlySelectsShowsTheEntryAlone) {
  Exercise x;
  x.Syokika(51);
  x.Digit(5);
  TPicture picture{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  SilentStrip strip;
  TDirectrixDrawing drawing{x, picture, strip};
  EXPECT_EQ(PressControl(drawing, "BtnKettei", "決定", 51), kKey);
  EXPECT_EQ(x.State.ActiveField, kFieldYZahyo);
}

// From the other side: every row is found at itself, each name and handler
// once, and every speed button of the design is in the table.
TEST(DirectrixControlTable, NamesAndHandlersAreEachOnce) {
  const auto names = picture_tests::ExpectEachNameAndHandlerOnce(ControlTable(), &FindControl);
  for (const TControl& c : ControlTable()) {
    EXPECT_EQ(c.Handler, c.Name == "BtnSai" ? std::string("Syokika") : std::string(c.Name) + "Click") << c.Name;
  }
  for (const SpeedButtonDesign& d : kSpeedButtonDesigns) EXPECT_EQ(names.count(d.Name), 1u) << d.Name;
  EXPECT_EQ(names.size(), 23u);  // ten digits, six other keys, five selectors, retry and quit
}

}  // namespace
}  // namespace tanrelo::directrix
