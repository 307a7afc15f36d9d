// The picture's colours as learners with a colour deficiency see them:
// each colour is simulated for protanopia, deuteranopia and tritanopia
// (Machado, Oliveira and Fernandes 2009, severity 1, applied in linear RGB)
// and compared in CIELAB (D65, the CIE 1976 difference). With the palette's
// colours the nearest two layers are 61 apart in every vision (88 in normal
// vision), and a layer's nearest other colour of the picture (paper, grid,
// axes, maroon marks) is 27 apart (navy against the black axes in
// tritanopia). The contrast mode's stand-ins, darker, keep the layers 45
// apart and a hit's path 49 from a miss's; and they reach the contrast
// ratios they are there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "exercise/Palette.h"
#include "picture/DirectrixDrawing.h"

namespace tanrelo::directrix {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
  const char* name;
  Matrix m;
};

constexpr std::array kVisions{
    Vision{"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    Vision{"protanopia",
           {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    Vision{"deuteranopia",
           {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    Vision{"tritanopia",
           {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double Linear(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The colour as the vision sees it, in CIELAB.
std::array<double, 3> Seen(TColor colour, const Matrix& m) {
  const std::array<double, 3> rgb{Linear(colour.R), Linear(colour.G), Linear(colour.B)};
  std::array<double, 3> s{};
  for (std::size_t i = 0; i < 3; ++i) {
    s[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
  }
  const double x = (0.4124564 * s[0] + 0.3575761 * s[1] + 0.1804375 * s[2]) / 0.95047;
  const double y = 0.2126729 * s[0] + 0.7151522 * s[1] + 0.0721750 * s[2];
  const double z = (0.0193339 * s[0] + 0.1191920 * s[1] + 0.9503041 * s[2]) / 1.08883;
  const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double Difference(TColor a, TColor b, const Matrix& m) {
  const auto p = Seen(a, m);
  const auto q = Seen(b, m);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

TEST(LayerColours, StayApartInEveryCommonColourDeficiency) {
  // A simulation that changes nothing would pass anything: pure red and
  // green must fall together for the red-green deficiencies.
  EXPECT_LT(Difference(TColor{255, 0, 0}, TColor{0, 160, 0}, kVisions[1].m), 30.0);
  EXPECT_GT(Difference(TColor{255, 0, 0}, TColor{0, 160, 0}, kVisions[0].m), 100.0);

  constexpr std::array kOthers{clWhite, clSilver, clBlack, kMarkColor};
  for (const Vision& v : kVisions) {
    SCOPED_TRACE(v.name);
    for (std::size_t i = 0; i < kLayerColors.size(); ++i) {
      for (std::size_t j = i + 1; j < kLayerColors.size(); ++j) {
        EXPECT_GT(Difference(kLayerColors[i], kLayerColors[j], v.m), 55.0) << i << " " << j;
      }
      for (TColor other : kOthers) EXPECT_GT(Difference(kLayerColors[i], other, v.m), 25.0) << i;
    }
  }
}

// The contrast ratio of two colours (WCAG 2: relative luminance in linear
// sRGB, (lighter + 0.05) / (darker + 0.05)).
double ContrastRatio(TColor a, TColor b) {
  const auto luminance = [](TColor c) { return 0.2126 * Linear(c.R) + 0.7152 * Linear(c.G) + 0.0722 * Linear(c.B); };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the pressed selector's face is on the page (its style sheet).
constexpr TColor kPressedFace{210, 210, 210};

TEST(ContrastColours, EveryStandInReachesItsRatio) {
  EXPECT_NEAR(ContrastRatio(clTeal, clMoneyGreen), 3.24, 0.01);  // the design's credit, for scale
  struct Case {
    TColor design;
    TColor on;       // what it is drawn or written on
    double least;    // 4.5 for text, 3 for a line or a dot
  };
  const Case cases[] = {
      {clSilver, clWhite, 3.0},     {clYellow, clWhite, 3.0},     {clFuchsia, clWhite, 3.0},
      {clAmber, clWhite, 3.0},      {clSky, clWhite, 3.0},        {clNavy, clWhite, 3.0},
      {kMarkColor, clWhite, 3.0},   {clRed, clMoneyGreen, 4.5},   {clRed, kPressedFace, 4.5},
      {clTeal, clMoneyGreen, 4.5},  {clFuchsia, clMoneyGreen, 4.5}, {clPurple, clMoneyGreen, 4.5},
      {clMaroon, kPressedFace, 4.5},
  };
  for (const Case& c : cases) {
    const TColor shown = ContrastColor(c.design);
    EXPECT_GE(ContrastRatio(shown, c.on), c.least)
        << int(c.design.R) << "," << int(c.design.G) << "," << int(c.design.B) << " shown as " << int(shown.R) << ","
        << int(shown.G) << "," << int(shown.B);
  }
  // The paper, the window and the axes are their own stand-ins.
  for (TColor same : {clWhite, clMoneyGreen, clBlack, clMaroon, clPurple, clNavy}) EXPECT_EQ(ContrastColor(same), same);
  // A stand-in is no design colour, so that the picture's colour table maps
  // one way.
  for (const auto& pair : kContrastColors) EXPECT_EQ(ContrastColor(pair.Contrast), pair.Contrast);
}

TEST(ContrastColours, HitMissAndLayersStayApartInEveryCommonColourDeficiency) {
  const TColor hit = ContrastColor(clFuchsia);
  const TColor miss = ContrastColor(clYellow);
  const std::array layers{ContrastColor(kLayerColors[0]), ContrastColor(kLayerColors[1]), ContrastColor(kLayerColors[2])};
  const std::array others{clWhite, ContrastColor(clSilver), clBlack, kMarkColor};
  for (const Vision& v : kVisions) {
    SCOPED_TRACE(v.name);
    EXPECT_GT(Difference(hit, miss, v.m), 45.0);
    for (TColor path : {hit, miss}) {
      for (TColor other : {clWhite, ContrastColor(clSilver)}) EXPECT_GT(Difference(path, other, v.m), 12.0);
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
      for (std::size_t j = i + 1; j < layers.size(); ++j) EXPECT_GT(Difference(layers[i], layers[j], v.m), 40.0);
      for (TColor other : others) EXPECT_GT(Difference(layers[i], other, v.m), 25.0) << i;
    }
  }
}

}  // namespace
}  // namespace tanrelo::directrix
