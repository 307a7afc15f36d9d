// TQuorvel_Form: the program's one window. Its controls, their places, fonts,
// colours, tab order and the drawing area's and zoom bar's bindings come from
// its design (Quorvelsrc.ui); its slots are the handlers those bindings name.
// Every push button and speed button is bound by its name to the one press
// of a control (picture/Controls.h). Every handler asks the model to change
// (the drawing draws the picture and writes the strip as it goes), then shows
// once what changed: the drawing area, the text strip, and the entry labels
// and the selectors from the model's entry view.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "exercise/Keypad.h"
#include "exercise/Locus.h"
#include "picture/PlaneDrawing.h"
#include "ui_Quorvelsrc.h"

class QAbstractButton;

namespace tanrelo {

class TQuorvel_Form : public QWidget, public Ui_TQuorvel_Form {
  Q_OBJECT

 public:
  explicit TQuorvel_Form(QWidget* parent = nullptr);
  ~TQuorvel_Form() override;

  // The one exercise of the run.
  Exercise& Model() { return model_; }
  const Exercise& Model() const { return model_; }

  // Whether the first activation's initialisation has run.
  bool Activated() const { return activated_; }

  // The drawing, on a picture of the drawing area's current size, writing
  // the text strip on the window's canvas. Its routines draw without showing
  // anything; the handlers show what changed once they have run.
  TPlaneDrawing& Drawing();

  // The speed-button widget of a model button.
  SpeedButton* SpeedButtonOf(Sbn b) const;

 public slots:
  void FormCreate();
  void Syokika();
  void PaintBox1Paint();
  void PaintBox1MouseDown(int X, int Y);
  void ScrollBar1Scroll(int ScrollPos);

 protected:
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
  void ShowEntry();
  // Shows the part of the text strip written since it was last shown, and
  // hands its texts to assistive technology.
  void ShowStrip();

  Exercise model_;
  class WindowStrip;
  std::unique_ptr<WindowStrip> strip_;
  std::unique_ptr<TPlaneDrawing> drawing_;  // made at the first drawing
  bool activated_ = false;
  QString stripPoint_;   // the point box's text as last told
  QString stripResult_;  // the result box's text as last told
};

}  // namespace tanrelo
