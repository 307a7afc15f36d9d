#include "window/Startup.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include <unistd.h>

namespace tanrelo {

namespace {

void OnTerminate() {
  std::string what = "an unexpected error ended the program";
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

void WriteToStandardError(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // standard error closed or full: the exit status still says it
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

void PrintNote(std::string_view message) {
  std::string line = "tanrelo: ";
  line += message;
  line += '\n';
  WriteToStandardError(line.data(), line.size());
}

void FailStartup(std::string_view message) {
  PrintNote(message);
  ::_exit(1);
}

}  // namespace tanrelo
