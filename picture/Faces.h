// The faces the form names and what draws them on each front end.
//
// The form names its faces as a Japanese desktop would; Debian has none of
// them. Each stands in as one of the font files below: the desktop draws
// with the installed font (fontconfig's family name; the Debian package
// that brings it), the web page with a subset of the same file under a name
// of its own (no name of ours may contain the original's). The credit line's
// italic display face has no match in any package: the desktop takes the
// first installed face of kItalicFaces that has an italic style, the page
// the italic of the font file named for it.
//
// The window's font set-up reads these tables, and the page's build reads
// this file as text (web/make/facts.py): keep each row on a line of its own,
// as written, strings in plain UTF-8. The reader stops the build when a table
// is no longer spelled so.
#pragma once

#include <array>
#include <string_view>

namespace tanrelo {

struct FontFile {
  std::string_view Family;      // the installed family, as fontconfig lists it
  std::string_view LocalName;   // its Japanese family name
  std::string_view Package;     // the Debian package that installs it
  std::string_view Path;        // the installed file the page's font is cut from
  std::string_view PageFont;    // the page's font: its PostScript name, the page's font-family
  std::string_view PageFamily;  // the page's font: its family name
};

// The first is the page's default face, and the strip's.
inline constexpr std::array<FontFile, 3> kFontFiles{{
    {"IPAPGothic", "IPA Pゴシック", "fonts-ipafont-gothic", "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", "TanreloPGothic", "Tanrelo PGothic"},
    {"IPAMincho", "IPA明朝", "fonts-ipafont-mincho", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", "TanreloMincho", "Tanrelo Mincho"},
    {"IPAPMincho", "IPA P明朝", "fonts-ipafont-mincho", "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf", "TanreloPMincho", "Tanrelo PMincho"},
}};

struct FormFace {
  std::string_view Name;  // as the form's design names it
  std::string_view File;  // the Family of the font file that stands in for it
  bool Italic;            // the desktop draws it with an installed italic face instead (kItalicFaces)
};

inline constexpr std::array<FormFace, 4> kFormFaces{{
    {"ＭＳ Ｐゴシック", "IPAPGothic", false},
    {"ＭＳ 明朝", "IPAMincho", false},
    {"ＭＳ Ｐ明朝", "IPAPMincho", false},
    {"Wendy Medium", "IPAPMincho", true},
}};

// Installed faces with a real italic design, best first; Qt slants any face
// as a last resort.
inline constexpr std::array<std::string_view, 4> kItalicFaces{"DejaVu Serif", "DejaVu Sans", "Liberation Serif",
                                                              "FreeSerif"};

}  // namespace tanrelo
