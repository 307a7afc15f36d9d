/*
 * Keeps the text strip in a retained image that matches the widget's colour and device pixel
 * ratio, and copies it to the screen when painted. The canvas writes into strip_. SetColor refills
 * the image and repaints. FollowRatio rebuilds the image when the ratio changes and is run from
 * both event and paintEvent.
 */
#include "window/ClientSurface.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace tanrelo {

namespace {

QImage StripImage(qreal ratio) {
  // Rounds the logical size times the ratio up, so the image covers the whole strip: a height of
  // 25 at ratio 1.25 gives 31.25, which becomes 32 rows.
  QImage image(static_cast<int>(std::ceil(ClientSurface::kStripArea.width() * ratio)),
               static_cast<int>(std::ceil(ClientSurface::kStripArea.height() * ratio)), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

ClientSurface::ClientSurface(QWidget* parent)
    : QWidget(parent), strip_(StripImage(devicePixelRatioF())), canvas_(&strip_) {
  SetColor(ToQColor(clMoneyGreen));
}

void ClientSurface::SetColor(const QColor& c) {
  color_ = c;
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
      // Accepting stops these keys from reaching the parent scroll area, which would otherwise
      // scroll.
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void ClientSurface::FollowRatio() {
  const qreal ratio = devicePixelRatioF();
  // An exact comparison, so that the check on every paint costs nothing while the ratio is
  // unchanged.
  if (ratio == strip_.devicePixelRatio()) return;
  strip_ = StripImage(ratio);
  strip_.fill(color_);
  // The new image holds only the fill, so the canvas writes its texts into it again.
  canvas_.Rewrite();
  update(kStripArea);
}

bool ClientSurface::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:
#endif
      FollowRatio();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void ClientSurface::paintEvent(QPaintEvent* event) {
  FollowRatio();
  const QRect r = event->rect() & kStripArea;
  if (r.isEmpty()) return;
  QPainter p(this);
  p.setClipRect(r, Qt::IntersectClip);
  // The image's pixels on whole device pixels, the nearest to where the
  // strip starts: a copy, never a resampling.
  QPointF at(0, 0);
  const QTransform& device = p.deviceTransform();
  // This only applies to pure translate or scale transforms. With dx 10.4 at scale 1.5, the shift
  // is (10 - 10.4) / 1.5 ≈ -0.27 logical, so the image lands at device x 10.
  if (device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0) {
    at = QPointF((std::round(device.dx()) - device.dx()) / device.m11(),
                 (std::round(device.dy()) - device.dy()) / device.m22());
  }
  p.drawImage(at, strip_);
}

}  // namespace tanrelo
