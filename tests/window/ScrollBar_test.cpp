// ScrollBar: the zoom bar's notifications as the mouse works it, its context
// menu in Japanese, and its parts as wide as the form's design makes them.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "FormDriver.h"
#include "window/ScrollBar.h"

namespace tanrelo {
namespace {

// The zoom bar as the form has it: 569 x 17, 0..100 by ones, at 51.
void Design(ScrollBar& bar) {
  bar.setRange(0, 100);
  bar.setSingleStep(1);
  bar.setPageStep(1);
  bar.setValue(51);
  bar.resize(569, 17);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
}

// Holding the trough pages towards the pointer until the thumb's middle
// reaches it, and says so with its last notification; while the button is
// still held, nothing more is notified.
TEST(ScrollBar, AHeldTroughStopsAtThePointerAndThenKeepsQuiet) {
  struct Case {
    int x;
    int stop;
  };
  // Measured on the program: the form's x 250 and 480 are the bar's 202 and 432.
  for (const Case c : {Case{202, 34}, Case{432, 79}}) {
    ScrollBar bar;
    Design(bar);
    QSignalSpy scrolls(&bar, &ScrollBar::scroll);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 8));
    QTRY_COMPARE_WITH_TIMEOUT(bar.sliderPosition(), c.stop, 5000);
    QTest::qWait(120);
    ASSERT_FALSE(scrolls.isEmpty());
    EXPECT_EQ(scrolls.last().at(0).toInt(), c.stop) << c.x;
    const auto told = scrolls.count();
    QTest::qWait(300);
    EXPECT_EQ(scrolls.count(), told) << "notified while held at the stop, x " << c.x;
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 8));
  }
}

TEST(ScrollBar, ItsContextMenuIsJapanese) {
  ScrollBar bar;
  Design(bar);
  QStringList items;
  QTimer::singleShot(0, [&items] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator()) items << a->text();
    }
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 8), bar.mapToGlobal(QPoint(100, 8)));
  QApplication::sendEvent(&bar, &event);
  ASSERT_EQ(items.size(), 7) << items.join(QStringLiteral(", ")).toStdString();
  for (const QString& item : items) {
    for (QChar ch : item) EXPECT_FALSE(ch.isLetter() && ch.unicode() < 0x80) << item.toStdString();
  }
}

// The form's zoom bar, built from the design: its arrows and its thumb are as
// wide as the design's arrowWidth and thumbWidth (the page's control table
// carries the same two numbers), wherever the thumb stands.
TEST(ScrollBar, TheFormsBarHasTheDesignsArrowAndThumbWidths) {
  TQuorvel_Form form;
  form.resize(1017, 713);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ScrollBar* bar = form.ScrollBar1;
  ASSERT_EQ(bar->size(), QSize(569, 17));
  EXPECT_EQ(bar->property("arrowWidth").toInt(), 14);
  EXPECT_EQ(bar->property("thumbWidth").toInt(), 26);
  struct Case {
    int position;
    int thumbLeft;  // -1: anywhere between the arrows
  };
  for (const Case c : {Case{0, 14}, Case{51, -1}, Case{100, 569 - 14 - 26}}) {
    SCOPED_TRACE(c.position);
    bar->setSliderPosition(c.position);
    EXPECT_EQ(test::PartOf(bar, QStyle::SC_ScrollBarSubLine), QRect(0, 0, 14, 17));
    EXPECT_EQ(test::PartOf(bar, QStyle::SC_ScrollBarAddLine), QRect(569 - 14, 0, 14, 17));
    const QRect thumb = test::PartOf(bar, QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(thumb.size(), QSize(26, 17));
    if (c.thumbLeft >= 0) {
      EXPECT_EQ(thumb.left(), c.thumbLeft);
    }
    EXPECT_GE(thumb.left(), 14);
    EXPECT_LE(thumb.right(), 569 - 14 - 1);
  }
}

// Any widths given to a bar are the widths of its parts, drawn and hit:
// the style's own (14 and 26 in Qt's Fusion) are no more than a default.
TEST(ScrollBar, ItsPartsTakeTheWidthsItIsGiven) {
  struct Case {
    int arrow;
    int thumb;
  };
  for (const Case c : {Case{14, 26}, Case{20, 40}, Case{9, 60}}) {
    SCOPED_TRACE(testing::Message() << "arrow " << c.arrow << ", thumb " << c.thumb);
    ScrollBar bar;
    bar.setProperty("arrowWidth", c.arrow);
    bar.setProperty("thumbWidth", c.thumb);
    Design(bar);
    bar.setSliderPosition(0);
    EXPECT_EQ(test::PartOf(&bar, QStyle::SC_ScrollBarSubLine), QRect(0, 0, c.arrow, 17));
    EXPECT_EQ(test::PartOf(&bar, QStyle::SC_ScrollBarAddLine), QRect(569 - c.arrow, 0, c.arrow, 17));
    EXPECT_EQ(test::PartOf(&bar, QStyle::SC_ScrollBarSlider), QRect(c.arrow, 0, c.thumb, 17));
    // A click just inside the thumb's right edge takes the thumb, not the trough.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(c.arrow + c.thumb - 2, 8));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(c.arrow + c.thumb - 2, 8));
    EXPECT_EQ(bar.sliderPosition(), 0);
    // And the arrow's inner edge is the arrow.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(569 - c.arrow, 8));
    EXPECT_EQ(bar.sliderPosition(), 1);
  }
}

}  // namespace
}  // namespace tanrelo
