// tanrelo-server: serves the built web page to a class from this computer.
//
//   tanrelo-server DIR [PORT] [--public] [--timeout SECONDS] [--verbose]
//
// PORT defaults to 8080; 0 takes a free port, whose number is then printed
// alone as the first line on standard output (the browser tests start the
// server so). Otherwise one line gives the address to open.
//
// It listens on 127.0.0.1 only, unless --public is given: then it listens on
// every address of this computer, and its line gives the address that other
// computers on the local network type, followed by the same address as a QR
// code (drawn by qrencode, when it is installed).
//
// Every answer carries the page's security headers and asks the browser to
// revalidate before it uses a cached copy, so a rebuilt page is seen at the
// next load. Folders are not listed. A request the server cannot take (a
// broken request line, a method other than GET and HEAD, an overlong or
// invalid path, a client that takes longer than --timeout seconds to send
// its request) gets a 4xx answer and its connection closed; the server goes
// on serving the others. Quiet unless --verbose. SIGTERM stops it as Ctrl+C
// does.
#include "ClassServer.h"
#include "Network.h"

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cmath>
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

constexpr const char *kUsage = "usage: tanrelo-server [-h] [--public] [--timeout SECONDS] [--verbose] dir [port]";

[[noreturn]] void usageError(const std::string &message) {
  std::cerr << kUsage << "\ntanrelo-server: error: " << message << '\n';
  std::exit(2);
}

void help() {
  std::cout << kUsage << R"(

Serve the built web page.

positional arguments:
  dir                the folder to serve (the built page)
  port               the port (default 8080; 0 takes a free one and prints it)

options:
  -h, --help         show this help message and exit
  --public           listen on every address, not only 127.0.0.1
  --timeout SECONDS  seconds a client may take to send its request (default 20)
  --verbose          log every request on stderr
)";
}

ServerOptions parse(int argc, char **argv) {
  ServerOptions options;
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
  return options;
}

void announce(const tanrelo::server::ClassServer &server, const ServerOptions &options) {
  const std::string port = std::to_string(server.port());
  if (options.port == 0) {
    std::cout << port << std::endl;
  } else if (!options.everywhere) {
    std::cout << "Tanrelo: http://127.0.0.1:" << port << "/ on this computer (Ctrl+C stops)" << std::endl;
  } else {
    const auto addresses = tanrelo::server::networkAddresses();
    if (addresses.empty()) {
      std::cout << "Tanrelo: http://127.0.0.1:" << port
                << "/ on this computer only: it is on no network (Ctrl+C stops)" << std::endl;
      return;
    }
    const std::string url = "http://" + addresses.front() + ":" + port + "/";
    std::cout << "Tanrelo for the class: learners type " << url;
    for (size_t i = 1; i < addresses.size(); ++i) std::cout << ", or http://" << addresses[i] << ":" << port << "/";
    std::cout << " (Ctrl+C stops)" << std::endl;
    if (const auto code = tanrelo::server::qrCode(url)) std::cout << *code << std::flush;
  }
}

}  // namespace

int main(int argc, char **argv) {
  ServerOptions options = parse(argc, argv);

  // Ctrl+C and SIGTERM are taken by one thread that stops the server; the
  // others, the library's included, never see them.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  signal(SIGPIPE, SIG_IGN);

  tanrelo::server::ClassServer server(options);
  std::string error;
  if (!server.bind(error)) {
    std::cerr << "tanrelo-server: cannot listen on " << server.host() << ':' << options.port << ": " << error << '\n';
    return 1;
  }
  announce(server, options);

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
