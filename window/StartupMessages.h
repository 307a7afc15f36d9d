// Qt's messages during start-up: held back until the first frame, so that a
// start that fails shows its one line and not Qt's noise; read for what the
// platform plugin's search said, so that the line that replaces Qt's fatal
// message says what to set; turned into that line when the start cannot go
// on.
#pragma once

#include <functional>
#include <string>

namespace tanrelo {

// Routes Qt's messages through the start-up handler. When the user asked Qt
// for its diagnostics (QT_DEBUG_PLUGINS, QT_LOGGING_RULES), its messages are
// passed on at once, not held back or replaced, so that a failed start shows
// them all.
void InstallStartupMessageHandler();
// Passes on the messages held back so far; later ones go out at once.
void FlushHeldMessages();

// What Qt said while it looked for its platform plugin, for the one line that
// replaces its fatal message.
struct PlatformNotes {
  std::string missingPlugin;     // a plugin named that does not exist
  std::string unloadablePlugin;  // a plugin that exists but would not load
  bool displayRefused = false;   // xcb could not connect to its display
  bool waylandRefused = false;   // no Wayland display
};
// The line for a platform that could not start. getenv reads the
// environment (a parameter so that tests can give their own).
std::string PlatformFailure(const PlatformNotes& notes,
                            const std::function<const char*(const char*)>& getenv);

}  // namespace tanrelo
