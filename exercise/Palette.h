// The named colours of the program, with their exact RGB values: the one
// place they are spelled. The window turns them into its toolkit's colours;
// the web page's script, style, icons, manifest and theme colour are made
// from this file when the page is assembled (web/make/facts.py reads it).
#pragma once

#include <cstdint>

namespace tanrelo {

struct TColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend constexpr bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clMoneyGreen{192, 220, 192};  // window and text strip
inline constexpr TColor clWhite{255, 255, 255};       // drawing area
inline constexpr TColor clSilver{192, 192, 192};      // grid and border
inline constexpr TColor clBlack{0, 0, 0};             // axes
inline constexpr TColor clMaroon{128, 0, 0};          // point marks, unselected selectors
inline constexpr TColor clRed{255, 0, 0};             // selected selector, P's coordinates
inline constexpr TColor clPurple{128, 0, 128};        // the result text
inline constexpr TColor clYellow{255, 255, 0};        // the path of a miss
inline constexpr TColor clFuchsia{255, 0, 255};       // the path of a hit, the statement
inline constexpr TColor clTeal{0, 128, 128};          // the credit label

// The remembered hits of the focus-and-directrix exercise, one colour for
// each of its three layers (one per value of e). The three stay apart for a
// learner with protanopia, deuteranopia or tritanopia as well, and apart from
// the paper, the grid, the axes and the maroon marks (tests/picture checks
// them through a simulation of each).
inline constexpr TColor clNavy{0, 0, 128};            // the first layer
inline constexpr TColor clAmber{230, 159, 0};         // the second layer
inline constexpr TColor clSky{86, 180, 233};          // the third layer

// The system colours the form names. The desktop takes its toolkit's; the
// web page shows these, the usual values of a tooltip's background and of
// window text.
inline constexpr TColor clInfoBk{255, 255, 220};      // entry labels
inline constexpr TColor clWindowText{0, 0, 0};        // captions

// The contrast mode, for a learner who needs more contrast than the design's
// colours give: each named colour that falls short of 4.5 : 1 as text on
// what it is written on (the window's green, a pressed selector's grey), or
// of 3 : 1 as a line or a dot on the white drawing area, stands in for a
// darker one of about the same hue; the three layers of hits change hue a
// little more, to stay apart from each other once darker. Every other colour
// is its own stand-in. The page takes the table through its generated
// control table; the web module maps the picture's colour table through
// ContrastColor. (tests/picture checks the ratios, and that hit, miss and the
// layers stay apart for learners with a colour deficiency.)
inline constexpr TColor clSilverContrast{128, 128, 128};   // grid and border: 3.9 : 1 on white
inline constexpr TColor clRedContrast{168, 0, 0};          // 5.2 : 1 on a pressed selector
inline constexpr TColor clYellowContrast{112, 112, 0};     // a miss: 5.2 : 1 on white
inline constexpr TColor clFuchsiaContrast{160, 0, 160};    // a hit, the statement: 4.7 : 1 on green
inline constexpr TColor clTealContrast{0, 96, 96};         // 5.0 : 1 on green
inline constexpr TColor clAmberContrast{240, 96, 16};      // 3.3 : 1 on white
inline constexpr TColor clSkyContrast{48, 144, 240};       // 3.3 : 1 on white

struct TContrastColor {
  TColor Design;
  TColor Contrast;
};
inline constexpr TContrastColor kContrastColors[] = {
    {clSilver, clSilverContrast}, {clRed, clRedContrast},   {clYellow, clYellowContrast}, {clFuchsia, clFuchsiaContrast},
    {clTeal, clTealContrast},     {clAmber, clAmberContrast}, {clSky, clSkyContrast},
};

// What the contrast mode shows for a colour the design shows as c.
constexpr TColor ContrastColor(TColor c) {
  for (const auto& pair : kContrastColors) {
    if (pair.Design == c) return pair.Contrast;
  }
  return c;
}

}  // namespace tanrelo
