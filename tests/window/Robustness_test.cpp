// Faults that only show on unusual paths: a key pressed twice faster than a
// click animation, a drawing handler that throws.
#include <gtest/gtest.h>

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTest>

#include <stdexcept>

#include "window/Application.h"
#include "window/PaintBox.h"
#include "window/Quorvelsrc.h"

namespace tanrelo {
namespace {

// Return and then Enter, sent with no wait between them, must each click Btn01. In sum mode this
// types 1 twice, so the target becomes 11 and the label shows the sum caption followed by both
// digits.
TEST(Robustness, EnterPressedTwiceAtOnceClicksTwice) {
  TQuorvel_Form form;
  form.resize(1017, 713);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.SbnKyori, Qt::LeftButton);
  QTest::mouseClick(form.BtnKyoriWa, Qt::LeftButton);
  form.Btn01->setFocus();
  QTest::keyClick(form.Btn01, Qt::Key_Return);
  QTest::keyClick(form.Btn01, Qt::Key_Enter);  // no wait in between
  EXPECT_EQ(form.Model().State.KyoriValue, 11);
  EXPECT_EQ(form.LblKyori->text(), QStringLiteral(" 和＝１１"));
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returns false, so every event still reaches the widget; the filter only counts paint events.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The first paint signal throws and every later one succeeds. The reporter is swapped for one that
// collects texts, and then exactly one report is expected.
TEST(Robustness, DrawingStillReachesTheScreenAfterAPaintHandlerThrew) {
  auto* app = static_cast<TApplication*>(QCoreApplication::instance());
  QStringList reports;
  const auto previous = TApplication::SetExceptionReporter([&](const QString& t) { reports << t; });
  PaintBox box;
  box.resize(60, 60);
  bool fail = true;
  QObject::connect(&box, &PaintBox::paint, [&] {
    if (fail) {
      fail = false;
      throw std::runtime_error("drawing failed");
    }
  });
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  // Runs any pending paint, and the exception it throws, before the reports are counted.
  app->processEvents();
  ASSERT_EQ(reports.size(), 1);

  // The counter is installed only after the first exposure, so it counts only the paints that
  // follow Flush. At least one must arrive within 2 seconds.
  PaintCounter counter;
  box.installEventFilter(&counter);
  box.Picture().Pen.Color = clBlack;
  box.Picture().MoveTo(0, 0);
  box.Picture().LineTo(59, 59);
  box.Flush();
  QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 2000);
  box.removeEventFilter(&counter);
  TApplication::SetExceptionReporter(previous);
}

TEST(Robustness, TheProgramIconIsThirtyTwoPixelsInSixteenColours) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  // Converting to RGB32 lets the pixels be compared as plain QRgb values, whatever format the
  // pixmap used. At most 16 distinct values may appear.
  const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.size(), QSize(32, 32));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  EXPECT_LE(colours.size(), 16);
  // The window's icon is the desktop's icon, pixel for pixel.
  const QImage installed(QStringLiteral(TANRELO_DATA_DIR "/org.tanrelo.Tanrelo.png"));
  ASSERT_FALSE(installed.isNull());
  EXPECT_EQ(image, installed.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace tanrelo
