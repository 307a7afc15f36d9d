#include "window/Quorvelsrc.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>

#include "window/Accessibility.h"
#include "window/Fonts.h"
#include "window/RestoredFrame.h"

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

}  // namespace

TQuorvel_Form::TQuorvel_Form(QWidget* parent) : QWidget(parent) {
  // The design names the controls for assistive technology and marks the
  // entry labels; their interfaces must be known before it does.
  InstallAccessibleInterfaces();
  setupUi(this);
  ApplyDesign();
  PaintBox1->installEventFilter(this);
  FormCreate();
}

TQuorvel_Form::~TQuorvel_Form() = default;

// Applies what the design holds as data beyond Qt's own properties: font
// heights in pixels, caption colours, background colours and sizing to text.
// Parents come before their children, so inherited fonts and colours are in
// place when a child is sized.
void TQuorvel_Form::ApplyDesign() {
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
  ClientArea->SetColor(ToQColor(clMoneyGreen));
  FormScroller->viewport()->setAutoFillBackground(false);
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
    if (now != nullptr && ClientArea->isAncestorOf(now)) FormScroller->ensureWidgetVisible(now, 8, 8);
  });
}

void TQuorvel_Form::FormCreate() {
  // The bounds the window returns to when it is restored from maximised:
  // its frame's, once a window manager has framed it.
  move(0, 0);
  resize(1024, 768);
  new RestoredFrame(this, QRect(0, 0, 1024, 768));
}

bool TQuorvel_Form::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) ActivateOnce();
  return QWidget::event(e);
}

bool TQuorvel_Form::eventFilter(QObject* watched, QEvent* e) {
  // Where the window system never activates the window (X without a window
  // manager), the initialisation still runs before the drawing area's first
  // paint, which maps the plane with ViewSpan.
  if (watched == PaintBox1 && e->type() == QEvent::Paint) ActivateOnce();
  return QWidget::eventFilter(watched, e);
}

void TQuorvel_Form::ActivateOnce() {
  if (activated_) return;
  activated_ = true;
  if (focusWidget() == nullptr) ScrollBar1->setFocus(Qt::ActiveWindowFocusReason);
  Syokika();
}

SpeedButton* TQuorvel_Form::SpeedButtonOf(Sbn b) const {
  switch (b) {
    case Sbn::X1Zahyo: return SbnX1Zahyo;
    case Sbn::Y1Zahyo: return SbnY1Zahyo;
    case Sbn::X2Zahyo: return SbnX2Zahyo;
    case Sbn::Y2Zahyo: return SbnY2Zahyo;
    case Sbn::Kyori: return SbnKyori;
    case Sbn::F1Zahyo: return SbnF1Zahyo;
    case Sbn::F2Zahyo: return SbnF2Zahyo;
  }
  return nullptr;
}

void TQuorvel_Form::TellStrip(const QString& point, const QString& result) {
  if (point == stripPoint_ && result == stripResult_) return;
  stripPoint_ = point;
  stripResult_ = result;
  const QString both = result.isEmpty() ? point : point + QLatin1Char('\n') + result;
  PaintBox1->setAccessibleDescription(both);
  ClientArea->setAccessibleDescription(both);
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(PaintBox1, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

void TQuorvel_Form::ShowEntry() {
  for (Sbn b : kSpeedButtons) {
    const SpeedButtonModel& m = model_.Button(b);
    SpeedButtonOf(b)->Show(m.Down, ToQColor(m.FontColor));
  }
  QLabel* const labels[] = {LblX1Zahyo, LblY1Zahyo, LblX2Zahyo, LblY2Zahyo, LblKyori};
  for (int field = 1; field <= 5; ++field) {
    QLabel* const label = labels[field - 1];
    const QString text = QString::fromStdString(model_.Label(field));
    const QString was = label->text();
    if (was == text) continue;
    label->setText(text);
    TellEntryText(label, was);
  }
}

TCanvas& TQuorvel_Form::WindowCanvas() { return ClientArea->Canvas(); }

// ---- initialisation ----

void TQuorvel_Form::Syokika() {
  model_.Syokika(ScrollBar1->value());
  WindowCanvas().Font.Face = FormFont(font(), kStripFontPixels);
  ShowEntry();
}

// ---- drawing ----

// The drawing as the form runs it: the repaint, the click, the zoom and the
// confirm key run the form's own drawing routines in their order, and each of
// those draws through the picture layer and shows what it drew.
class TQuorvel_Form::FormDrawing final : public TPlaneDrawing {
 public:
  FormDrawing(TQuorvel_Form& form, TPicture& picture)
      : TPlaneDrawing(form.model_, picture, static_cast<TTextStrip&>(form)), form_(form) {}
  void ZahyoHeimen_Draw() override { form_.ZahyoHeimen_Draw(); }
  void Ten_Dsp(TRealPoint P) override { form_.Ten_Dsp(P); }
  void Zanzo_Dsp() override { form_.Zanzo_Dsp(); }
  void TenP_Dsp() override { form_.TenP_Dsp(); }
  void Sen_Dsp() override { form_.Sen_Dsp(); }

 private:
  TQuorvel_Form& form_;
};

TPlaneDrawing& TQuorvel_Form::Drawing() {
  TPicture& picture = PaintBox1->Picture();  // of the area's current size
  if (!drawing_) drawing_ = std::make_unique<FormDrawing>(*this, picture);
  return *drawing_;
}

void TQuorvel_Form::ZahyoHeimen_Draw() {
  PaintBox1->setColor(ToQColor(clWhite));
  Drawing().TPlaneDrawing::ZahyoHeimen_Draw();
  PaintBox1->Flush();
}

void TQuorvel_Form::Ten_Dsp(TRealPoint P) {
  Drawing().TPlaneDrawing::Ten_Dsp(P);
  PaintBox1->Flush();
}

void TQuorvel_Form::Zanzo_Dsp() {
  Drawing().TPlaneDrawing::Zanzo_Dsp();
  PaintBox1->Flush();
}

void TQuorvel_Form::TenP_Dsp() {
  Drawing().TPlaneDrawing::TenP_Dsp();
  PaintBox1->Flush();
}

void TQuorvel_Form::Sen_Dsp() {
  Drawing().TPlaneDrawing::Sen_Dsp();
  PaintBox1->Flush();
}

void TQuorvel_Form::SetFontColor(TColor color) { WindowCanvas().Font.Color = color; }

void TQuorvel_Form::TextRect(const TTextBox& box, std::int32_t x, std::int32_t y, const std::string& text) {
  const QRect r(QPoint(box.Left, box.Top), QPoint(box.Right - 1, box.Bottom - 1));
  const QString t = QString::fromStdString(text);
  WindowCanvas().TextRect(r, x, y, t);
  ClientArea->update(r);
  if (box == kPointBox) {
    TellStrip(t, stripResult_);
  } else if (box == kResultBox) {
    TellStrip(stripPoint_, t);
  } else {
    TellStrip(QString(), QString());
  }
}

// ---- drawing area and zoom ----

void TQuorvel_Form::PaintBox1Paint() {
  Drawing().PaintBox1Paint();
  PaintBox1->Flush();
}

void TQuorvel_Form::PaintBox1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
  Drawing().PaintBox1MouseDown(X, Y);
  PaintBox1->Flush();
}

void TQuorvel_Form::ScrollBar1Scroll(int, int ScrollPos) {
  // The new position comes with the notification; the bar's value still
  // holds the old one here.
  Drawing().ScrollBar1Scroll(ScrollPos);
  PaintBox1->Flush();
}

// ---- keypad ----

void TQuorvel_Form::Key(void (Exercise::*handler)()) {
  (model_.*handler)();
  ShowEntry();
}

void TQuorvel_Form::Digit(int d) {
  model_.Digit(d);
  ShowEntry();
}

void TQuorvel_Form::Selector(Sbn b) {
  model_.Click(b);
  ShowEntry();
}

void TQuorvel_Form::SbnX1ZahyoClick() { Selector(Sbn::X1Zahyo); }
void TQuorvel_Form::SbnY1ZahyoClick() { Selector(Sbn::Y1Zahyo); }
void TQuorvel_Form::SbnX2ZahyoClick() { Selector(Sbn::X2Zahyo); }
void TQuorvel_Form::SbnY2ZahyoClick() { Selector(Sbn::Y2Zahyo); }
void TQuorvel_Form::SbnKyoriClick() { Selector(Sbn::Kyori); }
void TQuorvel_Form::SbnF1ZahyoClick() { Selector(Sbn::F1Zahyo); }
void TQuorvel_Form::SbnF2ZahyoClick() { Selector(Sbn::F2Zahyo); }

void TQuorvel_Form::BtnKyoriWaClick() {
  model_.BtnKyoriWaClick(BtnKyoriWa->text().toStdString());
  ShowEntry();
}

void TQuorvel_Form::BtnKyoriSaClick() {
  model_.BtnKyoriSaClick(BtnKyoriSa->text().toStdString());
  ShowEntry();
}

void TQuorvel_Form::Btn00Click() { Digit(0); }
void TQuorvel_Form::Btn01Click() { Digit(1); }
void TQuorvel_Form::Btn02Click() { Digit(2); }
void TQuorvel_Form::Btn03Click() { Digit(3); }
void TQuorvel_Form::Btn04Click() { Digit(4); }
void TQuorvel_Form::Btn05Click() { Digit(5); }
void TQuorvel_Form::Btn06Click() { Digit(6); }
void TQuorvel_Form::Btn07Click() { Digit(7); }
void TQuorvel_Form::Btn08Click() { Digit(8); }
void TQuorvel_Form::Btn09Click() { Digit(9); }
void TQuorvel_Form::BtnMinusClick() { Key(&Exercise::BtnMinusClick); }
void TQuorvel_Form::BtnKesuClick() { Key(&Exercise::BtnKesuClick); }

void TQuorvel_Form::BtnKetteiClick() {
  // When the conditions are fixed: a fresh grid with the two fixed points,
  // and a blank text strip. P and the path come back at the next repaint.
  Drawing().BtnKetteiClick();
  ShowEntry();
  PaintBox1->Flush();
}

void TQuorvel_Form::BtnSyuryoClick() {
  // No question and nothing to save: the loop ends and the program exits 0.
  QCoreApplication::quit();
}

}  // namespace tanrelo
