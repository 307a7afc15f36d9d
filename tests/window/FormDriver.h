// Helpers for the window tests: a form shown at its design size, real input
// events, and pixel checks on the drawing area and the text strip.
//
// Mouse clicks go through the window, as the window system delivers them, so
// they reach whichever widget really lies under the pointer. Keys go through
// the window to the focused widget unless a test names the widget.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>

#include "exercise/Palette.h"
#include "window/Canvas.h"
#include "window/Quorvelsrc.h"

// Readable failure messages for texts and colours.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QColor& c, std::ostream* os) {
  *os << "(" << c.red() << ", " << c.green() << ", " << c.blue() << ")";
}

namespace tanrelo {

// The exercise state, in the fields a window test looks at.
inline void PrintTo(const ExerciseState& s, std::ostream* os) {
  *os << "{ViewSpan " << s.ViewSpan << ", ActiveField " << s.ActiveField << ", states " << s.F1XState << "/"
      << s.F1YState << "/" << s.F2XState << "/" << s.F2YState << ", KyoriState " << s.KyoriState << ", KyoriMode "
      << s.KyoriMode << ", KyoriValue " << s.KyoriValue << ", values " << s.F1XValue << "/" << s.F1YValue << "/"
      << s.F2XValue << "/" << s.F2YValue << ", SignText \"" << s.SignText << "\", PointSet " << s.PointSet
      << ", P (" << s.Zanzo[0].X << ", " << s.Zanzo[0].Y << "), ZanzoCount " << s.ZanzoCount << "}";
}

inline void PrintTo(const TRealPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

}  // namespace tanrelo

namespace tanrelo::test {

// A string from UTF-16 code points, so that captions can be written with
// their exact code points (u"\uFF10" is the full-width zero).
inline QString U(const char16_t* s) { return QString::fromUtf16(s); }

// The text strip's boxes on the window's surface.
inline constexpr QRect kPointBox{10, 5, 200, 20};    // columns 10..209
inline constexpr QRect kGap{210, 5, 135, 20};        // columns 210..344, only ever cleared
inline constexpr QRect kResultBox{345, 5, 355, 20};  // columns 345..699
inline constexpr QRect kStrip{10, 5, 690, 20};

inline std::string Rgb(QColor c) {
  return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue()) + ")";
}

inline bool Same(QColor a, TColor b) { return a.red() == b.R && a.green() == b.G && a.blue() == b.B; }

inline ::testing::AssertionResult PixelIs(const QImage& image, int x, int y, TColor expected) {
  const QColor actual = image.pixelColor(x, y);
  if (Same(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Rgb(actual) << ", expected "
                                       << Rgb(ToQColor(expected));
}

// Whether a pixel of the colour lies within one pixel of (x, y); for the
// interior of slanted lines, whose exact staircase is the rasteriser's.
inline ::testing::AssertionResult ColourNear(const QImage& image, int x, int y, TColor expected) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (image.rect().contains(x + dx, y + dy) && Same(image.pixelColor(x + dx, y + dy), expected)) {
        return ::testing::AssertionSuccess();
      }
    }
  }
  return ::testing::AssertionFailure() << "no pixel of " << Rgb(ToQColor(expected)) << " around (" << x << ", " << y
                                       << "), centre is " << Rgb(image.pixelColor(x, y));
}

// How many pixels of the image have the colour.
inline int CountOf(const QImage& image, TColor c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += Same(image.pixelColor(x, y), c) ? 1 : 0;
  }
  return n;
}

// The five pixels of a point mark (a plus centred on the pixel).
inline constexpr QPoint kPlus[] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};

inline int MarkPixels(const QImage& image, QPoint centre) {
  int n = 0;
  for (QPoint d : kPlus) n += Same(image.pixelColor(centre + d), clMaroon) ? 1 : 0;
  return n;
}

inline void Settle() {
  QApplication::processEvents();
  QApplication::sendPostedEvents();
  QApplication::processEvents();
}

// A click of a widget at a point of its own (by default its centre).
inline void ClickAt(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = {}) {
  QWidget* top = w->window();
  QTest::mouseClick(top->windowHandle(), button, modifiers, w->mapTo(top, at));
  Settle();
}
inline void Click(QWidget* w) { ClickAt(w, w->rect().center()); }

// A key typed on the keyboard, delivered to the focused widget.
inline void Type(QWidget* form, Qt::Key key) {
  QTest::keyClick(form->windowHandle(), key);
  Settle();
}

// The key of the keypad with this caption, on either form.
template <class Form>
QPushButton* KeyOf(Form& form, const QString& caption) {
  const QWidget* keypad = form.GroupBox1;
  for (QPushButton* key : keypad->findChildren<QPushButton*>()) {
    if (key->text() == caption) return key;
  }
  return nullptr;
}

// Clicks keys of the keypad, by caption, and speed buttons, by name.
template <class Form>
void Press(Form& form, std::initializer_list<const char16_t*> keys) {
  for (const char16_t* k : keys) {
    const QString what = U(k);
    const QWidget& window = form;
    QWidget* w = what.startsWith("Sbn") ? window.findChild<QWidget*>(what) : KeyOf(form, what);
    ASSERT_NE(w, nullptr) << "no key " << what.toStdString();
    Click(w);
  }
}

// F1 (-3, 0), F2 (3, 0), the sum 10, confirmed: the worked example's
// conditions, through the keypad.
inline void EnterWorkedExample(TQuorvel_Form& form) {
  Press(form, {u"\uFF0D", u"\uFF13", u"SbnY1Zahyo", u"\uFF10", u"SbnX2Zahyo", u"\uFF13", u"SbnY2Zahyo", u"\uFF10",
               u"SbnKyori", u"\u548C\uFF1D", u"\uFF11", u"\uFF10", u"\u6C7A\u5B9A"});
}

// The strip as it must look with `text` written in `colour` into `box` of a
// blank strip, drawn with the form's own strip font.
template <class Form>
QImage StripShowing(Form& form, const QRect& box, const QString& text, TColor colour) {
  QImage strip(form.ClientArea->Strip().size(), QImage::Format_RGB32);
  strip.fill(ToQColor(clMoneyGreen));
  TCanvas canvas(&strip);
  canvas.Brush.Color = clMoneyGreen;
  canvas.Font.Face = form.ClientArea->Canvas().Font.Face;
  canvas.Font.Color = colour;
  canvas.TextRect(box, box.left(), box.top(), text);
  return strip;
}

// Whether the box of the strip shows exactly `text` in `colour`.
template <class Form>
::testing::AssertionResult BoxShows(Form& form, const QRect& box, const QString& text, TColor colour) {
  const QImage expected = StripShowing(form, box, text, colour).copy(box);
  const QImage actual = form.ClientArea->Strip().copy(box);
  QImage blank(box.size(), QImage::Format_RGB32);
  blank.fill(ToQColor(clMoneyGreen));
  if (expected == blank) return ::testing::AssertionFailure() << "the reference text draws nothing";
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the box does not show \"" << text.toStdString() << "\""
                                       << (actual == blank ? " (it is blank)" : "");
}

// Where a part of the scroll bar (an arrow, the thumb) lies on it.
inline QRect PartOf(QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

// What a widget shows on the screen in its rectangle `area`.
inline QImage Shown(QWidget* w, const QRect& area) {
  return w->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

inline bool IsBlank(const QImage& strip, const QRect& box) {
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (!Same(strip.pixelColor(x, y), clMoneyGreen)) return false;
    }
  }
  return true;
}

// A form at its design size, shown, exposed and active.
template <class Form>
class ShownFormOf : public ::testing::Test {
 protected:
  void SetUp() override { ShowAt(QSize(1017, 713)); }

  void ShowAt(QSize size) {
    form_ = std::make_unique<Form>();
    form_->resize(size);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    Settle();
  }

  Form& TheForm() { return *form_; }
  const auto& State() { return form_->Model().State; }
  // The drawing area's picture in the screen's 32-bit colours.
  QImage Drawing() { return form_->PaintBox1->Image().convertToFormat(QImage::Format_RGB32); }
  const QImage& Strip() { return form_->ClientArea->Strip(); }

  // A click in the drawing area at its pixel (x, y).
  void ClickArea(int x, int y, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    ClickAt(form_->PaintBox1, QPoint(x, y), button, modifiers);
  }

  std::unique_ptr<Form> form_;
};

// The two-foci form, as the window tests mostly use it.
class ShownForm : public ShownFormOf<TQuorvel_Form> {
 protected:
  TQuorvel_Form& Form() { return TheForm(); }
};

}  // namespace tanrelo::test
