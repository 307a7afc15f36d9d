// A group box that takes its caption's pixel height from the form as a
// property and applies it at once.
//
// A group box measures its title as soon as the title is set, which the form
// does after every other property. With the form's face and height already
// in place, that first measurement loads the one font the box is drawn in,
// not a font of the default size that would be thrown away.
#pragma once

#include <QGroupBox>

namespace tanrelo {

class GroupBox : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(int fontPixelHeight READ FontPixelHeight WRITE SetFontPixelHeight)

 public:
  explicit GroupBox(QWidget* parent = nullptr);

  int FontPixelHeight() const;
  void SetFontPixelHeight(int pixels);
};

}  // namespace tanrelo
