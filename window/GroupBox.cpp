#include "window/GroupBox.h"

#include "window/Fonts.h"

namespace tanrelo {

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

int GroupBox::FontPixelHeight() const { return font().pixelSize(); }

void GroupBox::SetFontPixelHeight(int pixels) {
  QFont f = WithInstalledFace(font());
  f.setPixelSize(pixels);
  setFont(f);
}

}  // namespace tanrelo
