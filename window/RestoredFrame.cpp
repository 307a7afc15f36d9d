#include "window/RestoredFrame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace tanrelo {

namespace {

constexpr int kTriesPerRestore = 4;
// How long the window must stay unmoved before its frame is measured. A
// window manager restores a window in steps (its state, its size, then the
// borders of the normal state, which may be wider than the maximised one's),
// and the frame is known only after the last of them.
constexpr int kSettleMilliseconds = 150;

bool Normal(Qt::WindowStates s) {
  return !(s & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

RestoredFrame::RestoredFrame(QWidget* window, const QRect& frame)
    : QObject(window), window_(window), frame_(frame) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, &RestoredFrame::Fit);
  window_->installEventFilter(this);
}

bool RestoredFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::WindowStateChange: {
      const auto* change = static_cast<QWindowStateChangeEvent*>(event);
      const Qt::WindowStates was = change->oldState();
      // Back from maximised or full screen: the window manager puts back
      // the client area's old bounds, which leave out the frame.
      if (Normal(window_->windowState()) && (was & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        triesLeft_ = kTriesPerRestore;
        settle_.start();
      }
      break;
    }
    case QEvent::Move:
    case QEvent::Resize:
      // The window manager's answers to the restore, and to the fit itself.
      if (triesLeft_ > 0) settle_.start();
      break;
    default:
      break;
  }
  return false;
}

void RestoredFrame::Fit() {
  if (!Normal(window_->windowState())) return;
  const QWindow* handle = window_->windowHandle();
  if (handle == nullptr) return;
  // Asked of the window system each time: the frame's borders differ
  // between the maximised and the normal state.
  const QMargins borders = handle->frameMargins();
  const QRect frame = window_->geometry().marginsAdded(borders);
  if (frame == frame_) {
    triesLeft_ = 0;
    return;
  }
  --triesLeft_;
  window_->resize(frame_.size().shrunkBy(borders));
  window_->move(frame_.topLeft());  // a top-level widget is placed by its frame
}

}  // namespace tanrelo
