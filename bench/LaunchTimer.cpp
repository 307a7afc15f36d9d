// Starts a program and measures the time from its launch to the moment the X
// server maps its window, and the program's peak resident memory.
//
//   launch_timer TITLE PROGRAM [ARGS...]
//
// It listens on the root window for windows being mapped, forks and execs the
// program, and stops the clock at the first mapped top-level window whose
// name is TITLE. Then it ends the program (SIGTERM) and reads its peak
// resident size from wait4. Prints "<milliseconds> <peak kB>".
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string WindowName(xcb_connection_t* c, xcb_window_t w, xcb_atom_t utf8, xcb_atom_t netName) {
  for (xcb_atom_t prop : {netName, static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME)}) {
    const xcb_atom_t type = prop == netName ? utf8 : xcb_atom_t{XCB_ATOM_STRING};
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 256), nullptr);
    if (r == nullptr) continue;
    const int len = xcb_get_property_value_length(r);
    std::string name(static_cast<const char*>(xcb_get_property_value(r)), static_cast<std::size_t>(len));
    std::free(r);
    if (len > 0) return name;
  }
  return {};
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TITLE PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const std::string title = argv[1];
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "launch_timer: no X display\n");
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  xcb_flush(c);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    std::perror("launch_timer: exec");
    _exit(127);
  }

  long long elapsedMs = -1;
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    const auto type = static_cast<uint8_t>(e->response_type & ~0x80);
    if (type == XCB_MAP_NOTIFY) {
      const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
      if (WindowName(c, m->window, utf8, netName) == title) {
        elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count();
        std::free(e);
        break;
      }
    }
    std::free(e);
  }
  xcb_disconnect(c);

  // Let the first paint finish, so that the peak memory includes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (elapsedMs < 0) return 1;
  std::printf("%lld %ld\n", elapsedMs, usage.ru_maxrss);
  return 0;
}
