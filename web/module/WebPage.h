// What both exercises' web modules share: one exercise with its picture,
// its drawing and the strip the page writes, behind the interface the
// page's C functions (WebExports.cpp) call. Each module's entry file makes
// its exercise's page from the template below and gives it by
// TheWebExercise(); the page's script then serves either exercise alike.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/ClassTask.h"
#include "exercise/Palette.h"
#include "picture/Picture.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo::web {

// The strip's writes since the page last took them, in order: the page
// fills each box and writes its text with its own fonts.
class WebStrip final : public TTextStrip {
 public:
  struct Write {
    TStripBox box;
    TColor color;
    std::string text;
  };
  std::vector<Write> writes;

  void SetFontColor(TColor color) override { color_ = color; }
  void TextRect(const TTextBox& box, std::int32_t, std::int32_t, const std::string& text) override {
    // Apart from the point box and the whole strip, a box is the result box
    // of the exercise drawn; the page has each form's boxes by number.
    const TStripBox which = box == kPointBox    ? TStripBox::Point
                            : box == kTextStrip ? TStripBox::Whole
                                                : TStripBox::Result;
    writes.push_back({which, color_, text});
  }

 private:
  TColor color_ = clBlack;
};

// A colour as 0xRRGGBB.
inline std::uint32_t Rgb(TColor c) {
  return static_cast<std::uint32_t>(c.R) << 16 | static_cast<std::uint32_t>(c.G) << 8 | c.B;
}

// The picture as the canvas takes it: four bytes (red, green, blue, opaque)
// per pixel, rows Width() pixels apart, written into rgba. An entry past the
// colour table is transparent black. In the contrast mode each colour is
// its stand-in (ContrastColor).
void ToRgba(const TPicture& picture, std::vector<std::uint8_t>& rgba, bool contrast = false);

// The last press on the drawing area as a class takes it: the task its
// confirmed conditions set when the exercise tested it (none when it was not
// tested, or before any press), the pixel, the ViewSpan it was made at, and
// whether the class's test of the click (TestClick) finds it a hit.
struct ClassClick {
  std::optional<lesson::ClassTask> Task;
  std::int32_t X = 0, Y = 0, Span = 0;
  bool Hit = false;
};

// A press at pixel (x, y) and viewSpan, after the exercise has handled it
// with task as its conditions' task (TaskOf).
inline ClassClick TakeClassClick(const std::optional<lesson::ClassTask>& task, std::int32_t x, std::int32_t y,
                                 std::int32_t viewSpan) {
  ClassClick click{task, x, y, viewSpan, false};
  if (task) {
    const auto test = lesson::TestClick(*task, x, y, viewSpan);
    click.Hit = test && test->Hit;
  }
  return click;
}

// One exercise as the page drives it.
class WebExercise {
 public:
  // The window's first activation at the zoom bar's position, and the first paint.
  virtual void Start(std::int32_t scrollPosition) = 0;
  virtual void MouseDown(std::int32_t x, std::int32_t y) = 0;
  virtual void Scroll(std::int32_t position) = 0;
  // The press of the control of that design name (the form's press table).
  virtual std::uint32_t Click(std::string_view name, std::string_view caption, std::int32_t scrollPosition) = 0;
  // The text of entry label `field` (1 upwards); empty for no field.
  virtual std::string Label(std::int32_t field) const = 0;
  // Speed button `index` of the model's order: down (bit 0) and its
  // caption's colour (bits 8..31, 0xRRGGBB); 0 for no button.
  virtual std::uint32_t Button(std::int32_t index) const = 0;
  virtual const TPicture& Picture() const = 0;
  virtual WebStrip& Strip() = 0;
  virtual const ClassClick& LastClick() const = 0;
  // "(x , y)": the point of the plane that a press at pixel (x, y) would
  // place P on, at the current zoom.
  virtual std::string PointAt(std::int32_t x, std::int32_t y) const = 0;

 protected:
  ~WebExercise() = default;
};

// The page of one exercise: Exercise (its keypad's model, with Syokika,
// Label and Button), Drawing (its drawing, with the handlers of the area and
// the zoom bar), the speed buttons in the model's order and the form's press
// by name.
template <class Exercise, class Drawing, auto& SpeedButtons,
          std::uint32_t (*Press)(Drawing&, std::string_view, std::string_view, std::int32_t)>
class TWebPage final : public WebExercise {
 public:
  void Start(std::int32_t scrollPosition) override {
    exercise_.Syokika(scrollPosition);
    drawing_.PaintBox1Paint();
  }
  void MouseDown(std::int32_t x, std::int32_t y) override {
    drawing_.PaintBox1MouseDown(x, y);
    last_ = TakeClassClick(lesson::TaskOf(exercise_.State), x, y, exercise_.State.ViewSpan);
  }
  void Scroll(std::int32_t position) override { drawing_.ScrollBar1Scroll(position); }
  std::uint32_t Click(std::string_view name, std::string_view caption, std::int32_t scrollPosition) override {
    return Press(drawing_, name, caption, scrollPosition);
  }
  std::string Label(std::int32_t field) const override { return std::string(exercise_.Label(field)); }
  std::uint32_t Button(std::int32_t index) const override {
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(SpeedButtons)) return 0;
    const auto& b = exercise_.Button(SpeedButtons[static_cast<std::size_t>(index)]);
    return (b.Down ? 1u : 0u) | Rgb(b.FontColor) << 8;
  }
  const TPicture& Picture() const override { return picture_; }
  WebStrip& Strip() override { return strip_; }
  const ClassClick& LastClick() const override { return last_; }
  std::string PointAt(std::int32_t x, std::int32_t y) const override {
    return PointText(drawing_.CurrentPlane().DottoZahyo(TRealPoint{static_cast<float>(x), static_cast<float>(y)}));
  }

 private:
  Exercise exercise_;
  ClassClick last_;
  TPicture picture_{kPaintBoxWidth, kPaintBoxHeight, clWhite};
  WebStrip strip_;
  Drawing drawing_{exercise_, picture_, strip_};
};

// The module's one exercise, defined by its entry file.
WebExercise& TheWebExercise();

}  // namespace tanrelo::web
