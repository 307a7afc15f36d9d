/*
 * Builds the directrix form from its design, looks up its selectors and entry labels by their
 * design names, and hands the standard widgets to SetUpForm.
 */
#include "window/Directrixsrc.h"

#include <QString>

namespace tanrelo {

TDirectrix_Form::TDirectrix_Form(QWidget* parent) : TDirectrixFormBase(parent) {
  setupUi(this);
  // The model names its selectors and entry labels as the design does.
  for (std::size_t i = 0; i < directrix::kSpeedButtons.size(); ++i) {
    selectors_[i] = SpeedButtonOf(directrix::kSpeedButtons[i]);
  }
  for (std::size_t i = 0; i < directrix::kLabelNames.size(); ++i) {
    labels_[i] = GroupBox2->findChild<QLabel*>(QString::fromUtf8(directrix::kLabelNames[i].data(), static_cast<qsizetype>(directrix::kLabelNames[i].size())));
  }
  // This must come last, because SetUpForm shows the entry through selectors_ and labels_, which
  // are filled above.
  SetUpForm({FormScroller, ClientArea, PaintBox1, ScrollBar1});
}

TDirectrix_Form::~TDirectrix_Form() = default;

SpeedButton* TDirectrix_Form::SpeedButtonOf(directrix::Sbn b) const {
  return GroupBox2->findChild<SpeedButton*>(QString::fromUtf8(directrix::DesignOf(b).Name.data(), static_cast<qsizetype>(directrix::DesignOf(b).Name.size())));
}

}  // namespace tanrelo
