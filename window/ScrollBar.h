// A scroll bar that reports every scroll notification with its new position:
// the arrows and arrow keys, the page steps, Home and End, dragging the thumb
// and releasing it. It takes the keyboard focus, and its Left and Right keys
// step towards the arrow's side, as its arrow buttons do. Its arrows and its
// thumb are as wide along the bar as the form's design says (arrowWidth,
// thumbWidth), drawn and hit-tested so by the application's style.
#pragma once

#include <QScrollBar>

namespace tanrelo {

class ScrollBarStyle;

class ScrollBar : public QScrollBar {
  Q_OBJECT
  // Pixels along the bar of each arrow and of the thumb; 0 leaves them to
  // the style. The thumb is that wide while the page step is small against
  // the range (the form's: 1 of 0..100); a longer page makes it longer.
  Q_PROPERTY(int arrowWidth READ ArrowWidth WRITE SetArrowWidth)
  Q_PROPERTY(int thumbWidth READ ThumbWidth WRITE SetThumbWidth)

 public:
  explicit ScrollBar(QWidget* parent = nullptr);

  int ArrowWidth() const;
  void SetArrowWidth(int pixels);
  int ThumbWidth() const;
  void SetThumbWidth(int pixels);

 signals:
  // scrollPos is the new position, within the range; value() still holds
  // the old one until the receivers have returned. Which kind of step moved
  // the bar is not told: the receiver needs the position alone.
  void scroll(int scrollPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnAction(int action);

  ScrollBarStyle* style_;  // owned as a child
};

}  // namespace tanrelo
