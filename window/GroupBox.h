// A group box in the desktop's classic look: an etched frame with the caption
// set into its top edge, drawn by the box itself.
//
// It takes its caption's pixel height from the form as a property and applies
// it at once: a group box measures its title as soon as the title is set,
// which the form does after every other property, and with the form's face
// and height in place that first measurement loads the one font the box is
// drawn in, not a font of the default size that would be thrown away.
//
// Drawing the frame here also keeps the window's first paint free of image
// decoding: the widget style draws its group box frame from a picture, and
// decoding it has Qt look through, and load, its image format plugins.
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

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tanrelo
