// The window's canvas: a solid brush and a font, writing text at once into a
// retained image (the text strip). TextRect fills its box with the brush and
// writes the text over it, cut at the box's edges. Coordinates are logical
// pixels: an image with a device pixel ratio gets text drawn at its own
// resolution.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include "exercise/Palette.h"
#include "picture/Picture.h"

namespace tanrelo {

inline QColor ToQColor(TColor c) { return QColor(c.R, c.G, c.B); }
inline TColor ToTColor(const QColor& c) {
  return TColor{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.blue())};
}

struct TFont {
  QFont Face;
  TColor Color = clBlack;
};

class TCanvas {
 public:
  // Writes into *image (32 bits per pixel, coordinates in its logical
  // pixels); the canvas does not own it.
  explicit TCanvas(QImage* image) : image_(image) {}

  TBrush Brush;  // always solid
  TFont Font;

  // Fills rect with the brush colour, then writes text with its top left
  // corner at (x, y) in the font, cut at the edges of rect.
  void TextRect(const QRect& rect, int x, int y, const QString& text);

  // Writes every remembered box again, in the order they were written: what
  // TextRect has put into the image since it was last filled (Forget), for
  // an image made anew, say at another device pixel ratio.
  void Rewrite();

  // Forgets what TextRect remembers; for whoever writes into the image
  // other than through this canvas.
  void Forget() { texts_.clear(); }

 private:
  // A text box as written. Writing the very same box again, while nothing
  // written later overlaps it, would set the very same pixels, so TextRect
  // skips it: the program rewrites both texts of the strip on every repaint,
  // mostly unchanged. A box that a later one covers whole is forgotten.
  struct TextMemo {
    QRect rect;
    QPoint at;
    QString text;
    QFont font;
    TColor color;
    TColor brush;
    bool operator==(const TextMemo&) const = default;
  };

  void Write(const TextMemo& memo);

  QImage* image_;
  QList<TextMemo> texts_;
};

}  // namespace tanrelo
