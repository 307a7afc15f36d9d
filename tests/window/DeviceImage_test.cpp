// DeviceImage: the drawing area's picture on device pixels. Every picture
// pixel covers the same weight of device pixels at any scale, whole scales
// repeat pixels, and every line of a colour keeps the same weight at
// fractional scales.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "window/Canvas.h"
#include "window/DeviceImage.h"

namespace tanrelo {
namespace {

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

TEST(DeviceImage, EveryPixelCoversTheSameWeightOfDevicePixels) {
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

TEST(DeviceImage, WholeScalesRepeatPixelsAndOneIsTheIdentity) {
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

// The copy to the screen asks for a few device columns of each row, the part
// of the area to repaint: they are those columns of the whole device image,
// at scale 1 (where rows are only looked up) as at the others.
TEST(DeviceImage, RowsOfAFewColumnsArePartsOfTheWholeImage) {
  TPicture p = Lines(37, true);
  p.Pen.Color = clFuchsia;
  p.MoveTo(0, 36);
  p.LineTo(36, 2);
  for (const ScaleCase& k : kScales) {
    SCOPED_TRACE(Name(k));
    const QImage whole = DeviceImage(p, k.scale, QPointF(k.offset, k.offset));
    TDeviceRows rows(p, k.scale, QPointF(k.offset, k.offset));
    ASSERT_EQ(rows.Width(), whole.width());
    ASSERT_EQ(rows.Height(), whole.height());
    for (const auto& [left, right] : {std::pair{0, rows.Width()}, std::pair{3, 17}, std::pair{rows.Width() - 9, rows.Width()}}) {
      rows.SetColumns(left, right);
      std::vector<QRgb> row(static_cast<std::size_t>(right - left));
      for (int y = 0; y < rows.Height(); ++y) {
        rows.Row(y, row.data());
        for (int x = left; x < right; ++x) {
          ASSERT_EQ(row[static_cast<std::size_t>(x - left)], whole.pixel(x, y))
              << "columns " << left << ".." << right << ", pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
}

// Across a device row or column: how much each line darkens the device
// pixels it touches, summed channel by channel (255 - value).
TEST(DeviceImage, EveryLineOfAColourHasTheSameWeightAtFractionalScales) {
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
