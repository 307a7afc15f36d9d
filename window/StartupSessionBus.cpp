#include "window/StartupSessionBus.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "window/StartupOutput.h"

namespace tanrelo {

namespace {

// A D-Bus address value with its %XX escapes undone.
std::string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      const std::string hex(value.substr(i + 1, 2));
      char* end = nullptr;
      const long code = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out += static_cast<char>(code);
        i += 2;
        continue;
      }
    }
    out += value[i];
  }
  return out;
}

long RemainingMs(const timespec& deadline) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long ms = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return ms < 0 ? 0 : ms;
}

// Waits for EVENTS on FD until DEADLINE; whether they came.
bool WaitFor(int fd, short events, const timespec& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(RemainingMs(deadline)));
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

}  // namespace

bool SessionBusAnswers(std::string_view address, int timeoutMs) {
  // The first Unix socket the address lists: "unix:path=/run/user/1000/bus"
  // or "unix:abstract=/tmp/dbus-X,guid=...", entries separated by ';'.
  std::string path;
  bool abstract = false;
  while (!address.empty() && path.empty()) {
    const std::size_t end = address.find(';');
    std::string_view entry = address.substr(0, end);
    address = end == std::string_view::npos ? std::string_view() : address.substr(end + 1);
    if (entry.substr(0, 5) != "unix:") continue;
    entry.remove_prefix(5);
    while (!entry.empty()) {
      const std::size_t comma = entry.find(',');
      const std::string_view pair = entry.substr(0, comma);
      entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
      if (pair.substr(0, 5) == "path=") path = Unescape(pair.substr(5));
      if (pair.substr(0, 9) == "abstract=") {
        path = Unescape(pair.substr(9));
        abstract = true;
      }
    }
  }
  sockaddr_un socketAddress{};
  socketAddress.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof socketAddress.sun_path) return true;
  std::memcpy(socketAddress.sun_path + offset, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                             (abstract ? 0 : 1));

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  bool answers = true;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), length) != 0) {
    // A full backlog (EAGAIN) is a daemon that does not accept; anything else
    // (no socket, refused) Qt finds out at once by itself.
    answers = errno != EAGAIN && errno != EINPROGRESS;
  } else {
    // The first bytes of the D-Bus handshake: a zero byte, then an
    // authentication request as this user. Any reply, even a refusal, is an
    // answer.
    std::string request(1, '\0');
    request += "AUTH EXTERNAL ";
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : std::to_string(::geteuid())) {
      request += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      request += kHex[static_cast<unsigned char>(c) & 0xf];
    }
    request += "\r\n";
    std::size_t sent = 0;
    while (sent < request.size() && answers) {
      const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        answers = WaitFor(fd, POLLOUT, deadline);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the daemon closed the connection: it is there and answering
      }
    }
    if (answers && sent == request.size()) answers = WaitFor(fd, POLLIN, deadline);
  }
  ::close(fd);
  return answers;
}

void AvoidSilentSessionBus() {
  static constexpr int kTimeoutMs = 3000;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0' || SessionBusAnswers(address, kTimeoutMs)) return;
  // An address of no known kind: Qt's connection fails at once, quietly.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  PrintNote(
      "the session bus (DBUS_SESSION_BUS_ADDRESS) did not answer within 3 seconds: going on "
      "without it, so screen readers cannot reach the program");
}

}  // namespace tanrelo
