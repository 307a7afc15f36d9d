#include "window/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

#include "window/Canvas.h"
#include "window/DeviceImage.h"

namespace tanrelo {

namespace {

// A scale and an offset as the coverage measures them, in 256ths.
double In256ths(double v) { return std::round(v * 256.0) / 256.0; }

}  // namespace

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

bool PaintBox::EnsurePicture() {
  if (picture_.Width() == width() && picture_.Height() == height() && !image_.isNull()) return false;
  picture_ = TPicture(width(), height(), ToTColor(color_));
  Wrap();
  return true;
}

void PaintBox::Wrap() {
  // A new image object each time: a copy that someone still holds keeps the
  // old one, and changing a shared image would make Qt copy the pixels away.
  image_ = QImage(picture_.Bits(), picture_.Width(), picture_.Height(),
                  static_cast<qsizetype>(picture_.BytesPerLine()), QImage::Format_Indexed8);
  QList<QRgb> colors;
  for (const TColor& c : picture_.ColorTable()) colors.append(qRgb(c.R, c.G, c.B));
  image_.setColorTable(colors);
}

TPicture& PaintBox::Picture() {
  if (EnsurePicture()) painted_ = false;
  return picture_;
}

const QImage& PaintBox::Image() {
  Picture();
  if (image_.colorCount() != static_cast<int>(picture_.ColorTable().size())) Wrap();
  return image_;
}

void PaintBox::Flush() {
  // One update request per batch of drawing: Qt copies the whole area at
  // the next paint.
  if (inPaint_ || updatePending_) return;
  updatePending_ = true;
  update();
}

void PaintBox::paintEvent(QPaintEvent* event) {
  updatePending_ = false;
  // First shown, or the picture was lost: the owner draws everything again.
  if (EnsurePicture() || !painted_) {
    painted_ = true;
    picture_.Brush.Color = ToTColor(color_);
    // Reset even when a receiver throws, or no later drawing would reach the screen.
    const QScopedValueRollback<bool> painting(inPaint_, true);
    emit paint();
  }
  const QRect area = event->rect() & QRect(0, 0, picture_.Width(), picture_.Height());
  if (area.isEmpty()) return;
  QPainter p(this);
  // Where the area lies on the device: a scale and the device position of
  // its top left corner, which need not be a whole device pixel. A plain
  // copy when the device is not simply scaled up: the painter then places
  // the logical pixels itself.
  const QTransform& device = p.deviceTransform();
  const bool scaled =
      device.type() <= QTransform::TxScale && device.m22() == device.m11() && In256ths(device.m11()) > 1.0;
  const double scale = scaled ? In256ths(device.m11()) : 1.0;
  const QPointF origin = scaled ? QPointF(In256ths(device.dx()), In256ths(device.dy())) : QPointF();
  // The band lies on whole device pixels.
  const QPointF start(std::floor(origin.x()), std::floor(origin.y()));
  const QPointF offset = origin - start;
  TDeviceRows rows(picture_, scale, offset);
  // The device pixels that the part to repaint touches.
  auto from = [scale](double off, int v) { return static_cast<int>(std::floor(off + v * scale)); };
  auto to = [scale](double off, int v, int limit) {
    return std::min(limit, static_cast<int>(std::ceil(off + v * scale)));
  };
  const int left = from(offset.x(), area.left());
  const int right = to(offset.x(), area.right() + 1, rows.Width());
  const int top = from(offset.y(), area.top());
  const int bottom = to(offset.y(), area.bottom() + 1, rows.Height());
  if (left >= right || top >= bottom) return;
  rows.SetColumns(left, right);
  // Copied to the screen through a small 32-bit band, a few rows at a time,
  // so that no 32-bit copy of the whole area is ever made.
  constexpr int kBandRows = 32;
  if (band_.width() < right - left || band_.devicePixelRatio() != scale) {
    band_ = QImage(rows.Width(), kBandRows, QImage::Format_RGB32);
    band_.setDevicePixelRatio(scale);
  }
  // A device position back in the painter's logical pixels.
  const double deviceScale = scaled ? device.m11() : 1.0;
  const QPointF deviceOrigin = scaled ? QPointF(device.dx(), device.dy()) : QPointF();
  for (int y = top; y < bottom; y += kBandRows) {
    const int n = std::min(kBandRows, bottom - y);
    for (int r = 0; r < n; ++r) rows.Row(y + r, reinterpret_cast<QRgb*>(band_.scanLine(r)));
    const QPointF at((start.x() + left - deviceOrigin.x()) / deviceScale,
                     (start.y() + y - deviceOrigin.y()) / deviceScale);
    p.drawImage(at, band_, QRectF(0, 0, right - left, n));
  }
}

QPoint PaintBox::PixelAt(const QMouseEvent& event) const {
  // Qt hands a widget the pointer's position rounded to a whole logical
  // pixel; the window's own position of it keeps the fraction that tells
  // which device pixel the pointer is on. An event made without one (its
  // window position no nearer than that rounding) keeps its own position.
  QPointF at = event.position();
  const QPointF inWindow = event.scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
  if (std::abs(inWindow.x() - at.x()) <= 0.5 && std::abs(inWindow.y() - at.y()) <= 0.5) at = inWindow;
  // The position is the top left corner of the device pixel under the
  // pointer; its centre decides.
  const double half = 0.5 / std::max(1.0, devicePixelRatioF());
  return QPoint(static_cast<int>(std::floor(at.x() + half)), static_cast<int>(std::floor(at.y() + half)));
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = PixelAt(*event);
  emit mouseDown(at.x(), at.y());
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers the second press of a double click here; it is a press too.
  const QPoint at = PixelAt(*event);
  emit mouseDown(at.x(), at.y());
}

}  // namespace tanrelo
