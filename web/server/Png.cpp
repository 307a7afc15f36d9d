#include "Png.h"

#include <png.h>

#include <array>
#include <cassert>
#include <csetjmp>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace tanrelo::server {
namespace {

// The picture is written as it is held: one byte a pixel, an index into its
// colour table, which becomes the file's palette. A third of the bytes of
// RGB go through the compressor, and the rows are written straight from
// the picture without converting a pixel.

void Append(png_structp png, png_bytep data, std::size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

// libpng reports an error by a long jump back here, so this function holds
// nothing that needs destroying; false when libpng reported one.
bool Write(png_structp png, png_infop info, const TPicture& picture, const png_color* palette, int entries) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, entries);
  // Filters do not help indexed pixels; the compressor does the work.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    png_write_row(png, picture.Bits() + static_cast<std::size_t>(y) * picture.BytesPerLine());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string EncodePng(const TPicture& picture) {
  assert(picture.Width() > 0 && picture.Height() > 0);
  const std::vector<TColor>& table = picture.ColorTable();
  assert(!table.empty() && table.size() <= 256);
  std::array<png_color, 256> palette{};
  for (std::size_t i = 0; i < table.size(); ++i) palette[i] = png_color{table[i].R, table[i].G, table[i].B};

  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("libpng: no memory for a writer");
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, &out, Append, Flush);
    written = Write(png, info, picture, palette.data(), static_cast<int>(table.size()));
  }
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("libpng: the picture could not be written");
  return out;
}

}  // namespace tanrelo::server
