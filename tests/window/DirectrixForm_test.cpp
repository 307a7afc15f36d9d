// The focus-and-directrix window: its design against the two-foci form's
// look and against the model's and the press table's names, what assistive
// technology learns of it, and the worked example typed on the real form.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FormDriver.h"
#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixTexts.h"
#include "exercise/Texts.h"
#include "picture/DirectrixControls.h"
#include "picture/DirectrixDrawing.h"
#include "picture/PlaneGrid.h"
#include "window/Canvas.h"
#include "window/Application.h"
#include "window/Directrixsrc.h"
#include "window/Quorvelsrc.h"

namespace tanrelo {
namespace {

using test::Press;
using test::U;

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// This exercise's result box on the window's surface.
QRect ResultBox() {
  const TTextBox& b = directrix::kResultBox;
  return QRect(QPoint(b.Left, b.Top), QPoint(b.Right - 1, b.Bottom - 1));
}

QString AccessibleName(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface != nullptr ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QString CaptionOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  return QString();
}

// ---- the design ----

// Outside the conditions group, the form is the two-foci form: every control
// the two share by name sits at the same place with the same caption, face,
// size and colours, and the only keys of either form the other lacks are
// the keys of their own conditions (√ and ＋ have no use here).
TEST(DirectrixDesign, LooksAsTheTwoFociFormOutsideTheConditions) {
  TQuorvel_Form first;
  TDirectrix_Form second;
  EXPECT_EQ(second.ClientArea->minimumSize(), first.ClientArea->minimumSize());
  EXPECT_EQ(second.palette().color(QPalette::Window), first.palette().color(QPalette::Window));
  std::set<std::string> onlyFirst;
  for (QWidget* a : first.ClientArea->findChildren<QWidget*>()) {
    if (a == first.GroupBox2 || first.GroupBox2->isAncestorOf(a)) continue;
    const QString name = a->objectName();
    SCOPED_TRACE(name.toStdString());
    QWidget* b = second.ClientArea->findChild<QWidget*>(name);
    if (b == nullptr) {
      onlyFirst.insert(name.toStdString());
      continue;
    }
    EXPECT_EQ(b->metaObject()->className(), std::string(a->metaObject()->className()));
    EXPECT_EQ(b->parentWidget()->objectName(), a->parentWidget()->objectName());
    EXPECT_EQ(b->geometry(), a->geometry());
    EXPECT_EQ(b->font(), a->font());
    EXPECT_EQ(b->palette().color(QPalette::WindowText), a->palette().color(QPalette::WindowText));
    EXPECT_EQ(b->palette().color(QPalette::ButtonText), a->palette().color(QPalette::ButtonText));
    EXPECT_EQ(b->accessibleName(), a->accessibleName());
    EXPECT_EQ(CaptionOf(b), CaptionOf(a));
  }
  EXPECT_EQ(onlyFirst, (std::set<std::string>{"BtnKyoriWa", "BtnKyoriSa", "BtnRoot", "BtnPlus"}));
  // The line keys take the places of the sum and difference keys.
  EXPECT_EQ(second.BtnSenX->geometry(), first.BtnKyoriWa->geometry());
  EXPECT_EQ(second.BtnSenY->geometry(), first.BtnKyoriSa->geometry());
  EXPECT_EQ(second.BtnSenX->text(), Q(directrix::kSenXCaption));
  EXPECT_EQ(second.BtnSenY->text(), Q(directrix::kSenYCaption));
  EXPECT_EQ(second.BtnDot->text(), Q(directrix::kDotText));
  EXPECT_EQ(second.GroupBox2->geometry(), first.GroupBox2->geometry());
  EXPECT_EQ(second.GroupBox2->title(), first.GroupBox2->title());
}

// The statement, over the group's three static texts, reads as one sentence.
TEST(DirectrixDesign, StatementReadsAsOneSentence) {
  TDirectrix_Form form;
  const QString statement = form.StaticText1->text() + form.StaticText2->text() + form.StaticText3->text();
  EXPECT_EQ(statement, U(u"\u52D5\u70B9\u3092P\u3068\u3057\u3001\u5B9A\u70B9F\u304B\u3089\u306E\u8DDD\u96E2"
                         u"\u3068\u5B9A\u76F4\u7DDA\u2113\u304B\u3089\u306E\u8DDD\u96E2\u306E\u6BD4\u304C"
                         u"e\uFF1A1\u3068\u306A\u308B\u56F3\u5F62"));
  // Each line stays inside the group box.
  for (QLabel* line : {form.StaticText1, form.StaticText2, form.StaticText3}) {
    EXPECT_LE(line->geometry().right(), form.GroupBox2->width() - 3) << line->text().toStdString();
  }
}

// Each speed button of the design is one of the model's, under the same
// name, with the same group and AllowAllUp, and each of the model's is shown
// by the button of its name.
TEST(DirectrixDesign, SpeedButtonsAreGroupedAsTheModelGroupsThem) {
  TDirectrix_Form form;
  const QList<SpeedButton*> designed = form.findChildren<SpeedButton*>();
  EXPECT_EQ(designed.size(), static_cast<qsizetype>(directrix::kSpeedButtonCount));
  for (SpeedButton* button : designed) {
    const std::string name = button->objectName().toStdString();
    SCOPED_TRACE(name);
    const SpeedButtonDesign* model = nullptr;
    for (const SpeedButtonDesign& d : directrix::kSpeedButtonDesigns) {
      if (d.Name == name) model = &d;
    }
    ASSERT_NE(model, nullptr) << "a speed button the model does not know";
    EXPECT_EQ(button->GroupIndex(), model->GroupIndex);
    EXPECT_EQ(button->AllowAllUp(), model->AllowAllUp);
  }
  for (directrix::Sbn b : directrix::kSpeedButtons) {
    ASSERT_NE(form.SpeedButtonOf(b), nullptr) << directrix::DesignOf(b).Name;
  }
  for (std::string_view label : directrix::kLabelNames) {
    EXPECT_NE(form.GroupBox2->findChild<QLabel*>(Q(label)), nullptr) << label;
  }
}

// Every push button and speed button of the design is pressed through the
// form's table of controls, and every control of the table is a button of
// the design: here every key has its use.
TEST(DirectrixDesign, EveryButtonIsAControlOfTheTableAndEveryControlAButton) {
  TDirectrix_Form form;
  std::set<std::string> buttons;
  for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) buttons.insert(b->objectName().toStdString());
  EXPECT_EQ(buttons.size(), 23u);  // 18 push buttons and 5 speed buttons
  for (const std::string& name : buttons) EXPECT_NE(directrix::FindControl(name), nullptr) << name;
  for (const directrix::TControl& c : directrix::ControlTable()) {
    EXPECT_TRUE(buttons.contains(std::string(c.Name))) << c.Name << " is no button of the design";
  }
}

// ---- what assistive technology learns ----

TEST(DirectrixAccessibility, EveryControlHasANameOfItsOwn) {
  TDirectrix_Form form;
  const std::map<QWidget*, const char16_t*> named{
      {form.SbnFZahyo, u"\u5B9A\u70B9\uFF26\u306E\u5EA7\u6A19"},                          // 定点Ｆの座標
      {form.SbnXZahyo, u"\u5B9A\u70B9\uFF26\u306EX\u5EA7\u6A19"},                         // 定点ＦのX座標
      {form.SbnYZahyo, u"\u5B9A\u70B9\uFF26\u306EY\u5EA7\u6A19"},                         // 定点ＦのY座標
      {form.SbnSen, u"\u5B9A\u76F4\u7DDA\u2113"},                                         // 定直線ℓ
      {form.SbnRisinritu, u"\u96E2\u5FC3\u7387\uFF45"},                                   // 離心率ｅ
      {form.LblXZahyo, u"\u5B9A\u70B9\uFF26\u306EX\u5EA7\u6A19\u306E\u5165\u529B\u6B04"},  // …の入力欄
      {form.LblYZahyo, u"\u5B9A\u70B9\uFF26\u306EY\u5EA7\u6A19\u306E\u5165\u529B\u6B04"},
      {form.LblSen, u"\u5B9A\u76F4\u7DDA\u2113\u306E\u5165\u529B\u6B04"},
      {form.LblRisinritu, u"\u96E2\u5FC3\u7387\uFF45\u306E\u5165\u529B\u6B04"},
      {form.PaintBox1, u"\u5EA7\u6A19\u5E73\u9762"},    // 座標平面
      {form.ScrollBar1, u"\u62E1\u5927\u30FB\u7E2E\u5C0F"},  // 拡大・縮小
  };
  QSet<QString> names;
  for (QWidget* w : form.ClientArea->findChildren<QWidget*>()) {
    SCOPED_TRACE(w->objectName().toStdString());
    const QString name = AccessibleName(w);
    EXPECT_FALSE(name.trimmed().isEmpty());
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    names.insert(name);
    if (const auto it = named.find(w); it != named.end()) {
      EXPECT_EQ(name, U(it->second));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      EXPECT_EQ(name, b->text());  // a key is named by its caption
    }
  }
  // The entry labels read as texts that the learner cannot edit.
  QAccessibleInterface* sen = QAccessible::queryAccessibleInterface(form.LblSen);
  EXPECT_EQ(sen->role(), QAccessible::EditableText);
  EXPECT_TRUE(sen->state().readOnly);
}

// The program's window icon is the installed icon, pixel for pixel, in the
// two-foci icon's colours, and the program names its windows by its own
// desktop entry.
TEST(DirectrixProgram, WindowIconIsTheInstalledIcon) {
  const QImage icon = kDirectrixProgram.IconImage().convertToFormat(QImage::Format_RGB32);
  const QImage installed(QStringLiteral(TANRELO_DATA_DIR "/org.tanrelo.Directrix.png"));
  ASSERT_FALSE(installed.isNull());
  EXPECT_EQ(icon, installed.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(kDirectrixProgram.IconImage().colorTable(), ProgramIconImage().colorTable());
  EXPECT_NE(icon, ProgramIconImage().convertToFormat(QImage::Format_RGB32));
  EXPECT_STREQ(kDirectrixProgram.ApplicationId, "org.tanrelo.Directrix");
}

// ---- the worked example ----

class DirectrixWindow : public test::ShownFormOf<TDirectrix_Form> {
 protected:
  std::vector<QString> Labels() {
    return {TheForm().LblXZahyo->text(), TheForm().LblYZahyo->text(), TheForm().LblSen->text(),
            TheForm().LblRisinritu->text()};
  }
  // Confirms a new e, typed from an emptied field.
  void EnterRisinritu(std::initializer_list<const char16_t*> keys) {
    Press(TheForm(), {u"SbnRisinritu", u"\u53D6\u6D88"});  // 取消
    Press(TheForm(), keys);
    Press(TheForm(), {u"\u6C7A\u5B9A"});  // 決定
  }
};

// F = (0, 2), ℓ: y＝−2, e＝1 typed on the keypad and confirmed; a click on
// the pixel of (4, 2) at the start's zoom is a hit of the parabola y = x²/8,
// shown in the strip and to assistive technology; a new e keeps the hit in
// its layer's colour.
TEST_F(DirectrixWindow, WorkedExampleThroughTheKeysThenAHit) {
  Press(TheForm(), {u"\uFF10", u"SbnYZahyo", u"\uFF12", u"SbnSen", u"y\uFF1D", u"\uFF0D", u"\uFF12",
                    u"SbnRisinritu", u"\uFF11"});
  EXPECT_EQ(Labels(), (std::vector<QString>{U(u" \uFF10"), U(u" \uFF12"), U(u" y\uFF1D\uFF0D\uFF12"),
                                            U(u" \uFF11")}));
  EXPECT_TRUE(TheForm().SbnRisinritu->isChecked());
  Press(TheForm(), {u"\u6C7A\u5B9A"});
  for (directrix::Sbn b : directrix::kSpeedButtons) EXPECT_FALSE(TheForm().SpeedButtonOf(b)->isChecked());
  EXPECT_EQ(State().ConditionSet, 1);
  EXPECT_EQ(State().F, (TRealPoint{0.0f, 2.0f}));
  EXPECT_EQ(State().Sen, (directrix::TSen{directrix::kSenY, -2.0f}));

  ClickArea(462, 264);  // (4, 2): PF = 4 = PD
  ASSERT_EQ(State().LayerCount, 1);
  EXPECT_EQ(State().Layers[0].ZanzoCount, 1);
  const QString point = Q(kPointCaption) + QStringLiteral("(4.00 , 2.00)");
  const QString result = Q(directrix::kPfCaption) + QStringLiteral("4.00") + Q(directrix::kEpdCaption) +
                         QStringLiteral("4.00") + Q(kErrorCaption) + QStringLiteral("0.00");
  EXPECT_TRUE(test::BoxShows(TheForm(), test::kPointBox, point, clRed));
  EXPECT_TRUE(test::BoxShows(TheForm(), ResultBox(), result, clPurple));
  EXPECT_EQ(TheForm().PaintBox1->accessibleDescription(), point + QLatin1Char('\n') + result);
  // The path F-P-D of a hit: along y = 2 from F to P, then down to ℓ.
  EXPECT_TRUE(test::PixelIs(Drawing(), 400, 264, clFuchsia));
  EXPECT_TRUE(test::PixelIs(Drawing(), 462, 350, clFuchsia));

  ClickArea(300, 300);  // a miss: no new hit, the path in yellow
  EXPECT_EQ(State().Layers[0].ZanzoCount, 1);
  EXPECT_TRUE(test::ColourNear(Drawing(), 300, 320, clYellow));

  // e＝0.5, typed with the point key, and e＝2: the hits of e＝1 stay, in the
  // first layer's colour.
  EnterRisinritu({u"\uFF0E", u"\uFF15"});
  EXPECT_EQ(TheForm().LblRisinritu->text(), U(u" \uFF10\uFF0E\uFF15"));
  ClickArea(310, 135);  // (-0.61, 5.91), on the ellipse
  EnterRisinritu({u"\uFF12"});
  ClickArea(330, 528);  // (0, -6), on the hyperbola
  ASSERT_EQ(State().LayerCount, 3);
  for (std::size_t layer = 0; layer < 3; ++layer) EXPECT_EQ(State().Layers[layer].ZanzoCount, 1) << layer;
  EXPECT_TRUE(test::ColourNear(Drawing(), 462, 264, directrix::kLayerColors[0]));
  EXPECT_TRUE(test::ColourNear(Drawing(), 310, 135, directrix::kLayerColors[1]));
}

// ---- the result box ----

// Conditions of the entry's extremes and a pixel of the area, with the
// result text they give.
struct LongResult {
  directrix::ExerciseState state;
  QPoint pixel;
  QString text;
};

// The results of the entry's extremes: F at each corner of -9..9, ℓ at
// either end of -9..9 of either kind (F off ℓ), e 0.1..9.9, P on the rim of the area
// (every pixel of it for e＝9.9, its corners for the other e) at the widest
// zoom, where P is furthest from F and ℓ. Each number is the larger the
// further P is, so these hold the widest texts the exercise writes.
std::vector<LongResult> ExtremeResults() {
  const TPicture area{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  const std::int32_t span = PositiontoSpan(0);
  const Plane plane = PicturePlane(area, span);
  std::vector<QPoint> rim;
  for (int i = 0; i < kPaintBoxWidth; ++i) {
    rim.insert(rim.end(), {QPoint(i, 0), QPoint(i, kPaintBoxHeight - 1)});
  }
  for (int i = 1; i + 1 < kPaintBoxHeight; ++i) {
    rim.insert(rim.end(), {QPoint(0, i), QPoint(kPaintBoxWidth - 1, i)});
  }
  const std::vector<QPoint> corners{QPoint(0, 0), QPoint(kPaintBoxWidth - 1, 0), QPoint(0, kPaintBoxHeight - 1),
                                    QPoint(kPaintBoxWidth - 1, kPaintBoxHeight - 1)};
  std::vector<LongResult> results;
  for (float fx : {-9.0f, 9.0f}) {
    for (float fy : {-9.0f, 9.0f}) {
      for (std::int32_t kind : {directrix::kSenX, directrix::kSenY}) {
        for (float k : {-9.0f, 9.0f}) {
          if ((kind == directrix::kSenX ? fx : fy) == k) continue;  // F on ℓ: 決定 refuses it
          for (std::int32_t e = 1; e <= 99; ++e) {
            for (const QPoint& pixel : e == 99 ? rim : corners) {
              directrix::ExerciseState s;
              s.ViewSpan = span;
              directrix::StartLayer(s, TRealPoint{fx, fy}, directrix::TSen{kind, k}, e);
              s.P = plane.DottoZahyo(TRealPoint{static_cast<float>(pixel.x()), static_cast<float>(pixel.y())});
              results.push_back({s, pixel, QString::fromStdString(directrix::LocusTest(s).Text)});
            }
          }
        }
      }
    }
  }
  return results;
}

// The columns text covers when written at x = 0 in font: the rightmost
// column it inks, plus one.
int InkWidth(const QFont& font, const QString& text) {
  QImage image(1200, 25, QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  canvas.Brush.Color = clWhite;
  canvas.Font.Face = font;
  canvas.Font.Color = clBlack;
  canvas.TextRect(image.rect(), 0, 0, text);
  int right = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) right = std::max(right, x + 1);
    }
  }
  return right;
}

// Every result the exercise can write fits its box in the strip's face at
// the strip's size, with room to spare: the widest by the font's metrics is
// also measured by the columns it really inks.
TEST_F(DirectrixWindow, TheWidestResultsFitTheResultBox) {
  const QFont face = TheForm().ClientArea->Canvas().Font.Face;
  ASSERT_EQ(face.pixelSize(), kStripFontPixels);
  const QFontMetrics metrics(face);
  const std::vector<LongResult> results = ExtremeResults();
  const auto widest = std::max_element(results.begin(), results.end(), [&](const auto& a, const auto& b) {
    return metrics.horizontalAdvance(a.text) < metrics.horizontalAdvance(b.text);
  });
  const int advance = metrics.horizontalAdvance(widest->text);
  const int ink = InkWidth(face, widest->text);
  RecordProperty("widest", widest->text.toStdString());
  RecordProperty("advance", advance);
  RecordProperty("ink", ink);
  // Three numbers of 2, 3 and 3 digits before the point: no P of the area
  // gives more.
  EXPECT_EQ(widest->text.count(QLatin1Char('.')), 3);
  EXPECT_GE(widest->text.size(), Q(directrix::kPfCaption).size() + 5 + Q(directrix::kEpdCaption).size() + 6 +
                                     Q(kErrorCaption).size() + 6);
  EXPECT_LE(std::max(advance, ink), ResultBox().width()) << widest->text.toStdString();
  EXPECT_GT(ink, 355) << "the two-foci exercise's box would have held it";
}

// The longest miss, typed on the keypad and clicked at the widest zoom, is
// drawn whole in the result box: what the strip shows there is the text
// drawn unclipped.
TEST_F(DirectrixWindow, ALongMissIsDrawnWhole) {
  const QFont face = TheForm().ClientArea->Canvas().Font.Face;
  const QFontMetrics metrics(face);
  const std::vector<LongResult> results = ExtremeResults();
  const LongResult& longest = *std::max_element(results.begin(), results.end(), [&](const auto& a, const auto& b) {
    return metrics.horizontalAdvance(a.text) < metrics.horizontalAdvance(b.text);
  });
  // Its conditions through the keys: F's X, F's Y, ℓ and e.
  std::vector<std::u16string> keys;
  const auto key = [&](const QString& k) { keys.push_back(k.toStdU16String()); };
  const auto digit = [&](int d) { key(QString(QChar(0xFF10 + d))); };
  const auto coordinate = [&](float v) {
    if (v < 0) key(U(u"\uFF0D"));
    digit(static_cast<int>(std::abs(v)));
  };
  const directrix::ExerciseState& s = longest.state;
  coordinate(s.F.X);
  key(QStringLiteral("SbnYZahyo"));
  coordinate(s.F.Y);
  key(QStringLiteral("SbnSen"));
  key(Q(s.Sen.Kind == directrix::kSenX ? directrix::kSenXCaption : directrix::kSenYCaption));
  coordinate(s.Sen.K);
  key(QStringLiteral("SbnRisinritu"));
  digit(s.Layers[0].RisinrituTenths / 10);
  key(Q(directrix::kDotText));
  digit(s.Layers[0].RisinrituTenths % 10);
  key(U(u"\u6C7A\u5B9A"));  // 決定
  for (const std::u16string& k : keys) Press(TheForm(), {k.c_str()});
  ASSERT_EQ(State().ConditionSet, 1);
  QTest::keyClick(TheForm().ScrollBar1, Qt::Key_Home);
  ASSERT_EQ(State().ViewSpan, s.ViewSpan);
  ClickArea(longest.pixel.x(), longest.pixel.y());
  ASSERT_EQ(State().P, s.P);

  EXPECT_TRUE(test::BoxShows(TheForm(), ResultBox(), longest.text, clPurple));
  EXPECT_EQ(TheForm().PaintBox1->accessibleDescription().section(QLatin1Char('\n'), 1), longest.text);
  // Unclipped, the text ends inside the box: the box shows all of it.
  EXPECT_LT(ResultBox().left() + InkWidth(face, longest.text), ResultBox().right());
}

}  // namespace
}  // namespace tanrelo
