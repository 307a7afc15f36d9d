#include "ClassRoutes.h"

#include "JoinCode.h"
#include "LearnerRequest.h"
#include "Png.h"
#include "QrCode.h"
#include "Secrets.h"
#include "exercise/ClassTask.h"
#include "exercise/Fixed2.h"
#include "picture/ClassPicture.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <set>
#include <vector>

namespace tanrelo::server {

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// What the class's answers carry: nothing of them is kept by a browser.
void noStore(httplib::Response& response) {
  response.headers.erase("Cache-Control");
  response.set_header("Cache-Control", "no-store");
}

void answer(httplib::Response& response, int status, const json& body) {
  response.status = status;
  noStore(response);
  response.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& response, int status, const char* why) { answer(response, status, {{"refused", why}}); }

json stateJson(const LessonState& state, const ClassRecord& record, const std::string& join) {
  return {{"task", state.Task ? json(lesson::TaskText(*state.Task)) : json(nullptr)},
          {"open", state.Open},
          {"revealed", state.Revealed},
          {"span", state.Span},
          {"learners", state.Learners},
          {"points", state.Points},
          {"version", state.Version},
          {"closed", state.Closed},
          {"code", record.Code},
          {"join", join}};
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A field of the CSV: quoted, with its quotes doubled, so that a
// spreadsheet keeps the task's spaces and commas in one cell.
std::string CsvField(const std::string& text) {
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

bool IsLoopback(const std::string& address) {
  return address == "::1" || address.starts_with("127.") || address.starts_with("::ffff:127.");
}

// An address as inet_pton reads it, IPv4 or IPv6, and nothing else.
bool IsAddress(const std::string& text) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// A Host header that can stand in an address: a name or an address, and a
// port.
bool IsHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (const char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == ':' || c == '[' || c == ']'))
      return false;
  return true;
}

// The teacher pass in the operator's file: its first line, without the
// spaces round it. Read at every opening, so that a changed pass counts at
// once. Empty when there is none.
std::string ReadPass(const std::filesystem::path& file, std::size_t most) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line.size() > most) return {};
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// A teacher's action body: one JSON object with exactly the one member
// named, each member once; none otherwise.
std::optional<json> memberOf(const std::string& body, const char* name) {
  // The parser would stop at a NUL and take what came before it.
  if (body.find('\0') != std::string::npos) return std::nullopt;
  std::set<std::string> keys;
  bool twice = false;
  const json parsed = json::parse(
      body,
      [&](int depth, json::parse_event_t event, json& item) {
        if (depth == 1 && event == json::parse_event_t::key && !keys.insert(item.get<std::string>()).second)
          twice = true;
        return true;
      },
      false);
  if (twice || parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  if (name == nullptr) return parsed.empty() ? std::optional<json>(json()) : std::nullopt;
  if (parsed.size() != 1 || !parsed.contains(name)) return std::nullopt;
  return parsed.at(name);
}

}  // namespace

std::string AddressKey(const std::string& address) {
  in6_addr bytes{};
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &bytes) != 1) return address;
  if (IN6_IS_ADDR_V4MAPPED(&bytes)) return address.substr(address.rfind(':') + 1);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 8; ++i) {
    key += kHex[bytes.s6_addr[i] >> 4];
    key += kHex[bytes.s6_addr[i] & 15];
    if (i % 2 == 1) key += ':';
  }
  return key + ":/64";
}

bool RateLimit::take(const std::string& source, Clock::time_point now) {
  const std::scoped_lock hold(lock_);
  auto found = windows_.find(source);
  if (found == windows_.end()) {
    if (windows_.size() >= kSources && now - pruned_ >= std::chrono::seconds(1)) {
      pruned_ = now;
      std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
    }
    if (windows_.size() >= kSources) return false;
    found = windows_.emplace(source, Window{now, 0}).first;
  }
  Window& window = found->second;
  if (window.count == 0 || now - window.start >= window_) {
    window.start = now;
    window.count = 0;
  }
  return ++window.count <= perWindow_;
}

bool RateLimit::exhausted(const std::string& source, Clock::time_point now) {
  const std::scoped_lock hold(lock_);
  const auto found = windows_.find(source);
  return found != windows_.end() && now - found->second.start < window_ && found->second.count >= perWindow_;
}

void RateLimit::forgetOld(Clock::time_point now) {
  const std::scoped_lock hold(lock_);
  std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
}

std::string ClassRoutes::NewSecret() { return server::NewSecret(); }

ClassRoutes::ClassRoutes(ClassStore& store, RoutesOptions options) : store_(store), options_(std::move(options)) {
  if (options_.board) return;
  // The laptop's class: the one it had open, with the picture it had, or a
  // new one; its teacher's secret is this start's.
  laptop_ = store_.LaptopClass();
  const std::string hash = HashSecret(options_.laptopSecret);
  if (options_.laptopSecret.empty() || hash.empty()) throw std::runtime_error("no secret for the teacher");
  if (laptop_)
    store_.SetSecret(laptop_->Id, hash);
  else
    laptop_ = store_.OpenClass(hash, UnixNow(), true);
}

ClassRoutes::~ClassRoutes() {
  stop();
  if (sweeper_.joinable()) sweeper_.join();
}

void ClassRoutes::stop() {
  {
    const std::scoped_lock hold(streamLock_);
    stopping_ = true;
  }
  wake_.notify_all();
}

void ClassRoutes::changed() {
  {
    const std::scoped_lock hold(streamLock_);
    ++changes_;
  }
  wake_.notify_all();
}

Swept ClassRoutes::sweep() {
  // The addresses and learners counted for the limits are held for one
  // window at most.
  const auto now = Clock::now();
  for (RateLimit* limit : {&learners_, &addresses_, &misses_, &passMisses_}) limit->forgetOld(now);
  {
    const std::scoped_lock hold(joinedLock_);
    std::erase_if(joined_, [&](const auto& entry) { return now - entry.second.last >= std::chrono::hours(1); });
  }
  Swept swept;
  try {
    // A laptop's class lasts as long as its server runs: it closes when its
    // teacher closes it.
    const std::int64_t idle = options_.board ? options_.idleTime.count() : INT64_MAX;
    swept = store_.Sweep(UnixNow(), idle, options_.keepTime.count());
  } catch (const std::exception& e) {
    std::cerr << "tanrelo-server: the sweep of old classes failed: " << e.what() << '\n';
    return swept;
  }
  if (swept.Closed > 0 || swept.Deleted > 0) {
    std::cerr << "tanrelo-server: " << swept.Closed << " idle classes closed, " << swept.Deleted
              << " old classes deleted\n";
    changed();
  }
  return swept;
}

// The client's address: the peer's, or, when the peer is a proxy the server
// was told to believe, the address the proxy says it serves. A header sent
// by anyone else is ignored, so that no client can pick its own address.
std::string ClassRoutes::addressOf(const httplib::Request& request) const {
  const std::string& peer = request.remote_addr;
  for (const std::string& proxy : options_.trustedProxies) {
    if (proxy != peer) continue;
    const std::string forwarded = request.get_header_value("X-Real-IP");
    if (request.get_header_value_count("X-Real-IP") == 1 && IsAddress(forwarded)) return forwarded;
    break;
  }
  return peer;
}

// The class a request names: by the code in its path, or the laptop's class
// for a path without one. Refuses (404) when there is none; a wrong code
// counts against the address, and an address with too many wrong codes in
// the hour is refused (429) before its code is looked at.
std::optional<ClassRecord> ClassRoutes::classOf(const httplib::Request& request, httplib::Response& response) {
  const auto now = Clock::now();
  if (request.matches.size() < 2 || request.matches[1].length() == 0) {
    if (laptop_) return laptop_;
    refuse(response, 404, "code");
    return std::nullopt;
  }
  const std::string address = AddressKey(addressOf(request));
  const std::string code = request.matches[1].str();
  // An address that has missed too often may still reach the classes it
  // joined before it did.
  if (misses_.exhausted(address, now) && !hasJoined(address, code)) {
    refuse(response, 429, "rate");
    return std::nullopt;
  }
  const auto found = IsJoinCode(code) ? store_.Find(code) : std::nullopt;
  if (!found) {
    misses_.take(address, now);
    refuse(response, 404, "code");
    return std::nullopt;
  }
  rememberJoined(address, code);
  return found;
}

bool ClassRoutes::hasJoined(const std::string& address, const std::string& code) {
  const std::scoped_lock hold(joinedLock_);
  const auto found = joined_.find(address);
  return found != joined_.end() && std::find(found->second.codes.begin(), found->second.codes.end(), code) !=
                                       found->second.codes.end();
}

void ClassRoutes::rememberJoined(const std::string& address, const std::string& code) {
  const std::scoped_lock hold(joinedLock_);
  if (joined_.size() >= RateLimit::kSources && !joined_.contains(address)) return;
  Joined& joined = joined_[address];
  joined.last = Clock::now();
  if (std::find(joined.codes.begin(), joined.codes.end(), code) != joined.codes.end()) return;
  if (joined.codes.size() >= kJoinedPerAddress) joined.codes.erase(joined.codes.begin());
  joined.codes.push_back(code);
}

// Whether the request names this computer as its host: a page of another
// site whose name was made to point at 127.0.0.1 (DNS rebinding) names its
// own.
static bool IsLocalHost(const httplib::Request& request) {
  std::string host = request.get_header_value("Host");
  if (host.starts_with("[")) {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool ClassRoutes::teacher(const httplib::Request& request, httplib::Response& response,
                          const ClassRecord& record) const {
  // On a laptop the teacher sits at the laptop: an address or a key seen on
  // the projector is no use from a learner's device.
  if (!options_.board && !options_.teacherAnywhere && (!IsLoopback(request.remote_addr) || !IsLocalHost(request))) {
    refuse(response, 403, "local");
    return false;
  }
  static constexpr std::string_view kBearer = "Bearer ";
  const std::string given = request.get_header_value("Authorization");
  const bool bearer = given.starts_with(kBearer);
  // The hash of whatever was given is compared, so the time taken tells
  // nothing of the secret.
  const bool known = store_.IsTeacher(record.Id, HashSecret(bearer ? given.substr(kBearer.size()) : std::string()));
  if (!known || !bearer) {
    refuse(response, 401, "secret");
    response.set_header("WWW-Authenticate", "Bearer");
    return false;
  }
  return true;
}

// What learners open to join the class: the service's own origin, then the
// code in the fragment (which no server's log sees).
std::string ClassRoutes::joinAddress(const httplib::Request& request, const ClassRecord& record) const {
  std::string origin = options_.publicUrl;
  if (origin.empty()) {
    std::string scheme = "http";
    const bool proxied = std::find(options_.trustedProxies.begin(), options_.trustedProxies.end(),
                                   request.remote_addr) != options_.trustedProxies.end();
    if (proxied && request.get_header_value("X-Forwarded-Proto") == "https") scheme = "https";
    const std::string host = request.get_header_value("Host");
    origin = scheme + "://" + (IsHost(host) ? host : "127.0.0.1");
  }
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin + "/#class=" + record.Code;
}

void ClassRoutes::addTo(ClassServer& server) {
  server.onStop([this] { stop(); });

  // Every class route with the code in its path, and without it for the
  // laptop's class. The code's group is empty in the second.
  const auto both = [](const std::string& rest) { return "/class/(?:([^/]+)/)?" + rest; };
  // The POST routes asked with GET, before a GET route takes "teacher" for
  // a code.
  server.route("/class/(?:[^/]+/)?(hits|open|teacher/(task|open|reveal|zoom|clear|close))",
               [](const httplib::Request&, httplib::Response& a) {
                 refuse(a, 405, "method");
                 a.set_header("Allow", "POST");
               });
  server.route("/class/laptop", [this](const httplib::Request& q, httplib::Response& a) { laptopKey(q, a); });
  server.route(both("task"), [this](const httplib::Request& q, httplib::Response& a) { task(q, a); });
  server.routePost(both("hits"), [this](const httplib::Request& q, httplib::Response& a) { hit(q, a); },
                   kMaxLearnerBody);
  server.routePost("/class/open", [this](const httplib::Request& q, httplib::Response& a) { open(q, a); },
                   kMaxTeacherBody);

  for (const char* name : {"state", "events", "view\\.png", "points\\.csv", "join\\.svg"}) {
    server.route(both(std::string("teacher/") + name),
                 [this, name = std::string(name)](const httplib::Request& q, httplib::Response& a) {
                   teacherGet(q, a, name);
                 });
  }
  for (const char* name : {"task", "open", "reveal", "zoom", "clear", "close"}) {
    server.routePost(both(std::string("teacher/") + name),
                     [this, name = std::string(name)](const httplib::Request& q, httplib::Response& a) {
                       action(q, a, name);
                     },
                     kMaxTeacherBody);
  }

  sweeper_ = std::thread([this] {
    std::unique_lock hold(streamLock_);
    while (!stopping_) {
      hold.unlock();
      sweep();
      hold.lock();
      wake_.wait_for(hold, options_.sweepEvery, [&] { return stopping_; });
    }
  });
}

void ClassRoutes::laptopKey(const httplib::Request& request, httplib::Response& response) {
  if (!laptop_) return refuse(response, 404, "board");
  if (!IsLoopback(request.remote_addr) || !IsLocalHost(request)) return refuse(response, 403, "local");
  answer(response, 200, {{"code", laptop_->Code}, {"key", options_.laptopSecret}});
}

void ClassRoutes::task(const httplib::Request& request, httplib::Response& response) {
  if (!addresses_.take(AddressKey(addressOf(request)), Clock::now())) return refuse(response, 429, "rate");
  const auto record = classOf(request, response);
  if (!record) return;
  std::int32_t yours = 0;
  if (request.has_param("learner")) {
    const std::string learner = request.get_param_value("learner");
    if (!IsLearnerId(learner)) return refuse(response, 400, "learner");
    yours = store_.HitsOf(record->Id, learner);
  }
  const LessonState state = store_.State(record->Id);
  if (state.Closed) return refuse(response, 410, "closed");
  answer(response, 200,
         {{"task", state.Task ? json(lesson::TaskText(*state.Task)) : json(nullptr)},
          {"open", state.Open},
          {"yours", yours},
          {"code", record->Code}});
}

void ClassRoutes::hit(const httplib::Request& request, httplib::Response& response) {
  const auto now = Clock::now();
  if (!addresses_.take(AddressKey(addressOf(request)), now)) return refuse(response, 429, "rate");
  const auto record = classOf(request, response);
  if (!record) return;
  const auto hit = ParseLearnerHit(request.body);
  if (!hit) return refuse(response, 400, "body");
  if (!learners_.take(hit->Learner, now)) return refuse(response, 429, "rate");
  const auto click = lesson::TestClick(hit->Task, hit->X, hit->Y, hit->Span);
  if (!click || !click->Hit) return refuse(response, 422, "miss");
  std::int32_t yours = 0;
  switch (store_.AddHit(record->Id, hit->Learner, hit->Seq, hit->Task, click->P, yours, UnixNow())) {
    case AddResult::Added:
      changed();
      // The lesson's version with this hit in it: the teacher's view shows
      // the hit once it has drawn that version (the class's benchmark times
      // a click to its dot by it).
      return answer(response, 200,
                    {{"stored", true}, {"yours", yours}, {"version", store_.State(record->Id).Version}});
    case AddResult::Already: return answer(response, 200, {{"stored", false}, {"yours", yours}});
    case AddResult::OtherTask: return refuse(response, 409, "task");
    case AddResult::Paused: return refuse(response, 409, "paused");
    case AddResult::Full: return refuse(response, 409, "full");
    case AddResult::Closed: return refuse(response, 410, "closed");
  }
}

void ClassRoutes::open(const httplib::Request& request, httplib::Response& response) {
  if (!options_.board) return refuse(response, 404, "board");
  const auto now = Clock::now();
  const std::string address = AddressKey(addressOf(request));
  if (passMisses_.exhausted(address, now)) return refuse(response, 429, "rate");
  const std::string pass = ReadPass(options_.passFile, kMaxPass);
  if (pass.empty()) return refuse(response, 503, "pass");
  static constexpr std::string_view kBearer = "Bearer ";
  const std::string given = request.get_header_value("Authorization");
  if (!SameSecret(given.starts_with(kBearer) ? given.substr(kBearer.size()) : std::string(), pass) ||
      !given.starts_with(kBearer)) {
    passMisses_.take(address, now);
    refuse(response, 401, "pass");
    response.set_header("WWW-Authenticate", "Bearer");
    return;
  }
  if (!memberOf(request.body, nullptr)) return refuse(response, 400, "body");
  const std::string secret = NewSecret();
  if (secret.empty()) return refuse(response, 503, "random");
  const ClassRecord record = store_.OpenClass(HashSecret(secret), UnixNow());
  answer(response, 201, {{"code", record.Code}, {"key", secret}});
}

void ClassRoutes::teacherGet(const httplib::Request& request, httplib::Response& response,
                             const std::string& name) {
  const auto record = classOf(request, response);
  if (!record || !teacher(request, response, *record)) return;
  if (name == "state") {
    return answer(response, 200, stateJson(store_.State(record->Id), *record, joinAddress(request, *record)));
  }
  if (name == "events") return events(request, response, *record);
  if (name == "join\\.svg") {
    const auto svg = QrSvg(joinAddress(request, *record));
    if (!svg) return refuse(response, 500, "qr");
    noStore(response);
    return response.set_content(*svg, "image/svg+xml");
  }
  if (name == "view\\.png") {
    const auto bytes = png(record->Id);
    noStore(response);
    if (request.get_param_value("download") == "1")
      response.set_header("Content-Disposition", "attachment; filename=\"tanrelo-class.png\"");
    return response.set_content_provider(bytes->size(), "image/png",
                                         [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                           return sink.write(bytes->data() + offset, length);
                                         });
  }
  // points.csv
  const LessonState state = store_.State(record->Id);
  std::string csv = CsvField(state.Task ? lesson::TaskText(*state.Task) : std::string()) + "\r\norder,x,y\r\n";
  std::int64_t order = 0;
  for (const StoredHit& hit : store_.Hits(record->Id))
    csv += std::to_string(++order) + "," + Fixed2(hit.P.X) + "," + Fixed2(hit.P.Y) + "\r\n";
  noStore(response);
  response.set_header("Content-Disposition", "attachment; filename=\"tanrelo-class.csv\"");
  response.set_content(csv, "text/csv; charset=utf-8");
}

void ClassRoutes::action(const httplib::Request& request, httplib::Response& response, const std::string& name) {
  const auto record = classOf(request, response);
  if (!record || !teacher(request, response, *record)) return;
  const auto value = memberOf(request.body, name == "clear" || name == "close" ? nullptr
                                            : name == "reveal"                  ? "revealed"
                                            : name == "zoom"                    ? "span"
                                                                                : name.c_str());
  if (!value) return refuse(response, 400, "body");
  const ClassId id = record->Id;
  const std::int64_t now = UnixNow();
  // A closed class is kept to be read and saved; it changes no more.
  if (name != "close" && store_.State(id).Closed) return refuse(response, 410, "closed");
  if (name == "task") {
    if (value->is_null()) {
      store_.SetTask(id, std::nullopt, now);
    } else {
      const auto task = value->is_string() ? lesson::ParseTask(value->get<std::string>()) : std::nullopt;
      if (!task) return refuse(response, 400, "task");
      store_.SetTask(id, task, now);
    }
  } else if (name == "open" || name == "reveal") {
    if (!value->is_boolean()) return refuse(response, 400, "body");
    if (name == "open") store_.SetOpen(id, value->get<bool>(), now);
    else store_.SetRevealed(id, value->get<bool>(), now);
  } else if (name == "zoom") {
    if (!value->is_number_integer()) return refuse(response, 400, "span");
    const auto span = value->get<std::int64_t>();
    if (span < INT32_MIN || span > INT32_MAX || !lesson::IsZoomSpan(static_cast<std::int32_t>(span)))
      return refuse(response, 400, "span");
    store_.SetSpan(id, static_cast<std::int32_t>(span), now);
  } else if (name == "clear") {
    store_.Clear(id, now);
  } else {
    store_.Close(id, now);
  }
  changed();
  answer(response, 200, stateJson(store_.State(id), *record, joinAddress(request, *record)));
}

void ClassRoutes::events(const httplib::Request& request, httplib::Response& response, const ClassRecord& record) {
  const ClassId id = record.Id;
  {
    const std::scoped_lock hold(streamLock_);
    if (stopping_) return refuse(response, 503, "stopping");
    if (streams_ >= kStreams) return refuse(response, 503, "streams");
    if (streamsOf_[id] >= kStreamsPerClass) return refuse(response, 429, "streams");
    ++streams_;
    ++streamsOf_[id];
  }
  // The state last sent: any change of it is sent, the intake's included.
  struct Sent {
    std::optional<LessonState> state;
    Clock::time_point at = Clock::now();
  };
  auto sent = std::make_shared<Sent>();
  const std::string join = joinAddress(request, record);
  noStore(response);
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, sent, record, join](size_t, httplib::DataSink& sink) {
        std::unique_lock hold(streamLock_);
        for (;;) {
          if (stopping_) return false;
          const std::uint64_t seen = changes_;
          hold.unlock();
          const LessonState state = store_.State(record.Id);
          if (state != sent->state) {
            const std::string event = "data: " + stateJson(state, record, join).dump() + "\n\n";
            sent->state = state;
            sent->at = Clock::now();
            return sink.write(event.data(), event.size());
          }
          if (Clock::now() - sent->at >= kKeepAlive) {
            static constexpr std::string_view kStill = ": still here\n\n";
            sent->at = Clock::now();
            return sink.write(kStill.data(), kStill.size());
          }
          if (ClassServer::clientLeft()) return false;
          // Woken by a change or by stop(); each second, to see whether the
          // client has gone.
          hold.lock();
          wake_.wait_for(hold, std::chrono::seconds(1), [&] { return stopping_ || changes_ != seen; });
        }
      },
      [this, id](bool) {
        const std::scoped_lock hold(streamLock_);
        --streams_;
        if (--streamsOf_[id] == 0) streamsOf_.erase(id);
      });
}

std::shared_ptr<const std::string> ClassRoutes::png(ClassId id) {
  const std::scoped_lock hold(pictureLock_);
  // The state and the hits of one version: read again if a change came
  // between them.
  LessonState state = store_.State(id);
  Picture& picture = pictures_[id];
  if (picture.png && state.Version == picture.version) return picture.png;
  std::vector<StoredHit> hits;
  for (int tries = 0; tries < 3; ++tries) {
    hits = store_.Hits(id);
    const LessonState after = store_.State(id);
    if (after.Version == state.Version) break;
    state = after;
  }
  std::vector<TRealPoint> points;
  points.reserve(hits.size());
  for (const StoredHit& hit : hits) points.push_back(hit.P);
  picture.png =
      std::make_shared<const std::string>(EncodePng(DrawClassPicture(state.Task, state.Span, points, state.Revealed)));
  picture.version = state.Version;
  // Pictures of classes no view has asked for lately are dropped.
  if (pictures_.size() > 256) std::erase_if(pictures_, [&](const auto& p) { return p.first != id; });
  return picture.png;
}

}  // namespace tanrelo::server
