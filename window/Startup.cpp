/*
 * Installs the process-wide start-up hooks and ties the watchdog's end to the form's first frame.
 */
#include "window/Startup.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace tanrelo {

namespace {

void OnTerminate() {
  std::string what = "an unexpected error ended the program";
  // Without an exception in flight, current_exception is null and the generic line stays.
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      what = "out of memory: the memory limit (ulimit -v) may be too low for the program; raise it";
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  // Before the first frame FailStartup writes the line and exits with status 1 without returning;
  // afterwards the same line is written and abort follows.
  if (!StartupFinished()) FailStartup(what);
  const std::string line = "tanrelo: " + what + "\n";
  WriteToStandardError(line.data(), line.size());
  std::abort();
}

}  // namespace

void BeginStartup() {
  ::signal(SIGPIPE, SIG_IGN);
  std::set_terminate(OnTerminate);
  InstallStartupMessageHandler();
  ArmWatchdog();
}

void FinishStartupAtFirstFrame(QWidget& form) { DisarmWatchdogAtFirstFrame(form, FlushHeldMessages); }

}  // namespace tanrelo
