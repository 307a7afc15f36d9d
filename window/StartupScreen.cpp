/*
 * Checks the primary screen once the application exists. ScreenProblem gives the line for a
 * missing screen or one too shallow, and CheckScreen ends the start with it.
 */
#include "window/StartupScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include "window/StartupOutput.h"

namespace tanrelo {

std::optional<std::string> ScreenProblem(const QScreen* screen) {
  if (screen == nullptr) return "the display has no screen to open the window on";
  const int depth = screen->depth();
  // A 16-bit screen passes, while an 8-bit one fails with a line naming 8.
  if (depth < 15) {
    return "the screen shows " + std::to_string(depth) +
           "-bit colour, and the program draws only on screens of 15 bits or more: choose a deeper "
           "colour mode (for Xvfb, -screen 0 1280x1024x24)";
  }
  return std::nullopt;
}

void CheckScreen() {
  if (const std::optional<std::string> problem = ScreenProblem(QGuiApplication::primaryScreen())) {
    FailStartup(*problem);
  }
}

}  // namespace tanrelo
