// The web page's side of the program: the one exercise, its picture and its
// drawing, behind a small C interface that the page's script calls. Every key
// and click runs the very handlers the desktop runs; the page shows the
// entry view, the texts written to the strip and the picture's bytes.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/Keypad.h"
#include "picture/Controls.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo {
namespace {

// The strip's writes since the page last took them, in order: the page
// fills each box and writes its text with its own fonts.
class WebStrip : public TTextStrip {
 public:
  struct Write {
    TStripBox box;
    TColor color;
    std::string text;
  };
  std::vector<Write> writes;

  void SetFontColor(TColor color) override { color_ = color; }
  void TextRect(const TTextBox& box, std::int32_t, std::int32_t, const std::string& text) override {
    const TStripBox which = box == kPointBox    ? TStripBox::Point
                            : box == kResultBox ? TStripBox::Result
                                                : TStripBox::Whole;
    writes.push_back({which, color_, text});
  }

 private:
  TColor color_ = clBlack;
};

struct Page {
  Exercise exercise;
  TPicture picture{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  WebStrip strip;
  TPlaneDrawing drawing{exercise, picture, strip};
};

Page& ThePage() {
  static Page page;
  return page;
}

std::uint32_t Rgb(TColor c) {
  return static_cast<std::uint32_t>(c.R) << 16 | static_cast<std::uint32_t>(c.G) << 8 | c.B;
}

}  // namespace
}  // namespace tanrelo

using tanrelo::ThePage;

extern "C" {

// The window's first activation at the zoom bar's position, and the first
// paint of the drawing area.
EMSCRIPTEN_KEEPALIVE void tw_start(std::int32_t scrollPosition) {
  ThePage().exercise.Syokika(scrollPosition);
  ThePage().drawing.PaintBox1Paint();
}

EMSCRIPTEN_KEEPALIVE void tw_mouse_down(std::int32_t x, std::int32_t y) { ThePage().drawing.PaintBox1MouseDown(x, y); }

EMSCRIPTEN_KEEPALIVE void tw_scroll(std::int32_t position) { ThePage().drawing.ScrollBar1Scroll(position); }

// A click on the control of that design name, through the one press of a
// control that the desktop's form runs too. caption is the key's caption as
// shown (the sum and difference keys' captions are data); scrollPosition is
// the zoom bar's position, which the retry key reads. Gives the kShown bits
// of picture/ControlTable.h: 0 when the name is no control of the table (nothing
// changed), else kShownHandled with what to show again; BtnSyuryo changes
// nothing and gives kShownQuit.
EMSCRIPTEN_KEEPALIVE std::uint32_t tw_click(const char* name, const char* caption, std::int32_t scrollPosition) {
  return tanrelo::PressControl(ThePage().drawing, name, caption, scrollPosition);
}

// The entry view: the text of entry label 1..5, and of speed button 0..6 (in
// the order SbnX1Zahyo, SbnY1Zahyo, SbnX2Zahyo, SbnY2Zahyo, SbnKyori,
// SbnF1Zahyo, SbnF2Zahyo) whether it is down (bit 0) and its caption's colour
// (bits 8..31, 0xRRGGBB).
EMSCRIPTEN_KEEPALIVE const char* tw_label(std::int32_t field) { return ThePage().exercise.Label(field).c_str(); }

EMSCRIPTEN_KEEPALIVE std::uint32_t tw_button(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(tanrelo::kSpeedButtonCount)) return 0;
  const tanrelo::SpeedButtonModel& b = ThePage().exercise.Button(tanrelo::kSpeedButtons[static_cast<std::size_t>(index)]);
  return (b.Down ? 1u : 0u) | tanrelo::Rgb(b.FontColor) << 8;
}

// The strip's writes since the last tw_strip_taken, in order; the box is a
// TStripBox (0 the point box, 1 the result box, 2 the whole strip).
EMSCRIPTEN_KEEPALIVE std::int32_t tw_strip_count() {
  return static_cast<std::int32_t>(ThePage().strip.writes.size());
}
EMSCRIPTEN_KEEPALIVE std::int32_t tw_strip_box(std::int32_t i) {
  return static_cast<std::int32_t>(ThePage().strip.writes.at(static_cast<std::size_t>(i)).box);
}
EMSCRIPTEN_KEEPALIVE std::uint32_t tw_strip_color(std::int32_t i) {
  return tanrelo::Rgb(ThePage().strip.writes.at(static_cast<std::size_t>(i)).color);
}
EMSCRIPTEN_KEEPALIVE const char* tw_strip_text(std::int32_t i) {
  return ThePage().strip.writes.at(static_cast<std::size_t>(i)).text.c_str();
}
EMSCRIPTEN_KEEPALIVE void tw_strip_taken() { ThePage().strip.writes.clear(); }

// The picture's size in pixels.
EMSCRIPTEN_KEEPALIVE std::int32_t tw_width() { return ThePage().picture.Width(); }
EMSCRIPTEN_KEEPALIVE std::int32_t tw_height() { return ThePage().picture.Height(); }

// The picture as the canvas takes it: four bytes (red, green, blue, opaque)
// per pixel, rows tw_width() pixels apart. An entry past the colour table is
// transparent black.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_rgba() {
  static std::vector<std::uint8_t> rgba;
  const tanrelo::TPicture& picture = ThePage().picture;
  std::uint8_t table[256][4] = {};
  const std::vector<tanrelo::TColor>& colors = picture.ColorTable();
  for (std::size_t i = 0; i < colors.size() && i < 256; ++i) {
    table[i][0] = colors[i].R;
    table[i][1] = colors[i].G;
    table[i][2] = colors[i].B;
    table[i][3] = 255;
  }
  const auto w = static_cast<std::size_t>(picture.Width());
  const auto h = static_cast<std::size_t>(picture.Height());
  rgba.resize(w * h * 4);
  const std::uint8_t* bits = picture.Bits();
  std::uint8_t* out = rgba.data();
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = bits + y * picture.BytesPerLine();
    for (std::size_t x = 0; x < w; ++x, out += 4) std::memcpy(out, table[row[x]], 4);
  }
  return rgba.data();
}

}  // extern "C"
