#include "window/PushButton.h"

#include <QKeyEvent>

namespace tanrelo {

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();  // at once, like the space bar's click on release
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace tanrelo
