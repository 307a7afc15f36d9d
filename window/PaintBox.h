// The drawing area: a widget that shows the picture it keeps.
//
// Qt lets a widget draw only inside its paint event, while the program draws
// at once inside its click and scroll handlers. So the handlers draw into the
// area's picture (one byte per pixel, its colours in a table), and
// paintEvent only copies it to the screen. The retained image that Image()
// gives lies over the picture's own bytes: there is no second copy of the
// pixels. The area asks for its own full repaint (the paint signal) when it
// is first shown and whenever its picture has been lost (a new size); an
// ordinary expose, such as an uncovered window, just copies the picture. The
// picture is made for the size the area has when it is next painted or drawn
// on, not at each resize.
//
// On a scaled screen the picture keeps its size in logical pixels, and so do
// the positions of the clicks; only the copy to the screen changes, which
// resamples the picture onto device pixels (window/DeviceImage.h).
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "picture/Picture.h"

class QMouseEvent;

namespace tanrelo {

class PaintBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor)

 public:
  explicit PaintBox(QWidget* parent = nullptr);

  // The picture, of the area's current size; a new one starts in the area's
  // colour, and its brush takes that colour before each paint signal.
  TPicture& Picture();
  // The picture as an indexed image over the picture's own bytes, its colour
  // table brought up to date: a view, which later drawing changes and a new
  // size frees. Keep a copy (QImage::copy, convertToFormat) instead.
  const QImage& Image();
  // Shows what was drawn into the picture; inside the paint signal the copy
  // that follows does it.
  void Flush();

  // The area's colour.
  QColor color() const { return color_; }
  void setColor(const QColor& c) { color_ = c; }

 signals:
  // Raised when the area needs a full repaint; the receiver draws everything.
  void paint();
  // Every press of any button with any modifiers, the second press of a
  // double click included (every press places P alike); x and y are the
  // pixel of the area under the pointer (on a scaled screen, the one that
  // covers most of the device pixel under it).
  void mouseDown(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool EnsurePicture();
  void Wrap();  // image_ over picture_'s bytes, with its colour table
  QPoint PixelAt(const QMouseEvent& event) const;

  TPicture picture_;
  QImage image_;  // over picture_'s bytes
  QImage band_;   // a few 32-bit rows, for copying the picture to the screen
  QColor color_ = Qt::white;
  bool painted_ = false;
  bool inPaint_ = false;
  bool updatePending_ = false;
};

}  // namespace tanrelo
