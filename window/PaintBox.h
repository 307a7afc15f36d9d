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
// the positions of the clicks; only the copy to the screen changes. At a
// whole scale factor each pixel becomes a square of device pixels. At a
// fractional one each device pixel takes the colours of the picture pixels it
// covers, weighted by how much of it each covers (a box filter), so that every
// line one pixel wide gets the same weight wherever it lies: at 1.5 a full
// device pixel and a half-tone one, instead of one or two full ones by turns.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "picture/Picture.h"

class QMouseEvent;

namespace tanrelo {

// How one axis of the picture falls on device pixels: for each device pixel,
// the first picture pixel that it covers and how much of it that one covers,
// in 256ths; the rest is the next picture pixel's. Device pixel 0 is the one
// in which the picture starts.
struct TCoverage {
  std::int32_t First;
  std::int32_t Weight;  // 1..256
};
// The coverage of `n` picture pixels (n >= 1) at `scale` device pixels each
// (scale >= 1), the first starting `offset` into device pixel 0 (0 <= offset
// < 1). The picture's edges are measured in 256ths of a device pixel, so each
// picture pixel covers the same total weight wherever it lies whenever scale
// and offset are multiples of 1/256 (1.25, 1.5, 1.75 ...). The parts of the
// first and last device pixels beyond the picture take its edge pixels.
std::vector<TCoverage> DeviceCoverage(std::int32_t n, double scale, double offset);

// The picture in the screen's colours (RGB32) as the drawing area shows it at
// `scale` (>= 1) device pixels per pixel, its top left corner lying `offset`
// into the first device pixel; the image has that device pixel ratio.
QImage DeviceImage(const TPicture& picture, double scale, QPointF offset = QPointF(0, 0));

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
  // Every button press, the second press of a double click included; x and y
  // are the pixel of the area under the pointer (on a scaled screen, the one
  // that covers most of the device pixel under it).
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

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
