// tanrelo-server: serves the built web page to classes, gathers each class's
// hits and serves each teacher's view of them.
//
//   tanrelo-server DIR [PORT] [--public | --listen ADDRESS] [--lesson FILE]
//                  [--board --pass-file FILE] [--trust-proxy ADDRESS]
//                  [--public-url URL] [--keep-days N] [--idle-hours N]
//                  [--teacher-anywhere] [--config FILE] [--timeout SECONDS]
//                  [--verbose]
//
// On a teacher's laptop (the default) it opens one class at start, or takes
// up the one it had open, and serves it on the address learners type
// without a code. PORT defaults to 8080; 0 takes a free port, whose number is
// then printed alone as the first line on standard output, and the
// teacher's view address alone as the second (the browser tests start the
// server so). Otherwise it prints the address learners open and the class's
// join code; with --public, the address other computers on the local network
// type and its QR code. The teacher's view opens on this computer at
// http://127.0.0.1:PORT/teacher.html, which takes its key from the server;
// the key is printed only with --teacher-anywhere, which lets the teacher's
// routes answer other computers too.
//
// It listens on 127.0.0.1 only, unless --public (every address) or --listen
// says otherwise.
//
// With --board it is a board's service for many classes, behind a proxy that
// ends TLS (--trust-proxy names it, so that its X-Real-IP is believed): no
// class at start; a teacher who knows the pass in --pass-file opens one.
// Classes close after --idle-hours with no change, or when their teachers
// close them, and are deleted --keep-days after.
//
// Every class (its task, the teacher's settings and every hit) is kept in
// one SQLite file, --lesson FILE, by default
// $XDG_STATE_HOME/tanrelo/lesson.sqlite3 (~/.local/state/tanrelo/...): a
// server stopped, even killed, and started again on it goes on with the same
// classes.
//
// --config FILE reads options from a file, one "name = value" a line (the
// option's name without its dashes; "folder" and "port" for the two
// positional ones; "true" for an option without a value), "#" beginning a
// comment. The command line's options come after the file's.
//
// Every answer carries the page's security headers and asks the browser to
// revalidate before it uses a cached copy, so a rebuilt page is seen at the
// next load. Folders are not listed. A request the server cannot take (a
// broken request line, a method a path does not take, an overlong or
// invalid path or body, a client that takes longer than --timeout seconds
// to send its request) gets a 4xx answer; the server goes on serving the
// others. Quiet unless --verbose, whose lines name no client. SIGTERM stops
// it as Ctrl+C does.
#include "ClassRoutes.h"
#include "ClassServer.h"
#include "ClassStore.h"
#include "Network.h"
#include "QrCode.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

using tanrelo::server::RoutesOptions;
using tanrelo::server::ServerOptions;

constexpr const char *kUsage =
    "usage: tanrelo-server [-h] [--public | --listen ADDRESS] [--lesson FILE] [--board] [--pass-file FILE]\n"
    "                      [--trust-proxy ADDRESS] [--public-url URL] [--keep-days N] [--idle-hours N]\n"
    "                      [--teacher-anywhere] [--config FILE] [--timeout SECONDS] [--verbose] dir [port]";

[[noreturn]] void usageError(const std::string &message) {
  std::cerr << kUsage << "\ntanrelo-server: error: " << message << '\n';
  std::exit(2);
}

void help() {
  std::cout << kUsage << R"(

Serve the built web page to classes, gather their hits and serve the teachers' views.

positional arguments:
  dir                  the folder to serve (the built page)
  port                 the port (default 8080; 0 takes a free one and prints it,
                       then the teacher's view address)

options:
  -h, --help           show this help message and exit
  --public             listen on every address, not only 127.0.0.1
  --listen ADDRESS     listen on this address only
  --lesson FILE        the classes' file (default
                       $XDG_STATE_HOME/tanrelo/lesson.sqlite3)
  --board              a board's service: no class at start; teachers open classes
                       with the pass
  --pass-file FILE     the teacher pass, read again at every opening (--board)
  --trust-proxy ADDRESS
                       believe X-Real-IP and X-Forwarded-Proto from this address
  --public-url URL     the address learners open (default: the request's Host)
  --keep-days N        days a closed class is kept for its teacher (default 14)
  --idle-hours N       hours without a change that close a class (default 6, --board)
  --teacher-anywhere   on a laptop, the teacher's view from other computers too
  --config FILE        options from a file: "name = value" a line
  --timeout SECONDS    seconds a client may take to send its request (default 20)
  --verbose            log every request on stderr (no client named)
)";
}

struct Options {
  ServerOptions server;
  RoutesOptions routes;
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

double number(const std::string &name, const std::string &value, double most) {
  double n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (error != std::errc() || end != value.data() + value.size())
    usageError("argument --" + name + ": invalid float value: '" + value + "'");
  if (!(n > 0) || !std::isfinite(n) || n > most) usageError("argument --" + name + ": out of range: " + value);
  return n;
}

// The options that take a value, and those that do not.
bool takesValue(std::string_view name) {
  for (const std::string_view known : {"lesson", "timeout", "listen", "pass-file", "trust-proxy", "public-url",
                                       "keep-days", "idle-hours", "config", "folder", "port"})
    if (name == known) return true;
  return false;
}
bool isFlag(std::string_view name) {
  for (const std::string_view known : {"public", "verbose", "board", "teacher-anywhere"})
    if (name == known) return true;
  return false;
}

void apply(Options &all, const std::string &name, const std::string &value) {
  ServerOptions &server = all.server;
  RoutesOptions &routes = all.routes;
  if (isFlag(name)) {
    if (value != "true" && value != "false") usageError("option " + name + ": expected true or false, not " + value);
    const bool on = value == "true";
    if (name == "public") server.everywhere = on;
    else if (name == "verbose") server.verbose = on;
    else if (name == "board") routes.board = on;
    else routes.teacherAnywhere = on;
    return;
  }
  if (value.empty()) usageError("argument --" + name + ": an empty value");
  if (name == "lesson") {
    all.lesson = value;
  } else if (name == "timeout") {
    server.timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(number(name, value, 86400) * 1000)));
  } else if (name == "listen") {
    server.listen = value;
  } else if (name == "pass-file") {
    routes.passFile = value;
  } else if (name == "trust-proxy") {
    routes.trustedProxies.push_back(value);
  } else if (name == "public-url") {
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 127 && c != '"'; });
    if ((!value.starts_with("https://") && !value.starts_with("http://")) || !plain)
      usageError("argument --public-url: not an http or https address: " + value);
    routes.publicUrl = value;
  } else if (name == "keep-days") {
    routes.keepTime = std::chrono::seconds(static_cast<long long>(number(name, value, 3650) * 86400));
  } else if (name == "idle-hours") {
    routes.idleTime = std::chrono::seconds(static_cast<long long>(number(name, value, 24 * 365) * 3600));
  } else if (name == "folder") {
    server.folder = value;
  } else if (name == "port") {
    long long port = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (error != std::errc() || end != value.data() + value.size())
      usageError("argument port: invalid int value: '" + value + "'");
    if (port < 0 || port > 65535) usageError("not a port: " + value);
    server.port = static_cast<int>(port);
  }
}

// The lines of a configuration file as options, in order.
std::vector<std::pair<std::string, std::string>> readConfig(const std::string &file) {
  std::ifstream in(file);
  if (!in) usageError("cannot read the configuration " + file);
  std::vector<std::pair<std::string, std::string>> options;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const auto trim = [](std::string text) {
      const auto first = text.find_first_not_of(" \t\r");
      if (first == std::string::npos) return std::string();
      return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
    };
    line = trim(line);
    if (line.empty()) continue;
    const auto equals = line.find('=');
    const std::string where = file + ":" + std::to_string(number);
    if (equals == std::string::npos) usageError(where + ": expected name = value");
    const std::string name = trim(line.substr(0, equals)), value = trim(line.substr(equals + 1));
    if (name == "config" || (!takesValue(name) && !isFlag(name))) usageError(where + ": unknown option " + name);
    options.emplace_back(name, value);
  }
  return options;
}

Options parse(int argc, char **argv) {
  std::vector<std::pair<std::string, std::string>> given;
  std::vector<std::string> positional;
  std::string config;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      help();
      std::exit(0);
    }
    if (arg.starts_with("--")) {
      const auto equals = arg.find('=');
      const std::string name(arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2));
      if (isFlag(name) && equals == std::string_view::npos) {
        given.emplace_back(name, "true");
        continue;
      }
      if (!takesValue(name) || name == "folder" || name == "port") usageError("unrecognized arguments: " + std::string(arg));
      std::string value;
      if (equals != std::string_view::npos) {
        value = std::string(arg.substr(equals + 1));
      } else {
        if (i + 1 >= argc) usageError("argument --" + name + ": expected one argument");
        value = argv[++i];
      }
      if (name == "config") config = value;
      else given.emplace_back(name, value);
    } else if (arg.starts_with("-") && arg.size() > 1 && !(arg[1] >= '0' && arg[1] <= '9')) {
      usageError("unrecognized arguments: " + std::string(arg));
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.size() > 2) usageError("unrecognized arguments: " + positional[2]);

  Options all;
  if (!config.empty())
    for (const auto &[name, value] : readConfig(config)) apply(all, name, value);
  if (!positional.empty()) apply(all, "folder", positional[0]);
  if (positional.size() == 2) apply(all, "port", positional[1]);
  for (const auto &[name, value] : given) apply(all, name, value);

  if (all.server.folder.empty()) usageError("the following arguments are required: dir");
  std::error_code error;
  if (!std::filesystem::is_directory(all.server.folder, error))
    usageError("no such folder: " + all.server.folder.string());
  if (all.routes.board && all.routes.passFile.empty()) usageError("--board needs --pass-file FILE");
  // On a laptop the teacher is told by a connection from this computer; a
  // proxy on it would make every client one.
  if (!all.routes.board && !all.routes.trustedProxies.empty()) usageError("--trust-proxy needs --board");
  if (all.lesson.empty()) all.lesson = defaultLesson();
  return all;
}

// What learners need, then what only the teacher may see, apart from it.
void announce(const tanrelo::server::ClassServer &server, const Options &all,
              const std::optional<tanrelo::server::ClassRecord> &laptop) {
  const ServerOptions &options = all.server;
  const std::string port = std::to_string(server.port());
  const std::string local = "http://127.0.0.1:" + port + "/";
  const std::string key = all.routes.laptopSecret;
  if (options.port == 0) {
    std::cout << port << '\n'
              << local << "teacher.html" << (laptop ? "#code=" + laptop->Code + "&key=" + key : "") << std::endl;
    return;
  }
  if (all.routes.board) {
    std::cout << "Tanrelo for a board's classes on " << server.host() << ':' << port
              << ": teachers open a class at /teacher.html with the pass (Ctrl+C stops)" << std::endl;
    return;
  }
  const std::string code = laptop->Code;
  if (!options.everywhere) {
    std::cout << "Tanrelo: " << local << " on this computer, class " << code << " (Ctrl+C stops)" << std::endl;
  } else {
    const auto addresses = tanrelo::server::networkAddresses();
    if (addresses.empty()) {
      std::cout << "Tanrelo: " << local << " on this computer only: it is on no network (Ctrl+C stops)" << std::endl;
    } else {
      const std::string url = "http://" + addresses.front() + ":" + port + "/";
      std::cout << "Tanrelo for the class: learners type " << url;
      for (size_t i = 1; i < addresses.size(); ++i) std::cout << ", or http://" << addresses[i] << ":" << port << "/";
      std::cout << " (class " << code << "; Ctrl+C stops)" << std::endl;
      if (const auto qr = tanrelo::server::QrTerminal(url + "#class=" + code)) std::cout << *qr << std::flush;
    }
  }
  if (all.routes.teacherAnywhere) {
    // Asked for: the key goes to the error stream, so that it can be kept
    // off a projected terminal (2>FILE).
    std::cout << "Teacher's view: on any computer with the address on the error stream (keep it to yourself)"
              << std::endl;
    std::cerr << "Teacher's view: " << local << "teacher.html#code=" << code << "&key=" << key << std::endl;
  } else {
    std::cout << "Teacher's view: open " << local << "teacher.html on this computer" << std::endl;
  }
}

}  // namespace

int main(int argc, char **argv) {
  Options all = parse(argc, argv);
  const ServerOptions &options = all.server;

  // Ctrl+C and SIGTERM are taken by one thread that stops the server; the
  // others, the library's included, never see them.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // The port first: a server that cannot listen leaves the lessons alone.
  tanrelo::server::ClassServer server(options);
  std::string error;
  if (!server.bind(error)) {
    std::cerr << "tanrelo-server: cannot listen on " << server.host() << ':' << options.port << ": " << error << '\n';
    if (options.port != 0)
      std::cerr << "tanrelo-server: another program may hold the port; choose another (PORT=8081 with "
                   "scripts/web.sh)\n";
    return 1;
  }
  const auto store = tanrelo::server::ClassStore::Open(all.lesson, error);
  if (!store) {
    std::cerr << "tanrelo-server: cannot open the lesson " << all.lesson.string() << ": " << error << '\n';
    return 1;
  }
  // A laptop's class is joined on the laptop's own address on the network.
  if (!all.routes.board && options.everywhere && all.routes.publicUrl.empty()) {
    const auto addresses = tanrelo::server::networkAddresses();
    if (!addresses.empty()) all.routes.publicUrl = "http://" + addresses.front() + ":" + std::to_string(server.port());
  }
  if (!all.routes.board) {
    all.routes.laptopSecret = tanrelo::server::ClassRoutes::NewSecret();
    if (all.routes.laptopSecret.empty()) {
      std::cerr << "tanrelo-server: no random numbers for the teacher's secret\n";
      return 1;
    }
  }
  std::unique_ptr<tanrelo::server::ClassRoutes> routes;
  try {
    routes = std::make_unique<tanrelo::server::ClassRoutes>(*store, all.routes);
  } catch (const std::exception &e) {
    std::cerr << "tanrelo-server: cannot open the class in " << all.lesson.string() << ": " << e.what() << '\n';
    return 1;
  }
  routes->addTo(server);
  announce(server, all, routes->laptopClass());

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
