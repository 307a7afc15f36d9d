/*
 * Implements the indexed picture: each pixel is a byte indexing colors_, and rows are stride_
 * bytes apart. Rectangle and LineTo turn the brush and pen colours into indices through
 * ColorIndex, then write through Fill, Line, Dot and Plot. Each of these clips to the picture, so
 * coordinates off the picture only lose pixels. Entry 0 is the paper colour, and every byte starts
 * at 0.
 */
#include "picture/Picture.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace tanrelo {

TPicture::TPicture(std::int32_t width, std::int32_t height, TColor paper)
    : width_(width), height_(height), stride_((static_cast<std::size_t>(width) + 3) & ~std::size_t{3}) {
  assert(width >= 0 && height >= 0);
  // Paper becomes entry 0, so the zeroed bytes mean paper.
  colors_.push_back(paper);
  bits_.assign(stride_ * static_cast<std::size_t>(height), 0);
}

TColor TPicture::Pixel(std::int32_t x, std::int32_t y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_);
  return colors_[bits_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x)]];
}

std::uint8_t TPicture::ColorIndex(TColor color) {
  const auto known = std::find(colors_.begin(), colors_.end(), color);
  // An existing entry is searched first, so a reused colour takes no new slot.
  if (known != colors_.end()) return static_cast<std::uint8_t>(known - colors_.begin());
  // Below 256 entries the colour is appended; index 255 is the last that fits in a byte.
  if (colors_.size() < 256) {
    colors_.push_back(color);
    return static_cast<std::uint8_t>(colors_.size() - 1);
  }
  std::size_t best = 0;
  // This starts above the largest squared distance, 3·255², so the first entry always becomes the
  // best. On ties the earliest entry is kept.
  int bestDistance = 3 * 255 * 255 + 1;
  for (std::size_t i = 0; i < colors_.size(); ++i) {
    const int dr = colors_[i].R - color.R;
    const int dg = colors_[i].G - color.G;
    const int db = colors_[i].B - color.B;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

void TPicture::Fill(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                    std::uint8_t index) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  // After clamping, a range that is empty or wholly outside the picture returns here.
  if (left >= right || top >= bottom) return;
  for (std::int32_t y = top; y < bottom; ++y) {
    std::memset(&bits_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(left)], index,
                static_cast<std::size_t>(right - left));
  }
}

void TPicture::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (right <= left || bottom <= top) return;
  // The fill comes first and the outline goes over it, so border pixels take the pen's colour. For
  // example, Rectangle(0, 0, 10, 10) fills columns and rows 0..9 and outlines row 9 and column 9.
  Fill(left, top, right, bottom, ColorIndex(Brush.Color));
  // The outline covers the outermost columns and rows of the rectangle.
  const std::uint8_t pen = ColorIndex(Pen.Color);
  Line({left, top}, {right - 1, top}, 1, pen);
  Line({left, bottom - 1}, {right - 1, bottom - 1}, 1, pen);
  Line({left, top}, {left, bottom - 1}, 1, pen);
  Line({right - 1, top}, {right - 1, bottom - 1}, 1, pen);
}

void TPicture::MoveTo(std::int32_t x, std::int32_t y) { pos_ = TPoint{x, y}; }

void TPicture::LineTo(std::int32_t x, std::int32_t y) {
  const TPoint from = pos_;
  pos_ = TPoint{x, y};
  // The position has already moved, even when a pen narrower than 1 draws nothing.
  if (Pen.Width < 1) return;
  const std::uint8_t index = ColorIndex(Pen.Color);
  // A zero-length line draws the pen's dot rather than a single pixel.
  if (from == pos_) {
    Dot(from, Pen.Width, index);
  } else {
    Line(from, pos_, Pen.Width, index);
  }
}

void TPicture::Dot(TPoint centre, std::int32_t width, std::uint8_t index) {
  const std::int32_t reach = (width - 1) / 2;
  // Distances are doubled and squared to stay in integers: an offset is within (width-1)/2 when
  // 4(dx²+dy²) ≤ (width-1)². At width 3, r2 is 4, so (±1, 0) and (0, ±1) pass at 4 while the
  // corners fail at 8, giving the plus. At width 1 only the centre is set.
  const std::int64_t r2 = static_cast<std::int64_t>(width - 1) * (width - 1);  // (2 * distance)^2 against it
  for (std::int32_t dy = -reach; dy <= reach; ++dy) {
    for (std::int32_t dx = -reach; dx <= reach; ++dx) {
      if (4 * (static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy) > r2) continue;
      Plot(centre.X + dx, centre.Y + dy, index);
    }
  }
}

void TPicture::Line(TPoint a, TPoint b, std::int32_t width, std::uint8_t index) {
  // Straight lines of width 1 take a fast path that clips the span first instead of plotting pixel
  // by pixel.
  if (width == 1 && a.X == b.X) {  // vertical: the grid's columns
    if (a.X < 0 || a.X >= width_) return;
    const std::int32_t y0 = std::max(std::min(a.Y, b.Y), 0);
    // When both ends lie off the same side, y0 ends up above y1 and the loop sets nothing.
    const std::int32_t y1 = std::min(std::max(a.Y, b.Y), height_ - 1);
    for (std::int32_t y = y0; y <= y1; ++y) bits_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(a.X)] = index;
    return;
  }
  if (width == 1 && a.Y == b.Y) {  // horizontal: the grid's rows
    if (a.Y < 0 || a.Y >= height_) return;
    // Fill's right edge is exclusive while the line includes both ends, hence the +1.
    Fill(std::min(a.X, b.X), a.Y, std::max(a.X, b.X) + 1, a.Y + 1, index);
    return;
  }
  // Bresenham over the whole line. The program's slanted lines (the path)
  // are a few thousand pixels at most; a line wholly off the picture is
  // skipped.
  const std::int32_t reach = (width - 1) / 2;
  // The line is rejected only when the box of its ends, widened by the dot's reach, misses the
  // picture. Otherwise every step is walked and Plot clips.
  if (std::max(a.X, b.X) + reach < 0 || std::min(a.X, b.X) - reach >= width_ ||
      std::max(a.Y, b.Y) + reach < 0 || std::min(a.Y, b.Y) - reach >= height_) {
    return;
  }
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(b.X) - a.X);
  // Bresenham's method for all directions, with dy negated and 64-bit so distant ends cannot
  // overflow. For example, (0,0)→(3,1) gives dx 3, dy -1 and err 2, and plots (0,0), (1,0), (2,1),
  // (3,1).
  const std::int64_t dy = -std::llabs(static_cast<std::int64_t>(b.Y) - a.Y);
  const std::int32_t sx = a.X < b.X ? 1 : -1;
  const std::int32_t sy = a.Y < b.Y ? 1 : -1;
  std::int64_t err = dx + dy;
  std::int32_t x = a.X;
  std::int32_t y = a.Y;
  for (;;) {
    if (width == 1) {
      Plot(x, y, index);
    } else {
      Dot({x, y}, width, index);
    }
    // The pixel is plotted before this test, so both end points are included.
    if (x == b.X && y == b.Y) break;
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace tanrelo
