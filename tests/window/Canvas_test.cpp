// TCanvas: the window's text, written into the strip's image.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "FormDriver.h"
#include "window/Canvas.h"

namespace tanrelo {
namespace {

using test::PixelIs;
using test::Same;

constexpr TColor kPaper{0, 0, 255};

QImage Paper(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(ToQColor(kPaper));
  return image;
}

TEST(Canvas, TextRectFillsItsRectWithTheBrushAndNeverPaintsOutside) {
  struct Case {
    QRect rect;
    QPoint origin;
    QString text;
  } const cases[] = {
      {{10, 5, 60, 20}, {10, 5}, test::U(u"\u70B9\uFF30 (10.00 , -4.00) WWWWWWWW")},  // cut at the right
      {{30, 8, 40, 10}, {30, 2}, test::U(u"\u8DDD\u96E2\u306E\u548C\uFF1D")},          // cut above and below
      {{20, 4, 50, 20}, {5, 4}, test::U(u"MMMMMMMMMM")},                              // starts left of the rect
      {{15, 6, 30, 12}, {15, 6}, QString()},                                          // only clears
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text.toStdString());
    QImage image = Paper(120, 32);
    TCanvas c(&image);
    c.Brush.Color = clMoneyGreen;
    c.Font.Face.setPixelSize(21);
    c.Font.Color = clRed;
    c.TextRect(k.rect, k.origin.x(), k.origin.y(), k.text);

    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor px = image.pixelColor(x, y);
        if (!k.rect.contains(x, y)) {
          EXPECT_TRUE(PixelIs(image, x, y, kPaper));
          continue;
        }
        // Inside: the brush, or red text blended over it, channel by channel.
        const bool blend = px.red() >= clMoneyGreen.R && px.green() <= clMoneyGreen.G && px.blue() <= clMoneyGreen.B;
        EXPECT_TRUE(blend) << "(" << x << ", " << y << ") is " << test::Rgb(px);
        if (px.red() > 230 && px.green() < 60) ++ink;
      }
    }
    if (k.text.isEmpty()) {
      EXPECT_EQ(ink, 0);
    } else {
      EXPECT_GT(ink, 10);
    }
  }
}

}  // namespace
}  // namespace tanrelo
