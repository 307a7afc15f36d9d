// TCanvas: the window's text, written into the strip's image.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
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

QImage PaperAt(qreal ratio) {
  QImage image(static_cast<int>(std::ceil(120 * ratio)), static_cast<int>(std::ceil(32 * ratio)),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(ToQColor(kPaper));
  return image;
}

// Boxes written over each other, whole and in part, and the same box
// written again after a later one overlapped it.
struct Written {
  QRect rect;
  TColor color;
  QString text;
};
const Written kWritten[] = {
    {{10, 5, 60, 20}, clRed, test::U(u"点Ｐ (1.00 , 2.00)")},
    {{80, 5, 30, 20}, clPurple, test::U(u"和＝10")},
    {{80, 5, 30, 20}, clRed, test::U(u"MMM")},          // covers the one before whole
    {{40, 10, 60, 12}, clPurple, test::U(u"WWWWWW")},   // over parts of both
    {{10, 5, 60, 20}, clRed, test::U(u"点Ｐ (1.00 , 2.00)")},  // as before, but overlapped since
};

void Write(TCanvas& c, const Written& w) {
  c.Brush.Color = clMoneyGreen;
  c.Font.Face.setPixelSize(21);
  c.Font.Color = w.color;
  c.TextRect(w.rect, w.rect.left(), w.rect.top(), w.text);
}

TEST(Canvas, WritingAgainWhatAnotherBoxOverlapsShowsItAgain) {
  QImage image = Paper(120, 32);
  TCanvas c(&image);
  for (const Written& w : kWritten) Write(c, w);
  // The same as writing only what shows: the overlapping box, then the first.
  QImage expected = Paper(120, 32);
  TCanvas fresh(&expected);
  Write(fresh, kWritten[2]);
  Write(fresh, kWritten[3]);
  Write(fresh, kWritten[4]);
  EXPECT_EQ(image, expected);
}

// An image made anew at another ratio gets the same texts as if they had
// been written into it: the strip after a change of screen.
TEST(Canvas, RewriteWritesTheTextsAgainAtTheNewImagesRatio) {
  for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    QImage image = PaperAt(1.0);
    TCanvas c(&image);
    for (const Written& w : kWritten) Write(c, w);
    image = PaperAt(ratio);
    c.Rewrite();

    QImage expected = PaperAt(ratio);
    TCanvas direct(&expected);
    for (const Written& w : kWritten) Write(direct, w);
    EXPECT_EQ(image.devicePixelRatio(), ratio);
    EXPECT_EQ(image, expected);
    // Text drawn at the ratio, not the 1x text enlarged.
    if (ratio != 1.0) {
      QImage once = PaperAt(1.0);
      TCanvas small(&once);
      for (const Written& w : kWritten) Write(small, w);
      QImage enlarged = once.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
      enlarged.setDevicePixelRatio(ratio);
      EXPECT_NE(image, enlarged);
    }
  }
}

}  // namespace
}  // namespace tanrelo
