#include "window/ScrollBar.h"

#include <QKeyEvent>

namespace tanrelo {

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, &ScrollBar::OnAction);
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this] { emit scroll(sliderPosition()); });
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
