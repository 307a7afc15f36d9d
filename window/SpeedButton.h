// A flat toggle button that takes no keyboard focus. It shows the pressed
// state and caption colour it is given (the exercise model decides both, with
// the group rules) and emits clicked() when the mouse button is released over
// it. It is checkable so that assistive technology hears whether it is down,
// but a click never checks or unchecks it: it is checked exactly while it is
// shown down. groupIndex and allowAllUp carry the button's grouping as data
// of the form's design.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include "window/Canvas.h"

namespace tanrelo {

class SpeedButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(int groupIndex READ GroupIndex WRITE setGroupIndex)
  Q_PROPERTY(bool allowAllUp READ AllowAllUp WRITE setAllowAllUp)

 public:
  explicit SpeedButton(QWidget* parent = nullptr);

  // Shows the button pressed or raised, with its caption in captionColor.
  void Show(bool down, const QColor& captionColor);
  bool ShownDown() const { return isChecked(); }
  QColor CaptionColor() const { return captionColor_; }
  int GroupIndex() const { return groupIndex_; }
  bool AllowAllUp() const { return allowAllUp_; }
  void setGroupIndex(int g) { groupIndex_ = g; }
  void setAllowAllUp(bool a) { allowAllUp_ = a; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override {}

 private:
  QColor captionColor_ = ToQColor(clMaroon);
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
};

}  // namespace tanrelo
