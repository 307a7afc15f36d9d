// The main window: its controls as designed, start-up, the keypad driven by
// real clicks, the keyboard focus, scrolling a small window, quitting, and
// exceptions that escape a handler.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormDriver.h"
#include "picture/Controls.h"
#include "window/Application.h"
#include "window/Fonts.h"

namespace tanrelo {
namespace {

using test::Click;
using test::Press;
using test::U;

const char16_t* const kGothic = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";  // ＭＳ Ｐゴシック
const char16_t* const kMincho = u"\uFF2D\uFF33 \u660E\u671D";                     // ＭＳ 明朝
const char16_t* const kPMincho = u"\uFF2D\uFF33 \uFF30\u660E\u671D";              // ＭＳ Ｐ明朝
const char16_t* const kBrackets = u"\uFF08\u3000 \u3000\uFF0C \u3000\u3000\uFF09";

// ---- the form's design ----

enum class Ink { WindowText, Maroon, Red, Fuchsia, Teal, None };

QColor ColourOf(Ink ink) {
  switch (ink) {
    case Ink::WindowText: return QApplication::palette().color(QPalette::WindowText);
    case Ink::Maroon: return ToQColor(clMaroon);
    case Ink::Red: return ToQColor(clRed);
    case Ink::Fuchsia: return ToQColor(clFuchsia);
    case Ink::Teal: return ToQColor(clTeal);
    case Ink::None: break;
  }
  return QColor();
}

struct Control {
  const char* name;
  const char* parent;  // nullptr: the window's client area
  QRect geometry;      // width or height -1: sized to the text
  const char16_t* caption;
  const char16_t* face;
  int pixelHeight;
  bool bold;
  Ink ink;  // the caption's colour as designed (speed buttons follow the entry)
};

const std::vector<Control>& Design() {
  static const std::vector<Control> controls{
      {"PaintBox1", nullptr, {8, 29, 660, 660}, nullptr, kGothic, 12, false, Ink::None},
      {"Label1", nullptr, {896, 0, -1, -1}, nullptr, u"Wendy Medium", 21, false, Ink::Teal},
      {"ScrollBar1", nullptr, {48, 696, 569, 17}, nullptr, kGothic, 12, false, Ink::None},
      {"BtnSyuryo", nullptr, {931, 640, 86, 51}, u"\u7D42\u308F\u308B", kMincho, 21, true, Ink::WindowText},
      {"GroupBox1", nullptr, {699, 418, 209, 273}, u"\u6761\u4EF6\u5165\u529B\u30DC\u30BF\u30F3", kPMincho, 21,
       false, Ink::Maroon},
      {"GroupBox2", nullptr, {691, 24, 318, 289}, u"\u66F2\u7DDA\u306E\u6761\u4EF6", kPMincho, 21, false, Ink::Red},
      {"BtnSai", nullptr, {931, 576, 86, 51}, u"\u518D\u8A66\u884C", kMincho, 21, true, Ink::WindowText},
      // The keypad.
      {"Btn00", "GroupBox1", {8, 216, 49, 49}, u"\uFF10", kGothic, 27, false, Ink::WindowText},
      {"BtnDot", "GroupBox1", {56, 216, 49, 49}, u"\uFF0E", kGothic, 27, false, Ink::WindowText},
      {"BtnKettei", "GroupBox1", {104, 216, 49, 49}, u"\u6C7A\u5B9A", kMincho, 19, true, Ink::WindowText},
      {"BtnKesu", "GroupBox1", {152, 216, 49, 49}, u"\u53D6\u6D88", kMincho, 19, true, Ink::WindowText},
      {"Btn01", "GroupBox1", {8, 168, 49, 49}, u"\uFF11", kGothic, 27, false, Ink::WindowText},
      {"BtnRoot", "GroupBox1", {152, 168, 49, 49}, u"\u221A", kGothic, 27, false, Ink::WindowText},
      {"Btn03", "GroupBox1", {104, 168, 49, 49}, u"\uFF13", kGothic, 27, false, Ink::WindowText},
      {"Btn02", "GroupBox1", {56, 168, 49, 49}, u"\uFF12", kGothic, 27, false, Ink::WindowText},
      {"Btn04", "GroupBox1", {8, 120, 49, 49}, u"\uFF14", kGothic, 27, false, Ink::WindowText},
      {"BtnMinus", "GroupBox1", {152, 120, 49, 49}, u"\uFF0D", kGothic, 27, false, Ink::WindowText},
      {"Btn06", "GroupBox1", {104, 120, 49, 49}, u"\uFF16", kGothic, 27, false, Ink::WindowText},
      {"Btn05", "GroupBox1", {56, 120, 49, 49}, u"\uFF15", kGothic, 27, false, Ink::WindowText},
      {"Btn07", "GroupBox1", {8, 72, 49, 49}, u"\uFF17", kGothic, 27, false, Ink::WindowText},
      {"BtnPlus", "GroupBox1", {152, 72, 49, 49}, u"\uFF0B", kGothic, 27, false, Ink::WindowText},
      {"Btn09", "GroupBox1", {104, 72, 49, 49}, u"\uFF19", kGothic, 27, false, Ink::WindowText},
      {"Btn08", "GroupBox1", {56, 72, 49, 49}, u"\uFF18", kGothic, 27, false, Ink::WindowText},
      {"BtnKyoriWa", "GroupBox1", {8, 24, 97, 49}, u"\u548C\uFF1D", kMincho, 27, false, Ink::WindowText},
      {"BtnKyoriSa", "GroupBox1", {104, 24, 97, 49}, u"\u5DEE\uFF1D", kMincho, 27, false, Ink::WindowText},
      // The conditions.
      {"LblKakko2", "GroupBox2", {144, 96, 157, -1}, kBrackets, kPMincho, 32, false, Ink::Maroon},
      {"SbnKyori", "GroupBox2", {8, 152, 161, 33}, u"\uFF12\u5B9A\u70B9\u304B\u3089\u306E\u8DDD\u96E2\u306E",
       kPMincho, 19, false, Ink::None},
      {"LblKyori", "GroupBox2", {168, 151, 129, 34}, u"", kPMincho, 21, false, Ink::Red},
      {"SbnF1Zahyo", "GroupBox2", {8, 40, 137, 33}, u"\u5B9A\u70B9\uFF26\uFF11\u306E\u5EA7\u6A19\uFF1A", kPMincho,
       19, false, Ink::None},
      {"SbnX1Zahyo", "GroupBox2", {160, 24, 49, 17}, u"X\u5EA7\u6A19", kPMincho, 13, false, Ink::None},
      {"SbnY1Zahyo", "GroupBox2", {232, 24, 49, 17}, u"Y\u5EA7\u6A19", kPMincho, 13, false, Ink::None},
      {"LblKakko1", "GroupBox2", {144, 40, 157, -1}, kBrackets, kPMincho, 32, false, Ink::Maroon},
      {"LblX1Zahyo", "GroupBox2", {160, 40, 49, 33}, u"", kPMincho, 21, false, Ink::Red},
      {"LblY1Zahyo", "GroupBox2", {232, 40, 49, 33}, u"", kPMincho, 21, false, Ink::Red},
      {"SbnF2Zahyo", "GroupBox2", {8, 96, 137, 33}, u"\u5B9A\u70B9\uFF26\uFF12\u306E\u5EA7\u6A19\uFF1A", kPMincho,
       19, false, Ink::None},
      {"LblX2Zahyo", "GroupBox2", {160, 96, 49, 33}, u"", kPMincho, 21, false, Ink::Red},
      {"LblY2Zahyo", "GroupBox2", {232, 96, 49, 33}, u"", kPMincho, 21, false, Ink::Red},
      {"SbnY2Zahyo", "GroupBox2", {232, 80, 49, 17}, u"Y\u5EA7\u6A19", kPMincho, 13, false, Ink::None},
      {"SbnX2Zahyo", "GroupBox2", {160, 80, 49, 17}, u"X\u5EA7\u6A19", kPMincho, 13, false, Ink::None},
      {"StaticText2", "GroupBox2", {85, 232, -1, -1},
       u"\uFF12\u5B9A\u70B9\u304B\u3089\u306E\u8DDD\u96E2\u306E\u548C\u307E\u305F\u306F\u5DEE", kMincho, 16, false,
       Ink::Fuchsia},
      {"StaticText1", "GroupBox2", {85, 208, -1, -1}, u"\u52D5\u70B9\u3092\uFF30\u3068\u3057\u3001", kMincho, 16,
       false, Ink::Fuchsia},
      {"StaticText3", "GroupBox2", {85, 256, -1, -1},
       u"\u306B\u3088\u3063\u3066\u63CF\u304B\u308C\u308B\u56F3\u5F62", kMincho, 16, false, Ink::Fuchsia},
  };
  return controls;
}

QString CaptionOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  return QString();
}

QColor InkOf(const QWidget* w) {
  const QPalette::ColorRole role = qobject_cast<const QPushButton*>(w) != nullptr ? QPalette::ButtonText
                                                                                  : QPalette::WindowText;
  return w->palette().color(role);
}

using MainWindow = test::ShownForm;

TEST_F(MainWindow, EveryControlHasItsDesignNamePlaceCaptionAndFont) {
  ASSERT_EQ(Design().size(), 42u);
  for (const Control& c : Design()) {
    SCOPED_TRACE(c.name);
    QWidget* w = Form().findChild<QWidget*>(c.name);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    if (c.parent == nullptr) {
      EXPECT_EQ(w->mapTo(&Form(), QPoint(0, 0)), c.geometry.topLeft());  // the window is not scrolled
    } else {
      ASSERT_NE(w->parentWidget(), nullptr);
      EXPECT_EQ(w->parentWidget()->objectName(), c.parent);
      EXPECT_EQ(w->pos(), c.geometry.topLeft());
    }
    if (c.geometry.width() > 0) {
      EXPECT_EQ(w->width(), c.geometry.width());
    }
    if (c.geometry.height() > 0) {
      EXPECT_EQ(w->height(), c.geometry.height());
    }
    if (c.caption != nullptr) {
      EXPECT_EQ(CaptionOf(w), U(c.caption));
    } else if (std::string(c.name) == "Label1") {
      EXPECT_FALSE(CaptionOf(w).isEmpty());
      EXPECT_FALSE(CaptionOf(w).contains('\n'));
    }
    // The form's face is replaced by the installed face standing in for it,
    // and that face is the one drawn with.
    const QString installed = InstalledFace(U(c.face));
    EXPECT_NE(installed, U(c.face));
    EXPECT_EQ(w->font().family(), installed);
    EXPECT_EQ(QFontInfo(w->font()).family(), installed);
    EXPECT_EQ(w->font().pixelSize(), c.pixelHeight);
    EXPECT_EQ(w->font().bold(), c.bold);
    EXPECT_EQ(w->font().italic(), std::string(c.name) == "Label1");
    if (c.ink != Ink::None) {
      EXPECT_EQ(InkOf(w), ColourOf(c.ink));
    }
  }
  // The whole layout, 1017 x 713, shows without the window's scroll bars.
  EXPECT_EQ(Form().FormScroller->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(Form().FormScroller->verticalScrollBar()->maximum(), 0);
  // The zoom scroll bar's range and steps.
  EXPECT_EQ(Form().ScrollBar1->minimum(), 0);
  EXPECT_EQ(Form().ScrollBar1->maximum(), 100);
  EXPECT_EQ(Form().ScrollBar1->singleStep(), 1);
  EXPECT_EQ(Form().ScrollBar1->pageStep(), 1);
  EXPECT_EQ(Form().ScrollBar1->orientation(), Qt::Horizontal);
  EXPECT_EQ(Form().windowTitle(), "Tanrelo");
}

// Each group box draws an etched frame whose top edge runs through the middle
// of its caption, and the caption, in the box's caption colour, breaks it.
TEST_F(MainWindow, GroupBoxesDrawAnEtchedFrameBrokenByTheirCaption) {
  for (QGroupBox* box : {static_cast<QGroupBox*>(Form().GroupBox1), static_cast<QGroupBox*>(Form().GroupBox2)}) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QFontMetrics metrics(box->font());
    const int edge = metrics.height() / 2;
    const QRgb dark = box->palette().color(QPalette::Dark).rgb();
    const QRgb light = box->palette().color(QPalette::Light).rgb();
    const QRgb caption = box->palette().color(QPalette::WindowText).rgb();
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    EXPECT_EQ(image.pixel(right - 20, edge), dark);  // top edge, right of the caption
    EXPECT_EQ(image.pixel(right - 20, edge + 1), light);
    EXPECT_EQ(image.pixel(0, bottom / 2), dark);  // left edge
    EXPECT_EQ(image.pixel(right, bottom / 2), light);
    EXPECT_EQ(image.pixel(right / 2, bottom - 1), dark);  // bottom edge
    EXPECT_EQ(image.pixel(4, edge), dark);                // the edge starts left of the caption
    // The caption's box holds no frame line, and its text in the caption colour.
    const int captionEnd = 8 + metrics.horizontalAdvance(box->title());
    int ink = 0;
    for (int x = 8; x < captionEnd; ++x) {
      EXPECT_NE(image.pixel(x, edge), dark) << x;
      for (int y = 0; y < metrics.height(); ++y) {
        ink += image.pixel(x, y) == caption ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 20);
  }
}

// The Japanese faces are set without shaping, which saves the window's first
// opening the reading of their substitution tables. That must not change a
// pixel: every caption, and the texts the strip and the entries show, comes
// out the same shaped and unshaped. The credit line's Latin face is shaped
// (kerned), and does not take the setting from its parent.
TEST_F(MainWindow, TextsLookTheSameWithoutShaping) {
  auto rendered = [](const QFont& font, const QString& text) {
    QImage image(QFontMetrics(font).horizontalAdvance(text) + 8, QFontMetrics(font).height() + 4,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(2, QFontMetrics(font).ascent() + 2), text);
    return image;
  };
  const QStringList strip{U(u"\u70B9\uFF30 (-12.34 , 5.67)"),
                          U(u"\u8DDD\u96E2\u306E\u548C\uFF1D10.00 \u8AA4\u5DEE\uFF1D0.00"),
                          U(u"\uFF0D9 \u548C\uFF1D12.5\u221A"), U(u"0123456789.")};
  int compared = 0;
  for (const Control& c : Design()) {
    SCOPED_TRACE(c.name);
    const QWidget* w = Form().findChild<QWidget*>(c.name);
    ASSERT_NE(w, nullptr);
    const QFont unshaped = w->font();
    if (std::string(c.name) == "Label1") {
      EXPECT_FALSE(unshaped.styleStrategy() & QFont::PreferNoShaping);
      continue;
    }
    EXPECT_TRUE(unshaped.styleStrategy() & QFont::PreferNoShaping);
    QFont shaped = unshaped;
    shaped.setStyleStrategy(QFont::PreferDefault);
    QStringList texts = strip;
    if (!CaptionOf(w).isEmpty()) texts.prepend(CaptionOf(w));
    for (const QString& text : texts) {
      EXPECT_EQ(rendered(unshaped, text), rendered(shaped, text)) << text.toStdString();
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
}

// ---- start-up ----

void ExpectSelectorDown(TQuorvel_Form& form, SpeedButton* down) {
  for (SpeedButton* b : {form.SbnX1Zahyo, form.SbnY1Zahyo, form.SbnX2Zahyo, form.SbnY2Zahyo, form.SbnKyori,
                         form.SbnF1Zahyo, form.SbnF2Zahyo}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_EQ(b->ShownDown(), b == down);
    EXPECT_EQ(b->CaptionColor(), ToQColor(b == down ? clRed : clMaroon));
  }
}

std::vector<QString> Labels(TQuorvel_Form& form) {
  return {form.LblX1Zahyo->text(), form.LblY1Zahyo->text(), form.LblX2Zahyo->text(), form.LblY2Zahyo->text(),
          form.LblKyori->text()};
}

// Counts the activations a window receives.
class ActivationCounter : public QObject {
 public:
  explicit ActivationCounter(QWidget* window) { window->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) ++count;
    return false;
  }
};

TEST(FormStart, FirstActivationInitialisesOnceBeforeTheFirstPaint) {
  TQuorvel_Form form;
  // Created: the bounds it returns to from maximised, nothing initialised.
  EXPECT_EQ(form.pos(), QPoint(0, 0));
  EXPECT_EQ(form.size(), QSize(1024, 768));
  EXPECT_FALSE(form.Activated());
  EXPECT_EQ(form.Model().State.ViewSpan, 0);

  form.resize(1017, 713);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  test::Settle();
  EXPECT_TRUE(form.Activated());
  EXPECT_EQ(form.Model().State.ViewSpan, 20);
  EXPECT_EQ(form.Model().State.ActiveField, 1);
  EXPECT_EQ(QApplication::focusWidget(), form.ScrollBar1);
  ExpectSelectorDown(form, form.SbnX1Zahyo);
  EXPECT_EQ(Labels(form), std::vector<QString>(5));
  // The grid was drawn at span 20 (lines 33 pixels apart) and the strip is blank.
  const QImage& img = form.PaintBox1->Image();
  EXPECT_TRUE(test::PixelIs(img, 330, 10, clBlack));
  EXPECT_TRUE(test::PixelIs(img, 363, 10, clSilver));
  EXPECT_TRUE(test::PixelIs(img, 362, 10, clWhite));
  EXPECT_TRUE(test::IsBlank(form.ClientArea->Strip(), test::kStrip));
  // The strip's font: the window's face at 16 points.
  EXPECT_EQ(form.ClientArea->Canvas().Font.Face.family(), form.font().family());
  EXPECT_GE(form.ClientArea->Canvas().Font.Face.pixelSize(), 21);
  EXPECT_LE(form.ClientArea->Canvas().Font.Face.pixelSize(), 22);

  // Switching to another window and back, minimising and restoring do not
  // initialise again.
  Press(form, {u"\uFF15", u"SbnKyori"});
  const ExerciseState before = form.Model().State;
  const std::vector<QString> labels = Labels(form);
  ActivationCounter activations(&form);
  QWidget other;
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.showMinimized();
  test::Settle();
  form.showNormal();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  test::Settle();
  ASSERT_GE(activations.count, 2);
  EXPECT_EQ(form.Model().State, before);
  EXPECT_EQ(Labels(form), labels);
  EXPECT_EQ(labels[0], U(u" \uFF15"));
  ExpectSelectorDown(form, form.SbnKyori);
}

TEST(FormStart, FirstPaintBeforeAnyActivationInitialisesToo) {
  // Where the window system never activates the window, the drawing area's
  // first paint comes first; rendering the hidden form stands in for it.
  TQuorvel_Form form;
  form.resize(1017, 713);
  ASSERT_FALSE(form.Activated());
  const QImage first = form.PaintBox1->grab().toImage();
  EXPECT_TRUE(form.Activated());
  EXPECT_EQ(form.Model().State.ViewSpan, 20);
  EXPECT_TRUE(test::PixelIs(form.PaintBox1->Image(), 363, 10, clSilver));
  EXPECT_EQ(first.convertToFormat(QImage::Format_RGB32), form.PaintBox1->Image().convertToFormat(QImage::Format_RGB32));

  form.Btn05->click();
  ASSERT_EQ(form.LblX1Zahyo->text(), U(u" \uFF15"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  test::Settle();
  EXPECT_EQ(form.LblX1Zahyo->text(), U(u" \uFF15"));
  EXPECT_EQ(form.Model().State.F1XState, 9);
}

TEST(FormStart, OpensMaximisedAndRestoresToItsBounds) {
  TQuorvel_Form form;
  form.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  test::Settle();
  EXPECT_TRUE(form.Activated());
  EXPECT_EQ(form.Model().State.ViewSpan, 20);
  EXPECT_TRUE(test::PixelIs(form.PaintBox1->Image(), 330, 10, clBlack));
  // The offscreen screen is smaller than the layout: the window scrolls, and
  // the focused zoom scroll bar is in view.
  QScrollArea* scroller = form.FormScroller;
  if (scroller->viewport()->width() < 1017) {
    EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
  }
  const QRect bar(form.ScrollBar1->mapTo(scroller->viewport(), QPoint(0, 0)), form.ScrollBar1->size());
  EXPECT_TRUE(scroller->viewport()->rect().intersects(bar));

  // Restored, the window's frame takes the bounds 0, 0, 1024 x 768 once it
  // has stayed still for a moment (a window manager restores in steps); the
  // client area is that less the frame's borders, none or a few pixels.
  form.showNormal();
  const QRect bounds(0, 0, 1024, 768);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry() == bounds; }, 5000))
      << "the frame is at " << form.frameGeometry().x() << ", " << form.frameGeometry().y() << ", "
      << form.frameGeometry().width() << " x " << form.frameGeometry().height();
  const QMargins borders = form.windowHandle()->frameMargins();
  EXPECT_EQ(form.geometry(), bounds.marginsRemoved(borders));
}

// ---- the keypad through real clicks ----

TEST_F(MainWindow, WholeExerciseThroughTheKeysThenAHit) {
  struct Step {
    const char16_t* press;
    const char* down;  // the selector shown down afterwards, or ""
    int field;
    std::vector<const char16_t*> labels;
  } const steps[] = {
      {u"\uFF0D", "SbnX1Zahyo", 1, {u" \uFF0D", u"", u"", u"", u""}},
      {u"\uFF13", "SbnX1Zahyo", 1, {u" \uFF0D\uFF13", u"", u"", u"", u""}},
      {u"SbnY1Zahyo", "SbnY1Zahyo", 2, {u" \uFF0D\uFF13", u"", u"", u"", u""}},
      {u"\uFF10", "SbnY1Zahyo", 2, {u" \uFF0D\uFF13", u" \uFF10", u"", u"", u""}},
      {u"SbnF2Zahyo", "SbnX2Zahyo", 3, {u" \uFF0D\uFF13", u" \uFF10", u"", u"", u""}},
      {u"\uFF13", "SbnX2Zahyo", 3, {u" \uFF0D\uFF13", u" \uFF10", u" \uFF13", u"", u""}},
      {u"\u6C7A\u5B9A", "SbnY2Zahyo", 4, {u" \uFF0D\uFF13", u" \uFF10", u" \uFF13", u"", u""}},  // first gap
      {u"\uFF10", "SbnY2Zahyo", 4, {u" \uFF0D\uFF13", u" \uFF10", u" \uFF13", u" \uFF10", u""}},
      {u"SbnKyori", "SbnKyori", 5, {u" \uFF0D\uFF13", u" \uFF10", u" \uFF13", u" \uFF10", u""}},
      {u"\u548C\uFF1D", "SbnKyori", 5, {u" \uFF0D\uFF13", u" \uFF10", u" \uFF13", u" \uFF10", u" \u548C\uFF1D"}},
      {u"\uFF11", "SbnKyori", 5,
       {u" \uFF0D\uFF13", u" \uFF10", u" \uFF13", u" \uFF10", u" \u548C\uFF1D\uFF11"}},
      {u"\uFF10", "SbnKyori", 5,
       {u" \uFF0D\uFF13", u" \uFF10", u" \uFF13", u" \uFF10", u" \u548C\uFF1D\uFF11\uFF10"}},
      {u"\u6C7A\u5B9A", "", 5,
       {u" \uFF0D\uFF13", u" \uFF10", u" \uFF13", u" \uFF10", u" \u548C\uFF1D\uFF11\uFF10"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(U(s.press).toStdString());
    Press(Form(), {s.press});
    ExpectSelectorDown(Form(), Form().findChild<SpeedButton*>(s.down));
    EXPECT_EQ(State().ActiveField, s.field);
    std::vector<QString> labels;
    for (const char16_t* l : s.labels) labels.push_back(U(l));
    EXPECT_EQ(Labels(Form()), labels);
  }
  EXPECT_EQ(State().F1, (TRealPoint{-3.0f, 0.0f}));
  EXPECT_EQ(State().F2, (TRealPoint{3.0f, 0.0f}));
  EXPECT_EQ(State().KyoriMode, 1);
  EXPECT_EQ(State().KyoriValue, 10);

  ClickArea(330, 198);
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_EQ(State().PointText, "(0.00 , 4.00)");
}

TEST_F(MainWindow, RetryKeepsTheHitsAndStartsANewEntry) {
  test::EnterWorkedExample(Form());
  ClickArea(330, 198);
  ASSERT_EQ(State().ZanzoCount, 1);
  const QImage drawing = Drawing().copy();
  const QImage strip = Strip().copy();

  Click(Form().BtnSai);
  EXPECT_EQ(QApplication::focusWidget(), Form().BtnSai);
  EXPECT_EQ(State().ZanzoCount, 1);
  EXPECT_EQ(State().ActiveField, 1);
  EXPECT_EQ(State().PointSet, 0);
  EXPECT_EQ(State().F1XState + State().F1YState + State().F2XState + State().F2YState + State().KyoriState, 0);
  EXPECT_EQ(State().KyoriValue, 10);
  ExpectSelectorDown(Form(), Form().SbnX1Zahyo);
  EXPECT_EQ(Labels(Form()), std::vector<QString>(5));
  // It redraws nothing.
  EXPECT_EQ(Drawing(), drawing);
  EXPECT_EQ(Strip(), strip);

  // A click now shows the grid, the old hit and P; F1 and F2 wait for their
  // coordinates, and the strip keeps the last test's texts.
  ClickArea(400, 250);
  EXPECT_EQ(test::MarkPixels(Drawing(), {330, 198}), 5);
  EXPECT_EQ(test::MarkPixels(Drawing(), {400, 250}), 5);
  EXPECT_EQ(test::MarkPixels(Drawing(), {231, 330}), 0);
  EXPECT_EQ(test::MarkPixels(Drawing(), {429, 330}), 0);
  EXPECT_EQ(test::CountOf(Drawing(), clFuchsia) + test::CountOf(Drawing(), clYellow), 0);
  EXPECT_EQ(Strip(), strip);
  EXPECT_EQ(State().ZanzoCount, 1);

  // With all four coordinates typed again, unconfirmed, the test runs on the
  // previously confirmed points and target.
  Press(Form(), {u"\uFF11", u"SbnY1Zahyo", u"\uFF11", u"SbnX2Zahyo", u"\uFF11", u"SbnY2Zahyo", u"\uFF11"});
  ClickArea(330, 462);  // (0, -4)
  EXPECT_EQ(State().ZanzoCount, 2);
  EXPECT_EQ(State().Zanzo[2], (TRealPoint{0.0f, -4.0f}));
  EXPECT_TRUE(test::PixelIs(Drawing(), 231, 329, clMaroon));
  EXPECT_TRUE(test::ColourNear(Drawing(), 280, 396, clFuchsia));
}

TEST_F(MainWindow, RetryTakesTheZoomFromTheScrollBarsPosition) {
  struct Case {
    int position;
    int span;
  } const cases[] = {{100, 4}, {0, 36}, {1, 36}, {51, 20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.position);
    Form().ScrollBar1->setValue(k.position);  // set from code: no notification
    Click(Form().BtnSai);
    EXPECT_EQ(State().ViewSpan, k.span);
  }
}

TEST_F(MainWindow, PointButtonsAndSelectors) {
  struct Step {
    const char* click;
    const char* down;
    int field;
  } const steps[] = {
      {"SbnF2Zahyo", "SbnX2Zahyo", 3},  // the F2 button ends raised, its X selector down
      {"SbnY1Zahyo", "SbnY1Zahyo", 2},
      {"SbnY1Zahyo", "", 2},  // the selector that is down goes up; the field stays
      {"SbnF1Zahyo", "SbnX1Zahyo", 1},
      {"SbnKyori", "SbnKyori", 5},
      {"SbnY2Zahyo", "SbnY2Zahyo", 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.click);
    Click(Form().findChild<QWidget*>(s.click));
    ExpectSelectorDown(Form(), Form().findChild<SpeedButton*>(s.down));
    EXPECT_EQ(State().ActiveField, s.field);
    EXPECT_EQ(QApplication::focusWidget(), Form().ScrollBar1);  // speed buttons take no focus
  }
  // A press that is released off the button is no click.
  QWindow* window = Form().windowHandle();
  QTest::mousePress(window, Qt::LeftButton, {}, Form().SbnX1Zahyo->mapTo(&Form(), QPoint(10, 8)));
  QTest::mouseRelease(window, Qt::LeftButton, {}, Form().SbnX1Zahyo->mapTo(&Form(), QPoint(10, 60)));
  test::Settle();
  ExpectSelectorDown(Form(), Form().SbnY2Zahyo);
  EXPECT_EQ(State().ActiveField, 4);

  // With no selector down the keys still edit the field.
  Click(Form().SbnY2Zahyo);
  Press(Form(), {u"\uFF17"});
  EXPECT_EQ(State().F2YValue, 7);
  EXPECT_EQ(Form().LblY2Zahyo->text(), U(u" \uFF17"));
}

// The design's grouping of the speed buttons, as the form is built from it,
// is the grouping the entry model works with: every speed button of the
// design is one of the model's, under the same name, with the same group and
// AllowAllUp.
TEST(FormDesign, SpeedButtonsAreGroupedAsTheModelGroupsThem) {
  TQuorvel_Form form;
  const QList<SpeedButton*> designed = form.findChildren<SpeedButton*>();
  EXPECT_EQ(designed.size(), static_cast<qsizetype>(kSpeedButtonCount));
  for (SpeedButton* button : designed) {
    const std::string name = button->objectName().toStdString();
    SCOPED_TRACE(name);
    const SpeedButtonDesign* model = nullptr;
    for (const SpeedButtonDesign& d : kSpeedButtonDesigns) {
      if (d.Name == name) model = &d;
    }
    ASSERT_NE(model, nullptr) << "a speed button the model does not know";
    EXPECT_EQ(button->GroupIndex(), model->GroupIndex);
    EXPECT_EQ(button->AllowAllUp(), model->AllowAllUp);
  }
  for (Sbn b : kSpeedButtons) {
    EXPECT_EQ(form.SpeedButtonOf(b)->objectName().toStdString(), DesignOf(b).Name);
  }
}

// Every push button and speed button of the design is pressed through the
// table of controls, and every control of the table is a button of the
// design: the keypad's three keys without a handler are the only buttons
// the table leaves out (a click of one does nothing; see below).
TEST(FormDesign, EveryButtonWithAHandlerIsAControlOfTheTableAndNoOther) {
  TQuorvel_Form form;
  const std::set<std::string> withoutHandler{"BtnDot", "BtnRoot", "BtnPlus"};
  std::set<std::string> buttons;
  for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) buttons.insert(b->objectName().toStdString());
  EXPECT_EQ(buttons.size(), 27u);  // 20 push buttons and 7 speed buttons
  for (const std::string& name : buttons) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindControl(name) != nullptr, !withoutHandler.contains(name));
  }
  for (const TControl& c : ControlTable()) {
    EXPECT_TRUE(buttons.contains(std::string(c.Name))) << c.Name << " is no button of the design";
  }
}

// Each of the ten digit keys types its own digit (into F1's X, which shows
// the last digit typed).
TEST_F(MainWindow, EachDigitKeyTypesItsOwnDigit) {
  static const struct {
    const char* key;
    int value;
    const char16_t* label;
  } kKeys[] = {
      {"Btn00", 0, u" \uFF10"}, {"Btn01", 1, u" \uFF11"}, {"Btn02", 2, u" \uFF12"}, {"Btn03", 3, u" \uFF13"},
      {"Btn04", 4, u" \uFF14"}, {"Btn05", 5, u" \uFF15"}, {"Btn06", 6, u" \uFF16"}, {"Btn07", 7, u" \uFF17"},
      {"Btn08", 8, u" \uFF18"}, {"Btn09", 9, u" \uFF19"},
  };
  for (const auto& k : kKeys) {
    SCOPED_TRACE(k.key);
    QPushButton* key = Form().findChild<QPushButton*>(k.key);
    ASSERT_NE(key, nullptr);
    Click(key);
    EXPECT_EQ(Form().LblX1Zahyo->text(), U(k.label));
    EXPECT_EQ(State().F1XValue, k.value);
    EXPECT_EQ(State().F1XState, kEntered);
  }
}

TEST_F(MainWindow, KeysWithoutAHandlerOnlyTakeTheFocus) {
  Press(Form(), {u"\uFF12", u"SbnY1Zahyo", u"\uFF0D"});
  for (const char16_t* caption : {u"\uFF0E", u"\u221A", u"\uFF0B"}) {
    SCOPED_TRACE(U(caption).toStdString());
    const ExerciseState state = State();
    const std::vector<QString> labels = Labels(Form());
    const QImage drawing = Drawing().copy();
    QPushButton* key = test::KeyOf(Form(), U(caption));
    ASSERT_NE(key, nullptr);
    Click(key);
    EXPECT_EQ(QApplication::focusWidget(), key);
    EXPECT_EQ(State(), state);
    EXPECT_EQ(Labels(Form()), labels);
    EXPECT_EQ(Drawing(), drawing);
    ExpectSelectorDown(Form(), Form().SbnY1Zahyo);
  }
}

TEST_F(MainWindow, PushButtonsTakeTheFocusWhenClicked) {
  const QList<QPushButton*> buttons = Form().ClientArea->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 20);
  for (QPushButton* b : buttons) {
    if (b == Form().BtnSyuryo) continue;  // quits; see below
    SCOPED_TRACE(b->objectName().toStdString());
    Click(b);
    EXPECT_EQ(QApplication::focusWidget(), b);
  }
}

TEST_F(MainWindow, FocusedKeysClickOnSpaceAndEnter) {
  struct Case {
    const char* key;
    Qt::Key press;
    const char16_t* label;
  } const cases[] = {
      {"Btn05", Qt::Key_Space, u" \uFF15"},
      {"Btn07", Qt::Key_Return, u" \uFF17"},
      {"Btn02", Qt::Key_Enter, u" \uFF12"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    Form().findChild<QWidget*>(k.key)->setFocus(Qt::TabFocusReason);
    test::Type(&Form(), k.press);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form().LblX1Zahyo->text() == U(k.label); }, 1000))
        << Form().LblX1Zahyo->text().toStdString();
  }
}

TEST_F(MainWindow, TabVisitsTheControlsInDesignOrder) {
  // ScrollBar1, BtnSyuryo, the keypad in its own order, BtnSai, and round again.
  const std::vector<const char*> order{"BtnSyuryo", "Btn00",    "BtnDot",     "BtnKettei",  "BtnKesu",  "Btn01",
                                       "BtnRoot",   "Btn03",    "Btn02",      "Btn04",      "BtnMinus", "Btn06",
                                       "Btn05",     "Btn07",    "BtnPlus",    "Btn09",      "Btn08",    "BtnKyoriWa",
                                       "BtnKyoriSa", "BtnSai",  "ScrollBar1"};
  ASSERT_EQ(QApplication::focusWidget(), Form().ScrollBar1);
  for (const char* name : order) {
    test::Type(&Form(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
  }
  // And back again.
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    test::Type(&Form(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), *it);
  }
}

TEST_F(MainWindow, SmallWindowScrollsAndBringsTheFocusedControlIntoView) {
  ShowAt(QSize(600, 400));
  QScrollArea* scroller = Form().FormScroller;
  EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
  const QRect view = scroller->viewport()->rect();
  QWidget* previous = nullptr;
  for (int i = 0; i < 22; ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_NE(focus, previous);
    SCOPED_TRACE(focus->objectName().toStdString());
    const QRect shown(focus->mapTo(scroller->viewport(), QPoint(0, 0)), focus->size());
    EXPECT_TRUE(view.contains(shown)) << shown.x() << ", " << shown.y();
    previous = focus;
    test::Type(&Form(), Qt::Key_Tab);
  }
  // A control out of view that gets the focus is scrolled in.
  scroller->horizontalScrollBar()->setValue(0);
  scroller->verticalScrollBar()->setValue(0);
  test::Settle();
  Form().Btn00->setFocus(Qt::MouseFocusReason);
  test::Settle();
  const QRect shown(Form().Btn00->mapTo(scroller->viewport(), QPoint(0, 0)), Form().Btn00->size());
  EXPECT_TRUE(view.contains(shown));

  // In a scrolled window a click still reaches the drawing area at its own pixel.
  scroller->horizontalScrollBar()->setValue(0);
  scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
  test::Settle();
  const QPoint pixel(330, 600);
  ASSERT_TRUE(view.contains(Form().PaintBox1->mapTo(scroller->viewport(), pixel)));
  ClickArea(pixel.x(), pixel.y());
  EXPECT_EQ(State().PointSet, 1);
  EXPECT_EQ(State().ClickDot, (TRealPoint{330.0f, 600.0f}));
  EXPECT_EQ(State().Zanzo[0].X, 0.0f);
  EXPECT_FLOAT_EQ(State().Zanzo[0].Y, -270.0f * 20.0f / 660.0f);
  EXPECT_EQ(test::MarkPixels(Drawing(), pixel), 5);
}

// Keys reach only the focused control: the paging keys pressed on a key or a
// button never scroll a small window's form. (The arrows move the focus
// between the keys, and the form scrolls only to show the control focused.)
TEST_F(MainWindow, ScrollingKeysOnAKeyNeverScrollTheForm) {
  ShowAt(QSize(600, 400));
  QScrollArea* scroller = Form().FormScroller;
  ASSERT_GT(scroller->verticalScrollBar()->maximum(), 0);
  for (QWidget* focus : {static_cast<QWidget*>(Form().Btn05), static_cast<QWidget*>(Form().BtnSai)}) {
    SCOPED_TRACE(focus->objectName().toStdString());
    focus->setFocus(Qt::TabFocusReason);
    test::Settle();
    const int vertical = scroller->verticalScrollBar()->value();
    const int horizontal = scroller->horizontalScrollBar()->value();
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home}) {
      QTest::keyClick(focus, key);
      EXPECT_EQ(scroller->verticalScrollBar()->value(), vertical) << key;
      EXPECT_EQ(scroller->horizontalScrollBar()->value(), horizontal) << key;
      EXPECT_EQ(QApplication::focusWidget(), focus) << key;
    }
  }
  // The zoom bar keeps its own keys.
  Form().ScrollBar1->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Form().ScrollBar1, Qt::Key_End);
  EXPECT_EQ(State().ViewSpan, 4);
}

// ---- quitting ----

// Runs the message loop until something ends it; gives up after five seconds
// with 99.
int RunMessageLoop() {
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(5000);
  return QApplication::exec();
}

TEST_F(MainWindow, QuitKeyEndsTheMessageLoopInTheMiddleOfAnEntry) {
  Press(Form(), {u"\uFF0D", u"\uFF13", u"SbnKyori", u"\u548C\uFF1D"});
  QTimer::singleShot(0, [this] { Click(Form().BtnSyuryo); });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_FALSE(Form().isVisible());
}

TEST_F(MainWindow, CloseBoxEndsTheMessageLoop) {
  QTimer::singleShot(0, [this] { Form().windowHandle()->close(); });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_FALSE(Form().isVisible());
}

// ---- exceptions that escape a handler ----

class Thrower : public QObject {
 public:
  static constexpr QEvent::Type kStd = QEvent::User;
  static constexpr QEvent::Type kOther = static_cast<QEvent::Type>(QEvent::User + 1);
  int handled = 0;

 protected:
  bool event(QEvent* e) override {
    ++handled;
    if (e->type() == kStd) throw std::runtime_error("division by zero in a handler");
    if (e->type() == kOther) throw 42;
    return QObject::event(e);
  }
};

TEST(FormExceptions, EscapedExceptionIsReportedAndTheLoopGoesOn) {
  std::vector<QString> reports;
  const auto previous = TApplication::SetExceptionReporter([&](const QString& text) { reports.push_back(text); });

  Thrower thrower;
  QEvent direct(Thrower::kStd);
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &direct));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "division by zero in a handler");

  // Inside the message loop: both reported, and the loop runs on to its end.
  QCoreApplication::postEvent(&thrower, new QEvent(Thrower::kStd));
  QCoreApplication::postEvent(&thrower, new QEvent(Thrower::kOther));
  bool ranOn = false;
  QTimer::singleShot(0, [&] {
    ranOn = true;
    QCoreApplication::exit(0);
  });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_TRUE(ranOn);
  EXPECT_EQ(thrower.handled, 3);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1], "division by zero in a handler");
  EXPECT_FALSE(reports[2].isEmpty());

  TApplication::SetExceptionReporter(previous);
}

}  // namespace
}  // namespace tanrelo
