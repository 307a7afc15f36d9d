// The window's client area: the surface that holds the controls and on which
// the program writes the text strip, the band (10, 5)..(700, 25) above the
// drawing area. The strip is kept in a retained image, so that an expose
// never blanks it; the texts are written through Canvas() at once. The image
// has the window's device pixel ratio, so that its text is as sharp as the
// labels' on a scaled screen; when the ratio changes (another screen), it is
// made anew at the new one and the canvas writes its texts into it again.
#pragma once

#include <QImage>
#include <QWidget>

#include "picture/PlaneDrawing.h"
#include "window/Canvas.h"

namespace tanrelo {

class ClientSurface : public QWidget {
  Q_OBJECT

 public:
  // The part of the surface that the strip image covers: from the corner to
  // the strip's right and bottom edges.
  static constexpr QRect kStripArea{0, 0, kTextStrip.Right, kTextStrip.Bottom};

  explicit ClientSurface(QWidget* parent = nullptr);

  // The window's canvas: font, font colour and brush (the window's colour).
  TCanvas& Canvas() { return canvas_; }
  // The strip's image: kStripArea's logical size at the device pixel ratio
  // that the surface had when last painted or made.
  const QImage& Strip() const { return strip_; }

  // The surface's colour; the strip starts filled with it.
  void SetColor(const QColor& c);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The form takes no keys of its own: the scrolling and paging keys that a
  // focused key or button leaves unused end here, instead of scrolling a
  // small window's form.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The strip at the surface's current ratio, its texts written again.
  void FollowRatio();

  QImage strip_;
  TCanvas canvas_;
  QColor color_;
};

}  // namespace tanrelo
