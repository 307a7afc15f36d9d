#include "ClassServer.h"

#include "ServedHeaders.h"
#include "StaticFolder.h"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>

namespace tanrelo::server {

namespace {

using Clock = std::chrono::steady_clock;

// One client's connection as the library reads and writes it: buffered,
// with a deadline for each request instead of a time for each read, so a
// client that trickles its request a byte at a time cannot hold its
// connection longer than the server's timeout, and with a bound on the bytes
// a request may hold. A read past the deadline or the bound ends the
// request as the client's end would, and says why.
class Connection final : public httplib::Stream {
public:
  Connection(int socket, std::chrono::milliseconds timeout) : socket_(socket), timeout_(timeout) {}

  // Waits for a request to begin, up to `wait`; false when none does.
  bool waitForRequest(std::chrono::milliseconds wait) {
    if (start_ < end_) return true;
    pollfd p{socket_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
  }

  void beginRequest() {
    deadline_ = Clock::now() + timeout_;
    bytes_ = 0;
    timedOut_ = tooLarge_ = closeAfter_ = headEnded_ = routed_ = malformed_ = false;
    headLines_ = lineLength_ = 0;
  }

  // The lines of the request's head read so far, up to its closing empty
  // line: the library passes over a header line it cannot read (one
  // without a colon), and the server tells so by their count.
  size_t headLines() const { return headLines_; }

  bool timedOut() const { return timedOut_; }
  bool tooLarge() const { return tooLarge_; }
  // Set by the answer: an answer to a faulty request closes the connection,
  // since what the client sends next cannot be told apart from the fault.
  bool closeAfter() const { return closeAfter_; }
  void setCloseAfter() { closeAfter_ = true; }
  // Set when a route gave the answer: its status and body are its own.
  bool routed() const { return routed_; }
  void setRouted() { routed_ = true; }
  // Set when the request's head itself is at fault, whatever its method.
  bool malformed() const { return malformed_; }
  void setMalformed() { malformed_ = true; }

  // Whether the client has closed its end (or the server shut it).
  bool peerClosed() const {
    if (start_ < end_) return false;
    pollfd p{socket_, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
    char byte;
    return ::recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }

  bool is_readable() const override { return start_ < end_ || ready(POLLIN, remaining()); }
  bool is_writable() const override { return ready(POLLOUT, std::chrono::milliseconds(timeout_)); }

  ssize_t read(char *ptr, size_t size) override {
    if (start_ == end_) {
      if (bytes_ >= ClassServer::kMaxRequestBytes) {
        tooLarge_ = true;
        return 0;
      }
      if (!ready(POLLIN, remaining())) {
        timedOut_ = true;
        return 0;
      }
      const ssize_t got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
      if (got <= 0) return got;
      start_ = 0;
      end_ = static_cast<size_t>(got);
    }
    const size_t allowed = ClassServer::kMaxRequestBytes - std::min(bytes_, ClassServer::kMaxRequestBytes);
    const size_t n = std::min({size, end_ - start_, allowed});
    std::memcpy(ptr, buffer_.data() + start_, n);
    countLines(buffer_.data() + start_, n);
    start_ += n;
    bytes_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char *ptr, size_t size) override {
    if (!is_writable()) return -1;
    return ::send(socket_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string &ip, int &port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string &ip, int &port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return socket_; }

private:
  void countLines(const char *bytes, size_t n) {
    for (size_t i = 0; i < n && !headEnded_; ++i) {
      if (bytes[i] == '\n') {
        ++headLines_;
        headEnded_ = lineLength_ == 0 || (lineLength_ == 1 && lastWasReturn_);
        lineLength_ = 0;
      } else {
        ++lineLength_;
        lastWasReturn_ = bytes[i] == '\r';
      }
    }
  }

  std::chrono::milliseconds remaining() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
  }

  bool ready(short event, std::chrono::milliseconds wait) const {
    pollfd p{socket_, event, 0};
    int n;
    do {
      n = ::poll(&p, 1, static_cast<int>(wait.count()));
    } while (n < 0 && errno == EINTR);
    return n > 0;
  }

  template <class Ask>
  void address(Ask ask, std::string &ip, int &port) const {
    sockaddr_storage at{};
    socklen_t length = sizeof(at);
    if (ask(socket_, reinterpret_cast<sockaddr *>(&at), &length) != 0) return;
    std::array<char, NI_MAXHOST> host{};
    std::array<char, NI_MAXSERV> service{};
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&at), length, host.data(), host.size(), service.data(),
                      service.size(), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host.data();
      port = std::atoi(service.data());
    }
  }

  int socket_;
  std::chrono::milliseconds timeout_;
  Clock::time_point deadline_{};
  size_t bytes_ = 0;
  bool timedOut_ = false, tooLarge_ = false, closeAfter_ = false, routed_ = false, malformed_ = false;
  bool headEnded_ = false, lastWasReturn_ = false;
  size_t headLines_ = 0, lineLength_ = 0;
  std::array<char, 16384> buffer_{};
  size_t start_ = 0, end_ = 0;
};

// The connection the calling thread serves: the library answers on the
// thread that reads the request.
thread_local Connection *current = nullptr;

void setHeader(httplib::Response &response, const char *name, std::string_view value) {
  response.headers.erase(name);
  response.set_header(name, std::string(value));
}

std::string_view reason(int status) {
  switch (status) {
  case 400: return "Bad request";
  case 404: return "Not found";
  case 405: return "Only GET and HEAD are served";
  case 408: return "Request timed out";
  case 411: return "A body's length must be given";
  case 413: return "Request body too large";
  case 414: return "Request line too long";
  case 431: return "Request too large";
  default: return "Refused";
  }
}

// A refusal of a request whose head is at fault: 400 whatever its method,
// and the connection closed after it.
httplib::Server::HandlerResponse malformed(httplib::Response &response) {
  response.status = 400;
  if (current) {
    current->setMalformed();
    current->setCloseAfter();
  }
  return httplib::Server::HandlerResponse::Handled;
}

// Whether the request gives at most one length for its body: the same
// Content-Length given twice is one, and a length beside Transfer-Encoding
// is none.
bool oneLength(const httplib::Request &request) {
  const size_t lengths = request.get_header_value_count("Content-Length");
  if (lengths > 0 && request.has_header("Transfer-Encoding")) return false;
  for (size_t i = 1; i < lengths; ++i)
    if (request.get_header_value("Content-Length", i) != request.get_header_value("Content-Length", 0)) return false;
  return true;
}

bool isOneFilePage(std::string_view path) {
  return std::any_of(kOneFilePages.begin(), kOneFilePages.end(),
                     [&](std::string_view page) { return path.ends_with(page); });
}

}  // namespace

// The library's server, with the connection loop above in place of its
// own, and a listening queue long enough for a class loading the page at
// once (the library's is 5).
class ClassServer::Http final : public httplib::Server {
public:
  explicit Http(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  bool lengthenQueue() { return ::listen(svr_sock_, SOMAXCONN) == 0; }

  // Stops listening and ends every open connection at once: a browser's
  // idle connections would otherwise keep the server up for their idle
  // time.
  void stopAll() {
    stopping_ = true;
    stop();
    const std::scoped_lock hold(openLock_);
    for (const int socket : open_) ::shutdown(socket, SHUT_RDWR);
  }
  int socketOf() const { return svr_sock_; }

private:
  bool process_and_close_socket(socket_t socket) override {
    Connection connection(socket, timeout_);
    current = &connection;
    {
      const std::scoped_lock hold(openLock_);
      open_.insert(socket);
    }
    for (size_t served = 0; !stopping_; ++served) {
      // A new connection has the client's time to begin; between requests
      // the shorter idle time.
      const auto wait = served == 0 ? timeout_ : std::chrono::milliseconds(keep_alive_timeout_sec_ * 1000);
      if (!connection.waitForRequest(wait)) {
        if (served == 0) answerTimeout(connection);
        break;
      }
      connection.beginRequest();
      bool closed = false;
      const bool last = served + 1 >= keep_alive_max_count_;
      const bool written = process_request(connection, last, closed, [](httplib::Request &) {});
      if (!written && served == 0 && connection.timedOut()) answerTimeout(connection);
      if (!written || closed || last || connection.closeAfter() || connection.timedOut()) break;
    }
    current = nullptr;
    {
      const std::scoped_lock hold(openLock_);
      open_.erase(socket);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return true;
  }

  // A client that connected and sent nothing in its time: the library has
  // no request to answer, so the answer is written here.
  static void answerTimeout(Connection &connection) {
    std::string answer = "HTTP/1.1 408 Request Timeout\r\n";
    for (const auto &[name, value] : headers())
      answer += name + ": " + value + "\r\n";
    answer += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    connection.write(answer.data(), answer.size());
  }

public:
  // What every answer carries.
  static const httplib::Headers &headers() {
    static const httplib::Headers kHeaders{
        {"Cache-Control", "no-cache"},
        {"Content-Security-Policy", std::string(kServedPolicy)},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
    };
    return kHeaders;
  }

private:
  std::chrono::milliseconds timeout_;
  std::atomic<bool> stopping_{false};
  std::mutex openLock_;
  std::set<int> open_;
};

ClassServer::ClassServer(ServerOptions options)
    : options_(std::move(options)),
      host_(!options_.listen.empty() ? options_.listen : options_.everywhere ? "0.0.0.0" : "127.0.0.1"),
      http_(std::make_unique<Http>(options_.timeout)),
      folder_(std::make_unique<StaticFolder>(options_.folder)) {
  auto &http = *http_;
  http.new_task_queue = [] { return new httplib::ThreadPool(kConnectionsAtOnce); };
  http.set_keep_alive_timeout(kIdleSeconds);
  http.set_keep_alive_max_count(1000);
  http.set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(options_.timeout).count() + 1);
  http.set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(options_.timeout).count() + 1);
  http.set_payload_max_length(kMaxRequestBytes);
  http.set_tcp_nodelay(true);
  // SO_REUSEADDR only: a port another server holds stays refused (the
  // library's own options would share it).
  // A client that vanishes (a tablet that left the Wi-Fi) is given up once
  // what was sent to it has gone unacknowledged for kVanishedSeconds, not
  // after the system's quarter of an hour: its live view's place is free
  // again. Connections inherit it from the listening socket.
  http.set_socket_options([](socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    unsigned int vanished = kVanishedSeconds * 1000;
    ::setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &vanished, sizeof(vanished));
  });
  http.set_default_headers(Http::headers());

  // A head with a line the library passed over is refused; so is any method
  // but GET and HEAD, before it is routed, unless a POST route takes it.
  http.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
    // The request line, the headers and the empty line; the library adds
    // the addresses of both ends to the headers it read.
    constexpr size_t kAddedByLibrary = 4;
    if (current && current->headLines() + kAddedByLibrary != request.headers.size() + 2) return malformed(response);
    // Where the body ends must be beyond doubt: two lengths that disagree,
    // a length beside a chunked body, or a body on a GET would let what
    // follows be read as another request (behind a proxy, a request the
    // proxy never saw).
    if (!oneLength(request)) return malformed(response);
    if ((request.method == "GET" || request.method == "HEAD") &&
        (request.has_header("Transfer-Encoding") ||
         (request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0")))
      return malformed(response);
    if (request.method == "GET" || request.method == "HEAD") return httplib::Server::HandlerResponse::Unhandled;
    if (request.method == "POST") {
      const auto post = std::find_if(posts_.begin(), posts_.end(), [&](const PostRoute &route) {
        return std::regex_match(request.path, route.pattern);
      });
      if (post != posts_.end()) {
        // The body's length, before the library reads the body.
        if (!request.has_header("Content-Length")) {
          // A body whose length only its end tells, or none said: the
          // library would wait for the connection to end.
          response.status = 411;
        } else {
          const std::string given = request.get_header_value("Content-Length");
          size_t length = 0;
          const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), length);
          if (error == std::errc() && end == given.data() + given.size() && length <= post->maxBody)
            return httplib::Server::HandlerResponse::Unhandled;
          response.status = 413;
        }
        if (current) current->setCloseAfter();
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    response.status = 405;
    return httplib::Server::HandlerResponse::Handled;
  });

  // Every fault: the library found a request it cannot take (400, 414), or
  // the connection's bounds ended it (408, 431). The connection is then
  // closed.
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &request,
                                                                 httplib::Response &response) {
    // A route's own refusal is answered as the route wrote it.
    if (current && current->routed()) return httplib::Server::HandlerResponse::Unhandled;
    if (current) {
      if (current->timedOut()) response.status = 408;
      else if (current->tooLarge()) response.status = 431;
      current->setCloseAfter();
    }
    if (response.status == 400 && !request.method.empty() && request.method != "GET" && request.method != "HEAD" &&
        (request.version == "HTTP/1.1" || request.version == "HTTP/1.0") && !(current && current->malformed()))
      response.status = 405;
    if (response.status == 405) setHeader(response, "Allow", "GET, HEAD");
    setHeader(response, "Connection", "close");
    if (isOneFilePage(request.path)) setHeader(response, "Content-Security-Policy", kOneFilePolicy);
    if (response.body.empty()) {
      response.set_content(std::to_string(response.status) + " " + std::string(reason(response.status)) + "\n",
                           "text/plain; charset=utf-8");
    }
    return httplib::Server::HandlerResponse::Handled;
  }));

  if (options_.verbose) {
    http.set_logger([](const httplib::Request &request, const httplib::Response &response) {
      static std::mutex lock;
      const std::scoped_lock hold(lock);
      // The path without its query, and no address: the log names no
      // learner (the learner's id travels in a query).
      std::cerr << '"' << request.method << ' ' << request.path << ' ' << request.version << "\" " << response.status
                << '\n';
    });
  }
}

ClassServer::~ClassServer() = default;

namespace {

// A route's handler, marked as the answer's author.
ClassServer::Handler routed(ClassServer::Handler handler) {
  return [handler = std::move(handler)](const httplib::Request &request, httplib::Response &response) {
    if (current) current->setRouted();
    handler(request, response);
  };
}

}  // namespace

void ClassServer::route(const std::string &pattern, Handler handler) {
  http_->Get(pattern, routed(std::move(handler)));
}

void ClassServer::routePost(const std::string &pattern, Handler handler, size_t maxBody) {
  posts_.push_back({std::regex(pattern), std::min(maxBody, kMaxRequestBytes)});
  http_->Post(pattern, routed(std::move(handler)));
}

void ClassServer::onStop(std::function<void()> stopping) { stopping_.push_back(std::move(stopping)); }

bool ClassServer::clientLeft() { return current && current->peerClosed(); }

bool ClassServer::bind(std::string &error) {
  errno = 0;
  if (!http_->bind_to_port(host_, options_.port)) {
    error = errno != 0 ? std::strerror(errno) : "the port cannot be taken";
    return false;
  }
  if (!http_->lengthenQueue()) {
    error = std::strerror(errno);
    return false;
  }
  // The bound port, also when the system chose it.
  sockaddr_storage at{};
  socklen_t length = sizeof(at);
  ::getsockname(http_->socketOf(), reinterpret_cast<sockaddr *>(&at), &length);
  port_ = ntohs(reinterpret_cast<sockaddr_in &>(at).sin_port);
  return true;
}

void ClassServer::run() {
  // The folder last: routes added before run() are tried first.
  http_->Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
    serveFolder(request, response);
  });
  http_->listen_after_bind();
}

void ClassServer::stop() {
  for (const auto &stopping : stopping_) stopping();
  http_->stopAll();
}

void ClassServer::serveFolder(const httplib::Request &request, httplib::Response &response) const {
  // The path as the client wrote it: the library's own is decoded, and
  // which of '?', '#' and '%3F' came first is lost.
  std::string_view target = request.target;
  const std::string_view raw = target.substr(0, target.find_first_of("?#"));
  if (isOneFilePage(raw)) setHeader(response, "Content-Security-Policy", kOneFilePolicy);

  const auto path = decodePath(raw);
  if (!path) {
    response.status = 400;
    return;
  }
  const Lookup found = folder_->find(*path);
  if (found.kind == Lookup::Kind::Redirect) {
    // The folder's own address, with the query kept.
    const auto query = target.find('?');
    std::string location(raw);
    location += '/';
    if (query != std::string_view::npos) location += target.substr(query, target.find('#', query) - query);
    response.status = 301;
    setHeader(response, "Location", location);
    return;
  }
  if (found.kind == Lookup::Kind::NotFound) {
    response.status = 404;
    return;
  }
  auto content = readFile(found.file);
  if (!content) {
    response.status = 404;
    return;
  }
  setHeader(response, "ETag", content->etag);
  const std::string asked = request.get_header_value("If-None-Match");
  std::string_view tags = asked;
  while (!tags.empty()) {
    const auto comma = tags.find(',');
    std::string_view tag = tags.substr(0, comma);
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
    if (tag == content->etag) {
      response.status = 304;
      return;
    }
    if (comma == std::string_view::npos) break;
    tags.remove_prefix(comma + 1);
  }
  // Sent as they are: the library would compress a body it holds, with
  // brotli at its slowest (half a second of processor time for the page in
  // one file), for every learner again; the bytes from a provider it sends
  // as they are.
  const std::string type(contentType(found.file));
  if (content->bytes.empty()) {
    response.set_content("", type.c_str());
    return;
  }
  auto bytes = std::make_shared<const std::string>(std::move(content->bytes));
  response.set_content_provider(bytes->size(), type.c_str(),
                                [bytes](size_t offset, size_t length, httplib::DataSink &sink) {
                                  return sink.write(bytes->data() + offset, length);
                                });
}

}  // namespace tanrelo::server
