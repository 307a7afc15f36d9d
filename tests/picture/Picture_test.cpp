// TPicture: the drawing operations the program is written in, pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "picture/Picture.h"

namespace tanrelo {
namespace {

constexpr TColor kPaper{0, 0, 255};
constexpr TColor kInk{255, 0, 0};

using Pixels = std::set<std::pair<int, int>>;

Pixels Inked(const TPicture& picture) {
  Pixels pixels;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (!(picture.Pixel(x, y) == kPaper)) pixels.insert({x, y});
    }
  }
  return pixels;
}

std::string Show(const Pixels& pixels) {
  std::string s;
  for (auto [x, y] : pixels) s += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
  return s;
}

TEST(Picture, StartsInItsPaperWithRowsAMultipleOfFourBytesApart) {
  const TPicture picture(7, 3, kPaper);
  EXPECT_EQ(picture.BytesPerLine(), 8u);
  EXPECT_EQ(picture.ColorTable(), std::vector<TColor>{kPaper});
  EXPECT_EQ(Inked(picture), Pixels{});
}

TEST(Picture, RectangleFillsWithTheBrushAndOutlinesTheOutermostPixels) {
  TPicture picture(20, 12, kPaper);
  picture.Brush.Color = clWhite;
  picture.Pen.Color = clSilver;
  picture.Rectangle(2, 3, 12, 9);  // columns 2..11, rows 3..8

  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
      const bool inside = x >= 2 && x <= 11 && y >= 3 && y <= 8;
      const bool edge = inside && (x == 2 || x == 11 || y == 3 || y == 8);
      EXPECT_EQ(picture.Pixel(x, y), edge ? clSilver : inside ? clWhite : kPaper);
    }
  }
}

// Bresenham's pixels, written out by hand. A line and its reverse need not
// take the same pixels: the path is drawn from F1 to P and from P to F2.
TEST(Picture, WidthOneLinesTakeBresenhamsPixelsIncludingBothEnds) {
  struct Case {
    TPoint from, to;
    Pixels pixels;
  } const cases[] = {
      {{0, 0}, {2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},  // steep: a tie steps in x as well
      {{2, 4}, {0, 0}, {{2, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},  // the same line drawn back
      {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // shallow
      {{1, 5}, {4, 5}, {{1, 5}, {2, 5}, {3, 5}, {4, 5}}},          // to the right
      {{4, 7}, {1, 7}, {{1, 7}, {2, 7}, {3, 7}, {4, 7}}},          // to the left
      {{6, 5}, {6, 2}, {{6, 2}, {6, 3}, {6, 4}, {6, 5}}},          // upwards, as the grid's verticals run
      {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},          // diagonal
      {{3, 6}, {5, 1}, {{3, 6}, {3, 5}, {4, 4}, {4, 3}, {5, 2}, {5, 1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "(" << k.from.X << ", " << k.from.Y << ") to (" << k.to.X << ", " << k.to.Y
                                    << ")");
    TPicture picture(8, 8, kPaper);
    picture.Pen.Color = kInk;
    picture.MoveTo(k.from.X, k.from.Y);
    picture.LineTo(k.to.X, k.to.Y);
    EXPECT_EQ(picture.PenPos(), k.to);
    EXPECT_EQ(Inked(picture), k.pixels) << Show(Inked(picture));
    for (auto [x, y] : k.pixels) EXPECT_EQ(picture.Pixel(x, y), kInk);
  }
}

TEST(Picture, ZeroLengthLineMakesARoundDotCentredOnThePixel) {
  struct Case {
    int width;
    TPoint at;
    Pixels pixels;
  } const cases[] = {
      {3, {5, 6}, {{5, 6}, {4, 6}, {6, 6}, {5, 5}, {5, 7}}},  // a plus of five pixels
      {3, {0, 0}, {{0, 0}, {1, 0}, {0, 1}}},                  // cut at the corner
      {3, {11, 11}, {{11, 11}, {10, 11}, {11, 10}}},
      {3, {-1, 4}, {{0, 4}}},  // centred off the picture: only its arm shows
      {1, {7, 3}, {{7, 3}}},
      {5, {5, 5}, {{5, 3}, {4, 4}, {5, 4}, {6, 4}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {4, 6}, {5, 6}, {6, 6},
                   {5, 7}}},
      {0, {5, 5}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "width " << k.width << " at (" << k.at.X << ", " << k.at.Y << ")");
    TPicture picture(12, 12, kPaper);
    picture.Pen.Color = clMaroon;
    picture.Pen.Width = k.width;
    picture.MoveTo(k.at.X, k.at.Y);
    picture.LineTo(k.at.X, k.at.Y);
    EXPECT_EQ(Inked(picture), k.pixels) << Show(Inked(picture));
  }
}

TEST(Picture, AWidePenDrawsItsDotAtEveryPixelOfTheLine) {
  TPicture picture(8, 5, kPaper);
  picture.Pen.Color = kInk;
  picture.Pen.Width = 3;
  picture.MoveTo(2, 2);
  picture.LineTo(4, 2);
  const Pixels expected{{2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {2, 3}, {3, 3}, {4, 3}};
  EXPECT_EQ(Inked(picture), expected) << Show(Inked(picture));
}

TEST(Picture, LinesReachingFarOutsideAreCutAtTheEdges) {
  struct Case {
    const char* name;
    TPoint from, to;
    Pixels pixels;
  };
  Pixels row5, column7, diagonal;
  for (int i = 0; i < 40; ++i) {
    row5.insert({i, 5});
    column7.insert({7, i});
    diagonal.insert({i, i});
  }
  const Case cases[] = {
      {"a row from far right to far left", {100000, 5}, {-100000, 5}, row5},
      {"a column from far below to far above", {7, 150000}, {7, -150000}, column7},
      {"a grid line's end points at the widest zoom", {7, 990}, {7, -330}, column7},
      {"a diagonal through the picture", {-30000, -30000}, {30000, 30000}, diagonal},
      {"slanted, wholly above and left", {-5000, -5000}, {-10, -3000}, {}},
      {"slanted, from above to the far right", {50, -20}, {90000, 20}, {}},
      {"vertical, both ends below", {30, 1815}, {30, 1975}, {}},
      {"vertical, both ends above", {30, -1975}, {30, -1815}, {}},
      {"vertical, left of the picture", {-5, 10}, {-5, 50}, {}},
      {"horizontal, both ends right", {1815, 30}, {1975, 30}, {}},
      {"horizontal, both ends left", {-1975, 30}, {-1815, 30}, {}},
      {"horizontal, below the picture", {10, 700}, {50, 700}, {}},
      {"slanted, below the picture", {-100, 900}, {900, 1200}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TPicture picture(40, 40, kPaper);
    picture.Pen.Color = kInk;
    picture.MoveTo(k.from.X, k.from.Y);
    picture.LineTo(k.to.X, k.to.Y);
    EXPECT_EQ(Inked(picture), k.pixels) << Show(Inked(picture));
  }
}

// Each colour is entered in the table once, in the order first drawn; a full
// table (256 colours) draws a new colour in its nearest entry rather than in
// whatever an overflowing index would give.
TEST(Picture, TheColourTableGrowsToAFullTableThenGivesTheNearestColour) {
  TPicture picture(4, 4, TColor{0, 0, 0});
  for (int i = 1; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    EXPECT_EQ(picture.ColorIndex(TColor{v, v, v}), i);
  }
  EXPECT_EQ(picture.ColorIndex(TColor{7, 7, 7}), 7);
  EXPECT_EQ(picture.ColorIndex(TColor{200, 210, 205}), 205);
  EXPECT_EQ(picture.ColorTable().size(), 256u);
}

}  // namespace
}  // namespace tanrelo
