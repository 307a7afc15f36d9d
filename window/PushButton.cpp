#include "window/PushButton.h"

#include <QKeyEvent>

namespace tanrelo {

namespace {

// X repeats a held key as a release and a press with the same time stamp; a
// learner's own release and press are further apart than this.
constexpr quint64 kRepeatPairMs = 10;
// How long the space bar's click waits for the press that would make its
// release part of a repeat. That press comes with the release, so this only
// delays the click.
constexpr int kReleaseWaitMs = 60;

bool IsClickKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Select; }
bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoDefault(false);
  pendingRelease_.setSingleShot(true);
  pendingRelease_.setInterval(kReleaseWaitMs);
  connect(&pendingRelease_, &QTimer::timeout, this, &PushButton::FinishRelease);
}

bool PushButton::IsRepeat(const QKeyEvent& event) const {
  if (event.isAutoRepeat()) return true;
  return releasedKey_ == event.key() && event.timestamp() != 0 && event.timestamp() - releasedAt_ <= kRepeatPairMs;
}

void PushButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((IsClickKey(key) || IsEnterKey(key)) && IsRepeat(*event)) {
    // Held down: the click that is waiting belongs to no release after all.
    pendingRelease_.stop();
    releasedKey_ = 0;
    event->accept();
    return;
  }
  if (pendingRelease_.isActive()) FinishRelease();  // a new press: the last one was released
  releasedKey_ = 0;
  if (IsEnterKey(key)) {
    click();  // at once, like the space bar's click on release
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void PushButton::keyReleaseEvent(QKeyEvent* event) {
  const int key = event->key();
  if (event->isAutoRepeat() || !(IsClickKey(key) || IsEnterKey(key))) {
    QPushButton::keyReleaseEvent(event);
    return;
  }
  releasedKey_ = key;
  releasedAt_ = event->timestamp();
  event->accept();
  // A release with no time stamp comes from no window system (a test's or
  // an assistive tool's): no repeat can follow it.
  if (IsClickKey(key) && isDown()) {
    if (event->timestamp() == 0) {
      FinishRelease();
    } else {
      pendingRelease_.start();
    }
  }
}

void PushButton::FinishRelease() {
  pendingRelease_.stop();
  if (!isDown()) return;
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QPushButton::keyReleaseEvent(&release);  // Qt's own click on release
}

void PushButton::focusOutEvent(QFocusEvent* event) {
  // The focus moved on while the space bar's click was waiting: it was a
  // release all the same.
  if (pendingRelease_.isActive()) FinishRelease();
  QPushButton::focusOutEvent(event);
}

}  // namespace tanrelo
