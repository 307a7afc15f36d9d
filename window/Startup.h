// Start-up that ends clearly. Whatever the environment does, the program either
// reaches its first painted frame or ends at once with one line on standard
// error that says what is wrong and what to do, and exit status 1: no abort, no
// core file, no endless wait.
//
// Each concern has its own file: the lines on standard error
// (StartupOutput.h), the watchdog (StartupWatchdog.h), Qt's messages
// (StartupMessages.h), the session bus (StartupSessionBus.h), the native
// window (StartupNativeWindow.h) and the screen (StartupScreen.h). None of
// them includes this file; it ties them together. main calls, in this order:
//   BeginStartup()             before the application object;
//   AvoidSilentSessionBus()    before the application object;
//   SetStartupStage(...)       as it goes;
//   CheckScreen(...)           once the application object exists;
//   QuitWhenWindowDestroyed    and FinishStartupAtFirstFrame on the shown form.
#pragma once

#include "window/StartupMessages.h"
#include "window/StartupNativeWindow.h"
#include "window/StartupOutput.h"
#include "window/StartupScreen.h"
#include "window/StartupSessionBus.h"
#include "window/StartupWatchdog.h"

class QWidget;

namespace tanrelo {

// Ignores SIGPIPE (the program has no pipe or socket of its own; a closed
// standard error must not end it), routes Qt's messages through the start-up
// handler, turns an exception that escapes main into one line, and arms the
// watchdog at the stage Display.
void BeginStartup();

// Disarms the watchdog once FORM has painted for the first time, and passes
// on Qt's messages held back until then.
void FinishStartupAtFirstFrame(QWidget& form);

}  // namespace tanrelo
