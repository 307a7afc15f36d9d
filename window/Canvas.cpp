/*
 * Writes text boxes into the retained image and keeps them in a list, so an unchanged box can be
 * skipped and every box written again later.
 */
#include "window/Canvas.h"

#include <QPainter>
#include <algorithm>

namespace tanrelo {

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
  const TextMemo memo{rect, QPoint(x, y), text, Font.Face, Font.Color, Brush.Color};
  // The search starts from the newest box; an equal box is skipped only if no box written after it
  // intersects this rect.
  const auto same = std::find(texts_.rbegin(), texts_.rend(), memo);
  if (same != texts_.rend() &&
      std::none_of(texts_.rbegin(), same, [&rect](const TextMemo& m) { return m.rect.intersects(rect); })) {
    return;
  }
  // Boxes that this rect covers whole are dropped, so repeated writes do not make the list grow.
  texts_.removeIf([&rect](const TextMemo& m) { return rect.contains(m.rect); });
  texts_.append(memo);
  Write(memo);
}

void TCanvas::Rewrite() {
  for (const TextMemo& m : texts_) Write(m);
}

void TCanvas::Write(const TextMemo& memo) {
  QPainter p(image_);
  p.fillRect(memo.rect, ToQColor(memo.brush));
  p.setClipRect(memo.rect);
  p.setFont(memo.font);
  p.setPen(ToQColor(memo.color));
  // An oversized box lets the text run unwrapped from at; the clip set above cuts it at memo.rect.
  p.drawText(QRect(memo.at, QSize(4096, 1024)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, memo.text);
}

}  // namespace tanrelo
