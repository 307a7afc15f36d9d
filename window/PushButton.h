// A push button that, like the keys of a desktop keypad, clicks on Enter and
// Return as well as on the space bar while it has the focus, and takes the
// focus when it is clicked.
#pragma once

#include <QPushButton>

namespace tanrelo {

class PushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit PushButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tanrelo
