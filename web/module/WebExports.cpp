// The small C interface the page's script calls, the same in both
// exercises' modules: every key and click runs the very handlers the
// desktop runs; the page shows the entry view, the texts written to the
// strip and the picture's bytes. The exercise is the module's own
// (TheWebExercise(), from its entry file).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "web/module/WebPage.h"

namespace tanrelo::web {

void ToRgba(const TPicture& picture, std::vector<std::uint8_t>& rgba, bool contrast) {
  std::uint8_t table[256][4] = {};
  const std::vector<TColor>& colors = picture.ColorTable();
  for (std::size_t i = 0; i < colors.size() && i < 256; ++i) {
    const TColor c = contrast ? ContrastColor(colors[i]) : colors[i];
    table[i][0] = c.R;
    table[i][1] = c.G;
    table[i][2] = c.B;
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
}

namespace {

// The page's calls are checked here, where the script's numbers come in: the
// handlers behind them take only what the window can give them.

// Whether position is one of the zoom bar's (0..100). Any other would give a
// view span the plane cannot be drawn at (none at all past 100).
bool ZoomPosition(std::int32_t position) { return position >= 0 && position <= 100; }

// Whether the picture is given in the contrast mode's colours
// (tw_set_contrast).
bool contrastMode = false;

// The strip's write i, or nullptr when there is none.
const WebStrip::Write* StripWrite(std::int32_t i) {
  const auto& writes = TheWebExercise().Strip().writes;
  if (i < 0 || static_cast<std::size_t>(i) >= writes.size()) return nullptr;
  return &writes[static_cast<std::size_t>(i)];
}

}  // namespace

}  // namespace tanrelo::web

using tanrelo::web::contrastMode;
using tanrelo::web::StripWrite;
using tanrelo::web::TheWebExercise;
using tanrelo::web::ZoomPosition;

extern "C" {

// The window's first activation at the zoom bar's position, and the first
// paint of the drawing area. A position off the bar (0..100) changes
// nothing, here and in tw_scroll and tw_click.
EMSCRIPTEN_KEEPALIVE void tw_start(std::int32_t scrollPosition) {
  if (ZoomPosition(scrollPosition)) TheWebExercise().Start(scrollPosition);
}

EMSCRIPTEN_KEEPALIVE void tw_mouse_down(std::int32_t x, std::int32_t y) { TheWebExercise().MouseDown(x, y); }

EMSCRIPTEN_KEEPALIVE void tw_scroll(std::int32_t position) {
  if (ZoomPosition(position)) TheWebExercise().Scroll(position);
}

// A click on the control of that design name, through the one press of a
// control that the desktop's form runs too. caption is the key's caption as
// shown (some keys' captions are data); scrollPosition is the zoom bar's
// position, which the retry key reads. Gives the kShown bits of
// picture/ControlTable.h: 0 when the name is no control of the form's table
// (nothing changed) or the zoom position is off the bar, else kShownHandled
// with what to show again; BtnSyuryo changes nothing and gives kShownQuit.
EMSCRIPTEN_KEEPALIVE std::uint32_t tw_click(const char* name, const char* caption, std::int32_t scrollPosition) {
  if (!ZoomPosition(scrollPosition)) return 0;
  return TheWebExercise().Click(name, caption, scrollPosition);
}

// The entry view: the text of entry label 1.. (in the model's field order),
// and of each speed button (in the model's order) whether it is down (bit 0)
// and its caption's colour (bits 8..31, 0xRRGGBB). The label's text stays
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tw_label(std::int32_t field) {
  static std::string text;
  text = TheWebExercise().Label(field);
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t tw_button(std::int32_t index) { return TheWebExercise().Button(index); }

// The strip's writes since the last tw_strip_taken, in order; the box is a
// TStripBox (0 the point box, 1 the result box, 2 the whole strip). For an
// index with no write: box -1 (none), black and an empty text.
EMSCRIPTEN_KEEPALIVE std::int32_t tw_strip_count() {
  return static_cast<std::int32_t>(TheWebExercise().Strip().writes.size());
}
EMSCRIPTEN_KEEPALIVE std::int32_t tw_strip_box(std::int32_t i) {
  const auto* write = StripWrite(i);
  return write ? static_cast<std::int32_t>(write->box) : -1;
}
EMSCRIPTEN_KEEPALIVE std::uint32_t tw_strip_color(std::int32_t i) {
  const auto* write = StripWrite(i);
  return write ? tanrelo::web::Rgb(write->color) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* tw_strip_text(std::int32_t i) {
  const auto* write = StripWrite(i);
  return write ? write->text.c_str() : "";
}
EMSCRIPTEN_KEEPALIVE void tw_strip_taken() { TheWebExercise().Strip().writes.clear(); }

// The last press on the drawing area as a class takes it (ClassClick in
// WebPage.h): the text of the task its conditions set when the exercise
// tested it (TaskText of the class's form of it, Canonical, so that a class
// set with the foci the other way round is the learner's too; empty when it
// was not tested), whether the class's
// test finds it a hit (1) or not (0), and its pixel and ViewSpan. The text
// stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tw_class_task() {
  static std::string text;
  const auto& task = TheWebExercise().LastClick().Task;
  text = task ? tanrelo::lesson::TaskText(tanrelo::lesson::Canonical(*task)) : std::string();
  return text.c_str();
}
EMSCRIPTEN_KEEPALIVE std::int32_t tw_class_hit() { return TheWebExercise().LastClick().Hit ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE std::int32_t tw_class_x() { return TheWebExercise().LastClick().X; }
EMSCRIPTEN_KEEPALIVE std::int32_t tw_class_y() { return TheWebExercise().LastClick().Y; }
EMSCRIPTEN_KEEPALIVE std::int32_t tw_class_span() { return TheWebExercise().LastClick().Span; }

// The picture's size in pixels.
EMSCRIPTEN_KEEPALIVE std::int32_t tw_width() { return TheWebExercise().Picture().Width(); }
EMSCRIPTEN_KEEPALIVE std::int32_t tw_height() { return TheWebExercise().Picture().Height(); }

// The picture as the canvas takes it (tanrelo::web::ToRgba).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tw_rgba() {
  static std::vector<std::uint8_t> rgba;
  tanrelo::web::ToRgba(TheWebExercise().Picture(), rgba, contrastMode);
  return rgba.data();
}

// The contrast mode on (1) or off (0): the colours tw_rgba gives from then
// on. The design's colours are the default. (The page maps the strip's and
// the selectors' colours itself, by the same table.)
EMSCRIPTEN_KEEPALIVE void tw_set_contrast(std::int32_t on) { contrastMode = on != 0; }

// "(x , y)": the point a press at pixel (x, y) of the drawing area would
// place P on, at the current zoom, for the keyboard's aim to be read out.
// The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tw_aim_text(std::int32_t x, std::int32_t y) {
  static std::string text;
  text = TheWebExercise().PointAt(x, y);
  return text.c_str();
}

}  // extern "C"
