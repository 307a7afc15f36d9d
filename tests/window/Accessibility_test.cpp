// What assistive technology learns of the window, through Qt's accessibility
// interfaces: a name for every control, and the texts of the text strip after
// each click.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QTest>

#include "window/Quorvelsrc.h"

namespace tanrelo {
namespace {

QString Text(QWidget* w, QAccessible::Text t) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface != nullptr ? iface->text(t) : QStringLiteral("<no interface>");
}

class AccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.resize(1017, 713);
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
  }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

  TQuorvel_Form form_;
};

TEST_F(AccessibilityTest, EveryControlIsNamedByItsCaptionOrItsRole) {
  const QList<QWidget*> controls = form_.ClientArea->findChildren<QWidget*>();
  ASSERT_EQ(controls.size(), 42);
  for (QWidget* w : controls) {
    SCOPED_TRACE(w->objectName().toStdString());
    const QString name = Text(w, QAccessible::Name);
    const bool entryLabel = w->objectName().startsWith("Lbl") && !w->objectName().startsWith("LblKakko");
    if (entryLabel) {
      // An entry label reads what has been typed; its description says which condition it is.
      EXPECT_FALSE(Text(w, QAccessible::Description).isEmpty());
      continue;
    }
    EXPECT_FALSE(name.trimmed().isEmpty());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      EXPECT_EQ(name, b->text());
    }
  }
  EXPECT_EQ(Text(form_.PaintBox1, QAccessible::Name), QStringLiteral("座標平面"));
  EXPECT_EQ(Text(form_.ScrollBar1, QAccessible::Name), QStringLiteral("拡大・縮小"));
}

TEST_F(AccessibilityTest, TheStripTextsFollowEveryClickAndTheConfirmation) {
  // F1 (-3, 0), F2 (3, 0), sum 10, confirmed.
  for (QWidget* w : {static_cast<QWidget*>(form_.BtnMinus), static_cast<QWidget*>(form_.Btn03),
                     static_cast<QWidget*>(form_.SbnY1Zahyo), static_cast<QWidget*>(form_.Btn00),
                     static_cast<QWidget*>(form_.SbnX2Zahyo), static_cast<QWidget*>(form_.Btn03),
                     static_cast<QWidget*>(form_.SbnY2Zahyo), static_cast<QWidget*>(form_.Btn00),
                     static_cast<QWidget*>(form_.SbnKyori), static_cast<QWidget*>(form_.BtnKyoriWa),
                     static_cast<QWidget*>(form_.Btn01), static_cast<QWidget*>(form_.Btn00),
                     static_cast<QWidget*>(form_.BtnKettei)}) {
    Click(w);
  }
  EXPECT_EQ(Text(form_.LblX1Zahyo, QAccessible::Name), QStringLiteral(" －３"));

  QTest::mouseClick(form_.PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(330, 198));
  const QString hit = Text(form_.PaintBox1, QAccessible::Description);
  EXPECT_TRUE(hit.contains(QStringLiteral("点Ｐ (0.00 , 4.00)"))) << hit.toStdString();
  EXPECT_TRUE(hit.contains(QStringLiteral("距離の和＝10.00 誤差＝0.00"))) << hit.toStdString();
  EXPECT_EQ(Text(form_.ClientArea, QAccessible::Description), hit);

  QTest::mouseClick(form_.PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(330, 210));
  const QString miss = Text(form_.PaintBox1, QAccessible::Description);
  EXPECT_TRUE(miss.contains(QStringLiteral("点Ｐ (0.00 , 3.64)"))) << miss.toStdString();
  EXPECT_TRUE(miss.contains(QStringLiteral("距離の和＝9.43 誤差＝0.57"))) << miss.toStdString();

  // A new confirmation blanks the strip, and so its description.
  Click(form_.BtnKettei);
  EXPECT_TRUE(Text(form_.PaintBox1, QAccessible::Description).isEmpty());
}

}  // namespace
}  // namespace tanrelo
