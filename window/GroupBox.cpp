#include "window/GroupBox.h"

#include <QFontMetrics>
#include <QPainter>

#include "window/Fonts.h"

namespace tanrelo {

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

int GroupBox::FontPixelHeight() const { return font().pixelSize(); }

void GroupBox::SetFontPixelHeight(int pixels) {
  setFont(FormFont(font(), pixels));
}

void GroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics metrics(font());
  // The frame's top edge runs through the middle of the caption.
  const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
  // Etched: a shadow line, and a light line one pixel right and down.
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  p.setPen(palette().color(QPalette::Light));
  p.drawRect(frame.adjusted(1, 1, 0, 0));
  if (title().isEmpty()) return;
  // The caption, on the box's own colour, breaks the top edge.
  const int gap = metrics.averageCharWidth() / 2;
  const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 2 * gap, metrics.height());
  p.fillRect(caption, palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(caption, Qt::AlignCenter, title());
}

}  // namespace tanrelo
