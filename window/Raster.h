// Pixel operations on a 32-bit image, written straight into its memory: a
// solid rectangle and a width-1 line. They are what the canvas's Rectangle
// and LineTo come down to, without a QPainter for each line, and every pixel
// they touch follows from integer end points alone.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace tanrelo::raster {

// Fills the part of rect that lies on the image. image: Format_RGB32 or
// Format_ARGB32(_Premultiplied).
void FillRect(QImage& image, const QRect& rect, QRgb color);

// A line of width 1 from a to b, both end points included (Bresenham's
// choice of pixels), clipped to the image. End points may lie far outside.
void Line(QImage& image, QPoint a, QPoint b, QRgb color);

// A round dot: the pixels whose centres lie within (width - 1) / 2 of
// centre (at width 3, a plus of five pixels), clipped to the image.
void Dot(QImage& image, QPoint centre, int width, QRgb color);

}  // namespace tanrelo::raster
