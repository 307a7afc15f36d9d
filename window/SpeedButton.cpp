#include "window/SpeedButton.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace tanrelo {

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCheckable(false);
}

void SpeedButton::Show(bool down, const QColor& captionColor) {
  if (down == shownDown_ && captionColor == captionColor_) return;
  shownDown_ = down;
  captionColor_ = captionColor;
  update();
}

QSize SpeedButton::sizeHint() const { return size(); }

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  opt.features = QStyleOptionButton::None;
  const bool sunken = shownDown_ || isDown();
  opt.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
  if (shownDown_) opt.state |= QStyle::State_On;
  style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
  p.setFont(font());
  p.setPen(captionColor_);
  const QRect textRect = sunken ? rect().translated(1, 1) : rect();
  p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace tanrelo
