// A text strip for the drawing tests: it records every write as
// "colour box text" (colour red, purple or other; box point, result, strip
// or ?) and checks that each text starts at its box's top left corner. The
// result box is the exercise's: the two-foci one's unless given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exercise/Palette.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo::picture_tests {

class RecordedStrip : public TTextStrip {
 public:
  explicit RecordedStrip(TTextBox resultBox = kResultBox) : resultBox_(resultBox) {}

  std::vector<std::string> writes;

  void SetFontColor(TColor color) override { color_ = color; }
  void TextRect(const TTextBox& box, std::int32_t x, std::int32_t y, const std::string& text) override {
    const std::string name = box == kPointBox ? "point" : box == resultBox_ ? "result" : box == kTextStrip ? "strip" : "?";
    const std::string colour = color_ == clRed ? "red" : color_ == clPurple ? "purple" : "other";
    EXPECT_EQ(x, box.Left);
    EXPECT_EQ(y, box.Top);
    writes.push_back(colour + " " + name + " " + text);
  }

 private:
  TTextBox resultBox_;
  TColor color_ = clBlack;
};

}  // namespace tanrelo::picture_tests
