// Start-up that ends clearly. Whatever the environment does, the program either
// reaches its first painted frame or ends at once with one line on standard
// error that says what is wrong and what to do, and exit status 1: no abort, no
// core file, no endless wait.
//
// Each concern has its own file: the watchdog (StartupWatchdog.h), Qt's
// messages (StartupMessages.h), the session bus (StartupSessionBus.h), the
// native window (StartupNativeWindow.h), the screen and the font thread
// (StartupScreen.h). main calls, in this order:
//   BeginStartup()             before the application object;
//   AvoidSilentSessionBus()    before the application object;
//   SetStartupStage(...)       as it goes;
//   CheckScreen(...)           once the application object exists;
//   FinishStartupAtFirstFrame  and QuitWhenWindowDestroyed on the shown form.
#pragma once

#include <cstddef>
#include <string_view>

#include "window/StartupMessages.h"
#include "window/StartupNativeWindow.h"
#include "window/StartupScreen.h"
#include "window/StartupSessionBus.h"
#include "window/StartupWatchdog.h"

namespace tanrelo {

// Ignores SIGPIPE (the program has no pipe or socket of its own; a closed
// standard error must not end it), routes Qt's messages through the start-up
// handler, turns an exception that escapes main into one line, and arms the
// watchdog at the stage Display.
void BeginStartup();

// Writes "tanrelo: MESSAGE" on standard error and ends the program with exit
// status 1 at once (no destructors run: nothing is half written). Safe from
// any thread.
[[noreturn]] void FailStartup(std::string_view message);
// Writes "tanrelo: MESSAGE" on standard error, and goes on.
void PrintNote(std::string_view message);
// Writes SIZE bytes of TEXT on standard error, whatever it takes; nothing
// when it is closed or full. Safe in a signal handler.
void WriteToStandardError(const char* text, std::size_t size);

}  // namespace tanrelo
