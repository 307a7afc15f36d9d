#include "window/Canvas.h"

#include <QPainter>
#include <QPen>

#include "window/Raster.h"

namespace tanrelo {

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  texts_.clear();
  const QRect r(ToImage(left, top), QSize(right - left, bottom - top));
  raster::FillRect(*image_, r, Brush.Color.rgb());
  // The outline covers the outermost columns and rows of the rectangle.
  const QRgb pen = Pen.Color.rgb();
  raster::Line(*image_, r.topLeft(), r.topRight(), pen);
  raster::Line(*image_, r.bottomLeft(), r.bottomRight(), pen);
  raster::Line(*image_, r.topLeft(), r.bottomLeft(), pen);
  raster::Line(*image_, r.topRight(), r.bottomRight(), pen);
}

void TCanvas::ForPainter() {
  if (image_->format() == QImage::Format_Indexed8) *image_ = image_->convertToFormat(QImage::Format_RGB32);
}

void TCanvas::MoveTo(int x, int y) { pos_ = QPoint(x, y); }

void TCanvas::Dot(QPoint centre) { raster::Dot(*image_, centre, Pen.Width, Pen.Color.rgb()); }

void TCanvas::LineTo(int x, int y) {
  texts_.clear();
  const QPoint from = ToImage(pos_.x(), pos_.y());
  const QPoint to = ToImage(x, y);
  pos_ = QPoint(x, y);
  if (from == to) {
    // QPainter draws nothing for a line of length zero.
    Dot(from);
    return;
  }
  if (Pen.Width <= 1) {
    raster::Line(*image_, from, to, Pen.Color.rgb());
    return;
  }
  ForPainter();
  QPainter p(image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Pen.Color, Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(from, to);
}

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
  const TextMemo memo{rect, QPoint(x, y), text, Font.Face, Font.Color, Brush.Color};
  if (texts_.contains(memo)) return;
  texts_.removeIf([&rect](const TextMemo& m) { return m.rect.intersects(rect); });
  texts_.append(memo);

  ForPainter();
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
