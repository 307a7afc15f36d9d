#include "window/Canvas.h"

#include <QPainter>
#include <QPen>

namespace tanrelo {

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  QPainter p(image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPoint tl = ToImage(left, top);
  const QRect r(tl, QSize(right - left, bottom - top));
  p.fillRect(r, Brush.Color);
  // The outline covers the outermost columns and rows of the rectangle.
  p.setPen(QPen(Pen.Color, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void TCanvas::MoveTo(int x, int y) { pos_ = QPoint(x, y); }

void TCanvas::Dot(QPoint centre) {
  // The pixels whose centres lie within (width - 1) / 2 of the dot's centre.
  const int w = Pen.Width;
  const int reach = (w - 1) / 2 + 1;
  const double r2 = (w - 1) * (w - 1) / 4.0;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (dx * dx + dy * dy > r2) continue;
      const QPoint px = centre + QPoint(dx, dy);
      if (image_->rect().contains(px)) image_->setPixelColor(px, Pen.Color);
    }
  }
}

void TCanvas::LineTo(int x, int y) {
  const QPoint from = ToImage(pos_.x(), pos_.y());
  const QPoint to = ToImage(x, y);
  pos_ = QPoint(x, y);
  if (from == to) {
    // QPainter draws nothing for a line of length zero.
    Dot(from);
    return;
  }
  QPainter p(image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Pen.Color, Pen.Width, Qt::SolidLine, Pen.Width > 1 ? Qt::RoundCap : Qt::SquareCap,
                Qt::RoundJoin));
  p.drawLine(from, to);
}

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
  QPainter p(image_);
  const QRect r = rect.translated(-origin_);
  p.fillRect(r, Brush.Color);
  p.setClipRect(r);
  p.setFont(Font.Face);
  p.setPen(Font.Color);
  const QPoint at = ToImage(x, y);
  p.drawText(QRect(at, QSize(4096, 1024)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace tanrelo
