// tanrelo-server: serves the built web page to a class from this computer,
// gathers the learners' hits and serves the teacher's view of them.
//
//   tanrelo-server DIR [PORT] [--public] [--lesson FILE] [--timeout SECONDS]
//                  [--verbose]
//
// PORT defaults to 8080; 0 takes a free port, whose number is then printed
// alone as the first line on standard output, and the teacher's view
// address alone as the second (the browser tests start the server so).
// Otherwise one line gives the address learners open, and the next the
// teacher's view address.
//
// It listens on 127.0.0.1 only, unless --public is given: then it listens on
// every address of this computer, and its line gives the address that other
// computers on the local network type, followed by the same address as a QR
// code (drawn by qrencode, when it is installed).
//
// The lesson (the class's task, the teacher's settings and every hit) is
// kept in one SQLite file, --lesson FILE, by default
// $XDG_STATE_HOME/tanrelo/lesson.sqlite3 (~/.local/state/tanrelo/...): a
// server stopped, even killed, and started again on it goes on with the
// same lesson. The teacher's view address,
// http://127.0.0.1:PORT/teacher.html#key=SECRET, carries a secret made at
// each start: the view opens on this computer, or on another one with the
// secret.
//
// Every answer carries the page's security headers and asks the browser to
// revalidate before it uses a cached copy, so a rebuilt page is seen at the
// next load. Folders are not listed. A request the server cannot take (a
// broken request line, a method a path does not take, an overlong or
// invalid path or body, a client that takes longer than --timeout seconds
// to send its request) gets a 4xx answer; the server goes on serving the
// others. Quiet unless --verbose. SIGTERM stops it as Ctrl+C does.
#include "ClassRoutes.h"
#include "ClassServer.h"
#include "ClassStore.h"
#include "Network.h"

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using tanrelo::server::ServerOptions;

constexpr const char *kUsage =
    "usage: tanrelo-server [-h] [--public] [--lesson FILE] [--timeout SECONDS] [--verbose] dir [port]";

[[noreturn]] void usageError(const std::string &message) {
  std::cerr << kUsage << "\ntanrelo-server: error: " << message << '\n';
  std::exit(2);
}

void help() {
  std::cout << kUsage << R"(

Serve the built web page to a class, gather its hits and serve the teacher's view.

positional arguments:
  dir                the folder to serve (the built page)
  port               the port (default 8080; 0 takes a free one and prints it,
                     then the teacher's view address)

options:
  -h, --help         show this help message and exit
  --public           listen on every address, not only 127.0.0.1
  --lesson FILE      the lesson's file (default
                     $XDG_STATE_HOME/tanrelo/lesson.sqlite3)
  --timeout SECONDS  seconds a client may take to send its request (default 20)
  --verbose          log every request on stderr
)";
}

struct Options {
  ServerOptions server;
  std::filesystem::path lesson;
};

// $XDG_STATE_HOME/tanrelo/lesson.sqlite3, ~/.local/state when it is unset.
std::filesystem::path defaultLesson() {
  const char *state = std::getenv("XDG_STATE_HOME");
  std::filesystem::path folder;
  if (state && *state == '/') {
    folder = state;
  } else {
    const char *home = std::getenv("HOME");
    if (!home || !*home) usageError("neither XDG_STATE_HOME nor HOME is set: give --lesson FILE");
    folder = std::filesystem::path(home) / ".local" / "state";
  }
  return folder / "tanrelo" / "lesson.sqlite3";
}

Options parse(int argc, char **argv) {
  Options all;
  ServerOptions &options = all.server;
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      help();
      std::exit(0);
    } else if (arg == "--public") {
      options.everywhere = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--lesson" || arg.starts_with("--lesson=")) {
      if (arg == "--lesson") {
        if (i + 1 >= argc) usageError("argument --lesson: expected one argument");
        all.lesson = argv[++i];
      } else {
        all.lesson = std::string(arg.substr(9));
      }
      if (all.lesson.empty()) usageError("argument --lesson: an empty file name");
    } else if (arg == "--timeout" || arg.starts_with("--timeout=")) {
      std::string value;
      if (arg == "--timeout") {
        if (i + 1 >= argc) usageError("argument --timeout: expected one argument");
        value = argv[++i];
      } else {
        value = std::string(arg.substr(10));
      }
      double seconds = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (error != std::errc() || end != value.data() + value.size())
        usageError("argument --timeout: invalid float value: '" + value + "'");
      if (!(seconds > 0) || !std::isfinite(seconds) || seconds > 86400) usageError("not a time: " + value);
      options.timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
    } else if (arg.starts_with("-") && arg.size() > 1 && !(arg[1] >= '0' && arg[1] <= '9')) {
      usageError("unrecognized arguments: " + std::string(arg));
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) usageError("the following arguments are required: dir");
  if (positional.size() > 2) usageError("unrecognized arguments: " + std::string(positional[2]));
  options.folder = std::string(positional[0]);
  if (positional.size() == 2) {
    const auto text = positional[1];
    long long port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size())
      usageError("argument port: invalid int value: '" + std::string(text) + "'");
    if (port < 0 || port > 65535) usageError("not a port: " + std::string(text));
    options.port = static_cast<int>(port);
  }
  std::error_code error;
  if (!std::filesystem::is_directory(options.folder, error)) usageError("no such folder: " + options.folder.string());
  if (all.lesson.empty()) all.lesson = defaultLesson();
  return all;
}

// The learners' address, then the teacher's.
void announce(const tanrelo::server::ClassServer &server, const ServerOptions &options, const std::string &secret) {
  const std::string port = std::to_string(server.port());
  const std::string teacher = "http://127.0.0.1:" + port + "/teacher.html#key=" + secret;
  if (options.port == 0) {
    std::cout << port << '\n' << teacher << std::endl;
    return;
  }
  if (!options.everywhere) {
    std::cout << "Tanrelo: http://127.0.0.1:" << port << "/ on this computer (Ctrl+C stops)" << std::endl;
  } else {
    const auto addresses = tanrelo::server::networkAddresses();
    if (addresses.empty()) {
      std::cout << "Tanrelo: http://127.0.0.1:" << port
                << "/ on this computer only: it is on no network (Ctrl+C stops)" << std::endl;
    } else {
      const std::string url = "http://" + addresses.front() + ":" + port + "/";
      std::cout << "Tanrelo for the class: learners type " << url;
      for (size_t i = 1; i < addresses.size(); ++i) std::cout << ", or http://" << addresses[i] << ":" << port << "/";
      std::cout << " (Ctrl+C stops)" << std::endl;
      if (const auto code = tanrelo::server::qrCode(url)) std::cout << *code << std::flush;
    }
  }
  std::cout << "Teacher's view (on this computer; keep the address to yourself): " << teacher << std::endl;
}

}  // namespace

int main(int argc, char **argv) {
  const Options all = parse(argc, argv);
  const ServerOptions &options = all.server;

  // Ctrl+C and SIGTERM are taken by one thread that stops the server; the
  // others, the library's included, never see them.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // The port first: a server that cannot listen leaves the lesson alone.
  tanrelo::server::ClassServer server(options);
  std::string error;
  if (!server.bind(error)) {
    std::cerr << "tanrelo-server: cannot listen on " << server.host() << ':' << options.port << ": " << error << '\n';
    return 1;
  }
  std::error_code made;
  if (all.lesson.has_parent_path()) std::filesystem::create_directories(all.lesson.parent_path(), made);
  const auto store = tanrelo::server::ClassStore::Open(all.lesson, error);
  if (!store) {
    std::cerr << "tanrelo-server: cannot open the lesson " << all.lesson.string() << ": " << error << '\n';
    return 1;
  }
  const std::string secret = tanrelo::server::ClassRoutes::NewSecret();
  if (secret.empty()) {
    std::cerr << "tanrelo-server: no random numbers for the teacher's secret\n";
    return 1;
  }
  tanrelo::server::ClassRoutes routes(*store, secret);
  routes.addTo(server);
  announce(server, options, secret);

  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopping, &signal);
    server.stop();
  });
  server.run();
  // Stopped some other way: the waiting thread is woken to end.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}
