#include "window/StartupScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <system_error>
#include <utility>

#include "window/Startup.h"

namespace tanrelo {

std::optional<std::string> ScreenProblem(const QScreen* screen) {
  if (screen == nullptr) return "the display has no screen to open the window on";
  const int depth = screen->depth();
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

std::jthread StartThreadOrRun(std::function<void()> work, const ThreadStarter& start) {
  try {
    return start(work);
  } catch (const std::system_error&) {
    // No thread to be had (the limit on processes or memory): the work is
    // done here, a little later than it could have been.
    work();
    return {};
  }
}

}  // namespace tanrelo
