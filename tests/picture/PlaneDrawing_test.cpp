// TPlaneDrawing: the exercise drawn on a picture, with the text strip's
// writes recorded, for the worked example at ViewSpan 20 on the 660-pixel
// area: F1 (-3, 0), F2 (3, 0), the sum 10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/PlaneDrawing.h"

#include "RecordedStrip.h"

namespace tanrelo {
namespace {

using picture_tests::RecordedStrip;

class WorkedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    exercise.Syokika(51);  // ViewSpan 20
    exercise.BtnMinusClick();
    exercise.Digit(3);
    exercise.Click(Sbn::Y1Zahyo);
    exercise.Digit(0);
    exercise.Click(Sbn::X2Zahyo);
    exercise.Digit(3);
    exercise.Click(Sbn::Y2Zahyo);
    exercise.Digit(0);
    exercise.Click(Sbn::Kyori);
    exercise.BtnKyoriWaClick("和＝");
    exercise.Digit(1);
    exercise.Digit(0);
    ASSERT_EQ(drawing.BtnKetteiClick(), Kettei::Fixed);
  }

  std::vector<TPoint> Marks() {
    std::vector<TPoint> marks;
    for (std::int32_t y = 1; y + 1 < picture.Height(); ++y) {
      for (std::int32_t x = 1; x + 1 < picture.Width(); ++x) {
        // The centre of a plus of five maroon pixels.
        if (picture.Pixel(x, y) == clMaroon && picture.Pixel(x - 1, y) == clMaroon &&
            picture.Pixel(x + 1, y) == clMaroon && picture.Pixel(x, y - 1) == clMaroon &&
            picture.Pixel(x, y + 1) == clMaroon) {
          marks.push_back({x, y});
        }
      }
    }
    return marks;
  }

  Exercise exercise;
  TPicture picture{660, 660, clWhite};
  RecordedStrip strip;
  TPlaneDrawing drawing{exercise, picture, strip};
};

TEST_F(WorkedExample, ConfirmingDrawsTheGridAndBothFixedPointsAndClearsTheStrip) {
  EXPECT_EQ(exercise.State.F1, (TRealPoint{-3.0f, 0.0f}));
  EXPECT_EQ(strip.writes, std::vector<std::string>{"other strip "});
  EXPECT_EQ(Marks(), (std::vector<TPoint>{{231, 330}, {429, 330}}));
  EXPECT_EQ(picture.Pixel(0, 0), clSilver);        // the border
  EXPECT_EQ(picture.Pixel(330, 10), clBlack);      // the y axis
  EXPECT_EQ(picture.Pixel(363, 10), clSilver);     // x = 1
  EXPECT_EQ(picture.Pixel(340, 10), clWhite);      // paper between the lines
  EXPECT_EQ(picture.Pixel(363, 330), clSilver);    // right of the origin the grid line's later pass wins
  EXPECT_EQ(picture.Pixel(297, 330), clBlack);     // left of it the axis's
}

TEST_F(WorkedExample, AHitDrawsAFuchsiaPathWritesBothBoxesAndIsRemembered) {
  strip.writes.clear();
  drawing.PaintBox1MouseDown(330, 198);
  EXPECT_EQ(exercise.State.Zanzo[0], (TRealPoint{0.0f, 4.0f}));
  EXPECT_EQ(strip.writes, (std::vector<std::string>{"purple result 距離の和＝10.00 誤差＝0.00",
                                                    "red point 点Ｐ (0.00 , 4.00)"}));
  EXPECT_EQ(exercise.State.PointText, "(0.00 , 4.00)");
  EXPECT_EQ(exercise.State.ZanzoCount, 1);
  EXPECT_EQ(picture.Pen.Color, clFuchsia);
  EXPECT_EQ(picture.PenPos(), (TPoint{429, 330}));
  EXPECT_EQ(picture.Pixel(279, 266), clFuchsia);  // on F1-P, which runs 3 across for 4 up
  EXPECT_EQ(picture.Pixel(378, 262), clFuchsia);  // on P-F2
  EXPECT_EQ(picture.Pixel(330, 198), clFuchsia);  // the path is drawn over P's dot
  EXPECT_EQ(picture.Pixel(330, 199), clMaroon);

  // A repaint of the same state does not remember the hit again.
  drawing.ScrollBar1Scroll(51);
  EXPECT_EQ(exercise.State.ZanzoCount, 1);
}

TEST_F(WorkedExample, AMissDrawsAYellowPathAndRemembersNothing) {
  drawing.PaintBox1MouseDown(330, 210);
  EXPECT_EQ(strip.writes.back(), "red point 点Ｐ (0.00 , 3.64)");
  EXPECT_EQ(strip.writes[strip.writes.size() - 2], "purple result 距離の和＝9.43 誤差＝0.57");
  EXPECT_EQ(exercise.State.ZanzoCount, 0);
  EXPECT_EQ(picture.Pixel(264, 290), clYellow);  // on F1-P, 33 across for 40 up
}

TEST_F(WorkedExample, ZoomingRedrawsAtTheNewSpanWithThePointsKeptInPlaneUnits) {
  drawing.PaintBox1MouseDown(330, 198);
  drawing.ScrollBar1Scroll(100);  // ViewSpan 4: 165 pixels a unit
  EXPECT_EQ(exercise.State.ViewSpan, 4);
  EXPECT_EQ(picture.Pixel(495, 10), clSilver);  // x = 1
  EXPECT_EQ(picture.Pixel(496, 10), clWhite);
  // P (0, 4) is at row -330, off the area; F1 and F2 at columns -165 and 825.
  EXPECT_EQ(Marks(), std::vector<TPoint>{});
  EXPECT_EQ(exercise.State.ZanzoCount, 1);
}

TEST_F(WorkedExample, ARepaintBeforeTheFixedPointsAreEnteredLeavesTheStripAlone) {
  exercise.Syokika(51);
  strip.writes.clear();
  drawing.PaintBox1MouseDown(330, 198);
  EXPECT_EQ(strip.writes, std::vector<std::string>{});
  EXPECT_EQ(Marks(), (std::vector<TPoint>{{330, 198}}));
}

}  // namespace
}  // namespace tanrelo
