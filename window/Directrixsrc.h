// TDirectrix_Form: the focus-and-directrix exercise's window, shown as the
// two-foci exercise's (window/Quorvelsrc.h, window/ExerciseForm.h): its
// controls and bindings come from its design (Directrixsrc.ui), every push
// button and speed button is bound by its name to the one press of a
// control of this form (picture/DirectrixControls.h), and every handler
// shows once what it changed.
#pragma once

#include "exercise/DirectrixKeypad.h"
#include "picture/DirectrixControls.h"
#include "picture/DirectrixDrawing.h"
#include "ui_Directrixsrc.h"
#include "window/ExerciseForm.h"

namespace tanrelo {

using TDirectrixFormBase = TExerciseFormOf<directrix::Exercise, directrix::TDirectrixDrawing, directrix::kSpeedButtons,
                                           directrix::kFieldXZahyo, directrix::kFieldCount>;

class TDirectrix_Form : public TDirectrixFormBase, public Ui_TDirectrix_Form {
  Q_OBJECT

 public:
  explicit TDirectrix_Form(QWidget* parent = nullptr);
  ~TDirectrix_Form() override;

  // The speed-button widget of a model button.
  SpeedButton* SpeedButtonOf(directrix::Sbn b) const;
};

}  // namespace tanrelo
