#include "window/StartupOutput.h"

#include <cerrno>
#include <string>

#include <unistd.h>

namespace tanrelo {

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
