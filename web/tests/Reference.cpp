// web_reference: the drawing area's picture as the web page must show it,
// made natively from the same exercise model and picture layer.
//
//   web_reference OUT.rgb [directrix] ACTION...
//
// With "directrix" first, the focus-and-directrix exercise (directrix.html),
// else the two-foci exercise (index.html). It starts as the page starts (the exercise initialised at the zoom scroll
// bar's position 51, a white 660 x 660 picture, the first repaint), runs the
// actions in order and writes the picture as raw RGB, row by row, three bytes
// a pixel, to OUT.rgb ("-" for standard output). The browser tests compare
// the page's canvas with it byte for byte.
//
// Actions of the two-foci exercise:
//   Btn00..Btn09 BtnMinus BtnKesu      the keypad's keys
//   BtnKyoriWa BtnKyoriSa              the sum and difference keys
//   BtnKettei                          confirm (draws when it fixes the conditions)
//   BtnDot BtnRoot BtnPlus             keys with no handler: nothing
//   SbnX1Zahyo .. SbnF2Zahyo           a click on a selector
//   BtnSai                             retry: initialised at the current position
//   click:X,Y                          a press on the drawing area at pixel (X, Y)
//   scroll:P                           the zoom scroll bar moved to P (0..100)
//   paint                              a repaint
// Actions of the focus-and-directrix exercise: the name of any control of
// its press table (picture/DirectrixControls.h), pressed as the page presses
// it, and click:X,Y, scroll:P and paint as above.
//
// A wrong action ends the tool with status 2 and a message, before anything
// is written.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/DirectrixKeypad.h"
#include "exercise/Keypad.h"
#include "picture/DirectrixControls.h"
#include "picture/DirectrixDrawing.h"
#include "picture/PlaneDrawing.h"

namespace {

using namespace tanrelo;

constexpr std::int32_t kAreaSize = 660;
constexpr std::int32_t kStartPosition = 51;

// The page writes the strip's texts itself; the picture does not depend on them.
class SilentStrip final : public TTextStrip {
 public:
  void SetFontColor(TColor) override {}
  void TextRect(const TTextBox&, std::int32_t, std::int32_t, const std::string&) override {}
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "web_reference: %s\n", message.c_str());
  std::exit(2);
}

// A whole decimal number in [low, high], or nothing.
bool ParseInt(std::string_view text, std::int32_t low, std::int32_t high, std::int32_t& out) {
  if (text.empty() || text.size() > 9) return false;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
    if (text.size() == 1) return false;
  }
  std::int32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// The actions both exercises share, on the drawing: a click, the zoom bar
// moved (position follows it) and a repaint. False if the action is none of
// them or is malformed.
template <class Drawing>
bool RunAreaAction(Drawing& drawing, std::int32_t& position, std::string_view action) {
  if (action == "paint") {
    drawing.PaintBox1Paint();
    return true;
  }
  constexpr std::string_view kClick = "click:";
  if (action.starts_with(kClick)) {
    const std::string_view xy = action.substr(kClick.size());
    const std::size_t comma = xy.find(',');
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (comma == std::string_view::npos || !ParseInt(xy.substr(0, comma), 0, kAreaSize - 1, x) ||
        !ParseInt(xy.substr(comma + 1), 0, kAreaSize - 1, y)) {
      return false;
    }
    drawing.PaintBox1MouseDown(x, y);
    return true;
  }
  constexpr std::string_view kScroll = "scroll:";
  if (action.starts_with(kScroll)) {
    std::int32_t p = 0;
    if (!ParseInt(action.substr(kScroll.size()), 0, 100, p)) return false;
    position = p;
    drawing.ScrollBar1Scroll(p);
    return true;
  }
  return false;
}

// The picture as raw RGB, row by row.
std::vector<unsigned char> RgbOf(const TPicture& picture) {
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<std::size_t>(kAreaSize) * kAreaSize * 3);
  for (std::int32_t y = 0; y < kAreaSize; ++y) {
    for (std::int32_t x = 0; x < kAreaSize; ++x) {
      const TColor c = picture.Pixel(x, y);
      rgb.push_back(c.R);
      rgb.push_back(c.G);
      rgb.push_back(c.B);
    }
  }
  return rgb;
}

// The focus-and-directrix exercise: each key pressed by its name through the
// form's press table, as the page presses it.
struct DirectrixSession {
  directrix::Exercise exercise;
  TPicture picture{kAreaSize, kAreaSize, clWhite};
  SilentStrip strip;
  directrix::TDirectrixDrawing drawing{exercise, picture, strip};
  std::int32_t position = kStartPosition;

  DirectrixSession() {
    exercise.Syokika(position);
    drawing.PaintBox1Paint();
  }

  bool Run(std::string_view action) {
    if (directrix::FindControl(action) != nullptr) {
      directrix::PressControl(drawing, action, "", position);
      return true;
    }
    return RunAreaAction(drawing, position, action);
  }
};

struct Session {
  Exercise exercise;
  TPicture picture{kAreaSize, kAreaSize, clWhite};
  SilentStrip strip;
  TPlaneDrawing drawing{exercise, picture, strip};
  std::int32_t position = kStartPosition;

  Session() {
    exercise.Syokika(position);
    drawing.PaintBox1Paint();
  }

  // Runs one action; false if it names none.
  bool Run(std::string_view action) {
    if (const int d = DigitKeyOf(action); d >= 0) {
      exercise.Digit(d);
      return true;
    }
    for (Sbn b : kSpeedButtons) {
      if (action == DesignOf(b).Name) {
        exercise.Click(b);
        return true;
      }
    }
    if (action == "BtnMinus") {
      exercise.BtnMinusClick();
      return true;
    }
    if (action == "BtnKesu") {
      exercise.BtnKesuClick();
      return true;
    }
    if (action == "BtnKyoriWa") {
      exercise.BtnKyoriWaClick(kWaCaption);
      return true;
    }
    if (action == "BtnKyoriSa") {
      exercise.BtnKyoriSaClick(kSaCaption);
      return true;
    }
    if (action == "BtnKettei") {
      drawing.BtnKetteiClick();
      return true;
    }
    if (action == "BtnDot" || action == "BtnRoot" || action == "BtnPlus") return true;
    if (action == "BtnSai") {
      exercise.Syokika(position);
      return true;
    }
    return RunAreaAction(drawing, position, action);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: web_reference OUT.rgb [directrix] [ACTION...]\n");
    return 2;
  }
  const std::string out = argv[1];
  // A wrong action stops the tool with nothing written, so that a typing
  // error in a test's table reads as such and not as a picture that differs.
  const bool directrix = argc > 2 && std::string_view(argv[2]) == "directrix";
  const auto runAll = [&](auto& session) {
    for (int i = directrix ? 3 : 2; i < argc; ++i) {
      if (!session.Run(argv[i])) Fail("unknown or malformed action '" + std::string(argv[i]) + "'");
    }
    return RgbOf(session.picture);
  };
  std::vector<unsigned char> rgb;
  if (directrix) {
    DirectrixSession session;
    rgb = runAll(session);
  } else {
    Session session;
    rgb = runAll(session);
  }

  const bool toStdout = out == "-";
  std::FILE* f = toStdout ? stdout : std::fopen(out.c_str(), "wb");
  if (f == nullptr) Fail("cannot write " + out + ": " + std::strerror(errno));
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  const bool closed = toStdout ? std::fflush(f) == 0 : std::fclose(f) == 0;
  if (!written || !closed) Fail("cannot write " + out);
  return 0;
}
