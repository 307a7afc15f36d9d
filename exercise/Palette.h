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

}  // namespace tanrelo
