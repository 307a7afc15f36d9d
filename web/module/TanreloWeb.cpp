// The two-foci exercise's web module: its keypad, drawing and press table
// behind the page's C interface (WebExports.cpp).
#include "exercise/Keypad.h"
#include "picture/Controls.h"
#include "picture/PlaneDrawing.h"
#include "web/module/WebPage.h"

namespace tanrelo::web {

WebExercise& TheWebExercise() {
  static TWebPage<Exercise, TPlaneDrawing, kSpeedButtons, PressControl> page;
  return page;
}

}  // namespace tanrelo::web
