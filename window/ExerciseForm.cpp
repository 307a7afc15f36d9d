#include "window/ExerciseForm.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <utility>

#include "window/Accessibility.h"
#include "window/ClientSurface.h"
#include "window/Fonts.h"
#include "window/PaintBox.h"
#include "window/RestoredFrame.h"
#include "window/ScrollBar.h"

namespace tanrelo {

namespace {

QColor NamedColor(const QString& name, const QWidget* w) {
  if (name == "clMoneyGreen") return ToQColor(clMoneyGreen);
  if (name == "clMaroon") return ToQColor(clMaroon);
  if (name == "clRed") return ToQColor(clRed);
  if (name == "clTeal") return ToQColor(clTeal);
  if (name == "clFuchsia") return ToQColor(clFuchsia);
  if (name == "clWhite") return ToQColor(clWhite);
  if (name == "clInfoBk") return QApplication::palette().color(QPalette::ToolTipBase);
  if (name == "clWindowText") return QApplication::palette().color(QPalette::WindowText);
  if (name == "parent" && w->parentWidget() != nullptr) {
    return w->parentWidget()->palette().color(QPalette::Window);
  }
  return QColor();
}

void FitTextWidth(QLabel* label, int width) {
  if (label == nullptr) return;
  const QString text = label->text();
  if (text.isEmpty()) return;
  QFont f = label->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  const int natural = QFontMetrics(f).horizontalAdvance(text);
  f.setLetterSpacing(QFont::AbsoluteSpacing, static_cast<qreal>(width - natural) / static_cast<qreal>(text.size()));
  label->setFont(f);
  label->resize(width, label->height());
}

// The window's size before it is maximised, and the bounds it returns to
// when it is restored.
constexpr QRect kRestoredBounds{0, 0, 1024, 768};

}  // namespace

// The text strip as the drawing writes it: on the window's canvas, into the
// strip's retained image at once, keeping what the form is to show and tell
// afterwards.
class TExerciseForm::WindowStrip final : public TTextStrip {
 public:
  explicit WindowStrip(ClientSurface& surface) : surface_(surface) {}

  void SetFontColor(TColor color) override { surface_.Canvas().Font.Color = color; }

  void TextRect(const TTextBox& box, std::int32_t x, std::int32_t y, const std::string& text) override {
    const QRect r(QPoint(box.Left, box.Top), QPoint(box.Right - 1, box.Bottom - 1));
    const QString t = QString::fromStdString(text);
    surface_.Canvas().TextRect(r, x, y, t);
    written_ += r;
    // Apart from the point box and the whole strip, a box is the result box
    // of the exercise drawn (each exercise has its own).
    if (box == kPointBox) {
      point_ = t;
    } else if (box == kTextStrip) {
      point_.clear();
      result_.clear();
    } else {
      result_ = t;
    }
  }

  // The boxes of the strip written since the last call; empty when none.
  QRegion TakeWritten() { return std::exchange(written_, QRegion()); }
  // The texts of the point box and the result box as last written.
  const QString& Point() const { return point_; }
  const QString& Result() const { return result_; }

 private:
  ClientSurface& surface_;
  QRegion written_;
  QString point_;
  QString result_;
};

TExerciseForm::TExerciseForm(QWidget* parent) : QWidget(parent) {
  // The design names the controls for assistive technology and marks the
  // entry labels; their interfaces must be known before it does.
  InstallAccessibleInterfaces();
}

TExerciseForm::~TExerciseForm() = default;

void TExerciseForm::SetUpForm(const TFormWidgets& widgets) {
  widgets_ = widgets;
  ApplyDesign();
  strip_ = std::make_unique<WindowStrip>(*widgets_.ClientArea);
  widgets_.PaintBox1->installEventFilter(this);
  // Every key and selector is bound by its name in the design to the one
  // press of a control; a key the table does not hold does nothing.
  for (QAbstractButton* button : widgets_.ClientArea->findChildren<QAbstractButton*>()) {
    connect(button, &QAbstractButton::clicked, this, [this, button] { Press(*button); });
  }
  FormCreate();
}

TTextStrip& TExerciseForm::Strip() { return *strip_; }

TPicture& TExerciseForm::AreaPicture() { return widgets_.PaintBox1->Picture(); }

// Applies what the design holds as data beyond Qt's own properties: font
// heights in pixels, caption colours, background colours and sizing to text.
// Parents come before their children, so inherited fonts and colours are in
// place when a child is sized.
void TExerciseForm::ApplyDesign() {
  QList<QWidget*> widgets{this};
  widgets += findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    const QVariant px = w->property("fontPixelHeight");
    if (px.isValid()) {
      w->setFont(FormFont(w->font(), px.toInt()));
    }
    const QVariant fc = w->property("fontColor");
    if (fc.isValid()) {
      QPalette pal = w->palette();
      const QColor c = NamedColor(fc.toString(), w);
      pal.setColor(QPalette::WindowText, c);
      pal.setColor(QPalette::ButtonText, c);
      w->setPalette(pal);
    }
    const QVariant bc = w->property("backColor");
    if (bc.isValid()) {
      QPalette pal = w->palette();
      pal.setColor(QPalette::Window, NamedColor(bc.toString(), w));
      w->setPalette(pal);
      w->setAutoFillBackground(w != this);
    }
  }
  widgets_.ClientArea->SetColor(ToQColor(clMoneyGreen));
  widgets_.ClientArea->Canvas().Font.Face = FormFont(font(), kStripFontPixels);
  widgets_.FormScroller->viewport()->setAutoFillBackground(false);
  for (QWidget* w : widgets) {
    if (w->property("autoSize").toBool()) w->adjustSize();
    // The bracket rows' text was laid out for a face whose full-width
    // brackets and spaces are narrower than the installed one's; spacing the
    // letters to the designed width puts the comma and the closing bracket
    // between and after the entry boxes again.
    const QVariant fit = w->property("fitWidth");
    if (fit.isValid()) FitTextWidth(qobject_cast<QLabel*>(w), fit.toInt());
  }
  ShowEntry();  // the model's starting look: every button up, maroon
  // A focused control that lies outside the visible part of a small window
  // is scrolled into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && widgets_.ClientArea->isAncestorOf(now)) {
      widgets_.FormScroller->ensureWidgetVisible(now, 8, 8);
    }
  });
}

void TExerciseForm::FormCreate() {
  // The bounds the window returns to when it is restored from maximised:
  // its frame's, once a window manager has framed it.
  move(kRestoredBounds.topLeft());
  resize(kRestoredBounds.size());
  new RestoredFrame(this, kRestoredBounds);
}

bool TExerciseForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) ActivateOnce();
  return QWidget::event(e);
}

bool TExerciseForm::eventFilter(QObject* watched, QEvent* e) {
  // Where the window system never activates the window (X without a window
  // manager), the initialisation still runs before the drawing area's first
  // paint, which maps the plane with ViewSpan.
  if (watched == widgets_.PaintBox1 && e->type() == QEvent::Paint) ActivateOnce();
  return QWidget::eventFilter(watched, e);
}

void TExerciseForm::ActivateOnce() {
  if (activated_) return;
  activated_ = true;
  if (focusWidget() == nullptr) widgets_.ScrollBar1->setFocus(Qt::ActiveWindowFocusReason);
  Syokika();
}

void TExerciseForm::ShowEntryLabel(QLabel* label, const std::string& text) {
  const QString now = QString::fromStdString(text);
  const QString was = label->text();
  if (was == now) return;
  label->setText(now);
  TellEntryText(label, was);
}

// ---- initialisation ----

void TExerciseForm::Syokika() {
  ModelSyokika(widgets_.ScrollBar1->value());
  ShowEntry();
}

// ---- showing what changed ----

void TExerciseForm::ShowChanged(std::uint32_t shown) {
  if ((shown & kShownEntry) != 0) ShowEntry();
  if ((shown & kShownPicture) != 0) widgets_.PaintBox1->Flush();
  if ((shown & kShownStrip) != 0) ShowStrip();
  // No question and nothing to save: the loop ends and the program exits 0.
  if ((shown & kShownQuit) != 0) QCoreApplication::quit();
}

void TExerciseForm::ShowStrip() {
  const QRegion written = strip_->TakeWritten();
  if (!written.isEmpty()) widgets_.ClientArea->update(written);
  // Assistive technology hears of the texts when they differ from the ones
  // it was last told.
  const QString& point = strip_->Point();
  const QString& result = strip_->Result();
  if (point == stripPoint_ && result == stripResult_) return;
  stripPoint_ = point;
  stripResult_ = result;
  const QString both = result.isEmpty() ? point : point + QLatin1Char('\n') + result;
  widgets_.PaintBox1->setAccessibleDescription(both);
  widgets_.ClientArea->setAccessibleDescription(both);
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(widgets_.PaintBox1, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

// ---- handlers ----

void TExerciseForm::PaintBox1Paint() {
  DrawPaint();
  ShowChanged(kShownPicture | kShownStrip);
}

void TExerciseForm::PaintBox1MouseDown(int X, int Y) {
  DrawMouseDown(X, Y);
  ShowChanged(kShownPicture | kShownStrip);
}

void TExerciseForm::ScrollBar1Scroll(int ScrollPos) {
  // The new position comes with the notification; the bar's value still
  // holds the old one here.
  DrawScroll(ScrollPos);
  ShowChanged(kShownPicture | kShownStrip);
}

void TExerciseForm::Press(const QAbstractButton& button) {
  // Captions that are data (the two-foci form's sum and difference keys)
  // are read from the keys as shown; the retry key reads the zoom bar's
  // position.
  ShowChanged(PressByName(button.objectName().toStdString(), button.text().toStdString(),
                          widgets_.ScrollBar1->value()));
}

}  // namespace tanrelo
