#include "window/ScrollBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStyleFactory>

namespace tanrelo {

// The application's style with the bar's own arrow and thumb widths. Qt's
// styles take an arrow's width along a horizontal bar from the bar's extent
// (PM_ScrollBarExtent, at most half the bar) and the thumb's from the page
// step, but never less than PM_ScrollBarSliderMin; the style's own drawing
// and hit test ask its proxy, so both follow.
class ScrollBarStyle : public QProxyStyle {
 public:
  // A fresh instance of the application's style, which the proxy owns.
  ScrollBarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

  int Arrow = 0;
  int Thumb = 0;

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_ScrollBarExtent && Arrow > 0) return Arrow;
    if (metric == PM_ScrollBarSliderMin && Thumb > 0) return Thumb;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent), style_(new ScrollBarStyle) {
  style_->setParent(this);
  setStyle(style_);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, &ScrollBar::OnAction);
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this] { emit scroll(sliderPosition()); });
}

int ScrollBar::ArrowWidth() const { return style_->Arrow; }

void ScrollBar::SetArrowWidth(int pixels) {
  style_->Arrow = pixels;
  updateGeometry();
  update();
}

int ScrollBar::ThumbWidth() const { return style_->Thumb; }

void ScrollBar::SetThumbWidth(int pixels) {
  style_->Thumb = pixels;
  update();
}

void ScrollBar::keyPressEvent(QKeyEvent* event) {
  // QScrollBar inverts its controls (for the wheel's sake), which turns Left
  // and Right round on a horizontal bar: Right would step towards Min.
  const int key = event->key();
  if (orientation() == Qt::Horizontal && (key == Qt::Key_Left || key == Qt::Key_Right)) {
    const bool towardsMax = (key == Qt::Key_Right) != isRightToLeft();
    triggerAction(towardsMax ? SliderSingleStepAdd : SliderSingleStepSub);
    event->accept();
    return;
  }
  QScrollBar::keyPressEvent(event);
}

void ScrollBar::OnAction(int action) {
  // Once a held trough has brought the thumb to the pointer, QAbstractSlider
  // keeps its repeat timer running and announces "no action" every 50 ms
  // until the button is released: nothing has moved, and nothing is told.
  if (action == SliderNoAction) return;
  emit scroll(sliderPosition());
}

}  // namespace tanrelo
