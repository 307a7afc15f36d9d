#include "window/Quorvelsrc.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>

#include "exercise/Fixed2.h"
#include "window/Fonts.h"

namespace tanrelo {

TQuorvel_Form* Quorvel_Form = nullptr;

namespace {

// The text strip's boxes on the window's surface (right and bottom exclusive).
constexpr QRect kPointBox{QPoint(10, 5), QPoint(209, 24)};
constexpr QRect kResultBox{QPoint(345, 5), QPoint(699, 24)};
constexpr QRect kTextStrip{QPoint(10, 5), QPoint(699, 24)};

// The strip's font size: 16 points, at the design's 96 pixels per inch.
constexpr int kStripFontPixels = 21;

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
  Quorvel_Form = this;
  setupUi(this);
  ApplyDesign();
  PaintBox1->installEventFilter(this);
  FormCreate();
}

TQuorvel_Form::~TQuorvel_Form() {
  if (Quorvel_Form == this) Quorvel_Form = nullptr;
}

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
  // For assistive technology: controls with a caption are named by it; the
  // controls without one get a name of what they are, and the entry labels
  // say which condition they show.
  PaintBox1->setAccessibleName(QStringLiteral("座標平面"));
  ScrollBar1->setAccessibleName(QStringLiteral("拡大・縮小"));
  ClientArea->setAccessibleName(QStringLiteral("Tanrelo"));
  LblX1Zahyo->setAccessibleDescription(QStringLiteral("定点Ｆ１のX座標"));
  LblY1Zahyo->setAccessibleDescription(QStringLiteral("定点Ｆ１のY座標"));
  LblX2Zahyo->setAccessibleDescription(QStringLiteral("定点Ｆ２のX座標"));
  LblY2Zahyo->setAccessibleDescription(QStringLiteral("定点Ｆ２のY座標"));
  LblKyori->setAccessibleDescription(QStringLiteral("２定点からの距離の和または差"));
  LblKakko1->setAccessibleName(QStringLiteral("定点Ｆ１の座標"));
  LblKakko2->setAccessibleName(QStringLiteral("定点Ｆ２の座標"));
  // A focused control that lies outside the visible part of a small window
  // is scrolled into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && ClientArea->isAncestorOf(now)) FormScroller->ensureWidgetVisible(now, 8, 8);
  });
}

void TQuorvel_Form::FormCreate() {
  // The bounds the window returns to when it is restored from maximised.
  Quorvel_Form->move(0, 0);
  Quorvel_Form->resize(1024, 768);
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
    const QString text = QString::fromStdString(model_.Label(field));
    if (labels[field - 1]->text() != text) labels[field - 1]->setText(text);
  }
}

Plane TQuorvel_Form::CurrentPlane() const {
  const QRect r = PaintBox1->rect();
  return Plane(model_.State.ViewSpan, AreaGeometry{PaintBox1->width(), PaintBox1->height(), r.right() + 1,
                                                   r.bottom() + 1});
}

TCanvas& TQuorvel_Form::WindowCanvas() { return ClientArea->Canvas(); }

// ---- initialisation ----

void TQuorvel_Form::Syokika() {
  model_.Syokika(ScrollBar1->value());
  WindowCanvas().Font.Face = FormFont(font(), kStripFontPixels);
  ShowEntry();
}

// ---- drawing ----

void TQuorvel_Form::ZahyoHeimen_Draw() {
  TCanvas& c = PaintBox1->Canvas();
  const QRect r = PaintBox1->rect();
  PaintBox1->SetColor(ToQColor(clWhite));
  c.Brush.Color = PaintBox1->Color();
  c.Pen.Color = ToQColor(clSilver);
  c.Rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1);

  const Plane plane = CurrentPlane();
  const std::int32_t span = model_.State.ViewSpan;
  const auto far = static_cast<float>(span);
  for (std::int32_t i = -span; i <= span; ++i) {
    const auto at = static_cast<float>(i);
    const TPoint a = ZahyoRtoPoint(plane.ZahyotoDot(ZahyoR(at, -far)));
    const TPoint b = ZahyoRtoPoint(plane.ZahyotoDot(ZahyoR(at, far)));
    c.Pen.Color = ToQColor(i == 0 ? clBlack : clSilver);
    c.MoveTo(a.X, a.Y);
    c.LineTo(b.X, b.Y);
    // The same end points exchanged: on the square area, the line y = -i.
    c.MoveTo(a.Y, a.X);
    c.LineTo(b.Y, b.X);
  }
  PaintBox1->Flush();
}

void TQuorvel_Form::Ten_Dsp(TRealPoint P) {
  const TRealPoint d = CurrentPlane().ZahyotoDot(P);
  TCanvas& c = PaintBox1->Canvas();
  c.Pen.Color = ToQColor(clMaroon);
  c.Pen.Width = 3;
  const std::int32_t x = Roundoff(d.X);
  const std::int32_t y = Roundoff(d.Y);
  c.MoveTo(x, y);
  c.LineTo(x, y);
  c.Pen.Width = 1;
  PaintBox1->Flush();
}

void TQuorvel_Form::Zanzo_Dsp() {
  for (const TRealPoint& hit : RememberedHits(model_.State)) Ten_Dsp(hit);
}

void TQuorvel_Form::TenP_Dsp() {
  const TRealPoint& p = model_.State.Zanzo[0];
  Ten_Dsp(p);
  model_.State.PointText = "(" + Fixed2(p.X) + " , " + Fixed2(p.Y) + ")";
  const QString text = QStringLiteral("点Ｐ ") + QString::fromStdString(model_.State.PointText);
  WindowCanvas().Font.Color = ToQColor(clRed);
  WindowCanvas().TextRect(kPointBox, kPointBox.left(), kPointBox.top(), text);
  ClientArea->update(kPointBox);
  TellStrip(text, stripResult_);
}

void TQuorvel_Form::Sen_Dsp() {
  const Plane plane = CurrentPlane();
  const TRealPoint f1 = plane.ZahyotoDot(model_.State.F1);
  const TRealPoint f2 = plane.ZahyotoDot(model_.State.F2);
  const TRealPoint p = plane.ZahyotoDot(model_.State.Zanzo[0]);
  const TLocusResult r = LocusTest(model_.State);

  WindowCanvas().Font.Color = ToQColor(clPurple);
  const QString resultText = QString::fromStdString(r.Text);
  WindowCanvas().TextRect(kResultBox, kResultBox.left(), kResultBox.top(), resultText);
  ClientArea->update(kResultBox);
  TellStrip(stripPoint_, resultText);
  TenP_Dsp();

  TCanvas& c = PaintBox1->Canvas();
  c.Pen.Color = ToQColor(r.Hit ? clFuchsia : clYellow);
  c.MoveTo(Roundoff(f1.X), Roundoff(f1.Y));
  c.LineTo(Roundoff(p.X), Roundoff(p.Y));
  c.LineTo(Roundoff(f2.X), Roundoff(f2.Y));
  PaintBox1->Flush();
  if (c.Pen.Color == ToQColor(clFuchsia)) ZanzoKioku(model_.State);
}

// ---- drawing area and zoom ----

void TQuorvel_Form::PaintBox1Paint() {
  const ExerciseState& s = model_.State;
  ZahyoHeimen_Draw();
  if (s.ZanzoCount > 0) Zanzo_Dsp();
  if (F1Entered(s)) Ten_Dsp(s.F1);
  if (s.PointSet == 1) Ten_Dsp(s.Zanzo[0]);
  if (F2Entered(s)) Ten_Dsp(s.F2);
  if (LocusReady(s)) Sen_Dsp();
}

void TQuorvel_Form::PaintBox1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
  // Every button places P; nothing is tested first.
  model_.State.PointSet = 1;
  model_.State.ClickDot = TRealPoint{static_cast<float>(X), static_cast<float>(Y)};
  model_.State.Zanzo[0] = CurrentPlane().DottoZahyo(model_.State.ClickDot);
  PaintBox1Paint();
}

void TQuorvel_Form::ScrollBar1Scroll(int, int ScrollPos) {
  // The new position comes with the notification; the bar's value still
  // holds the old one here.
  model_.State.ViewSpan = PositiontoSpan(ScrollPos);
  PaintBox1Paint();
}

// ---- keypad ----

void TQuorvel_Form::Key(void (Exercise::*handler)()) {
  (model_.*handler)();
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

void TQuorvel_Form::Btn00Click() { Key(&Exercise::Btn00Click); }
void TQuorvel_Form::Btn01Click() { Key(&Exercise::Btn01Click); }
void TQuorvel_Form::Btn02Click() { Key(&Exercise::Btn02Click); }
void TQuorvel_Form::Btn03Click() { Key(&Exercise::Btn03Click); }
void TQuorvel_Form::Btn04Click() { Key(&Exercise::Btn04Click); }
void TQuorvel_Form::Btn05Click() { Key(&Exercise::Btn05Click); }
void TQuorvel_Form::Btn06Click() { Key(&Exercise::Btn06Click); }
void TQuorvel_Form::Btn07Click() { Key(&Exercise::Btn07Click); }
void TQuorvel_Form::Btn08Click() { Key(&Exercise::Btn08Click); }
void TQuorvel_Form::Btn09Click() { Key(&Exercise::Btn09Click); }
void TQuorvel_Form::BtnMinusClick() { Key(&Exercise::BtnMinusClick); }
void TQuorvel_Form::BtnKesuClick() { Key(&Exercise::BtnKesuClick); }

void TQuorvel_Form::BtnKetteiClick() {
  const Kettei result = model_.BtnKetteiClick();
  ShowEntry();
  if (result != Kettei::Fixed) return;
  // The conditions are fixed: a fresh grid with the two fixed points, and a
  // blank text strip. P and the path come back at the next repaint.
  ZahyoHeimen_Draw();
  WindowCanvas().TextRect(kTextStrip, kTextStrip.left(), kTextStrip.top(), QString());
  ClientArea->update(kTextStrip);
  TellStrip(QString(), QString());
  Ten_Dsp(model_.State.F1);
  Ten_Dsp(model_.State.F2);
}

void TQuorvel_Form::BtnSyuryoClick() {
  // No question and nothing to save: the loop ends and the program exits 0.
  QCoreApplication::quit();
}

}  // namespace tanrelo
