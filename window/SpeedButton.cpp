/*
 * Paints a flat button with the style's push-button bevel and a centred caption, and keeps its
 * checked state as the shown pressed state: only Show changes it, because nextCheckState does
 * nothing and a click leaves it alone.
 */
#include "window/SpeedButton.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace tanrelo {

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCheckable(true);
}

void SpeedButton::Show(bool down, const QColor& captionColor) {
  // Returns without repainting when neither state nor colour changed.
  if (down == isChecked() && captionColor == captionColor_) return;
  setChecked(down);  // tells assistive technology when it changes
  captionColor_ = captionColor;
  update();
}

// Gives the current size, so layouts keep the size the form set.
QSize SpeedButton::sizeHint() const { return size(); }

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  opt.features = QStyleOptionButton::None;
  const bool sunken = isChecked() || isDown();
  opt.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
  if (isChecked()) opt.state |= QStyle::State_On;
  style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
  p.setFont(font());
  p.setPen(captionColor_);
  // While sunken, the caption moves one pixel right and down, so it sinks with the bevel.
  const QRect textRect = sunken ? rect().translated(1, 1) : rect();
  p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace tanrelo
