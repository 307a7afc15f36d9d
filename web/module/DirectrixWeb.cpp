// The focus-and-directrix exercise's web module: its keypad, drawing and
// press table behind the page's C interface (WebExports.cpp).
#include "exercise/DirectrixKeypad.h"
#include "picture/DirectrixControls.h"
#include "picture/DirectrixDrawing.h"
#include "web/module/WebPage.h"

namespace tanrelo::web {

WebExercise& TheWebExercise() {
  static TWebPage<directrix::Exercise, directrix::TDirectrixDrawing, directrix::kSpeedButtons,
                  directrix::PressControl>
      page;
  return page;
}

}  // namespace tanrelo::web
