// The class server: the built page served to a class from the teacher's
// laptop. It owns the HTTP library's server, its connections and their
// limits, and the static route (the page's folder); further routes are added
// before it with route().
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace tanrelo::server {

struct ServerOptions {
  std::filesystem::path folder;  // the built page
  bool everywhere = false;       // every address of this computer, not only 127.0.0.1
  std::string listen;            // this address alone (overrides everywhere)
  int port = 8080;               // 0: a free one
  // How long a client may take to send a request, once it has connected or
  // begun one.
  std::chrono::milliseconds timeout{20000};
  bool verbose = false;  // one line on stderr for each answer
};

class ClassServer {
public:
  using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

  // Connections served at once: a class of 40 whose browsers each open up
  // to 6 connections to load the page, and the projector's and a few other
  // live connections beside. More wait for a free one.
  static constexpr size_t kConnectionsAtOnce = 256;
  // How long a connection may stay idle between requests before it is
  // closed, so that idle browsers do not hold the connections above.
  static constexpr int kIdleSeconds = 5;
  // How long data sent to a client may go unacknowledged before its
  // connection is given up.
  static constexpr unsigned int kVanishedSeconds = 30;
  // The most a request may hold, head and body: the page's own requests are
  // a few hundred bytes.
  static constexpr size_t kMaxRequestBytes = 65536;

  explicit ClassServer(ServerOptions options);
  ~ClassServer();
  ClassServer(const ClassServer &) = delete;
  ClassServer &operator=(const ClassServer &) = delete;

  // A route for GET (and HEAD) requests whose path matches the pattern (a
  // regular expression, as the library takes it), tried before the folder.
  // Add them before run().
  void route(const std::string &pattern, Handler handler);
  // A route for POST requests; a POST to any other path is refused (405).
  // A body longer than maxBody is refused (413) before it is read, and so is
  // one whose length is not given beforehand (411); the connection is then
  // closed.
  void routePost(const std::string &pattern, Handler handler, size_t maxBody = kMaxRequestBytes);

  // Called by stop() before the connections are ended, so that an answer
  // that waits (a live stream) ends at once.
  void onStop(std::function<void()> stopping);

  // From a route's handler or its content provider: whether the client
  // has closed its end of the connection being answered.
  static bool clientLeft();

  // Takes the port; false, with the reason in `error`, when it cannot.
  bool bind(std::string &error);
  int port() const { return port_; }
  const std::string &host() const { return host_; }

  // Serves until stop() (from another thread).
  void run();
  void stop();

private:
  class Http;
  void serveFolder(const httplib::Request &request, httplib::Response &response) const;

  ServerOptions options_;
  std::string host_;
  int port_ = 0;
  std::unique_ptr<Http> http_;
  std::unique_ptr<class StaticFolder> folder_;
  struct PostRoute {
    std::regex pattern;
    size_t maxBody;
  };
  std::vector<PostRoute> posts_;  // the paths POST routes take
  std::vector<std::function<void()>> stopping_;
};

}  // namespace tanrelo::server
