// Starts a program and measures the time from its launch to the moment the X
// server maps its window, the time to the window's first painted frame, and
// the program's peak resident memory.
//
//   launch_timer TITLE PROGRAM [ARGS...]
//
// It listens on the root window for windows being created and mapped, forks
// and execs the program, and watches every top-level window the program
// creates with the DAMAGE extension. The first clock stops at the first
// mapped window whose name is TITLE; the second at the first drawing into
// that window after it is mapped (Qt paints the whole window and then copies
// it to the screen at once, so this is the first complete frame). Then it
// ends the program (SIGTERM) and reads its peak resident size from wait4.
// Prints "<map ms> <first frame ms> <peak kB>".
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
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
  const xcb_query_extension_reply_t* damageExt = xcb_get_extension_data(c, &xcb_damage_id);
  if (damageExt == nullptr || !damageExt->present) {
    std::fprintf(stderr, "launch_timer: the X server has no DAMAGE extension\n");
    return 2;
  }
  std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  const auto damageNotify = static_cast<uint8_t>(damageExt->first_event + XCB_DAMAGE_NOTIFY);
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  xcb_flush(c);

  const auto start = std::chrono::steady_clock::now();
  const auto sinceStart = [&start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    std::perror("launch_timer: exec");
    _exit(127);
  }

  xcb_window_t mainWindow = XCB_WINDOW_NONE;
  long long mapMs = -1;
  long long frameMs = -1;
  // Waits for events, but gives up when the program ends (it could not
  // start) or after 20 seconds without its first frame.
  bool ended = false;
  int status = 0;
  const int fd = xcb_get_file_descriptor(c);
  while (frameMs < 0) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (e == nullptr) {
      if (xcb_connection_has_error(c) || sinceStart() > 20000) break;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      pollfd ready{fd, POLLIN, 0};
      poll(&ready, 1, 100);
      continue;
    }
    const auto type = static_cast<uint8_t>(e->response_type & ~0x80);
    if (type == XCB_CREATE_NOTIFY) {
      // Every top-level window is watched from its creation, before it can
      // be mapped, so no frame is missed (the server frees the watches when
      // this client disconnects).
      const auto* n = reinterpret_cast<xcb_create_notify_event_t*>(e);
      xcb_damage_create(c, xcb_generate_id(c), n->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(c);
    } else if (type == XCB_MAP_NOTIFY && mapMs < 0) {
      const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
      if (WindowName(c, m->window, utf8, netName) == title) {
        mapMs = sinceStart();
        mainWindow = m->window;
      }
    } else if (type == damageNotify) {
      const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e);
      if (mapMs >= 0 && d->drawable == mainWindow) frameMs = sinceStart();
      // Acknowledge, so that the next drawing is reported too.
      xcb_damage_subtract(c, d->damage, XCB_NONE, XCB_NONE);
      xcb_flush(c);
    }
    std::free(e);
  }
  xcb_disconnect(c);

  rusage usage{};
  if (ended) {
    std::fprintf(stderr, "launch_timer: %s ended before its first frame\n", argv[2]);
    return 1;
  }
  // Let the program settle after its first frame; the peak memory includes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  wait4(pid, &status, 0, &usage);
  if (mapMs < 0 || frameMs < 0) {
    std::fprintf(stderr, "launch_timer: no first frame of a window named %s\n", title.c_str());
    return 1;
  }
  std::printf("%lld %lld %ld\n", mapMs, frameMs, usage.ru_maxrss);
  return 0;
}
