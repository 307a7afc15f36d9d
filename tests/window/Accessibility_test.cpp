// What assistive technology learns of the window, through Qt's accessibility
// interfaces: a name for every control, which selector is down, what each
// entry label holds, keys pressed through the action interface, and the texts
// of the text strip after each click.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "window/Accessibility.h"
#include "window/Quorvelsrc.h"

namespace tanrelo {
namespace {

QString Text(QWidget* w, QAccessible::Text t) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface != nullptr ? iface->text(t) : QStringLiteral("<no interface>");
}

QAccessible::State State(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->state(); }

// Presses w as assistive technology does: through its action interface.
void Press(QWidget* w) {
  QAccessibleActionInterface* action = QAccessible::queryAccessibleInterface(w)->actionInterface();
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
  action->doAction(QAccessibleActionInterface::pressAction());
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

TEST_F(AccessibilityTest, EveryControlHasANameOfItsOwn) {
  const QList<QWidget*> controls = form_.ClientArea->findChildren<QWidget*>();
  ASSERT_EQ(controls.size(), 42);
  const QSet<QWidget*> namedByCondition{form_.SbnF1Zahyo, form_.SbnX1Zahyo, form_.SbnY1Zahyo, form_.SbnF2Zahyo,
                                        form_.SbnX2Zahyo, form_.SbnY2Zahyo, form_.SbnKyori};
  QSet<QString> names;
  for (QWidget* w : controls) {
    SCOPED_TRACE(w->objectName().toStdString());
    const QString name = Text(w, QAccessible::Name);
    EXPECT_FALSE(name.trimmed().isEmpty());
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    names.insert(name);
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (b != nullptr && !namedByCondition.contains(w)) {
      EXPECT_EQ(name, b->text());
    }
  }
  EXPECT_EQ(Text(form_.PaintBox1, QAccessible::Name), QStringLiteral("座標平面"));
  EXPECT_EQ(Text(form_.ScrollBar1, QAccessible::Name), QStringLiteral("拡大・縮小"));
}

// The captions "X座標" and "Y座標" stand above both points' entries; an empty
// entry label was read as the title of its group box.
TEST_F(AccessibilityTest, SelectorsAndEntryLabelsAreNamedByTheirCondition) {
  struct Row {
    QWidget* control;
    QAccessible::Role role;
    const char* name;
  };
  const std::vector<Row> rows{
      {form_.SbnF1Zahyo, QAccessible::Button, "定点Ｆ１の座標"},
      {form_.SbnX1Zahyo, QAccessible::Button, "定点Ｆ１のX座標"},
      {form_.SbnY1Zahyo, QAccessible::Button, "定点Ｆ１のY座標"},
      {form_.SbnF2Zahyo, QAccessible::Button, "定点Ｆ２の座標"},
      {form_.SbnX2Zahyo, QAccessible::Button, "定点Ｆ２のX座標"},
      {form_.SbnY2Zahyo, QAccessible::Button, "定点Ｆ２のY座標"},
      {form_.SbnKyori, QAccessible::Button, "２定点からの距離の和・差"},
      {form_.LblX1Zahyo, QAccessible::EditableText, "定点Ｆ１のX座標の入力欄"},
      {form_.LblY1Zahyo, QAccessible::EditableText, "定点Ｆ１のY座標の入力欄"},
      {form_.LblX2Zahyo, QAccessible::EditableText, "定点Ｆ２のX座標の入力欄"},
      {form_.LblY2Zahyo, QAccessible::EditableText, "定点Ｆ２のY座標の入力欄"},
      {form_.LblKyori, QAccessible::EditableText, "２定点からの距離の和・差の入力欄"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control->objectName().toStdString());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row.control);
    EXPECT_EQ(iface->role(), row.role);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(row.name));
    if (row.role == QAccessible::EditableText) {
      EXPECT_TRUE(iface->state().readOnly);
      EXPECT_EQ(iface->text(QAccessible::Value), QString());
      ASSERT_NE(iface->textInterface(), nullptr);
      EXPECT_EQ(iface->textInterface()->characterCount(), 0);
    } else {
      EXPECT_TRUE(iface->state().checkable);
    }
  }
}

// Which selectors are down after each click, as the model decides: F1's and
// F2's selectors never stay down but put down their point's X; a selector
// that is down goes up when it is clicked again.
TEST_F(AccessibilityTest, TheSelectorsAreCheckedAndPressedExactlyWhileDown) {
  const std::vector<SpeedButton*> selectors{form_.SbnF1Zahyo, form_.SbnX1Zahyo, form_.SbnY1Zahyo, form_.SbnF2Zahyo,
                                            form_.SbnX2Zahyo, form_.SbnY2Zahyo, form_.SbnKyori};
  struct Step {
    SpeedButton* clicked;
    SpeedButton* down;  // nullptr: none
  };
  const std::vector<Step> steps{
      {nullptr, form_.SbnX1Zahyo},  // as the window starts
      {form_.SbnY2Zahyo, form_.SbnY2Zahyo},  {form_.SbnF1Zahyo, form_.SbnX1Zahyo},
      {form_.SbnF2Zahyo, form_.SbnX2Zahyo},  {form_.SbnKyori, form_.SbnKyori},
      {form_.SbnKyori, nullptr},             {form_.SbnF1Zahyo, form_.SbnX1Zahyo},
      {form_.SbnX1Zahyo, nullptr},           {form_.SbnY1Zahyo, form_.SbnY1Zahyo},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.clicked != nullptr ? step.clicked->objectName().toStdString() : "start");
    if (step.clicked != nullptr) {
      QSignalSpy clicked(step.clicked, &QAbstractButton::clicked);
      Click(step.clicked);
      EXPECT_EQ(clicked.count(), 1);
    }
    for (SpeedButton* b : selectors) {
      SCOPED_TRACE(b->objectName().toStdString());
      EXPECT_EQ(State(b).checked, b == step.down);
      EXPECT_EQ(State(b).pressed, b == step.down);
      EXPECT_EQ(b->ShownDown(), b == step.down);
    }
  }
}

// A click alone neither checks nor unchecks a selector: it only says it was
// clicked, and the form shows what the model then decides.
TEST(SelectorAccessibilityTest, AClickLeavesTheCheckedStateAsItWas) {
  // A selector made without the form: installed as the form does it.
  InstallAccessibleInterfaces();
  for (const bool down : {false, true}) {
    SCOPED_TRACE(down);
    SpeedButton button;
    button.resize(40, 20);
    button.Show(down, Qt::black);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QSignalSpy toggled(&button, &QAbstractButton::toggled);
    QTest::mouseClick(&button, Qt::LeftButton);
    Press(&button);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(button.isChecked(), down);
    EXPECT_EQ(State(&button).checked, down);
  }
}

// The value is the text as shown, and the name stays the condition's, empty
// or not.
TEST_F(AccessibilityTest, AnEntryLabelsValueIsWhatWasTyped) {
  QAccessibleInterface* x1 = QAccessible::queryAccessibleInterface(form_.LblX1Zahyo);
  struct Step {
    QWidget* key;
    const char* value;
  };
  const std::vector<Step> steps{
      {form_.BtnMinus, " －"}, {form_.Btn03, " －３"}, {form_.Btn08, " ８"}, {form_.BtnKesu, ""}, {form_.Btn00, " ０"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key->objectName().toStdString());
    Click(step.key);
    const QString value = QString::fromUtf8(step.value);
    EXPECT_EQ(form_.LblX1Zahyo->text(), value);
    EXPECT_EQ(x1->text(QAccessible::Value), value);
    EXPECT_EQ(x1->textInterface()->text(0, -1), value);
    EXPECT_EQ(x1->textInterface()->text(-5, 99), value);
    EXPECT_EQ(x1->textInterface()->characterCount(), value.size());
    EXPECT_EQ(x1->text(QAccessible::Name), QStringLiteral("定点Ｆ１のX座標の入力欄"));
  }
  EXPECT_EQ(x1->textInterface()->text(1, 2), QStringLiteral("０"));
  EXPECT_EQ(x1->textInterface()->text(2, 1), QString());
}

// Assistive technology presses a selector and keys through their actions,
// and the form runs the same handlers as for a click.
TEST_F(AccessibilityTest, PressingThroughTheActionInterfaceRunsTheHandlers) {
  Press(form_.SbnY1Zahyo);
  EXPECT_TRUE(State(form_.SbnY1Zahyo).checked);
  EXPECT_FALSE(State(form_.SbnX1Zahyo).checked);
  EXPECT_EQ(form_.Model().State.ActiveField, kFieldY1Zahyo);

  Press(form_.Btn07);
  // A push button's press is animated: the click comes a moment later.
  EXPECT_TRUE(QTest::qWaitFor([this] { return form_.LblY1Zahyo->text() == QStringLiteral(" ７"); }, 2000))
      << form_.LblY1Zahyo->text().toStdString();
  EXPECT_EQ(Text(form_.LblY1Zahyo, QAccessible::Value), QStringLiteral(" ７"));

  Press(form_.SbnF2Zahyo);
  EXPECT_TRUE(State(form_.SbnX2Zahyo).checked);
  EXPECT_FALSE(State(form_.SbnF2Zahyo).checked);
  EXPECT_EQ(form_.Model().State.ActiveField, kFieldX2Zahyo);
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
  EXPECT_EQ(Text(form_.LblX1Zahyo, QAccessible::Value), QStringLiteral(" －３"));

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
