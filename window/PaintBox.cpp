#include "window/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace tanrelo {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent), canvas_(&image_) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

bool PaintBox::EnsureImage() {
  if (!image_.isNull() && image_.size() == size()) return false;
  image_ = QImage(size(), QImage::Format_RGB32);
  image_.fill(color_);
  canvas_ = TCanvas(&image_);
  return true;
}

TCanvas& PaintBox::Canvas() {
  if (EnsureImage()) painted_ = false;
  return canvas_;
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
  // First shown, or the image was lost: the owner draws everything again.
  if (EnsureImage() || !painted_) {
    painted_ = true;
    canvas_.Brush.Color = color_;
    // Reset even when a receiver throws, or no later drawing would reach the screen.
    const QScopedValueRollback<bool> painting(inPaint_, true);
    emit paint();
  }
  QPainter p(this);
  p.drawImage(event->rect(), image_, event->rect());
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers the second press of a double click here; it is a press too.
  const QPoint at = event->position().toPoint();
  emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

}  // namespace tanrelo
