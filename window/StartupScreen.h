// The screen and the fonts at start-up: a screen the program cannot draw on
// ends the start with one line; the font configuration is read on a second
// thread when one can be had, and here and now when not.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>

class QScreen;

namespace tanrelo {

// The line for a screen the program cannot draw on, or nothing.
std::optional<std::string> ScreenProblem(const QScreen* screen);
// Ends the program with that line when the primary screen is unusable.
void CheckScreen();

// Runs WORK on a new thread made by START, or here and now when no thread can
// be made (std::system_error); the returned thread is then not joinable.
using ThreadStarter = std::function<std::jthread(std::function<void()>)>;
std::jthread StartThreadOrRun(std::function<void()> work, const ThreadStarter& start);

}  // namespace tanrelo
