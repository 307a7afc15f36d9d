#include "window/ScrollBar.h"

namespace tanrelo {

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractSlider::actionTriggered, this, &ScrollBar::OnAction);
  connect(this, &QAbstractSlider::sliderReleased, this,
          [this] { emit scroll(static_cast<int>(TScrollCode::scEndScroll), sliderPosition()); });
}

void ScrollBar::OnAction(int action) {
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
