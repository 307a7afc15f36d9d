// What the program's forms share, whichever exercise they show: the design's
// data beyond Qt's own properties (font heights in pixels, caption colours,
// background colours, sizing to text), the text strip on the window's
// canvas, the first activation's initialisation, every push button and
// speed button bound by its name to the one press of a control, and showing
// once, after each handler, what the handler changed.
//
// TExerciseForm holds what does not depend on the exercise; TExerciseFormOf
// adds the exercise, its drawing and its entry view. A form derives from
// TExerciseFormOf and from the class its design generates, and hands over
// its standard widgets once the design has built them.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "exercise/SpeedButtonGroup.h"
#include "picture/ControlTable.h"
#include "picture/PlaneDrawing.h"
#include "window/SpeedButton.h"

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace tanrelo {

class ClientSurface;
class PaintBox;
class ScrollBar;

class TExerciseForm : public QWidget {
  Q_OBJECT

 public:
  ~TExerciseForm() override;

  // Whether the first activation's initialisation has run.
  bool Activated() const { return activated_; }

 public slots:
  void FormCreate();
  void Syokika();
  void PaintBox1Paint();
  void PaintBox1MouseDown(int X, int Y);
  void ScrollBar1Scroll(int ScrollPos);

 protected:
  // The widgets every form's design holds, by their design names.
  struct TFormWidgets {
    QScrollArea* FormScroller;
    ClientSurface* ClientArea;
    PaintBox* PaintBox1;
    ScrollBar* ScrollBar1;
  };

  // Makes the widgets' accessible interfaces known: the design names the
  // controls for assistive technology and marks the entry labels.
  explicit TExerciseForm(QWidget* parent);

  // Called by the form once its design has built the widgets: applies the
  // design's data, binds the keys and selectors, shows the model's starting
  // entry and sets the window's bounds.
  void SetUpForm(const TFormWidgets& widgets);

  // The text strip the drawing writes.
  TTextStrip& Strip();
  // The drawing area's picture, of its current size.
  TPicture& AreaPicture();

  // The exercise's own parts.
  virtual void ModelSyokika(std::int32_t scrollPosition) = 0;
  virtual void DrawPaint() = 0;
  virtual void DrawMouseDown(std::int32_t X, std::int32_t Y) = 0;
  virtual void DrawScroll(std::int32_t ScrollPos) = 0;
  // The press of the control of that design name (picture/ControlTable.h).
  virtual std::uint32_t PressByName(std::string_view name, std::string_view caption,
                                    std::int32_t scrollPosition) = 0;
  // Shows the model's entry view: the selectors and the entry labels.
  virtual void ShowEntry() = 0;

  // Shows an entry label's text, telling assistive technology when it changed.
  static void ShowEntryLabel(QLabel* label, const std::string& text);

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyDesign();
  void ActivateOnce();
  // A click of a push button or a speed button: the press of the control
  // of its name.
  void Press(const QAbstractButton& button);
  // Shows what a handler changed (the kShown bits of picture/ControlTable.h),
  // and ends the program when asked to.
  void ShowChanged(std::uint32_t shown);
  // Shows the part of the text strip written since it was last shown, and
  // hands its texts to assistive technology.
  void ShowStrip();

  TFormWidgets widgets_{};
  class WindowStrip;
  std::unique_ptr<WindowStrip> strip_;
  bool activated_ = false;
  QString stripPoint_;   // the point box's text as last told
  QString stripResult_;  // the result box's text as last told
};

// A form of one exercise. ExerciseT is the exercise's keypad model (with its
// State, Syokika, Button(Sbn) and Label(field)); DrawingT its drawing, built
// on the exercise, the area's picture and the strip, whose PaintBox1Paint,
// PaintBox1MouseDown and ScrollBar1Scroll the form's handlers run; the
// press table of its form is the PressControl that takes a DrawingT&.
// SpeedButtons are the exercise's speed buttons (its kSpeedButtons), and
// its fields run from FirstField for FieldCount fields.
template <class ExerciseT, class DrawingT, const auto& SpeedButtons, std::int32_t FirstField,
          std::size_t FieldCount>
class TExerciseFormOf : public TExerciseForm {
 public:
  // The one exercise of the run.
  ExerciseT& Model() { return model_; }
  const ExerciseT& Model() const { return model_; }

  // The drawing, on a picture of the drawing area's current size, writing
  // the text strip on the window's canvas. Its routines draw without showing
  // anything; the handlers show what changed once they have run.
  DrawingT& Drawing() {
    TPicture& picture = AreaPicture();
    if (!drawing_) drawing_ = std::make_unique<DrawingT>(model_, picture, Strip());
    return *drawing_;
  }

 protected:
  using TExerciseForm::TExerciseForm;

  // The selectors' widgets, in the order of SpeedButtons, and the entry
  // labels, by field; the form sets them before SetUpForm.
  std::array<SpeedButton*, std::size(SpeedButtons)> selectors_{};
  std::array<QLabel*, FieldCount> labels_{};

  void ModelSyokika(std::int32_t scrollPosition) override { model_.Syokika(scrollPosition); }
  void DrawPaint() override { Drawing().PaintBox1Paint(); }
  void DrawMouseDown(std::int32_t X, std::int32_t Y) override { Drawing().PaintBox1MouseDown(X, Y); }
  void DrawScroll(std::int32_t ScrollPos) override { Drawing().ScrollBar1Scroll(ScrollPos); }
  std::uint32_t PressByName(std::string_view name, std::string_view caption,
                            std::int32_t scrollPosition) override {
    // The press table of the drawing's exercise, found by the drawing's type.
    return PressControl(Drawing(), name, caption, scrollPosition);
  }
  void ShowEntry() override {
    for (std::size_t i = 0; i < selectors_.size(); ++i) {
      const SpeedButtonModel& m = model_.Button(SpeedButtons[i]);
      selectors_[i]->Show(m.Down, ToQColor(m.FontColor));
    }
    for (std::size_t i = 0; i < FieldCount; ++i) {
      ShowEntryLabel(labels_[i], model_.Label(FirstField + static_cast<std::int32_t>(i)));
    }
  }

 private:
  ExerciseT model_;
  std::unique_ptr<DrawingT> drawing_;  // made at the first drawing
};

}  // namespace tanrelo
