// TQuorvel_Form: the two-foci exercise's window. Its controls, their places,
// fonts, colours, tab order and the drawing area's and zoom bar's bindings
// come from its design (Quorvelsrc.ui); its slots are the handlers those
// bindings name. Every push button and speed button is bound by its name to
// the one press of a control (picture/Controls.h). Every handler asks the
// model to change (the drawing draws the picture and writes the strip as it
// goes), then shows once what changed: the drawing area, the text strip, and
// the entry labels and the selectors from the model's entry view
// (window/ExerciseForm.h).
#pragma once

#include "exercise/Keypad.h"
#include "exercise/Locus.h"
#include "picture/Controls.h"
#include "picture/PlaneDrawing.h"
#include "ui_Quorvelsrc.h"
#include "window/ExerciseForm.h"

namespace tanrelo {

using TQuorvelFormBase = TExerciseFormOf<Exercise, TPlaneDrawing, kSpeedButtons, kFieldX1Zahyo, kFieldCount>;

class TQuorvel_Form : public TQuorvelFormBase, public Ui_TQuorvel_Form {
  Q_OBJECT

 public:
  explicit TQuorvel_Form(QWidget* parent = nullptr);
  ~TQuorvel_Form() override;

  // The speed-button widget of a model button.
  SpeedButton* SpeedButtonOf(Sbn b) const;
};

}  // namespace tanrelo
