// The form names its faces as a Japanese desktop would ("ＭＳ Ｐゴシック",
// "ＭＳ 明朝", "ＭＳ Ｐ明朝") plus an italic display face for the credit line.
// RegisterFontFaces maps them onto installed faces (Debian's IPA fonts and an
// italic face) and must run before the form is built.
#pragma once

#include <QString>

namespace tanrelo {

void RegisterFontFaces();

// The installed face that stands in for the credit line's italic face.
QString ItalicFace();

}  // namespace tanrelo
