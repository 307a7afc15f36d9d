// A drawing surface with a pen, a solid brush and a font, drawing at once
// into a retained image. It gives the window the drawing operations that the
// program is written in: Rectangle, MoveTo/LineTo with a current position,
// and TextRect. Antialiasing is off for every line: each pixel follows from
// the rounding of the end points.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include "exercise/Palette.h"

namespace tanrelo {

inline QColor ToQColor(TColor c) { return QColor(c.R, c.G, c.B); }

struct TPen {
  QColor Color = Qt::black;
  int Width = 1;
};

struct TBrush {
  QColor Color = Qt::white;  // always solid
};

struct TFont {
  QFont Face;
  QColor Color = Qt::black;
};

class TCanvas {
 public:
  // Draws into *image; the canvas does not own it. Coordinates are the
  // image's pixels plus origin (so a canvas can stand for a part of a larger
  // surface). The image is 32 bits per pixel or indexed (see Raster.h).
  explicit TCanvas(QImage* image, QPoint origin = QPoint(0, 0)) : image_(image), origin_(origin) {}

  TPen Pen;
  TBrush Brush;
  TFont Font;

  // Fills (left, top)..(right, bottom), right and bottom exclusive, with the
  // brush and outlines its outermost pixels with the pen.
  void Rectangle(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  // A line from the current position to (x, y), both end points included,
  // which becomes the current position. A line of length zero draws a round
  // dot of the pen's width centred on the pixel (a plus of five pixels at
  // width 3).
  void LineTo(int x, int y);
  // Fills rect with the brush colour, then writes text with its top left
  // corner at (x, y) in the font, cut at the edges of rect.
  void TextRect(const QRect& rect, int x, int y, const QString& text);

  QPoint PenPos() const { return pos_; }

  // Forgets what TextRect remembers; for whoever writes into the image
  // other than through this canvas.
  void Forget() { texts_.clear(); }

 private:
  QPoint ToImage(int x, int y) const { return QPoint(x, y) - origin_; }
  // Text and wide lines are drawn by Qt's painter, which does not draw on an
  // indexed image: such an image becomes a 32-bit one, once, before.
  void ForPainter();
  void Dot(QPoint centre);

  // A text box as last written. Writing the very same box again would set
  // the very same pixels, so TextRect skips it: the program rewrites both
  // texts of the strip on every repaint, mostly unchanged.
  struct TextMemo {
    QRect rect;
    QPoint at;
    QString text;
    QFont font;
    QColor color;
    QColor brush;
    bool operator==(const TextMemo&) const = default;
  };

  QImage* image_;
  QPoint origin_;
  QPoint pos_;
  QList<TextMemo> texts_;
};

}  // namespace tanrelo
