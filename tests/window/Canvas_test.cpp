// TCanvas: the drawing operations the program is written in, pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "FormDriver.h"
#include "window/Canvas.h"
#include "window/Raster.h"

namespace tanrelo {
namespace {

using test::PixelIs;
using test::Same;

constexpr TColor kPaper{0, 0, 255};
constexpr TColor kInk{255, 0, 0};

QImage Paper(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(ToQColor(kPaper));
  return image;
}

std::set<std::pair<int, int>> Inked(const QImage& image) {
  std::set<std::pair<int, int>> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!Same(image.pixelColor(x, y), kPaper)) pixels.insert({x, y});
    }
  }
  return pixels;
}

TEST(Canvas, RectangleFillsWithTheBrushAndOutlinesTheOutermostPixels) {
  QImage image = Paper(20, 12);
  TCanvas c(&image);
  c.Brush.Color = ToQColor(clWhite);
  c.Pen.Color = ToQColor(clSilver);
  c.Rectangle(2, 3, 12, 9);  // columns 2..11, rows 3..8

  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool inside = x >= 2 && x <= 11 && y >= 3 && y <= 8;
      const bool edge = inside && (x == 2 || x == 11 || y == 3 || y == 8);
      EXPECT_TRUE(PixelIs(image, x, y, edge ? clSilver : inside ? clWhite : kPaper));
    }
  }
}

TEST(Canvas, WidthOneLinesIncludeBothEndPoints) {
  struct Case {
    QPoint from, to;
  } const cases[] = {
      {{2, 5}, {15, 5}},   // to the right
      {{15, 7}, {2, 7}},   // to the left
      {{4, 2}, {4, 17}},   // downwards
      {{6, 17}, {6, 2}},   // upwards, as the grid's verticals run
      {{1, 1}, {12, 12}},  // diagonal
      {{3, 16}, {9, 1}},   // steep, up and to the right, as a path to P
      {{17, 2}, {2, 6}},   // shallow, to the left
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "(" << k.from.x() << ", " << k.from.y() << ") to (" << k.to.x() << ", "
                                    << k.to.y() << ")");
    QImage image = Paper(20, 20);
    TCanvas c(&image);
    c.Pen.Color = ToQColor(kInk);
    c.MoveTo(k.from.x(), k.from.y());
    c.LineTo(k.to.x(), k.to.y());
    EXPECT_EQ(c.PenPos(), k.to);

    EXPECT_TRUE(PixelIs(image, k.from.x(), k.from.y(), kInk));
    EXPECT_TRUE(PixelIs(image, k.to.x(), k.to.y(), kInk));
    // One pixel per step along the longer axis, and all within the box
    // spanned by the end points.
    const auto pixels = Inked(image);
    const int dx = std::abs(k.to.x() - k.from.x());
    const int dy = std::abs(k.to.y() - k.from.y());
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(std::max(dx, dy) + 1));
    const QRect box(QPoint(std::min(k.from.x(), k.to.x()), std::min(k.from.y(), k.to.y())),
                    QPoint(std::max(k.from.x(), k.to.x()), std::max(k.from.y(), k.to.y())));
    for (auto [x, y] : pixels) EXPECT_TRUE(box.contains(x, y)) << "stray pixel (" << x << ", " << y << ")";
  }
}

TEST(Canvas, ZeroLengthLineMakesARoundDotCentredOnThePixel) {
  struct Case {
    int width;
    QPoint at;
    std::set<std::pair<int, int>> pixels;
  } const cases[] = {
      {3, {5, 6}, {{5, 6}, {4, 6}, {6, 6}, {5, 5}, {5, 7}}},  // a plus of five pixels
      {3, {0, 0}, {{0, 0}, {1, 0}, {0, 1}}},                  // cut at the corner
      {3, {11, 11}, {{11, 11}, {10, 11}, {11, 10}}},
      {1, {7, 3}, {{7, 3}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "width " << k.width << " at (" << k.at.x() << ", " << k.at.y() << ")");
    QImage image = Paper(12, 12);
    TCanvas c(&image);
    c.Pen.Color = ToQColor(clMaroon);
    c.Pen.Width = k.width;
    c.MoveTo(k.at.x(), k.at.y());
    c.LineTo(k.at.x(), k.at.y());
    EXPECT_EQ(Inked(image), k.pixels);
    for (auto [x, y] : k.pixels) EXPECT_TRUE(PixelIs(image, x, y, clMaroon));
  }
}

TEST(Canvas, LinesReachingFarOutsideAreCutAtTheEdges) {
  struct Case {
    QPoint from, to;
    std::set<std::pair<int, int>> pixels;
  };
  std::set<std::pair<int, int>> row5, column7, diagonal;
  for (int i = 0; i < 40; ++i) {
    row5.insert({i, 5});
    column7.insert({7, i});
    diagonal.insert({i, i});
  }
  const Case cases[] = {
      {{100000, 5}, {-100000, 5}, row5},
      {{7, 150000}, {7, -150000}, column7},
      {{7, 990}, {7, -330}, column7},  // a grid line's end points at the widest zoom
      {{-30000, -30000}, {30000, 30000}, diagonal},
      {{-5000, -5000}, {-10, -3000}, {}},  // wholly outside
      {{50, -20}, {90000, 20}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "(" << k.from.x() << ", " << k.from.y() << ") to (" << k.to.x() << ", "
                                    << k.to.y() << ")");
    QImage image = Paper(40, 40);
    TCanvas c(&image);
    c.Pen.Color = ToQColor(kInk);
    c.MoveTo(k.from.x(), k.from.y());
    c.LineTo(k.to.x(), k.to.y());
    EXPECT_EQ(Inked(image), k.pixels);
  }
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
    c.Brush.Color = ToQColor(clMoneyGreen);
    c.Font.Face.setPixelSize(21);
    c.Font.Color = ToQColor(clRed);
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

namespace tanrelo {
namespace {

// The drawing area keeps its picture indexed, one byte per pixel. Every
// operation must set the very pixels it sets on a 32-bit image.
TEST(Canvas, AnIndexedImageGetsTheSamePixelsAsA32BitOne) {
  struct Step {
    const char* what;
    void (*draw)(TCanvas&);
  } const steps[] = {
      {"a rectangle", [](TCanvas& c) { c.Rectangle(3, 4, 40, 30); }},
      {"a rectangle reaching outside", [](TCanvas& c) { c.Rectangle(-10, 20, 90, 200); }},
      {"the whole image", [](TCanvas& c) { c.Rectangle(0, 0, 64, 48); }},
      {"lines of every direction",
       [](TCanvas& c) {
         c.MoveTo(-500, 7);
         c.LineTo(900, 7);
         c.LineTo(5, 5);
         c.LineTo(5, 4000);
         c.MoveTo(63, 0);
         c.LineTo(-7, 47);
         c.LineTo(60, 44);
       }},
      {"dots at the edges",
       [](TCanvas& c) {
         c.Pen.Width = 3;
         for (QPoint p : {QPoint(0, 0), QPoint(63, 47), QPoint(30, -1), QPoint(20, 20)}) {
           c.MoveTo(p.x(), p.y());
           c.LineTo(p.x(), p.y());
         }
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    QImage rgb = Paper(64, 48);
    QImage indexed(64, 48, QImage::Format_Indexed8);
    indexed.setColorTable({ToQColor(kPaper).rgb()});
    indexed.fill(0u);
    for (QImage* image : {&rgb, &indexed}) {
      TCanvas c(image);
      c.Brush.Color = ToQColor(clWhite);
      c.Pen.Color = ToQColor(clMaroon);
      step.draw(c);
      c.Pen.Color = ToQColor(clFuchsia);
      c.Pen.Width = 1;
      c.MoveTo(1, 46);
      c.LineTo(62, 1);
    }
    ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.convertToFormat(QImage::Format_RGB32), rgb);
  }
}

// Text needs Qt's painter, which does not draw on an indexed image: the image
// turns into a 32-bit one with its picture kept, and the text is written.
TEST(Canvas, TextOnAnIndexedImageTurnsItInto32Bits) {
  QImage indexed(120, 30, QImage::Format_Indexed8);
  indexed.setColorTable({ToQColor(kPaper).rgb()});
  indexed.fill(0u);
  TCanvas c(&indexed);
  c.Pen.Color = ToQColor(clMaroon);
  c.MoveTo(0, 29);
  c.LineTo(119, 29);
  c.Brush.Color = ToQColor(clWhite);
  c.Font.Color = ToQColor(clBlack);
  c.TextRect(QRect(0, 0, 100, 20), 2, 2, QStringLiteral("Tanrelo"));
  EXPECT_NE(indexed.format(), QImage::Format_Indexed8);
  EXPECT_TRUE(PixelIs(indexed, 60, 29, clMaroon));
  EXPECT_TRUE(PixelIs(indexed, 110, 10, kPaper));
  int inked = 0;  // the text's pixels on the white box (antialiased, so not all black)
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) inked += Same(indexed.pixelColor(x, y), clWhite) ? 0 : 1;
  }
  EXPECT_GT(inked, 20);
}

// The colour table holds 256 colours; a colour beyond that is drawn in its
// nearest entry rather than in whatever an overflowing index would give.
TEST(Canvas, AFullColourTableGivesTheNearestColour) {
  QImage indexed(4, 4, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < 256; ++i) table.append(qRgb(i, i, i));
  indexed.setColorTable(table);
  EXPECT_EQ(raster::ColorIndex(indexed, qRgb(7, 7, 7)), 7);
  EXPECT_EQ(raster::ColorIndex(indexed, qRgb(200, 210, 205)), 205);
  EXPECT_EQ(indexed.colorCount(), 256);
}

}  // namespace
}  // namespace tanrelo
