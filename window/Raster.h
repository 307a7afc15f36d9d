// Pixel operations on an image, written straight into its memory: a solid
// rectangle, a width-1 line and a round dot. They are what the canvas's
// Rectangle and LineTo come down to, without a QPainter for each line, and
// every pixel they touch follows from integer end points alone.
//
// The image is 32 bits per pixel (Format_RGB32 or Format_ARGB32) or indexed
// (Format_Indexed8). In an indexed image a colour is written as its entry in
// the colour table, which gains an entry for each new colour.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace tanrelo::raster {

// Fills the part of rect that lies on the image.
void FillRect(QImage& image, const QRect& rect, QRgb color);

// A line of width 1 from a to b, both end points included (Bresenham's
// choice of pixels), clipped to the image. End points may lie far outside.
void Line(QImage& image, QPoint a, QPoint b, QRgb color);

// A round dot: the pixels whose centres lie within (width - 1) / 2 of
// centre (at width 3, a plus of five pixels), clipped to the image.
void Dot(QImage& image, QPoint centre, int width, QRgb color);

// The entry of color in an indexed image's colour table, added if new. A
// full table (256 colours) gives its nearest colour.
uchar ColorIndex(QImage& image, QRgb color);

}  // namespace tanrelo::raster
