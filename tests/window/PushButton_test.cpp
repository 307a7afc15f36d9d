// PushButton: Space and Enter click the focused button once per press,
// however the window system reports a key that is held down.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <vector>

#include "window/PushButton.h"

namespace tanrelo {
namespace {

// One key event as a window system delivers it: press or release, whether
// it is marked as a repeat, and its time stamp in ms (0: none).
struct Key {
  bool press;
  bool autoRepeat;
  quint64 at;
};

int ClicksAfter(Qt::Key key, const std::vector<Key>& events) {
  PushButton button;
  button.show();
  button.setFocus();
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
  for (const Key& k : events) {
    QKeyEvent e(k.press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, text, k.autoRepeat);
    e.setTimestamp(k.at);
    QApplication::sendEvent(&button, &e);
  }
  QTest::qWait(150);  // longer than a release waits for a repeat's press
  return static_cast<int>(clicks.count());
}

TEST(PushButton, AHeldKeyClicksOnceAndEachPressOnce) {
  // X's auto-repeat of a held key: release and press pairs of one moment,
  // which Qt may leave unmarked.
  const std::vector<Key> heldOnX = {{true, false, 1000}, {false, false, 1660}, {true, false, 1660},
                                    {false, false, 1700}, {true, false, 1701}, {false, false, 1740},
                                    {true, false, 1740}, {false, false, 2000}};
  // The same, marked as repeats (Wayland, or X when Qt sees them).
  const std::vector<Key> heldMarked = {{true, false, 1000}, {false, true, 1660}, {true, true, 1660},
                                       {false, true, 1700}, {true, true, 1700}, {false, false, 2000}};
  // A quick double tap: two presses 40 ms apart are two presses.
  const std::vector<Key> doubleTap = {{true, false, 1000}, {false, false, 1080}, {true, false, 1120},
                                      {false, false, 1200}};
  // Events without time stamps (a test's, an assistive tool's).
  const std::vector<Key> unstamped = {{true, false, 0}, {false, false, 0}, {true, false, 0}, {false, false, 0}};
  struct Case {
    const char* name;
    Qt::Key key;
    const std::vector<Key>& events;
    int clicks;
  };
  const Case cases[] = {
      {"Space held on X", Qt::Key_Space, heldOnX, 1},   {"Enter held on X", Qt::Key_Return, heldOnX, 1},
      {"Space held, marked", Qt::Key_Space, heldMarked, 1}, {"Enter held, marked", Qt::Key_Return, heldMarked, 1},
      {"Space tapped twice", Qt::Key_Space, doubleTap, 2},  {"Enter tapped twice", Qt::Key_Return, doubleTap, 2},
      {"Space, no time stamps", Qt::Key_Space, unstamped, 2}, {"Enter, no time stamps", Qt::Key_Return, unstamped, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ClicksAfter(c.key, c.events), c.clicks) << c.name;
}

TEST(PushButton, TheSpaceBarsClickComesBeforeTheFocusMovesOn) {
  QWidget window;
  auto* first = new PushButton(&window);
  auto* second = new PushButton(&window);
  second->move(0, 40);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->setFocus();
  QSignalSpy clicks(first, &QAbstractButton::clicked);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  press.setTimestamp(1000);
  QApplication::sendEvent(first, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  release.setTimestamp(1100);
  QApplication::sendEvent(first, &release);
  second->setFocus();  // before the click's wait is over
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(first->isDown());
}

}  // namespace
}  // namespace tanrelo
