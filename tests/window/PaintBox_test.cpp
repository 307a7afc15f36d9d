// PaintBox: the drawing area shows its picture, and its image lies over the
// picture's own bytes; on a scaled screen it shows it on device pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FormDriver.h"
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

// ---- the copy to a scaled screen ----

struct ScaleCase {
  double scale;
  double offset;
  int tolerance;  // in 256ths: 0 where scale and offset are whole 256ths
};
const ScaleCase kScales[] = {
    {1, 0, 0},       {1.25, 0, 0},   {1.25, 0.25, 0}, {1.25, 0.75, 0}, {1.5, 0, 0},
    {1.5, 0.5, 0},   {1.75, 0, 0},   {1.75, 0.25, 0}, {2, 0, 0},        {2, 0.5, 0},
    {3, 0, 0},       {1.1, 0.3, 1},  {4.0 / 3, 0, 1}, {2.6, 0.9, 1},
};

std::string Name(const ScaleCase& k) { return "scale " + std::to_string(k.scale) + " offset " + std::to_string(k.offset); }

TEST(PaintBoxScale, EveryPixelCoversTheSameWeightOfDevicePixels) {
  constexpr int n = 60;
  for (const ScaleCase& k : kScales) {
    SCOPED_TRACE(Name(k));
    const std::vector<TCoverage> c = DeviceCoverage(n, k.scale, k.offset);
    ASSERT_EQ(c.size(), static_cast<std::size_t>(std::ceil(k.offset + n * k.scale - 1e-9)));
    std::vector<int> total(n, 0);
    for (std::size_t d = 0; d < c.size(); ++d) {
      ASSERT_GE(c[d].Weight, 1) << d;
      ASSERT_LE(c[d].Weight, 256) << d;
      ASSERT_TRUE(c[d].First >= 0 && c[d].First < n) << d;
      if (d > 0) {
        ASSERT_GE(c[d].First, c[d - 1].First) << d;
      }
      const auto first = static_cast<std::size_t>(c[d].First);
      total[first] += c[d].Weight;
      if (c[d].Weight < 256) total[first + 1] += 256 - c[d].Weight;
    }
    // Inside the picture (its first and last pixels also take what lies
    // beyond its edges).
    for (std::size_t x = 1; x + 1 < total.size(); ++x) {
      EXPECT_NEAR(total[x], k.scale * 256, k.tolerance) << "pixel " << x;
    }
  }
}

// A picture of one-pixel lines across white, every 5 pixels, black and
// silver by turns: vertical ones, or horizontal ones.
TPicture Lines(int side, bool vertical) {
  TPicture p(side, side, clWhite);
  for (int k = 1; 5 * k < side; ++k) {
    p.Pen.Color = k % 2 != 0 ? clBlack : clSilver;
    p.MoveTo(vertical ? 5 * k : 0, vertical ? 0 : 5 * k);
    p.LineTo(vertical ? 5 * k : side - 1, vertical ? side - 1 : 5 * k);
  }
  return p;
}

QImage ToImage(const TPicture& p) {
  QImage image(p.Width(), p.Height(), QImage::Format_RGB32);
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) image.setPixelColor(x, y, ToQColor(p.Pixel(x, y)));
  }
  return image;
}

TEST(PaintBoxScale, WholeScalesRepeatPixelsAndOneIsTheIdentity) {
  TPicture p = Lines(23, true);
  p.Pen.Color = clFuchsia;
  p.MoveTo(0, 22);
  p.LineTo(22, 3);
  const QImage once = ToImage(p);
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    QImage device = DeviceImage(p, scale);
    EXPECT_EQ(device.devicePixelRatio(), scale);
    device.setDevicePixelRatio(1);
    EXPECT_EQ(device, once.scaled(once.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
}

// Across a device row or column: how much each line darkens the device
// pixels it touches, summed channel by channel (255 - value).
TEST(PaintBoxScale, EveryLineOfAColourHasTheSameWeightAtFractionalScales) {
  constexpr int side = 61;
  for (bool vertical : {true, false}) {
    const QImage picture = ToImage(Lines(side, vertical));
    for (const ScaleCase& k : kScales) {
      SCOPED_TRACE(Name(k) + (vertical ? " vertical" : " horizontal"));
      const QImage device = DeviceImage(Lines(side, vertical), k.scale, QPointF(k.offset, k.offset));
      ASSERT_EQ(device.width(), static_cast<int>(std::ceil(k.offset + side * k.scale - 1e-9)));
      const int across = device.width() / 2;  // a row (or column) through the lines
      std::vector<double> weights[2];         // silver, black
      for (int line = 5; line + 2 < side; line += 5) {
        // The device pixels that the pixels either side of the line reach.
        const int from = static_cast<int>(std::floor(k.offset + (line - 1) * k.scale));
        const int to = static_cast<int>(std::ceil(k.offset + (line + 2) * k.scale));
        int ink = 0;
        for (int d = from; d < to; ++d) {
          const QColor c = vertical ? device.pixelColor(d, across) : device.pixelColor(across, d);
          ink += 255 - c.green();
        }
        const bool black = picture.pixelColor(vertical ? line : 0, vertical ? 0 : line) == Qt::black;
        weights[black ? 1 : 0].push_back(ink);
        // The weight of one full device pixel of its colour, times the scale.
        EXPECT_NEAR(ink, (black ? 255 : 63) * k.scale, 1.5) << "line " << line;
      }
      for (const std::vector<double>& w : weights) {
        ASSERT_FALSE(w.empty());
        EXPECT_LE(*std::max_element(w.begin(), w.end()) - *std::min_element(w.begin(), w.end()), 1.0);
      }
    }
  }
}

}  // namespace
}  // namespace tanrelo
