// The form on a scaled screen: the drawing area's picture put on device
// pixels, the text strip written at the device's resolution, and clicks that
// land on the pixel under the pointer. These tests hold at any scale factor;
// ctest runs them again under QT_SCALE_FACTOR 1.25, 1.5 and 2.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <cmath>
#include <vector>

#include "FormDriver.h"
#include "window/DeviceImage.h"
#include "window/PaintBox.h"

namespace tanrelo {
namespace {

using test::U;

class Scaled : public test::ShownForm {
 protected:
  qreal Ratio() { return Form().devicePixelRatioF(); }
  // Where a widget's top left corner lies on the window's device pixels.
  QPointF DeviceOrigin(QWidget* w) { return QPointF(w->mapTo(&Form(), QPoint(0, 0))) * Ratio(); }
  // The window as it is painted, in device pixels.
  QImage Window() {
    QImage shot = Form().grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.setDevicePixelRatio(1);
    return shot;
  }
  void WorkedExampleWithAHit() {
    test::EnterWorkedExample(Form());
    ClickArea(330, 198);
    ASSERT_EQ(State().Zanzo[0], (TRealPoint{0.0f, 4.0f}));
  }
};

TEST_F(Scaled, TheDrawingAreaShowsItsPictureOnDevicePixels) {
  WorkedExampleWithAHit();
  const QPointF origin = DeviceOrigin(Form().PaintBox1);
  const QPoint start(static_cast<int>(std::floor(origin.x())), static_cast<int>(std::floor(origin.y())));
  QImage expected = DeviceImage(Form().PaintBox1->Picture(), Ratio(), origin - QPointF(start));
  ASSERT_FALSE(expected.isNull());
  expected.setDevicePixelRatio(1);
  // Inside its outermost device pixels, which it may share with its neighbours.
  const QRect inner(1, 1, expected.width() - 2, expected.height() - 2);
  EXPECT_EQ(Window().copy(inner.translated(start)), expected.copy(inner));
}

TEST_F(Scaled, TheStripIsWrittenAtTheDevicesResolution) {
  WorkedExampleWithAHit();
  const qreal ratio = Ratio();
  const QImage& strip = Strip();
  EXPECT_EQ(strip.devicePixelRatio(), ratio);
  EXPECT_EQ(strip.size(), QSize(static_cast<int>(std::ceil(700 * ratio)), static_cast<int>(std::ceil(25 * ratio))));

  // The two texts in the strip's font, drawn at the ratio: at 2 a pixel of
  // the 1x text would be a 2 x 2 block, here each device pixel is drawn.
  auto written = [&](qreal at) {
    QImage image(static_cast<int>(std::ceil(700 * at)), static_cast<int>(std::ceil(25 * at)), QImage::Format_RGB32);
    image.setDevicePixelRatio(at);
    image.fill(ToQColor(clMoneyGreen));
    TCanvas canvas(&image);
    canvas.Brush.Color = clMoneyGreen;
    canvas.Font.Face = Form().ClientArea->Canvas().Font.Face;
    canvas.Font.Color = clRed;
    canvas.TextRect(test::kPointBox, test::kPointBox.left(), test::kPointBox.top(), U(u"\u70B9\uFF30 (0.00 , 4.00)"));
    canvas.Font.Color = clPurple;
    canvas.TextRect(test::kResultBox, test::kResultBox.left(), test::kResultBox.top(),
                    U(u"\u8DDD\u96E2\u306E\u548C\uFF1D10.00 \u8AA4\u5DEE\uFF1D0.00"));
    return image;
  };
  EXPECT_EQ(strip, written(ratio));
  QImage enlarged = written(1).scaled(strip.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  enlarged.setDevicePixelRatio(ratio);
  if (ratio != 1) {
    EXPECT_NE(strip, enlarged);
  }

  // On the screen, the strip's own device pixels: a copy, not a resampling.
  const QPointF origin = DeviceOrigin(Form().ClientArea);
  const QPoint start(static_cast<int>(std::round(origin.x())), static_cast<int>(std::round(origin.y())));
  const QRect boxes(static_cast<int>(std::ceil(10 * ratio)), static_cast<int>(std::ceil(5 * ratio)),
                    static_cast<int>(std::floor(680 * ratio)), static_cast<int>(std::floor(19 * ratio)));
  QImage shown = strip.copy(boxes);
  shown.setDevicePixelRatio(1);
  EXPECT_EQ(Window().copy(boxes.translated(start)), shown);
}

// A pointer on a device pixel that two picture pixels share picks the one
// that covers more of it; the picture and the model stay in logical pixels.
TEST_F(Scaled, AClickPicksThePixelThatCoversMostOfTheDevicePixelUnderThePointer) {
  PaintBox* box = Form().PaintBox1;
  const qreal ratio = Ratio();
  const QPointF origin = DeviceOrigin(box);
  const QPointF start(std::floor(origin.x()), std::floor(origin.y()));
  const std::vector<TCoverage> columns = DeviceCoverage(box->width(), ratio, origin.x() - start.x());
  const std::vector<TCoverage> rows = DeviceCoverage(box->height(), ratio, origin.y() - start.y());
  QList<QPoint> pressed;
  QObject::connect(box, &PaintBox::mouseDown, [&](int x, int y) { pressed.append(QPoint(x, y)); });
  // The area's position of the device pixel's top left corner, as the
  // window system reports a pointer on it; Qt gives the widget that rounded
  // to a whole logical pixel, and the window the exact one.
  const QPointF inWindow(box->mapTo(&Form(), QPoint(0, 0)));
  auto corner = [&](std::size_t d) { return (QPointF(start) + QPointF(double(d), double(d)) - origin) / ratio; };
  auto pressAt = [&](QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at.toPoint(), at + inWindow, box->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QCoreApplication::sendEvent(box, &press);
  };
  auto expected = [](const TCoverage& c, int got) {
    if (c.Weight == 128) return got == c.First || got == c.First + 1;  // shared evenly
    return got == (c.Weight > 128 ? c.First : c.First + 1);
  };
  const std::size_t first = static_cast<std::size_t>(std::floor(300 * ratio));
  for (std::size_t d = first; d < first + 40; ++d) {
    const QPointF at = corner(d);
    pressAt(at);
    ASSERT_FALSE(pressed.isEmpty());
    EXPECT_TRUE(expected(columns[d], pressed.last().x())) << "device pixel " << d << " at " << at.x() << " gave x "
                                                          << pressed.last().x() << ", first " << columns[d].First
                                                          << " covers " << columns[d].Weight << "/256";
    EXPECT_TRUE(expected(rows[d], pressed.last().y())) << "device pixel " << d << " gave y " << pressed.last().y();
  }

  // The worked example's hit, clicked on the middle of its pixel's device
  // pixels, is the same hit as at 1x.
  test::EnterWorkedExample(Form());
  const QPointF middle = (QPointF(std::floor(origin.x() + 330.5 * ratio), std::floor(origin.y() + 198.5 * ratio)) -
                          origin) / ratio;
  pressAt(middle);
  EXPECT_EQ(pressed.last(), QPoint(330, 198));
  EXPECT_EQ(State().Zanzo[0], (TRealPoint{0.0f, 4.0f}));
  EXPECT_EQ(State().ZanzoCount, 1);
}

}  // namespace
}  // namespace tanrelo
