// Keeps the bounds a top-level window returns to when it is restored from
// maximised (or full screen) those of its frame, not of its client area.
//
// Qt places a top-level window by its frame but sizes it by its client area,
// and the frame's own size is known only once a window manager has framed the
// window. So when the window comes back to its normal state, the keeper
// sizes the client area such that the frame, title bar and borders included,
// has the wanted bounds. Without a window manager there is no frame and the
// client area itself gets the bounds. A size the user gives the window later
// by hand is left alone.
#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

class QWidget;

namespace tanrelo {

class RestoredFrame : public QObject {
  Q_OBJECT

 public:
  // Watches window (a top-level widget, which owns the keeper).
  RestoredFrame(QWidget* window, const QRect& frame);

  const QRect& Frame() const { return frame_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fit();

  QWidget* window_;
  QRect frame_;
  // Tries left for the restore under way: the window manager may still move
  // or size the window after the state change, and a frame that answers
  // neither (one that keeps its own size) must not be chased for ever.
  int triesLeft_ = 0;
  QTimer settle_;
};

}  // namespace tanrelo
