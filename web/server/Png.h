// A picture as a PNG file (libpng), for the teacher's view and its saved copy.
#pragma once

#include <string>

#include "picture/Picture.h"

namespace tanrelo::server {

// The picture's pixels, 8-bit RGB, as the bytes of a PNG file.
std::string EncodePng(const TPicture& picture);

}  // namespace tanrelo::server
