// The drawing area and the text strip as the learner drives them: the grid at
// each zoom, the worked example, the path and the hits, the texts, and what a
// click draws before the conditions are complete.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "FormDriver.h"

namespace tanrelo {
namespace {

using test::BoxShows;
using test::ColourNear;
using test::IsBlank;
using test::MarkPixels;
using test::PixelIs;
using test::Press;
using test::U;

constexpr int kSide = 660;
constexpr int kCentre = 330;

// The pixel column (or row) of grid line i at a view span: the plane
// coordinate i at 660 / span pixels per unit from the centre, rounded half
// away from zero.
int GridPixel(int i, int span) {
  const double at = kCentre + static_cast<double>(kSide) * i / span;
  return static_cast<int>(at < 0 ? -std::floor(-at + 0.5) : std::floor(at + 0.5));
}

std::set<int> GridPixels(int span) {
  std::set<int> at;
  for (int i = -span; i <= span; ++i) {
    const int p = GridPixel(i, span);
    if (p >= 0 && p < kSide) at.insert(p);
  }
  return at;
}

// Checks the whole picture of an empty plane: every pixel of a row and of a
// column that no grid line runs along, the border, and every crossing of a
// grid line with an axis.
void ExpectEmptyGrid(const QImage& img, int span) {
  ASSERT_EQ(img.size(), QSize(kSide, kSide));
  const std::set<int> lines = GridPixels(span);
  const int free = 10;  // no grid line at any span runs along row or column 10
  ASSERT_EQ(lines.count(free), 0u);

  std::vector<std::string> wrong;
  auto check = [&](int x, int y, TColor c) {
    if (!test::Same(img.pixelColor(x, y), c) && wrong.size() < 8) {
      wrong.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + test::Rgb(img.pixelColor(x, y)));
    }
  };
  for (int p = 0; p < kSide; ++p) {
    const TColor across =
        p == kCentre ? clBlack : (lines.count(p) != 0 || p == 0 || p == kSide - 1) ? clSilver : clWhite;
    check(p, free, across);  // the verticals, seen along a row
    check(free, p, across);  // the horizontals, seen along a column
    // The border, where an axis does not run over it.
    const TColor edge = p == kCentre ? clBlack : clSilver;
    check(p, 0, edge);
    check(p, kSide - 1, edge);
    check(0, p, edge);
    check(kSide - 1, p, edge);
  }
  // A crossing belongs to the later pass: silver right of and below the
  // origin, black left of and above it.
  for (int p : lines) {
    if (p == kCentre) continue;
    check(p, kCentre, p > kCentre ? clSilver : clBlack);
    check(kCentre, p, p > kCentre ? clSilver : clBlack);
  }
  check(kCentre, kCentre, clBlack);
  EXPECT_TRUE(wrong.empty()) << "span " << span << ": " << testing::PrintToString(wrong);
  EXPECT_EQ(test::CountOf(img, clMaroon), 0);
  EXPECT_EQ(test::CountOf(img, clFuchsia), 0);
  EXPECT_EQ(test::CountOf(img, clYellow), 0);
}

using DrawingArea = test::ShownForm;

TEST_F(DrawingArea, GridFollowsTheZoomScrollBar) {
  // Right after the start: span 20, lines 33 pixels apart, verticals x = -10..9.
  ASSERT_EQ(State().ViewSpan, 20);
  EXPECT_EQ(GridPixels(20).size(), 20u);
  EXPECT_EQ(GridPixels(20).count(kCentre + 33), 1u);
  ExpectEmptyGrid(Drawing(), 20);
  EXPECT_TRUE(IsBlank(Strip(), test::kStrip));

  ASSERT_EQ(QApplication::focusWidget(), Form().ScrollBar1);
  struct Case {
    Qt::Key key;
    int position;
    int span;
    std::set<int> someColumns;
    std::size_t columns;
  } const cases[] = {
      {Qt::Key_Home, 0, 36, {0, 293, 312, 348, 367, 642}, 36},  // lines 18 1/3 apart, x = -18..17
      {Qt::Key_End, 100, 4, {0, 165, 330, 495}, 4},              // lines 165 apart, x = -2..1
      {Qt::Key_Left, 99, 4, {0, 165, 330, 495}, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.position);
    test::Type(&Form(), k.key);
    EXPECT_EQ(Form().ScrollBar1->value(), k.position);
    EXPECT_EQ(State().ViewSpan, k.span);
    const std::set<int> lines = GridPixels(k.span);
    EXPECT_EQ(lines.size(), k.columns);
    for (int c : k.someColumns) EXPECT_EQ(lines.count(c), 1u) << c;
    ExpectEmptyGrid(Drawing(), k.span);
  }
}

TEST_F(DrawingArea, WorkedExampleHitThenMiss) {
  test::EnterWorkedExample(Form());
  ASSERT_EQ(State().KyoriState, 9);
  ASSERT_EQ(State().F1, (TRealPoint{-3.0f, 0.0f}));
  ASSERT_EQ(State().F2, (TRealPoint{3.0f, 0.0f}));
  // The confirmation: grid and the two fixed points only, a blank strip.
  EXPECT_EQ(MarkPixels(Drawing(), {231, 330}), 5);
  EXPECT_EQ(MarkPixels(Drawing(), {429, 330}), 5);
  EXPECT_EQ(test::CountOf(Drawing(), clMaroon), 10);
  EXPECT_TRUE(IsBlank(Strip(), test::kStrip));

  ClickArea(330, 198);
  EXPECT_EQ(State().Zanzo[0], (TRealPoint{0.0f, 4.0f}));
  EXPECT_EQ(State().PointSet, 1);
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_EQ(State().Zanzo[1], (TRealPoint{0.0f, 4.0f}));
  EXPECT_EQ(State().PointText, "(0.00 , 4.00)");
  // The path runs over the dots, so each dot keeps the arms the path does
  // not cross: below F1 and F2, above P.
  for (QPoint arm : {QPoint(231, 331), QPoint(230, 330), QPoint(429, 331), QPoint(430, 330), QPoint(330, 197)}) {
    EXPECT_TRUE(PixelIs(Drawing(), arm.x(), arm.y(), clMaroon));
  }
  for (QPoint on : {QPoint(231, 330), QPoint(330, 198), QPoint(429, 330)}) {
    EXPECT_TRUE(PixelIs(Drawing(), on.x(), on.y(), clFuchsia));
  }
  EXPECT_TRUE(ColourNear(Drawing(), 280, 264, clFuchsia));
  EXPECT_TRUE(ColourNear(Drawing(), 380, 264, clFuchsia));
  EXPECT_EQ(test::CountOf(Drawing(), clYellow), 0);
  EXPECT_TRUE(BoxShows(Form(), test::kPointBox, U(u"\u70B9\uFF30 (0.00 , 4.00)"), clRed));
  EXPECT_TRUE(BoxShows(Form(), test::kResultBox, U(u"\u8DDD\u96E2\u306E\u548C\uFF1D10.00 \u8AA4\u5DEE\uFF1D0.00"),
                       clPurple));
  EXPECT_TRUE(IsBlank(Strip(), test::kGap));
  // What is on the screen is what was drawn, and showing it is no repaint of
  // its own: the hit stays single. The drawing area takes no focus.
  QTest::qWait(50);
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_EQ(test::Shown(Form().PaintBox1, Form().PaintBox1->rect()), Drawing());
  EXPECT_EQ(test::Shown(Form().ClientArea, test::kStrip), Strip().copy(test::kStrip));
  EXPECT_EQ(QApplication::focusWidget(), test::KeyOf(Form(), U(u"\u6C7A\u5B9A")));

  ClickArea(330, 210);
  EXPECT_EQ(State().Zanzo[0].X, 0.0f);
  EXPECT_FLOAT_EQ(State().Zanzo[0].Y, 3.6363637f);
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_EQ(State().PointText, "(0.00 , 3.64)");
  EXPECT_EQ(MarkPixels(Drawing(), {330, 198}), 5);  // the remembered hit, clear of the new path
  EXPECT_TRUE(PixelIs(Drawing(), 330, 209, clMaroon));
  EXPECT_TRUE(ColourNear(Drawing(), 280, 270, clYellow));
  EXPECT_TRUE(ColourNear(Drawing(), 380, 270, clYellow));
  EXPECT_EQ(test::CountOf(Drawing(), clFuchsia), 0);
  EXPECT_TRUE(BoxShows(Form(), test::kPointBox, U(u"\u70B9\uFF30 (0.00 , 3.64)"), clRed));
  EXPECT_TRUE(BoxShows(Form(), test::kResultBox, U(u"\u8DDD\u96E2\u306E\u548C\uFF1D9.43 \u8AA4\u5DEE\uFF1D0.57"),
                       clPurple));
}

TEST_F(DrawingArea, EveryScrollNotificationRepaintsAndKeepsOneCopyOfTheHit) {
  test::EnterWorkedExample(Form());
  ClickArea(330, 198);
  ASSERT_EQ(State().ZanzoCount, 1);
  const QImage atTwenty = Drawing().copy();
  const QImage strip = Strip().copy();

  // Two notifications that end where they began.
  QTest::keyClick(Form().ScrollBar1, Qt::Key_Right);
  EXPECT_EQ(State().ViewSpan, 19);  // position 52
  QTest::keyClick(Form().ScrollBar1, Qt::Key_Left);
  EXPECT_EQ(State().ViewSpan, 20);
  EXPECT_EQ(State().ZanzoCount, 1);  // P is already the newest hit
  EXPECT_EQ(State().Zanzo[1], (TRealPoint{0.0f, 4.0f}));
  EXPECT_EQ(Drawing(), atTwenty);
  EXPECT_EQ(Strip(), strip);       // both texts written again with the same numbers

  // At span 36 the points keep their plane coordinates and move on screen.
  QTest::keyClick(Form().ScrollBar1, Qt::Key_Home);
  EXPECT_EQ(State().ViewSpan, 36);
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_TRUE(PixelIs(Drawing(), 275, 331, clMaroon));  // F1 (-3, 0)
  EXPECT_TRUE(PixelIs(Drawing(), 385, 331, clMaroon));  // F2 (3, 0)
  EXPECT_TRUE(PixelIs(Drawing(), 330, 256, clMaroon));  // P (0, 4), 73 1/3 pixels up
  EXPECT_TRUE(PixelIs(Drawing(), 330, 257, clFuchsia));
  EXPECT_TRUE(ColourNear(Drawing(), 302, 294, clFuchsia));
  EXPECT_EQ(Strip(), strip);
}

TEST_F(DrawingArea, ArrowsAndPagesStepTheZoomByOne) {
  ScrollBar* bar = Form().ScrollBar1;
  struct Case {
    const char* name;
    Qt::Key key;  // or, with Qt::Key_unknown, a click on the part
    QStyle::SubControl part;
    int position;
  } const cases[] = {
      {"Right", Qt::Key_Right, {}, 52},
      {"Left", Qt::Key_Left, {}, 51},
      {"Left", Qt::Key_Left, {}, 50},
      {"PageDown", Qt::Key_PageDown, {}, 51},
      {"PageUp", Qt::Key_PageUp, {}, 50},
      {"Down", Qt::Key_Down, {}, 51},
      {"Up", Qt::Key_Up, {}, 50},
      {"right arrow", Qt::Key_unknown, QStyle::SC_ScrollBarAddLine, 51},
      {"left arrow", Qt::Key_unknown, QStyle::SC_ScrollBarSubLine, 50},
      {"trough right of the thumb", Qt::Key_unknown, QStyle::SC_ScrollBarAddPage, 51},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QSignalSpy notifications(bar, &ScrollBar::scroll);
    if (k.key != Qt::Key_unknown) {
      QTest::keyClick(bar, k.key);
    } else {
      const QRect part = test::PartOf(bar, k.part);
      ASSERT_TRUE(part.isValid());
      QTest::mouseClick(bar, Qt::LeftButton, {}, part.center());
    }
    test::Settle();
    EXPECT_EQ(notifications.size(), 1);
    EXPECT_EQ(bar->value(), k.position);
    EXPECT_EQ(State().ViewSpan, PositiontoSpan(k.position));
    ExpectEmptyGrid(Drawing(), PositiontoSpan(k.position));
  }
}

TEST_F(DrawingArea, ExposingTheWindowAgainOnlyCopiesThePicture) {
  test::EnterWorkedExample(Form());
  ClickArea(330, 198);
  const QImage drawing = Drawing().copy();
  const QImage strip = Strip().copy();

  Form().showMinimized();
  test::Settle();
  Form().showNormal();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
  Form().hide();
  Form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
  Form().PaintBox1->repaint();
  Form().ClientArea->repaint();
  test::Settle();
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_EQ(Drawing(), drawing);
  EXPECT_EQ(test::Shown(Form().PaintBox1, Form().PaintBox1->rect()), drawing);
  EXPECT_EQ(test::Shown(Form().ClientArea, test::kStrip), strip.copy(test::kStrip));
}

// The picture is kept indexed and copied to the screen in blocks of eight
// pixels; an expose of any part, at any offset and width, shows exactly that
// part of the picture.
TEST_F(DrawingArea, ExposingAnyPartShowsThatPartOfThePicture) {
  test::EnterWorkedExample(Form());
  ClickArea(330, 198);
  ClickArea(330, 210);
  const QImage drawing = Drawing();
  const QRect parts[] = {{0, 0, 660, 1},  {3, 5, 37, 11},    {321, 190, 19, 17}, {325, 195, 9, 9},
                         {650, 640, 10, 20}, {0, 659, 660, 1}, {7, 0, 1, 660},    {1, 1, 658, 658}};
  for (const QRect& part : parts) {
    SCOPED_TRACE(std::to_string(part.x()) + "," + std::to_string(part.y()) + " " + std::to_string(part.width()) +
                 "x" + std::to_string(part.height()));
    EXPECT_EQ(test::Shown(Form().PaintBox1, part), drawing.copy(part));
  }
}

TEST_F(DrawingArea, ZoomingKeepsTheMemoryForNewHitsUntilAHundredDistinctOnesFillIt) {
  test::EnterWorkedExample(Form());
  ClickArea(330, 198);
  // A hundred and twenty notifications repaint with P unchanged.
  for (int i = 0; i < 60; ++i) {
    QTest::keyClick(Form().ScrollBar1, Qt::Key_Right);
    QTest::keyClick(Form().ScrollBar1, Qt::Key_Left);
  }
  EXPECT_EQ(State().ZanzoCount, 1);
  ASSERT_EQ(State().ViewSpan, 20);

  // A new hit after the zooming is still remembered.
  ClickArea(330, 462);  // (0, -4)
  EXPECT_EQ(State().ZanzoCount, 2);

  // Distinct hits, clicked row by row, until the memory is full.
  for (int y = 0; y < 660 && State().ZanzoCount < kZanzoCapacity; y += 3) {
    for (int x = 0; x < 660 && State().ZanzoCount < kZanzoCapacity; ++x) {
      Form().PaintBox1MouseDown(x, y);
    }
  }
  ASSERT_EQ(State().ZanzoCount, kZanzoCapacity);
  const TRealPoint hundredth = State().Zanzo[100];

  // A full memory: hits are still drawn in the hit colour, and not remembered.
  ClickArea(330, 198);
  EXPECT_EQ(State().ZanzoCount, kZanzoCapacity);
  EXPECT_EQ(State().Zanzo[100], hundredth);
  EXPECT_TRUE(PixelIs(Drawing(), 330, 198, clFuchsia));
  EXPECT_TRUE(ColourNear(Drawing(), 280, 264, clFuchsia));
}

TEST_F(DrawingArea, ConfirmingAgainForgetsTheHitsAndBlanksTheStrip) {
  test::EnterWorkedExample(Form());
  ClickArea(330, 198);
  ClickArea(330, 462);
  ASSERT_EQ(State().ZanzoCount, 2);

  Press(Form(), {u"\u6C7A\u5B9A"});
  EXPECT_EQ(State().ZanzoCount, 0);
  EXPECT_EQ(State().PointSet, 1);
  EXPECT_TRUE(IsBlank(Strip(), test::kStrip));
  // Only the grid and the two fixed points: neither P nor the old hits.
  EXPECT_EQ(test::CountOf(Drawing(), clMaroon), 10);
  EXPECT_EQ(MarkPixels(Drawing(), {231, 330}), 5);
  EXPECT_EQ(MarkPixels(Drawing(), {429, 330}), 5);
  EXPECT_EQ(test::CountOf(Drawing(), clFuchsia), 0);
  EXPECT_EQ(test::Shown(Form().ClientArea, test::kStrip), Strip().copy(test::kStrip));

  // The next click repaints everything.
  ClickArea(330, 198);
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_TRUE(BoxShows(Form(), test::kPointBox, U(u"\u70B9\uFF30 (0.00 , 4.00)"), clRed));
}

// Records the parts of a widget that it paints.
class PaintedParts : public QObject {
 public:
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

// What the drawing writes on the strip reaches the screen: the handler asks
// for the boxes it wrote to be painted again, once it has drawn.
TEST_F(DrawingArea, TheBoxesWrittenByAClickAndAConfirmationArePaintedAgain) {
  test::EnterWorkedExample(Form());
  PaintedParts parts;
  Form().ClientArea->installEventFilter(&parts);
  // (A child of the surface that overlaps the strip's corner is left out of
  // the surface's own paint; the boxes' centres are clear of it.)
  ClickArea(330, 198);
  EXPECT_TRUE(parts.painted.contains(test::kPointBox.center()));
  EXPECT_TRUE(parts.painted.contains(test::kResultBox.center()));
  EXPECT_FALSE(parts.painted.contains(test::kGap.center()));  // not written

  parts.painted = QRegion();
  test::Click(Form().BtnKettei);
  for (const QRect& box : {test::kPointBox, test::kGap, test::kResultBox}) {
    EXPECT_TRUE(parts.painted.contains(box.center()));
  }
  Form().ClientArea->removeEventFilter(&parts);
}

TEST_F(DrawingArea, DraggingTheThumbNotifiesEveryMoveAndTheRelease) {
  test::EnterWorkedExample(Form());
  ClickArea(330, 198);
  ASSERT_EQ(State().ZanzoCount, 1);

  ScrollBar* bar = Form().ScrollBar1;
  QSignalSpy notifications(bar, &ScrollBar::scroll);
  const QRect thumb = test::PartOf(bar, QStyle::SC_ScrollBarSlider);
  ASSERT_TRUE(thumb.isValid());

  QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
  QTest::mouseMove(bar, thumb.center() + QPoint(60, 0));
  QTest::mouseMove(bar, thumb.center() + QPoint(120, 0));
  const qsizetype moves = notifications.size();
  QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb.center() + QPoint(120, 0));
  test::Settle();

  ASSERT_GE(moves, 2);
  ASSERT_EQ(notifications.size(), moves + 1);  // the release is told too, at the final position
  EXPECT_EQ(notifications.last().at(0).toInt(), bar->value());
  EXPECT_GT(bar->value(), 51);
  EXPECT_EQ(State().ViewSpan, PositiontoSpan(bar->value()));
  EXPECT_EQ(State().ZanzoCount, 1);  // the hit is kept once, however many repaints
}

TEST_F(DrawingArea, EveryButtonAndModifierPlacesPLikeTheLeftButton) {
  test::EnterWorkedExample(Form());
  ClickArea(330, 198);
  const QImage leftClick = Drawing().copy();
  const QImage strip = Strip().copy();

  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
  } const cases[] = {
      {Qt::RightButton, {}},
      {Qt::MiddleButton, {}},
      {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.button));
    ClickArea(400, 400, Qt::LeftButton);  // a miss first, so the hit below has work to do
    ASSERT_EQ(State().ZanzoCount, 1);
    ClickArea(330, 198, k.button, k.modifiers);
    EXPECT_EQ(State().Zanzo[0], (TRealPoint{0.0f, 4.0f}));
    EXPECT_EQ(State().ZanzoCount, 1);  // already the newest hit
    EXPECT_EQ(State().PointText, "(0.00 , 4.00)");
    EXPECT_EQ(Drawing(), leftClick);
    EXPECT_EQ(Strip(), strip);
  }
}

TEST_F(DrawingArea, DoubleClickPlacesPTwiceAndRemembersItOnce) {
  test::EnterWorkedExample(Form());
  QWidget* top = &Form();
  QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, Form().PaintBox1->mapTo(top, QPoint(330, 198)));
  test::Settle();
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_EQ(State().Zanzo[1], (TRealPoint{0.0f, 4.0f}));
}

TEST_F(DrawingArea, ClickBeforeBothPointsAreEnteredDrawsNoLocusTest) {
  // Before the first confirmation F1 and F2 sit at the origin; a point is
  // drawn as soon as both its coordinates are typed.
  struct Case {
    const char* name;
    std::vector<const char16_t*> keys;
    bool originMarked;
  } const cases[] = {
      {"nothing typed", {}, false},
      {"F1 typed", {u"\uFF11", u"SbnY1Zahyo", u"\uFF12"}, true},
      {"F2 and F1's X typed", {u"\uFF11", u"SbnX2Zahyo", u"\uFF13", u"SbnY2Zahyo", u"\uFF14"}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ShowAt(QSize(1017, 713));
    for (const char16_t* key : k.keys) Press(Form(), {key});
    const QImage strip = Strip().copy();

    ClickArea(400, 250);
    EXPECT_EQ(State().PointSet, 1);
    EXPECT_EQ(MarkPixels(Drawing(), {400, 250}), 5);
    EXPECT_EQ(MarkPixels(Drawing(), {kCentre, kCentre}), k.originMarked ? 5 : 0);
    EXPECT_EQ(test::CountOf(Drawing(), clFuchsia), 0);
    EXPECT_EQ(test::CountOf(Drawing(), clYellow), 0);
    EXPECT_EQ(State().ZanzoCount, 0);
    EXPECT_EQ(Strip(), strip);
  }
}

TEST_F(DrawingArea, FreshRunWithAllCoordinatesTypedMakesEveryClickAHit) {
  // No kind of target and no target: mode 0 is a difference, the target 0,
  // and F1 = F2 = the origin, so both distances are equal.
  Press(Form(), {u"\uFF11", u"SbnY1Zahyo", u"\uFF12", u"SbnX2Zahyo", u"\uFF13", u"SbnY2Zahyo", u"\uFF14"});
  ASSERT_EQ(State().KyoriMode, 0);

  ClickArea(400, 250);
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_EQ(State().PointText, "(2.12 , 2.42)");
  EXPECT_TRUE(PixelIs(Drawing(), kCentre, kCentre, clFuchsia));  // the path leaves the origin and comes back
  EXPECT_TRUE(PixelIs(Drawing(), 400, 250, clFuchsia));
  EXPECT_TRUE(ColourNear(Drawing(), 365, 290, clFuchsia));
  EXPECT_TRUE(PixelIs(Drawing(), kCentre, kCentre + 1, clMaroon));
  EXPECT_TRUE(BoxShows(Form(), test::kPointBox, U(u"\u70B9\uFF30 (2.12 , 2.42)"), clRed));
  EXPECT_TRUE(BoxShows(Form(), test::kResultBox, U(u"\u8DDD\u96E2\u306E\u5DEE\uFF1D0.00 \u8AA4\u5DEE\uFF1D0.00"),
                       clPurple));

  ClickArea(100, 600);
  EXPECT_EQ(State().ZanzoCount, 2);
  EXPECT_EQ(MarkPixels(Drawing(), {400, 250}), 5);  // the first hit, remembered
}

}  // namespace
}  // namespace tanrelo
