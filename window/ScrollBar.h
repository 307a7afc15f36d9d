// A scroll bar that reports every scroll notification with its new position:
// the arrows and arrow keys, the page steps, Home and End, dragging the thumb
// and releasing it. It takes the keyboard focus, and its Left and Right keys
// step towards the arrow's side, as its arrow buttons do.
#pragma once

#include <QScrollBar>

namespace tanrelo {

class ScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit ScrollBar(QWidget* parent = nullptr);

 signals:
  // scrollPos is the new position, within the range; value() still holds
  // the old one until the receivers have returned. Which kind of step moved
  // the bar is not told: the receiver needs the position alone.
  void scroll(int scrollPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnAction(int action);
};

}  // namespace tanrelo
