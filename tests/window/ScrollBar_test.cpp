// ScrollBar: the zoom bar's notifications as the mouse works it, and its
// context menu in Japanese.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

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

}  // namespace
}  // namespace tanrelo
