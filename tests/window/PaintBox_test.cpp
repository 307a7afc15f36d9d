// PaintBox: the drawing area shows its picture, and its image lies over the
// picture's own bytes.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "FormDriver.h"
#include "window/DeviceImage.h"
#include "window/PaintBox.h"

namespace tanrelo {
namespace {

TEST(PaintBox, ItsImageLiesOverThePicturesBytesAndShowsItsColours) {
  PaintBox box;
  box.resize(40, 30);
  TPicture& picture = box.Picture();
  ASSERT_EQ(picture.Width(), 40);
  ASSERT_EQ(picture.Height(), 30);
  EXPECT_EQ(picture.Pixel(5, 5), clWhite);  // the area's colour

  picture.Pen.Color = clFuchsia;
  picture.MoveTo(0, 29);
  picture.LineTo(39, 0);
  picture.Pen.Color = clMaroon;
  picture.Pen.Width = 3;
  picture.MoveTo(20, 15);
  picture.LineTo(20, 15);

  const QImage& image = box.Image();
  EXPECT_EQ(image.constBits(), picture.Bits());
  EXPECT_EQ(image.format(), QImage::Format_Indexed8);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_TRUE(test::PixelIs(image, x, y, picture.Pixel(x, y))) << x << ", " << y;
  }

  // What the area shows on the screen is its picture (on a scaled screen,
  // put on device pixels).
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QImage shown = test::Shown(&box, box.rect());
  EXPECT_EQ(shown, DeviceImage(picture, box.devicePixelRatioF()));
  if (box.devicePixelRatioF() == 1) {
    EXPECT_EQ(shown, image.convertToFormat(QImage::Format_RGB32));
  }
  EXPECT_EQ(box.Image().constBits(), picture.Bits());  // still no copy
}

// A copy of the image that a caller still holds must not make the area's
// own image lose the picture's bytes when the colour table grows.
TEST(PaintBox, ItsImageStaysOverThePictureWhileACopyIsHeld) {
  PaintBox box;
  box.resize(10, 10);
  const QImage held = box.Image().copy();
  const QImage view = box.Image();  // shares the area's image
  TPicture& picture = box.Picture();
  picture.Pen.Color = clFuchsia;  // a new colour
  picture.MoveTo(0, 5);
  picture.LineTo(9, 5);
  EXPECT_EQ(box.Image().constBits(), picture.Bits());
  EXPECT_TRUE(test::PixelIs(box.Image(), 4, 5, clFuchsia));
  EXPECT_TRUE(test::PixelIs(held, 4, 5, clWhite));
  EXPECT_EQ(view.width(), 10);
}

TEST(PaintBox, ANewSizeMakesANewPictureAndAsksForAFullRepaint) {
  PaintBox box;
  box.resize(20, 20);
  int paints = 0;
  QObject::connect(&box, &PaintBox::paint, [&] { ++paints; });
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTRY_COMPARE(paints, 1);
  box.update();
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 1);  // an ordinary expose only copies the picture
  box.resize(30, 25);
  QTRY_COMPARE(paints, 2);
  EXPECT_EQ(box.Picture().Width(), 30);
  EXPECT_EQ(box.Picture().Height(), 25);
}

}  // namespace
}  // namespace tanrelo
