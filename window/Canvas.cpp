#include "window/Canvas.h"

#include <QPainter>

namespace tanrelo {

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
  const TextMemo memo{rect, QPoint(x, y), text, Font.Face, Font.Color, Brush.Color};
  if (texts_.contains(memo)) return;
  texts_.removeIf([&rect](const TextMemo& m) { return m.rect.intersects(rect); });
  texts_.append(memo);

  QPainter p(image_);
  const QRect r = rect.translated(-origin_);
  p.fillRect(r, ToQColor(Brush.Color));
  p.setClipRect(r);
  p.setFont(Font.Face);
  p.setPen(ToQColor(Font.Color));
  const QPoint at = ToImage(x, y);
  p.drawText(QRect(at, QSize(4096, 1024)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace tanrelo
