// The session bus at start-up. Qt's accessibility bridge connects to the bus
// and waits for it, without a limit, on the main thread. When the bus named
// by DBUS_SESSION_BUS_ADDRESS takes a connection but does not answer (its
// daemon stopped), the program goes on without it rather than never showing
// its window.
#pragma once

#include <string_view>

namespace tanrelo {

// Before the application object: when the session bus does not answer, says
// so in one line and points DBUS_SESSION_BUS_ADDRESS at an address that fails
// at once.
void AvoidSilentSessionBus();
// Whether the bus at ADDRESS answers an authentication request within
// TIMEOUTMS milliseconds. A bus that is not there, an address that is not a
// Unix socket, or one that cannot be read, count as answering: Qt itself fails
// at once on those.
bool SessionBusAnswers(std::string_view address, int timeoutMs);

}  // namespace tanrelo
