// A picture as a PNG file (libpng), for the teacher's view and its saved copy.
#pragma once

#include <string>

#include "picture/Picture.h"

namespace tanrelo::server {

// The picture's pixels as the bytes of a PNG file: 8-bit indexed colour,
// its colour table the palette. Precondition: the picture is not empty.
std::string EncodePng(const TPicture& picture);

}  // namespace tanrelo::server
