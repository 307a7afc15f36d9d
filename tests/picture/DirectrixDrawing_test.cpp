// TDirectrixDrawing: the focus-and-directrix exercise drawn on a picture,
// with the text strip's writes recorded. A small picture is compared pixel
// by pixel with a drawn reference; the worked example runs at ViewSpan 20 on
// the 660-pixel area.
#include "picture/DirectrixDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercise/DirectrixLocus.h"

#include "RecordedStrip.h"

namespace tanrelo::directrix {
namespace {

using picture_tests::RecordedStrip;

// Types F (x, y), the horizontal line y＝k and e (whole digit, then the
// digit after the point, or -1 for none) on the keypad.
void TypeY(Exercise& x, int digit, bool minus) {
  if (minus) x.BtnMinusClick();
  x.Digit(digit);
}

void TypeConditions(Exercise& x, int fx, int fy, int k, int whole, int tenth) {
  x.Click(Sbn::XZahyo);
  x.BtnKesuClick();
  TypeY(x, fx < 0 ? -fx : fx, fx < 0);
  x.Click(Sbn::YZahyo);
  TypeY(x, fy < 0 ? -fy : fy, fy < 0);
  x.Click(Sbn::Sen);
  x.BtnSenYClick();
  TypeY(x, k < 0 ? -k : k, k < 0);
  x.Click(Sbn::Risinritu);
  x.BtnKesuClick();
  x.Digit(whole);
  if (tenth >= 0) {
    x.BtnDotClick();
    x.Digit(tenth);
  }
}

// The picture as one character a pixel: . white, + silver, # black,
// m maroon, f fuchsia, y yellow, N navy, A amber, S sky.
std::string Drawn(const TPicture& picture) {
  std::string out;
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const TColor c = picture.Pixel(x, y);
      out += c == clWhite    ? '.'
             : c == clSilver ? '+'
             : c == clBlack  ? '#'
             : c == clMaroon ? 'm'
             : c == clFuchsia ? 'f'
             : c == clYellow  ? 'y'
             : c == clNavy    ? 'N'
             : c == clAmber   ? 'A'
             : c == clSky     ? 'S'
                              : '?';
    }
    out += '\n';
  }
  return out;
}

// A 40-pixel area at ViewSpan 4: ten pixels a unit, the origin at (20, 20).
// F (1, 0), ℓ y＝−1, and one exact hit for each of e 1, 0.5 and 2, then a miss.
TEST(DirectrixPicture, LineFocusPathAndLayersPixelByPixel) {
  Exercise exercise;
  TPicture picture{40, 40, clWhite};
  RecordedStrip strip{kResultBox};
  TDirectrixDrawing drawing{exercise, picture, strip};
  exercise.Syokika(100);
  ASSERT_EQ(exercise.State.ViewSpan, 4);

  TypeConditions(exercise, 1, 0, -1, 1, -1);
  ASSERT_EQ(drawing.BtnKetteiClick(), Kettei::Fixed);
  drawing.PaintBox1MouseDown(10, 5);  // (-1, 1.5): PF = PD = 2.5
  TypeConditions(exercise, 1, 0, -1, 0, 5);
  ASSERT_EQ(drawing.BtnKetteiClick(), Kettei::Fixed);
  drawing.PaintBox1MouseDown(25, 20);  // (0.5, 0): PF 0.5, PD 1
  TypeConditions(exercise, 1, 0, -1, 2, -1);
  ASSERT_EQ(drawing.BtnKetteiClick(), Kettei::Fixed);
  drawing.PaintBox1MouseDown(10, 20);  // (-1, 0): PF 2, PD 1
  drawing.PaintBox1MouseDown(35, 10);  // (1.5, 1): PF 1.12, e·PD 4, a miss
  ASSERT_EQ(exercise.State.LayerCount, 3);

  // The navy hit of e 1 at (10, 5), the amber one of e 0.5 at (25, 20), the
  // sky one of e 2 at (10, 20); F at (30, 20) on the x axis; ℓ along row 30
  // over the grid line; P at (35, 10), and the yellow path from F's centre
  // up to P and straight down to D (35, 30), over ℓ.
  const std::string expected =
      "++++++++++++++++++++#+++++++++++++++++++\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........N.........#.........+........+\n"
      "+........NNN........#.........+........+\n"
      "+.........N.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+....m...+\n"
      "++++++++++++++++++++#+++++++++++++mym+++\n"
      "+.........+.........#.........+....y...+\n"
      "+.........+.........#.........+...yy...+\n"
      "+.........+.........#.........+...yy...+\n"
      "+.........+.........#.........+..y.y...+\n"
      "+.........+.........#.........+..y.y...+\n"
      "+.........+.........#.........+.y..y...+\n"
      "+.........+.........#.........+.y..y...+\n"
      "+.........+.........#.........+y...y...+\n"
      "+.........S.........#....A....my...y...+\n"
      "#########SSS############AAA##mym###y####\n"
      "+.........S.........#....A....m....y...+\n"
      "+.........+.........#.........+....y...+\n"
      "+.........+.........#.........+....y...+\n"
      "+.........+.........#.........+....y...+\n"
      "+.........+.........#.........+....y...+\n"
      "+.........+.........#.........+....y...+\n"
      "+.........+.........#.........+....y...+\n"
      "+.........+.........#.........+....y...+\n"
      "+.........+.........#.........+....y...+\n"
      "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmymmmm\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "+.........+.........#.........+........+\n"
      "++++++++++++++++++++#+++++++++++++++++++\n";
  EXPECT_EQ(Drawn(picture), expected);
  EXPECT_EQ(strip.writes.back(), "red point 点Ｐ (1.50 , 1.00)");
}

class DirectrixWorkedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    exercise.Syokika(51);  // ViewSpan 20: 33 pixels a unit, the origin at (330, 330)
    TypeConditions(exercise, 0, 2, -2, 1, -1);
    ASSERT_EQ(drawing.BtnKetteiClick(), Kettei::Fixed);
  }

  // Confirms a new e, keeping F and ℓ.
  void NewE(int whole, int tenth) {
    exercise.Click(Sbn::Risinritu);
    exercise.BtnKesuClick();
    exercise.Digit(whole);
    if (tenth >= 0) {
      exercise.BtnDotClick();
      exercise.Digit(tenth);
    }
    ASSERT_EQ(drawing.BtnKetteiClick(), Kettei::Fixed);
  }

  // Whether a plus of five pixels of the colour is centred on (x, y).
  bool Mark(std::int32_t x, std::int32_t y, TColor c) const {
    return picture.Pixel(x, y) == c && picture.Pixel(x - 1, y) == c && picture.Pixel(x + 1, y) == c &&
           picture.Pixel(x, y - 1) == c && picture.Pixel(x, y + 1) == c;
  }

  Exercise exercise;
  TPicture picture{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  RecordedStrip strip{kResultBox};
  TDirectrixDrawing drawing{exercise, picture, strip};
};

TEST_F(DirectrixWorkedExample, ConfirmingDrawsTheGridTheLineAndFAndClearsTheStrip) {
  EXPECT_EQ(strip.writes, std::vector<std::string>{"other strip "});
  EXPECT_TRUE(Mark(330, 264, clMaroon));  // F (0, 2)
  for (std::int32_t x : {0, 100, 329, 331, 659}) EXPECT_EQ(picture.Pixel(x, 396), clMaroon) << x;  // ℓ y = −2
  EXPECT_EQ(picture.Pixel(330, 396), clMaroon);  // over the y axis too
  EXPECT_EQ(picture.Pixel(100, 363), clSilver);  // y = −1
  EXPECT_EQ(picture.Pixel(100, 330), clBlack);   // the x axis
}

// The parabola y = x²/8 found at (4, 2), then e 0.5 and e 2 on the same
// picture, each hit kept in its layer's colour.
TEST_F(DirectrixWorkedExample, TheThreeCurvesHitsStayInTheirColours) {
  strip.writes.clear();
  drawing.PaintBox1MouseDown(462, 264);  // (4, 2)
  EXPECT_EQ(exercise.State.P, (TRealPoint{4.0f, 2.0f}));
  EXPECT_EQ(strip.writes, (std::vector<std::string>{"purple result ＰＦ＝4.00 ｅ×ＰＤ＝4.00 誤差＝0.00",
                                                    "red point 点Ｐ (4.00 , 2.00)"}));
  EXPECT_EQ(picture.Pen.Color, clFuchsia);
  EXPECT_EQ(picture.PenPos(), (TPoint{462, 396}));  // D (4, −2)
  EXPECT_EQ(picture.Pixel(400, 264), clFuchsia);    // on F-P
  EXPECT_EQ(picture.Pixel(462, 350), clFuchsia);    // on P-D
  EXPECT_EQ(exercise.State.Layers[0].ZanzoCount, 1);

  NewE(0, 5);  // the ellipse: (0, 6), PF 4, PD 8
  EXPECT_TRUE(Mark(462, 264, clNavy));  // the kept hit, drawn on confirming
  drawing.PaintBox1MouseDown(330, 132);
  EXPECT_EQ(strip.writes.end()[-2], "purple result ＰＦ＝4.00 ｅ×ＰＤ＝4.00 誤差＝0.00");

  NewE(2, -1);  // the hyperbola: (0, −6), PF 8, PD 4
  drawing.PaintBox1MouseDown(330, 528);
  EXPECT_EQ(strip.writes.end()[-2], "purple result ＰＦ＝8.00 ｅ×ＰＤ＝8.00 誤差＝0.00");

  drawing.PaintBox1MouseDown(600, 600);  // a miss, away from the marks
  EXPECT_EQ(picture.Pen.Color, clYellow);
  EXPECT_EQ(exercise.State.LayerCount, 3);
  EXPECT_TRUE(Mark(462, 264, clNavy));   // e 1
  EXPECT_TRUE(Mark(330, 132, clAmber));  // e 0.5
  EXPECT_TRUE(Mark(330, 528, clSky));    // e 2
  EXPECT_EQ(picture.Pixel(329, 264), clMaroon);  // F, whose centre the path starts on

  // A zoom repaints every layer at the new span: ViewSpan 36, 18.33 pixels a unit.
  drawing.ScrollBar1Scroll(0);
  ASSERT_EQ(exercise.State.ViewSpan, 36);
  EXPECT_TRUE(Mark(403, 293, clNavy));
  EXPECT_TRUE(Mark(330, 220, clAmber));
  EXPECT_TRUE(Mark(330, 440, clSky));
}

TEST_F(DirectrixWorkedExample, AMissDrawsAYellowPathToTheLineAndRemembersNothing) {
  drawing.PaintBox1MouseDown(330, 297);  // (0, 1): PF 1, PD 3
  EXPECT_EQ(strip.writes.end()[-2], "purple result ＰＦ＝1.00 ｅ×ＰＤ＝3.00 誤差＝2.00");
  EXPECT_EQ(picture.Pixel(330, 380), clYellow);  // P-D, straight down to ℓ
  EXPECT_EQ(exercise.State.Layers[0].ZanzoCount, 0);
}

// The foot of the perpendicular on either kind of line.
TEST(DirectrixPicture, TheFootLiesOnTheLineStraightAcrossFromP) {
  EXPECT_EQ(Ashi(TSen{kSenX, 3.0f}, TRealPoint{-1.5f, 2.0f}), (TRealPoint{3.0f, 2.0f}));
  EXPECT_EQ(Ashi(TSen{kSenY, -2.0f}, TRealPoint{-1.5f, 2.0f}), (TRealPoint{-1.5f, -2.0f}));
}

}  // namespace
}  // namespace tanrelo::directrix
