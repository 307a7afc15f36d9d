// The drawing area: a widget that keeps a retained image and draws it.
//
// Qt lets a widget draw only inside its paint event, while the program draws
// at once inside its click and scroll handlers. So the handlers draw into the
// image through Canvas(), and paintEvent only copies the image to the screen.
// The image holds one byte per pixel (its colours in a table), a quarter of
// the memory of a 32-bit image. The area asks for its own full repaint (the paint signal) when it is first
// shown and whenever its image has been lost (a new size); an ordinary
// expose, such as an uncovered window, just copies the image. The image is
// made for the size the area has when it is next painted or drawn on, not at
// each resize.
#pragma once

#include <QImage>
#include <QWidget>

#include "window/Canvas.h"

namespace tanrelo {

class PaintBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor color READ Color WRITE setColor)

 public:
  explicit PaintBox(QWidget* parent = nullptr);

  // The canvas on the retained image; its brush takes the area's colour
  // before each paint signal.
  TCanvas& Canvas();
  const QImage& Image() const { return image_; }
  // Shows what was drawn into the image; inside the paint signal the copy
  // that follows does it.
  void Flush();

  QColor Color() const { return color_; }
  void SetColor(const QColor& c) { color_ = c; }
  void setColor(const QColor& c) { SetColor(c); }  // for the form's design

 signals:
  // Raised when the area needs a full repaint; the receiver draws everything.
  void paint();
  // Every button press, the second press of a double click included; x and y
  // are the pixel of the area under the pointer.
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool EnsureImage();

  QImage image_;
  QImage band_;  // a few 32-bit rows, for copying the image to the screen
  TCanvas canvas_;
  QColor color_ = Qt::white;
  bool painted_ = false;
  bool inPaint_ = false;
  bool updatePending_ = false;
};

}  // namespace tanrelo
