// The screen at start-up: a screen the program cannot draw on ends the start
// with one line.
#pragma once

#include <optional>
#include <string>

class QScreen;

namespace tanrelo {

// The line for a screen the program cannot draw on, or nothing.
std::optional<std::string> ScreenProblem(const QScreen* screen);
// Ends the program with that line when the primary screen is unusable.
void CheckScreen();

}  // namespace tanrelo
