#include "window/ScrollBar.h"

#include <QKeyEvent>

namespace tanrelo {

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, &ScrollBar::OnAction);
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this] { emit scroll(static_cast<int>(TScrollCode::scEndScroll), sliderPosition()); });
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
  TScrollCode code = TScrollCode::scPosition;
  switch (action) {
    case SliderSingleStepAdd: code = TScrollCode::scLineDown; break;
    case SliderSingleStepSub: code = TScrollCode::scLineUp; break;
    case SliderPageStepAdd: code = TScrollCode::scPageDown; break;
    case SliderPageStepSub: code = TScrollCode::scPageUp; break;
    case SliderToMinimum: code = TScrollCode::scTop; break;
    case SliderToMaximum: code = TScrollCode::scBottom; break;
    case SliderMove: code = TScrollCode::scTrack; break;
    default: break;
  }
  emit scroll(static_cast<int>(code), sliderPosition());
}

}  // namespace tanrelo
