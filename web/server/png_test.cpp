// The PNG of a picture, decoded again with libpng and compared pixel by
// pixel with the picture.
#include "Png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exercise/ExerciseState.h"
#include "picture/ClassPicture.h"

namespace tanrelo::server {
namespace {

// The file's pixels as RGB, read with libpng's own reader; also the file's
// colour type and bit depth.
struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t format = 0;
  std::vector<std::uint8_t> rgb;
};

Decoded Decode(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << image.message;
    return d;
  }
  d.format = image.format;
  image.format = PNG_FORMAT_RGB;
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << image.message;
    return d;
  }
  d.width = image.width;
  d.height = image.height;
  return d;
}

void ExpectSamePixels(const TPicture& picture, const std::string& bytes) {
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const Decoded d = Decode(bytes);
  ASSERT_EQ(d.width, static_cast<std::uint32_t>(picture.Width()));
  ASSERT_EQ(d.height, static_cast<std::uint32_t>(picture.Height()));
  EXPECT_TRUE(d.format & PNG_FORMAT_FLAG_COLORMAP) << "written with a palette";
  int wrong = 0;
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const std::size_t at = 3 * (static_cast<std::size_t>(y) * d.width + static_cast<std::size_t>(x));
      const TColor c = picture.Pixel(x, y);
      if (d.rgb[at] != c.R || d.rgb[at + 1] != c.G || d.rgb[at + 2] != c.B) {
        if (++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Png, TheClassPictureDecodesToItsOwnPixels) {
  const lesson::ClassTask ellipse{lesson::TaskKind::Foci, -3, 0, 3, 0, kKyoriModeWa, 10};
  const std::vector<TRealPoint> hits{{5, 0}, {0, 4}, {-4, 2.4f}, {0, -4}};
  const TPicture picture = DrawClassPicture(ellipse, 20, hits, true);
  ExpectSamePixels(picture, EncodePng(picture));
}

TEST(Png, OddSizesAndAFullColourTable) {
  // 7 x 3: rows of an odd length held four bytes apart; 256 colours, every
  // entry of the palette in use.
  TPicture picture{7, 3, TColor{1, 2, 3}};
  for (int i = 0; i < 256; ++i) {
    picture.Pen.Color = TColor{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 7)};
    picture.MoveTo(i % 7, (i / 7) % 3);
    picture.LineTo(i % 7, (i / 7) % 3);
  }
  ASSERT_EQ(picture.ColorTable().size(), 256u);
  ExpectSamePixels(picture, EncodePng(picture));

  const TPicture one{1, 1, clFuchsia};
  ExpectSamePixels(one, EncodePng(one));
}

}  // namespace
}  // namespace tanrelo::server
