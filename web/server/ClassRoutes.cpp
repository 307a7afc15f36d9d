#include "ClassRoutes.h"

#include "LearnerRequest.h"
#include "Png.h"
#include "exercise/ClassTask.h"
#include "exercise/Fixed2.h"
#include "picture/ClassPicture.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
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

json stateJson(const LessonState& state) {
  return {{"task", state.Task ? json(lesson::TaskText(*state.Task)) : json(nullptr)},
          {"open", state.Open},
          {"revealed", state.Revealed},
          {"span", state.Span},
          {"learners", state.Learners},
          {"points", state.Points},
          {"version", state.Version}};
}

// A teacher's action body: one JSON object with exactly the one member
// named, each member once; none otherwise.
std::optional<json> memberOf(const std::string& body, const char* name) {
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

bool RateLimit::take(const std::string& source, Clock::time_point now) {
  const std::scoped_lock hold(lock_);
  // Sources idle for a second are forgotten, so that random learner ids do
  // not pile up.
  if (windows_.size() > 4096) {
    std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= std::chrono::seconds(1); });
  }
  Window& window = windows_[source];
  if (window.count == 0 || now - window.start >= std::chrono::seconds(1)) {
    window.start = now;
    window.count = 0;
  }
  return ++window.count <= perSecond_;
}

std::string ClassRoutes::NewSecret() {
  std::array<unsigned char, 16> bits{};
  if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string secret;
  for (const unsigned char byte : bits) {
    secret += kHex[byte >> 4];
    secret += kHex[byte & 15];
  }
  return secret;
}

ClassRoutes::ClassRoutes(ClassStore& store, std::string secret) : store_(store), secret_(std::move(secret)) {}

ClassRoutes::~ClassRoutes() { stop(); }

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

bool ClassRoutes::teacher(const httplib::Request& request, httplib::Response& response) const {
  static constexpr std::string_view kBearer = "Bearer ";
  const std::string given = request.get_header_value("Authorization");
  const bool known = !secret_.empty() && given.size() == kBearer.size() + secret_.size() &&
                     given.starts_with(kBearer) &&
                     CRYPTO_memcmp(given.data() + kBearer.size(), secret_.data(), secret_.size()) == 0;
  if (!known) {
    refuse(response, 401, "secret");
    response.set_header("WWW-Authenticate", "Bearer");
  }
  return known;
}

void ClassRoutes::addTo(ClassServer& server) {
  server.onStop([this] { stop(); });

  server.route("/class/task", [this](const httplib::Request& q, httplib::Response& a) { task(q, a); });
  server.routePost("/class/hits", [this](const httplib::Request& q, httplib::Response& a) { hit(q, a); },
                   kMaxLearnerBody);

  server.route("/class/teacher/state", [this](const httplib::Request& q, httplib::Response& a) {
    if (teacher(q, a)) answer(a, 200, stateJson(store_.State()));
  });
  server.route("/class/teacher/events", [this](const httplib::Request& q, httplib::Response& a) { events(q, a); });
  server.route("/class/teacher/view\\.png", [this](const httplib::Request& q, httplib::Response& a) {
    if (!teacher(q, a)) return;
    const auto bytes = png();
    noStore(a);
    if (q.get_param_value("download") == "1")
      a.set_header("Content-Disposition", "attachment; filename=\"tanrelo-class.png\"");
    a.set_content_provider(bytes->size(), "image/png", [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
      return sink.write(bytes->data() + offset, length);
    });
  });
  server.route("/class/teacher/points\\.csv", [this](const httplib::Request& q, httplib::Response& a) {
    if (!teacher(q, a)) return;
    const LessonState state = store_.State();
    std::string csv = (state.Task ? lesson::TaskText(*state.Task) : std::string()) + "\r\norder,x,y\r\n";
    std::int64_t order = 0;
    for (const StoredHit& hit : store_.Hits())
      csv += std::to_string(++order) + "," + Fixed2(hit.P.X) + "," + Fixed2(hit.P.Y) + "\r\n";
    noStore(a);
    a.set_header("Content-Disposition", "attachment; filename=\"tanrelo-class.csv\"");
    a.set_content(csv, "text/csv; charset=utf-8");
  });

  for (const char* name : {"task", "open", "reveal", "zoom", "clear"}) {
    server.routePost(std::string("/class/teacher/") + name,
                     [this, name = std::string(name)](const httplib::Request& q, httplib::Response& a) {
                       action(q, a, name);
                     },
                     kMaxTeacherBody);
  }
  // The POST routes asked with GET.
  server.route("/class/(hits|teacher/(task|open|reveal|zoom|clear))", [](const httplib::Request&,
                                                                        httplib::Response& a) {
    refuse(a, 405, "method");
    a.set_header("Allow", "POST");
  });
}

void ClassRoutes::task(const httplib::Request& request, httplib::Response& response) {
  if (!addresses_.take(request.remote_addr, Clock::now())) return refuse(response, 429, "rate");
  std::int32_t yours = 0;
  if (request.has_param("learner")) {
    const std::string learner = request.get_param_value("learner");
    if (!IsLearnerId(learner)) return refuse(response, 400, "learner");
    yours = store_.HitsOf(learner);
  }
  const LessonState state = store_.State();
  answer(response, 200,
         {{"task", state.Task ? json(lesson::TaskText(*state.Task)) : json(nullptr)},
          {"open", state.Open},
          {"yours", yours}});
}

void ClassRoutes::hit(const httplib::Request& request, httplib::Response& response) {
  const auto now = Clock::now();
  if (!addresses_.take(request.remote_addr, now)) return refuse(response, 429, "rate");
  const auto hit = ParseLearnerHit(request.body);
  if (!hit) return refuse(response, 400, "body");
  if (!learners_.take(hit->Learner, now)) return refuse(response, 429, "rate");
  const auto click = lesson::TestClick(hit->Task, hit->X, hit->Y, hit->Span);
  if (!click || !click->Hit) return refuse(response, 422, "miss");
  std::int32_t yours = 0;
  switch (store_.AddHit(hit->Learner, hit->Seq, hit->Task, click->P, yours)) {
    case AddResult::Added:
      changed();
      return answer(response, 200, {{"stored", true}, {"yours", yours}});
    case AddResult::Already: return answer(response, 200, {{"stored", false}, {"yours", yours}});
    case AddResult::OtherTask: return refuse(response, 409, "task");
    case AddResult::Paused: return refuse(response, 409, "paused");
    case AddResult::Full: return refuse(response, 409, "full");
  }
}

void ClassRoutes::action(const httplib::Request& request, httplib::Response& response, const std::string& name) {
  if (!teacher(request, response)) return;
  const auto value = memberOf(request.body, name == "clear"    ? nullptr
                                            : name == "reveal" ? "revealed"
                                            : name == "zoom"   ? "span"
                                                               : name.c_str());
  if (!value) return refuse(response, 400, "body");
  if (name == "task") {
    if (value->is_null()) {
      store_.SetTask(std::nullopt);
    } else {
      const auto task = value->is_string() ? lesson::ParseTask(value->get<std::string>()) : std::nullopt;
      if (!task) return refuse(response, 400, "task");
      store_.SetTask(task);
    }
  } else if (name == "open" || name == "reveal") {
    if (!value->is_boolean()) return refuse(response, 400, "body");
    if (name == "open") store_.SetOpen(value->get<bool>());
    else store_.SetRevealed(value->get<bool>());
  } else if (name == "zoom") {
    if (!value->is_number_integer()) return refuse(response, 400, "span");
    const auto span = value->get<std::int64_t>();
    if (span < INT32_MIN || span > INT32_MAX || !lesson::IsZoomSpan(static_cast<std::int32_t>(span)))
      return refuse(response, 400, "span");
    store_.SetSpan(static_cast<std::int32_t>(span));
  } else {
    store_.Clear();
  }
  changed();
  answer(response, 200, stateJson(store_.State()));
}

void ClassRoutes::events(const httplib::Request& request, httplib::Response& response) {
  if (!teacher(request, response)) return;
  const std::string address = request.remote_addr;
  {
    const std::scoped_lock hold(streamLock_);
    if (stopping_) return refuse(response, 503, "stopping");
    if (streams_ >= kStreams) return refuse(response, 503, "streams");
    if (streamsFrom_[address] >= kStreamsPerAddress) return refuse(response, 429, "streams");
    ++streams_;
    ++streamsFrom_[address];
  }
  // The state last sent: any change of it is sent, the intake's included.
  struct Sent {
    std::optional<LessonState> state;
    Clock::time_point at = Clock::now();
  };
  auto sent = std::make_shared<Sent>();
  noStore(response);
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, sent](size_t, httplib::DataSink& sink) {
        std::unique_lock hold(streamLock_);
        for (;;) {
          if (stopping_) return false;
          const std::uint64_t seen = changes_;
          hold.unlock();
          const LessonState state = store_.State();
          if (state != sent->state) {
            const std::string event = "data: " + stateJson(state).dump() + "\n\n";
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
      [this, address](bool) {
        const std::scoped_lock hold(streamLock_);
        --streams_;
        if (--streamsFrom_[address] == 0) streamsFrom_.erase(address);
      });
}

std::shared_ptr<const std::string> ClassRoutes::png() {
  const std::scoped_lock hold(pictureLock_);
  // The state and the hits of one version: read again if a change came
  // between them.
  LessonState state = store_.State();
  if (picture_ && state.Version == pictureVersion_) return picture_;
  std::vector<StoredHit> hits;
  for (int tries = 0; tries < 3; ++tries) {
    hits = store_.Hits();
    const LessonState after = store_.State();
    if (after.Version == state.Version) break;
    state = after;
  }
  std::vector<TRealPoint> points;
  points.reserve(hits.size());
  for (const StoredHit& hit : hits) points.push_back(hit.P);
  picture_ = std::make_shared<const std::string>(EncodePng(DrawClassPicture(state.Task, state.Span, points, state.Revealed)));
  pictureVersion_ = state.Version;
  return picture_;
}

}  // namespace tanrelo::server
