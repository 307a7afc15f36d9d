// The start-up's own lines on standard error: "tanrelo: MESSAGE". Every part
// of start-up that has something to say, or must end the program, says it
// through these, so that a line looks the same whoever writes it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tanrelo {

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
