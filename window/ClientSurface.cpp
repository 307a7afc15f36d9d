#include "window/ClientSurface.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tanrelo {

ClientSurface::ClientSurface(QWidget* parent)
    : QWidget(parent), strip_(kStripArea.size(), QImage::Format_RGB32), canvas_(&strip_) {
  SetColor(ToQColor(clMoneyGreen));
}

void ClientSurface::SetColor(const QColor& c) {
  strip_.fill(c);
  canvas_.Forget();
  canvas_.Brush.Color = ToTColor(c);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, c);
  setPalette(pal);
  setAutoFillBackground(true);
  update();
}

void ClientSurface::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void ClientSurface::paintEvent(QPaintEvent* event) {
  const QRect r = event->rect() & kStripArea;
  if (r.isEmpty()) return;
  QPainter p(this);
  p.drawImage(r, strip_, r);
}

}  // namespace tanrelo
