// A push button that, like the keys of a desktop keypad, clicks on Enter and
// Return as well as on the space bar while it has the focus, and takes the
// focus when it is clicked. A key held down clicks once: the keyboard's
// auto-repeat clicks nothing, also where the window system sends it as a
// release and a press of the same moment that Qt does not mark as a repeat
// (X, which repeats a held key so).
#pragma once

#include <QPushButton>
#include <QTimer>

namespace tanrelo {

class PushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit PushButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Whether a press is the keyboard's auto-repeat: marked so, or pressed at
  // the moment the same key was released.
  bool IsRepeat(const QKeyEvent& event) const;
  void FinishRelease();

  int releasedKey_ = 0;          // the key last released, while its press may follow
  quint64 releasedAt_ = 0;       // its time stamp
  QTimer pendingRelease_;        // the space bar's click, until no repeat follows
};

}  // namespace tanrelo
