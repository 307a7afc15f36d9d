/*
 * Builds the window's controls from its design with setupUi, then gives the base form the
 * speed-button widget for each entry of kSpeedButtons, in that order, the five entry labels, and
 * the scroller, client area, drawing area and scroll bar.
 */
#include "window/Quorvelsrc.h"

namespace tanrelo {

TQuorvel_Form::TQuorvel_Form(QWidget* parent) : TQuorvelFormBase(parent) {
  setupUi(this);
  for (std::size_t i = 0; i < kSpeedButtons.size(); ++i) selectors_[i] = SpeedButtonOf(kSpeedButtons[i]);
  labels_ = {LblX1Zahyo, LblY1Zahyo, LblX2Zahyo, LblY2Zahyo, LblKyori};
  SetUpForm({FormScroller, ClientArea, PaintBox1, ScrollBar1});
}

TQuorvel_Form::~TQuorvel_Form() = default;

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

}  // namespace tanrelo
