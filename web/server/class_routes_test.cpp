// The class's routes on a running server, asked through the library's
// client on loopback: every refusal leaves the lesson as it was, a hit sent
// twice is counted once, the teacher's stream follows the lesson, and a
// server killed in the middle of a class keeps every hit it answered.
#include "ClassRoutes.h"
#include "ClassServer.h"
#include "ClassStore.h"
#include "JoinCode.h"
#include "Secrets.h"

#include "exercise/ClassTask.h"
#include "exercise/Plane.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Declared so that posix_spawn can hand the test's own environment to the spawned server.
extern char** environ;

namespace tanrelo::server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Written exactly as TaskText prints it, because ParseTask refuses any text that does not print
// back the same.
constexpr const char* kTaskText = "foci -3,0 3,0 sum 10";
// A second, different task: it is a wrong task for the laptop's class and the own task of the
// second class.
constexpr const char* kOtherTaskText = "foci -2,0 2,0 sum 8";
// Lies inside IsZoomSpan's range of 4..36, so hits made at it pass the span check.
constexpr std::int32_t kSpan = 20;
// The laptop's class: the first the routes open in a fresh store.
constexpr ClassId kLaptop = 1;

// Pixel coordinates in the drawing area, as a hit's x and y carry them.
struct Pixel {
  std::int32_t X, Y;
};

// Pixels of the drawing area that are hits, and one that is a miss, for the
// task at kSpan: found with the test of the click itself.
struct Clicks {
  // Kept in row order, y outer. The tests index it by seq and sender, so SetUp needs at least 110
  // entries and the kill test 200.
  std::vector<Pixel> hits;
  // {-1, -1} means no miss was found. SetUp asserts that X is not negative.
  Pixel miss{-1, -1};
};

// Found once by a function-local static, whose initialisation C++ makes thread-safe, so the kill
// test's sender threads can read it. Every pixel of kDrawingArea is tested at kSpan: pixels
// TestClick gives nothing for are skipped, and the first miss met is kept. If the task text does
// not parse, the result is empty and SetUp fails.
const Clicks& clicks() {
  static const Clicks found = [] {
    Clicks c;
    const auto task = lesson::ParseTask(kTaskText);
    if (!task) return c;
    for (std::int32_t y = 0; y < kDrawingArea.ClientBottom; ++y)
      for (std::int32_t x = 0; x < kDrawingArea.ClientRight; ++x) {
        const auto test = lesson::TestClick(*task, x, y, kSpan);
        if (!test) continue;
        if (test->Hit) c.hits.push_back({x, y});
        else if (c.miss.X < 0) c.miss = {x, y};
      }
    return c;
  }();
  return found;
}

// n + 1 as 32 zero-padded lowercase hex digits, which IsLearnerId accepts. For example, n = 9
// gives 30 zeros followed by "0a". The buffer holds 33 bytes for the NUL.
std::string learnerId(int n) {
  char id[33];
  std::snprintf(id, sizeof(id), "%032x", n + 1);
  return id;
}

// The body is built as text, with the members in a fixed order and the pieces pasted in unescaped.
// Callers pass only hex ids, numbers and task texts, which need no escaping.
std::string hitBody(const std::string& learner, std::int64_t seq, Pixel p, const char* task = kTaskText,
                    std::int32_t span = kSpan) {
  return "{\"learner\":\"" + learner + "\",\"seq\":" + std::to_string(seq) + ",\"task\":\"" + task +
         "\",\"x\":" + std::to_string(p.X) + ",\"y\":" + std::to_string(p.Y) + ",\"span\":" + std::to_string(span) +
         "}";
}

// What a request may change: the state and every hit.
using HitKey = std::tuple<std::int64_t, std::string, std::int64_t, std::string, float, float>;
// A snapshot of the laptop's class. The defaulted == compares the state and every hit, so one
// changed field shows a request that changed the lesson.
struct Lesson {
  LessonState state;
  std::vector<HitKey> hits;
  bool operator==(const Lesson&) const = default;
};

// Always reads class kLaptop. The second class in the code-and-secret test is compared through its
// own State.
Lesson lessonOf(const ClassStore& store) {
  Lesson lesson{store.State(kLaptop), {}};
  for (const StoredHit& h : store.Hits(kLaptop)) lesson.hits.emplace_back(h.Order, h.Learner, h.Seq, h.Task, h.P.X, h.P.Y);
  return lesson;
}

// Runs a real ClassServer on a loopback port, with ClassRoutes over an in-memory store, on a
// thread of its own for each test.
class ClassRoutesTest : public ::testing::Test {
 public:
  // Order matters here: the store comes before the routes that use it, the routes are added before
  // bind, and run starts only after a successful bind.
  void SetUp() override {
    ASSERT_GE(clicks().hits.size(), 110u) << "too few hit pixels for the task";
    ASSERT_GE(clicks().miss.X, 0);
    folder = fs::temp_directory_path() / ("tanrelo-class-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string error;
    store = ClassStore::Open(":memory:", error);
    ASSERT_TRUE(store) << error;
    routes = std::make_unique<ClassRoutes>(*store, options());
    // A board has no laptop class. Otherwise the laptop's class must be the first one opened, with
    // id 1, and its code is kept for the tests.
    if (!options().board) {
      ASSERT_EQ(routes->laptopClass()->Id, kLaptop);
      code = routes->laptopClass()->Code;
    }
    ServerOptions serving;
    serving.folder = folder;
    // Port 0 lets the system choose a free port, which the tests read back through server->port().
    serving.port = 0;
    serving.timeout = 5s;
    server = std::make_unique<ClassServer>(serving);
    routes->addTo(*server);
    ASSERT_TRUE(server->bind(error)) << error;
    runner = std::thread([this] { server->run(); });
  }
  // A test may already have stopped the server and joined the runner itself, so joinable decides
  // whether this is still needed.
  void TearDown() override {
    if (runner.joinable()) {
      server->stop();
      runner.join();
    }
    fs::remove_all(folder);
  }
  // Laptop mode with the fixture's secret. BoardRoutesTest overrides this, and SetUp reads it
  // twice: once for the routes and once to decide whether a laptop class exists.
  virtual RoutesOptions options() const {
    RoutesOptions laptop;
    laptop.laptopSecret = secret;
    return laptop;
  }

  // A new client for each request, with a 5 s read timeout, so a stuck server fails the test
  // instead of hanging it.
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(5, 0);
    return c;
  }
  // The teacher's bearer header, carrying the fixture's secret.
  httplib::Headers teacher() const { return {{"Authorization", "Bearer " + secret}}; }

  // A learner's hit: no authorization, posted to the laptop's class without a code.
  httplib::Result hit(const std::string& body) { return client().Post("/class/hits", body, "application/json"); }
  // A teacher's action: posts the body with the teacher's header to the given path.
  httplib::Result act(const std::string& path, const std::string& body) {
    return client().Post(path.c_str(), teacher(), body, "application/json");
  }
  // The join address the server gives for a code.
  std::string join(const std::string& classCode) const {
    return "http://127.0.0.1:" + std::to_string(server->port()) + "/#class=" + classCode;
  }

  // A member initialiser, so it runs before SetUp, and options() can hand it to the routes.
  const std::string secret = ClassRoutes::NewSecret();
  std::string code;  // the laptop's class's
  fs::path folder;
  std::unique_ptr<ClassStore> store;
  std::unique_ptr<ClassRoutes> routes;
  std::unique_ptr<ClassServer> server;
  std::thread runner;
};

// Each row sets up a known lesson, sends one bad request, and expects both its status and an
// unchanged lesson. The second part then sends every teacher route a missing or wrong secret.
TEST_F(ClassRoutesTest, EveryBadRequestIsRefusedAndChangesNothing) {
  const auto task = *lesson::ParseTask(kTaskText);
  const auto& hits = clicks().hits;
  // A learner for each row, so that no row meets the rate of one learner.
  int learners = 200;
  // Each call gives a new id, so the order in which the table's rows are built decides which ids
  // they use.
  auto me = [&] { return learnerId(learners++); };
  // The learner whose 100 stored hits fill its quota in the "full" row.
  const std::string full = me();
  // A span the zoom bar cannot give.
  std::int32_t notZoom = 1;
  while (lesson::IsZoomSpan(notZoom)) ++notZoom;

  using Ask = std::function<httplib::Result(ClassRoutesTest&)>;
  // Captures the body by value, so the request can run later, against the fixture, once the row's
  // setup is done.
  auto post = [](std::string body) { return Ask([body](ClassRoutesTest& t) { return t.hit(body); }); };
  // Sends the body with the fixture's teacher header to the given path.
  auto teacherPost = [](std::string path, std::string body) {
    return Ask([path, body](ClassRoutesTest& t) { return t.act(path, body); });
  };
  // An empty key sends no Authorization header at all. A POST always sends "{}", which passes any
  // action's body check, so the refusal comes from the secret.
  auto noSecret = [](std::string path, const char* method, std::string key) {
    return Ask([path, method, key](ClassRoutesTest& t) {
      httplib::Headers headers;
      if (!key.empty()) headers.emplace("Authorization", key);
      // Only "GET" chooses Get; any other method text is sent as a POST.
      return std::string(method) == "GET" ? t.client().Get(path.c_str(), headers)
                                          : t.client().Post(path.c_str(), headers, "{}", "application/json");
    });
  };
  // A well-formed hit. The bad variants below cut off its closing brace and append a member.
  const std::string hitOk = hitBody(me(), 7, hits[0]);
  const std::string wrong = "Bearer " + std::string(32, '0');

  // Each row: a label for the trace, an optional change to the store made after the reset, the
  // request, and the status expected.
  const struct {
    const char* what;
    std::function<void(ClassStore&)> before;
    Ask ask;
    int status;
  } cases[] = {
      {"bad JSON", nullptr, post("{\"learner\":"), 400},
      {"extra member", nullptr, post(hitOk.substr(0, hitOk.size() - 1) + ",\"z\":1}"), 400},
      {"duplicate member", nullptr, post(hitOk.substr(0, hitOk.size() - 1) + ",\"seq\":8}"), 400},
      {"float coordinates", nullptr,
       post("{\"learner\":\"" + me() + "\",\"seq\":1,\"task\":\"" + kTaskText +
            "\",\"x\":10.5,\"y\":20,\"span\":20}"),
       400},
      {"not a learner id", nullptr, post(hitBody("ABC", 1, hits[0])), 400},
      {"pixel outside the area", nullptr, post(hitBody(me(), 1, {kDrawingArea.ClientRight, 10})), 422},
      {"pixel above the area", nullptr, post(hitBody(me(), 1, {10, -1})), 422},
      {"span not a zoom span", nullptr, post(hitBody(me(), 1, hits[0], kTaskText, notZoom)), 422},
      {"a miss", nullptr, post(hitBody(me(), 1, clicks().miss)), 422},
      {"other task", [](ClassStore& s) { s.SetTask(kLaptop, lesson::ParseTask(kOtherTaskText)); },
       post(hitBody(me(), 1, hits[0])), 409},
      {"paused", [](ClassStore& s) { s.SetOpen(kLaptop, false); }, post(hitBody(me(), 1, hits[0])), 409},
      {"full: the 101st hit",
       [&](ClassStore& s) {
         // Stores 100 hits for one learner, with seqs 1000 to 1099 and points (0, 0) to (9.9, 0).
         // The next hit from that learner is the 101st, and the row expects 409.
         std::int32_t yours = 0;
         for (int i = 0; i < 100; ++i)
           s.AddHit(kLaptop, full, 1000 + i, task, {static_cast<float>(i) / 10, 0}, yours);
       },
       post(hitBody(full, 1, hits[0])), 409},
      {"body over the cap", nullptr, post(hitBody(me(), 1, hits[0]) + std::string(600, ' ')), 413},
      {"GET on the hits", nullptr, [](ClassRoutesTest& t) { return t.client().Get("/class/hits"); }, 405},
      {"GET on an action", nullptr, [&](ClassRoutesTest& t) { return t.client().Get("/class/teacher/open", t.teacher()); },
       405},
      {"POST on the task", nullptr, [](ClassRoutesTest& t) { return t.client().Post("/class/task", "{}", "application/json"); },
       405},
      {"learner id in the task query", nullptr, [](ClassRoutesTest& t) { return t.client().Get("/class/task?learner=x"); },
       400},
      {"task text refused", nullptr, teacherPost("/class/teacher/task", R"({"task":"foci 0,0 0,0 sum 0"})"), 400},
      {"task not text", nullptr, teacherPost("/class/teacher/task", R"({"task":5})"), 400},
      {"open not a bool", nullptr, teacherPost("/class/teacher/open", R"({"open":1})"), 400},
      {"open twice", nullptr, teacherPost("/class/teacher/open", R"({"open":true,"open":false})"), 400},
      {"reveal with extra", nullptr, teacherPost("/class/teacher/reveal", R"({"revealed":true,"x":1})"), 400},
      {"zoom not a zoom span", nullptr,
       teacherPost("/class/teacher/zoom", "{\"span\":" + std::to_string(notZoom) + "}"), 400},
      {"zoom a float", nullptr, teacherPost("/class/teacher/zoom", R"({"span":20.0})"), 400},
      {"clear with a member", nullptr, teacherPost("/class/teacher/clear", R"({"all":true})"), 400},
      // The parser would stop at the NUL and take the first object alone.
      {"a NUL between two objects", nullptr,
       teacherPost("/class/teacher/open", std::string(R"({"open":false})") + '\0' + R"({"open":true})"), 400},
      {"a NUL inside a string", nullptr,
       teacherPost("/class/teacher/task", std::string(R"({"task":"foci -3,0 3,0 sum 10)") + '\0' + R"("})"), 400},
      {"close with a member", nullptr, teacherPost("/class/teacher/close", R"({"now":true})"), 400},
      {"an unknown code", nullptr,
       [](ClassRoutesTest& t) { return t.client().Get("/class/AAAAAA/task"); }, 404},
      {"a code of look-alikes", nullptr,
       [](ClassRoutesTest& t) { return t.client().Get("/class/O0I1L5/task"); }, 404},
      {"a hit for an unknown code", nullptr,
       [&](ClassRoutesTest& t) {
         // A well-formed hit sent to a class code that no class has.
         return t.client().Post("/class/AAAAAA/hits", hitBody(me(), 1, hits[0]), "application/json");
       },
       404},
      {"opening a class on a laptop", nullptr, teacherPost("/class/open", "{}"), 404},
      // A page of another site whose name points at this computer (DNS
      // rebinding) gets neither the key nor the teacher's routes.
      {"the laptop's key asked by another site's name", nullptr,
       [](ClassRoutesTest& t) { return t.client().Get("/class/laptop", {{"Host", "rebind.example:8080"}}); }, 403},
      {"a teacher's action by another site's name", nullptr,
       [](ClassRoutesTest& t) {
         // The right secret, with a Host header naming another site.
         httplib::Headers headers = t.teacher();
         headers.emplace("Host", "rebind.example:8080");
         return t.client().Post("/class/teacher/open", headers, R"({"open":false})", "application/json");
       },
       403},
      {"action body over its cap", nullptr,
       teacherPost("/class/teacher/open", "{\"open\":true" + std::string(2000, ' ') + "}"), 413},
  };
  // Gives each row's seed hit a seq of its own.
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row on a lesson of its own hit, so that "changes nothing" is seen.
    std::int32_t yours = 0;
    // Resets the lesson before every row: the task set, the class open, the hits cleared, and one
    // seed hit, so that the snapshot is never empty.
    store->SetTask(kLaptop, task);
    store->SetOpen(kLaptop, true);
    store->Clear(kLaptop);
    store->AddHit(kLaptop, learnerId(99), row++, task, {1, 2}, yours);
    // Runs after the reset, so a pause, another task or a full learner lasts for this row only.
    if (c.before) c.before(*store);
    const Lesson before = lessonOf(*store);
    const auto result = c.ask(*this);
    // A transport failure stops the test, since no status can be compared.
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status) << result->body;
    // Checked for every row, refused or not: the state and every hit must be as they were.
    EXPECT_TRUE(lessonOf(*store) == before);
    // The server's own refusals (of a method, of a length) are not the
    // class's answers.
    if (c.status != 413 && std::string_view(c.what) != "POST on the task") {
      EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");
    }
  }

  // No secret, or a wrong one, on every teacher route.
  const char* gets[] = {"/class/teacher/state", "/class/teacher/events", "/class/teacher/view.png",
                        "/class/teacher/points.csv", "/class/teacher/join.svg"};
  // Every teacher action. Five GET routes and six POST routes, times six keys, make 66 requests,
  // each expected to get 401.
  const char* posts[] = {"/class/teacher/task", "/class/teacher/open", "/class/teacher/reveal",
                         "/class/teacher/zoom", "/class/teacher/clear", "/class/teacher/close"};
  // No header, a wrong bearer, the secret with a character added, the secret with its first
  // character cut, the wrong scheme, and no scheme.
  const std::string keys[] = {"", wrong, "Bearer " + secret + "0", "Bearer " + secret.substr(1), "Basic " + secret,
                              secret};
  // Taken after the table's last row, so it holds that row's lesson.
  const Lesson before = lessonOf(*store);
  for (const std::string& key : keys) {
    for (const char* path : gets) {
      const auto result = noSecret(path, "GET", key)(*this);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, 401) << path << " with '" << key << "'";
    }
    for (const char* path : posts) {
      const auto result = noSecret(path, "POST", key)(*this);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, 401) << path << " with '" << key << "'";
    }
  }
  // None of the 66 refusals changed the lesson.
  EXPECT_TRUE(lessonOf(*store) == before);
}

TEST_F(ClassRoutesTest, FloodsAreRefusedAndChangeNothing) {
  // One learner: ten hits a second are taken, the eleventh is refused.
  store->SetTask(kLaptop, lesson::ParseTask(kTaskText));
  const std::string me = learnerId(1);
  // kLearnerHitsPerSecond different pixels with seqs from 0. Each must be stored, using up the
  // learner's allowance for the second.
  for (int seq = 0; seq < ClassRoutes::kLearnerHitsPerSecond; ++seq) {
    const auto result = hit(hitBody(me, seq, clicks().hits[static_cast<size_t>(seq)]));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
  }
  Lesson before = lessonOf(*store);
  // A new seq and a new pixel, so only the rate can explain the 429.
  auto result = hit(hitBody(me, 99, clicks().hits[50]));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 429);
  EXPECT_TRUE(lessonOf(*store) == before);

  // One address, many learners.
  int refused = 0;
  // Twice the address's allowance of task reads, each from a new learner, so only the per-address
  // count can refuse them.
  for (int n = 0; n < 2 * ClassRoutes::kAddressRequestsPerSecond; ++n) {
    result = client().Get(("/class/task?learner=" + learnerId(n)).c_str());
    ASSERT_TRUE(result);
    refused += result->status == 429;
  }
  // Only a lower bound is required on the number of refusals, not a fixed split between answered
  // and refused requests.
  EXPECT_GE(refused, ClassRoutes::kAddressRequestsPerSecond - ClassRoutes::kLearnerHitsPerSecond - 1);
  before = lessonOf(*store);
  // A learner never seen before is refused too, so the address limit covers hits as well as reads.
  result = hit(hitBody(learnerId(500), 0, clicks().hits[60]));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 429);
  EXPECT_TRUE(lessonOf(*store) == before);
}

TEST_F(ClassRoutesTest, AHitSentTwiceIsStoredOnceAndTheTeacherSeesIt) {
  const std::string me = learnerId(2);
  // A fresh class: open, no task yet, and nothing from this learner.
  auto result = client().Get(("/class/task?learner=" + me).c_str());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, R"({"code":")" + code + R"(","open":true,"task":null,"yours":0})");

  // The same learner, seq and pixel twice. The first is stored and answered with a version; the
  // second is answered without one. "yours" stays 1 both times.
  for (const bool stored : {true, false}) {
    result = hit(hitBody(me, 0, clicks().hits[3]));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // A hit stored now is answered with the lesson's version that holds it.
    EXPECT_EQ(result->body, stored ? "{\"stored\":true,\"version\":" + std::to_string(store->State(kLaptop).Version) +
                                         ",\"yours\":1}"
                                   : std::string("{\"stored\":false,\"yours\":1}"));
  }
  result = client().Get(("/class/task?learner=" + me).c_str());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "{\"code\":\"" + code + "\",\"open\":true,\"task\":\"" + kTaskText + "\",\"yours\":1}");
  // Another learner's count is its own.
  result = client().Get(("/class/task?learner=" + learnerId(3)).c_str());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "{\"code\":\"" + code + "\",\"open\":true,\"task\":\"" + kTaskText + "\",\"yours\":0}");

  result = client().Get("/class/teacher/state", teacher());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  // The expected body below is exact text, with members in alphabetical order, taking span and
  // version from the store.
  const auto state = store->State(kLaptop);
  EXPECT_EQ(state.Points, 1);
  EXPECT_EQ(state.Learners, 1);
  EXPECT_EQ(result->body, "{\"closed\":false,\"code\":\"" + code + "\",\"join\":\"" + join(code) +
                              "\",\"learners\":1,\"open\":true,\"points\":1,\"revealed\":false,\"span\":" +
                              std::to_string(state.Span) + ",\"task\":\"" + kTaskText +
                              "\",\"version\":" + std::to_string(state.Version) + "}");

  // The CSV's first line is the task in quotes, then a header row, then one row for each hit, all
  // with CRLF endings.
  result = client().Get("/class/teacher/points.csv", teacher());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->get_header_value("Content-Disposition"), "attachment; filename=\"tanrelo-class.csv\"");
  // The task in one quoted cell: a spreadsheet would split it at its commas.
  EXPECT_TRUE(result->body.starts_with("\"" + std::string(kTaskText) + "\"\r\norder,x,y\r\n1,")) << result->body;

  // The picture: a PNG, drawn once for a version.
  const auto png = client().Get("/class/teacher/view.png?download=1", teacher());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
  EXPECT_TRUE(png->body.starts_with("\x89PNG\r\n\x1a\n"));
  // Exactly one Cache-Control header, so none is added twice on this route.
  EXPECT_EQ(png->get_header_value_count("Cache-Control"), 1u);
  EXPECT_EQ(png->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(png->get_header_value("Content-Disposition"), "attachment; filename=\"tanrelo-class.png\"");
  EXPECT_EQ(client().Get("/class/teacher/view.png", teacher())->body, png->body);

  // The teacher's actions answer the state.
  result = act("/class/teacher/reveal", R"({"revealed":true})");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_TRUE(store->State(kLaptop).Revealed);
  EXPECT_NE(result->body.find("\"revealed\":true"), std::string::npos);
  // Revealing changes the picture, so the picture for the new version is different from the one
  // before.
  EXPECT_NE(client().Get("/class/teacher/view.png", teacher())->body, png->body);
  result = act("/class/teacher/clear", "{}");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(store->State(kLaptop).Points, 0);
  // A null task removes the class's task.
  result = act("/class/teacher/task", R"({"task":null})");
  ASSERT_TRUE(result);
  EXPECT_FALSE(store->State(kLaptop).Task);
}

// The teacher's stream, read on a thread of its own: each data line.
class Stream {
 public:
  // client_ is declared before reader_, so the client exists before the thread that uses it
  // starts.
  Stream(int port, const std::string& secret, std::string path = "/class/teacher/events") : client_("127.0.0.1", port) {
    client_.set_read_timeout(30, 0);
    reader_ = std::thread([this, secret, path] {
      // Blocks in Get until the stream ends, the server stops, or the destructor stops the client.
      // Each chunk goes to the receiver below.
      client_.Get(path.c_str(), {{"Authorization", "Bearer " + secret}},
                  [this](const char* data, size_t length) {
                    const std::scoped_lock hold(lock_);
                    text_.append(data, length);
                    // Splits complete events at each blank line and keeps the text after "data: "
                    // from those that start with it. Other events are dropped, and a partial event
                    // stays in text_ until the rest arrives.
                    for (size_t end; (end = text_.find("\n\n")) != std::string::npos; text_.erase(0, end + 2))
                      if (text_.starts_with("data: ")) events_.push_back(text_.substr(6, end - 6));
                    arrived_.notify_all();
                    return true;
                  });
      // Set after Get returns for any reason, so that waiters stop waiting on a stream that has
      // ended.
      const std::scoped_lock hold(lock_);
      ended_ = true;
      arrived_.notify_all();
    });
  }
  // Stopping the client first makes the blocked Get return, so join does not wait for the server.
  ~Stream() {
    client_.stop();
    reader_.join();
  }
  // Waits for the n-th event (from 1).
  std::optional<std::string> event(size_t n, std::chrono::milliseconds wait) {
    std::unique_lock hold(lock_);
    arrived_.wait_for(hold, wait, [&] { return events_.size() >= n || ended_; });
    if (events_.size() < n) return std::nullopt;
    return events_[n - 1];
  }
  bool ended(std::chrono::milliseconds wait) {
    std::unique_lock hold(lock_);
    return arrived_.wait_for(hold, wait, [&] { return ended_; });
  }

 private:
  httplib::Client client_;
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::string text_;
  std::vector<std::string> events_;
  bool ended_ = false;
};

// The first event is the state at connection, before any hit.
TEST_F(ClassRoutesTest, TheStreamDeliversAStateSoonAfterAHitAndEndsWithTheServer) {
  Stream stream(server->port(), secret);
  const auto first = stream.event(1, 5s);
  ASSERT_TRUE(first);
  EXPECT_NE(first->find("\"points\":0"), std::string::npos) << *first;

  const auto sent = std::chrono::steady_clock::now();
  const auto result = hit(hitBody(learnerId(4), 0, clicks().hits[5]));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200);
  const auto second = stream.event(2, 5s);
  // Timed from just before the post, so the 300 ms covers the request, the store and the push to
  // the stream.
  const auto took = std::chrono::steady_clock::now() - sent;
  ASSERT_TRUE(second);
  EXPECT_NE(second->find("\"points\":1"), std::string::npos) << *second;
  EXPECT_LT(took, 300ms);
  // A pause is a change the view shows, too.
  ASSERT_TRUE(act("/class/teacher/open", R"({"open":false})"));
  const auto third = stream.event(3, 5s);
  ASSERT_TRUE(third);
  EXPECT_NE(third->find("\"open\":false"), std::string::npos) << *third;

  // A stop is not held up by the open stream, and ends it.
  const auto stopping = std::chrono::steady_clock::now();
  server->stop();
  runner.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s);
  EXPECT_TRUE(stream.ended(5s));
}

TEST_F(ClassRoutesTest, StreamsAreBoundedForEachClass) {
  std::vector<std::unique_ptr<Stream>> streams;
  // Each stream's first event is awaited, so the server has taken every stream before the next one
  // is tried.
  for (int i = 0; i < ClassRoutes::kStreamsPerClass; ++i) {
    streams.push_back(std::make_unique<Stream>(server->port(), secret));
    ASSERT_TRUE(streams.back()->event(1, 5s));
  }
  auto result = client().Get("/class/teacher/events", teacher());
  ASSERT_TRUE(result);
  // One stream past kStreamsPerClass is refused, from the same address and with the same secret.
  EXPECT_EQ(result->status, 429);
  // Another class's teacher at the same address (a school's) is served.
  const std::string otherSecret = ClassRoutes::NewSecret();
  const ClassRecord other = store->OpenClass(HashSecret(otherSecret), 0);
  {
    // Its own class code and secret, and its own stream, which must be answered although the
    // laptop's class is full.
    Stream theirs(server->port(), otherSecret, "/class/" + other.Code + "/teacher/events");
    EXPECT_TRUE(theirs.event(1, 5s));
  }
  // One closed makes room for another, once the server sees it gone.
  streams.pop_back();
  bool opened = false;
  // Retries up to 30 times, 100 ms apart, since the server may count the closed stream for a
  // while. Each try's Stream is destroyed at the end of the loop body.
  for (int tries = 0; tries < 30 && !opened; ++tries) {
    std::this_thread::sleep_for(100ms);
    Stream again(server->port(), secret);
    opened = again.event(1, 3s).has_value();
  }
  EXPECT_TRUE(opened);
}

// The real server, killed in the middle of a class and started again on the
// same lesson file.
class RealServer {
 public:
  // EXPECT rather than ASSERT, since googletest's fatal assertions cannot be used in a
  // constructor.
  RealServer(const fs::path& folder, const fs::path& lesson) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's standard output goes to the pipe, and the child's copy of the read end is
    // closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // TANRELO_SERVER_PROGRAM is defined outside this file. The server gets the folder, port "0"
    // and the lesson file.
    const std::string program = TANRELO_SERVER_PROGRAM, dir = folder.string(), file = lesson.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(dir.c_str()),
                            const_cast<char*>("0"), const_cast<char*>("--lesson"),
                            const_cast<char*>(file.c_str()), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Its port, then the teacher's address.
    std::string lines;
    char c;
    while (std::count(lines.begin(), lines.end(), '\n') < 2 && ::read(out[0], &c, 1) == 1) lines += c;
    ::close(out[0]);
    // atoi reads the digits of the first line and stops at its newline.
    port_ = std::atoi(lines.c_str());
    const auto key = lines.find("&key=");
    // The 32 characters after "&key=" in the teacher's address. Without it the secret stays empty,
    // and the test's size check fails.
    if (key != std::string::npos) secret_ = lines.substr(key + 5, 32);
  }
  ~RealServer() { kill(SIGKILL); }
  // Waits for the process after the signal, then clears pid_, so a second kill or the destructor
  // does nothing.
  void kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  int port() const { return port_; }
  const std::string& secret() const { return secret_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  std::string secret_;
};

// Four senders post hits until the server is killed with SIGKILL. A second server on the same
// lesson file must then hold every hit that got a 200, and at most one unanswered hit per sender.
TEST(ClassServerKilled, KeepsEveryHitItAnsweredAndNoneTwice) {
  // Four senders with 40 seqs each use pixels 0 to 159.
  ASSERT_GE(clicks().hits.size(), 200u);
  const fs::path folder = fs::temp_directory_path() / ("tanrelo-class-kill-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "www");
  const fs::path lesson = folder / "lesson.sqlite3";

  struct Sent {
    std::string learner;
    std::int64_t seq;
    Pixel p;
  };
  // Only hits answered 200 are recorded, whether or not they were new.
  std::vector<Sent> answered;  // answered 200 stored
  std::atomic<int> inFlight{0};
  {
    RealServer first(folder / "www", lesson);
    ASSERT_GT(first.port(), 0);
    ASSERT_EQ(first.secret().size(), 32u);
    // Hits from a few senders at once, until the server is killed.
    std::mutex lock;
    std::atomic<bool> killed{false};
    std::vector<std::thread> senders;
    for (int s = 0; s < 4; ++s) {
      senders.emplace_back([&, s] {
        httplib::Client c("127.0.0.1", first.port());
        c.set_read_timeout(2, 0);
        for (std::int64_t seq = 0; !killed && seq < 40; ++seq) {
          // A new learner every 8 seqs: sender 1 at seq 17 is learnerId(10 + 50 + 2) =
          // learnerId(62). Learners of different senders never meet.
          const std::string learner = learnerId(10 + s * 50 + static_cast<int>(seq / 8));
          const Pixel p = clicks().hits[static_cast<size_t>(s * 40 + seq)];
          ++inFlight;
          const auto result = c.Post("/class/hits", hitBody(learner, seq, p), "application/json");
          if (result && result->status == 200) {
            const std::scoped_lock hold(lock);
            answered.push_back({learner, seq, p});
          }
          // Backs off after a 429, so the senders go on making hits instead of only being refused.
          if (result && result->status == 429) std::this_thread::sleep_for(30ms);
          --inFlight;
        }
      });
    }
    // Killed once some hits are stored, while the senders go on.
    for (int waited = 0; waited < 100; ++waited) {
      {
        const std::scoped_lock hold(lock);
        if (answered.size() >= 20) break;
      }
      std::this_thread::sleep_for(20ms);
    }
    first.kill(SIGKILL);
    // Set only after the kill, so the senders keep posting up to the moment the server dies.
    killed = true;
    for (auto& t : senders) t.join();
  }
  ASSERT_GE(answered.size(), 20u);

  // The same folder and lesson file. The new port and secret come from the new process's output.
  RealServer second(folder / "www", lesson);
  ASSERT_GT(second.port(), 0);
  httplib::Client c("127.0.0.1", second.port());
  auto state = c.Get("/class/teacher/state", {{"Authorization", "Bearer " + second.secret()}});
  ASSERT_TRUE(state);
  ASSERT_EQ(state->status, 200);
  // At most one hit a sender had in flight was stored without its answer.
  const auto points = std::atoi(state->body.substr(state->body.find("\"points\":") + 9).c_str());
  // Four senders, each with at most one hit in flight at the kill, allow up to 4 stored hits whose
  // answers never came.
  EXPECT_GE(points, static_cast<int>(answered.size()));
  EXPECT_LE(points, static_cast<int>(answered.size()) + 4);
  // Every hit answered is there: sent again, it is one the lesson has.
  for (const Sent& s : answered) {
    auto result = c.Post("/class/hits", hitBody(s.learner, s.seq, s.p), "application/json");
    // Retries a 429 up to 50 times, 50 ms apart, since these resends come quickly from one
    // address.
    for (int tries = 0; tries < 50 && result && result->status == 429; ++tries) {
      std::this_thread::sleep_for(50ms);
      result = c.Post("/class/hits", hitBody(s.learner, s.seq, s.p), "application/json");
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_NE(result->body.find("\"stored\":false"), std::string::npos) << s.learner << ' ' << s.seq;
  }
  state = c.Get("/class/teacher/state", {{"Authorization", "Bearer " + second.secret()}});
  ASSERT_TRUE(state);
  // The resends must not add a single point.
  EXPECT_EQ(std::atoi(state->body.substr(state->body.find("\"points\":") + 9).c_str()), points);
  // SIGTERM ends the second server the ordinary way. kill clears pid_, so the destructor's SIGKILL
  // is then skipped.
  second.kill(SIGTERM);
  fs::remove_all(folder);
}

// An IPv4 address, or an IPv6 one that wraps an IPv4 address, is its own key. Any other IPv6
// address is keyed by its first four groups, zero-padded, with "::/64". Text that is not an
// address is kept as it is.
TEST(AddressKey, CountsAnIPv6ClientByItsBlock) {
  const struct {
    const char* address;
    const char* key;
  } rows[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2::1", "2001:0db8:0001:0002::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:0db8:0001:0002::/64"},
      {"2001:db8:1:3::1", "2001:0db8:0001:0003::/64"},
      {"::1", "0000:0000:0000:0000::/64"},
      {"not an address", "not an address"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(AddressKey(row.address), row.key);
  }
}

// Every route of a class asked with another class's code or secret.
const char* const kTeacherGets[] = {"state", "events", "view.png", "points.csv", "join.svg"};
const char* const kTeacherPosts[] = {"task", "open", "reveal", "zoom", "clear", "close"};

// A valid body for each action, so a 401 can only come from the secret. The task is
// kOtherTaskText, and 36 is the upper zoom span.
std::string bodyOf(const std::string& action) {
  if (action == "task") return R"({"task":"foci -2,0 2,0 sum 8"})";
  if (action == "open") return R"({"open":false})";
  if (action == "reveal") return R"({"revealed":true})";
  if (action == "zoom") return R"({"span":36})";
  return "{}";
}

// Two classes, each with one hit. Every teacher route is asked with the other class's secret, then
// a learner and the teacher of the second class act on it alone.
TEST_F(ClassRoutesTest, AnotherClassesCodeAndSecretOpenNothing) {
  const std::string otherSecret = ClassRoutes::NewSecret();
  // The store keeps only the hash of the second class's secret; id 0 is given to OpenClass as its
  // second argument.
  const ClassRecord other = store->OpenClass(HashSecret(otherSecret), 0);
  std::int32_t yours = 0;
  ASSERT_EQ(store->AddHit(kLaptop, learnerId(1), 1, *lesson::ParseTask(kTaskText), {1, 2}, yours), AddResult::Added);
  ASSERT_EQ(store->AddHit(other.Id, learnerId(2), 1, *lesson::ParseTask(kOtherTaskText), {3, 4}, yours),
            AddResult::Added);
  // Both classes' state, so that a request touching either one shows.
  const auto both = [&] { return std::pair(lessonOf(*store), store->State(other.Id)); };
  const auto before = both();

  // [path prefix, secret]: each class's routes with the other's secret.
  const std::pair<std::string, std::string> wrong[] = {
      {"/class/", otherSecret},                 // the laptop's, without a code
      {"/class/" + code + "/", otherSecret},    // the laptop's, by its code
      {"/class/" + other.Code + "/", secret},   // the other's
  };
  // Three prefixes, times five GET routes and six POST routes, with the wrong secret on each, must
  // all be refused with 401.
  for (const auto& [prefix, key] : wrong) {
    const httplib::Headers headers{{"Authorization", "Bearer " + key}};
    for (const char* name : kTeacherGets) {
      const auto result = client().Get((prefix + "teacher/" + name).c_str(), headers);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, 401) << prefix << name;
    }
    for (const char* name : kTeacherPosts) {
      const auto result = client().Post((prefix + "teacher/" + name).c_str(), headers, bodyOf(name), "application/json");
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, 401) << prefix << name;
    }
  }
  EXPECT_TRUE(both() == before);

  // A learner of the other class reaches the other class only.
  const auto task = client().Get(("/class/" + other.Code + "/task?learner=" + learnerId(2)).c_str());
  ASSERT_TRUE(task);
  EXPECT_EQ(task->body, "{\"code\":\"" + other.Code + "\",\"open\":true,\"task\":\"" + kOtherTaskText +
                            "\",\"yours\":1}");
  const auto otherTask = lesson::ParseTask(kOtherTaskText);
  Pixel there{-1, -1};
  // The first hit pixel for the other task, searched in row order at kSpan.
  for (std::int32_t y = 0; y < kDrawingArea.ClientBottom && there.X < 0; ++y)
    for (std::int32_t x = 0; x < kDrawingArea.ClientRight && there.X < 0; ++x)
      if (const auto t = lesson::TestClick(*otherTask, x, y, kSpan); t && t->Hit) there = {x, y};
  // learnerId(1) already has a hit in the laptop's class; here it is stored as a new one in the
  // other class, which reaches 2 points.
  const auto sent = client().Post(("/class/" + other.Code + "/hits").c_str(),
                                  hitBody(learnerId(1), 1, there, kOtherTaskText), "application/json");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, 200) << sent->body;
  EXPECT_TRUE(lessonOf(*store) == before.first);
  EXPECT_EQ(store->State(other.Id).Points, 2);

  // And its own secret does what it says, on its own class only.
  const auto closed = client().Post(("/class/" + other.Code + "/teacher/close").c_str(),
                                    {{"Authorization", "Bearer " + otherSecret}}, "{}", "application/json");
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->status, 200);
  EXPECT_NE(closed->body.find("\"closed\":true"), std::string::npos);
  EXPECT_TRUE(lessonOf(*store) == before.first);
  // A closed class refuses both hits and task reads with 410.
  const auto late = client().Post(("/class/" + other.Code + "/hits").c_str(),
                                  hitBody(learnerId(3), 1, there, kOtherTaskText), "application/json");
  ASSERT_TRUE(late);
  EXPECT_EQ(late->status, 410);
  const auto gone = client().Get(("/class/" + other.Code + "/task").c_str());
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 410);
  // Its teacher may still save it, and changes it no more.
  const auto csv = client().Get(("/class/" + other.Code + "/teacher/points.csv").c_str(),
                                {{"Authorization", "Bearer " + otherSecret}});
  ASSERT_TRUE(csv);
  EXPECT_EQ(csv->status, 200);
  EXPECT_EQ(std::count(csv->body.begin(), csv->body.end(), '\n'), 4);
  // A closed class refuses the teacher's changes with 410 too.
  const auto paused = client().Post(("/class/" + other.Code + "/teacher/open").c_str(),
                                    {{"Authorization", "Bearer " + otherSecret}}, bodyOf("open"), "application/json");
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->status, 410);
}

TEST_F(ClassRoutesTest, TheJoinCodesQrCodeIsAnSvgForTheTeacher) {
  const auto svg = client().Get(("/class/" + code + "/teacher/join.svg").c_str(), teacher());
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->status, 200);
  EXPECT_EQ(svg->get_header_value("Content-Type"), "image/svg+xml");
  EXPECT_TRUE(svg->body.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ")) << svg->body;
  // In laptop mode, /class/laptop answers the class code and the teacher's key without an
  // authorization header.
  const auto laptopKey = client().Get("/class/laptop");
  ASSERT_TRUE(laptopKey);
  EXPECT_EQ(laptopKey->body, "{\"code\":\"" + code + "\",\"key\":\"" + secret + "\"}");
}

// A board's service: classes opened with the teacher pass, and addresses
// behind the proxy.
class BoardRoutesTest : public ClassRoutesTest {
 public:
  // The pass file must exist before the base SetUp, which builds the routes from options().
  void SetUp() override {
    passFile = fs::temp_directory_path() / ("tanrelo-pass-" + std::to_string(::getpid()));
    setPass("correct horse\n");
    ClassRoutesTest::SetUp();
  }
  void TearDown() override {
    ClassRoutesTest::TearDown();
    fs::remove(passFile);
  }
  RoutesOptions options() const override {
    RoutesOptions board;
    board.board = true;
    board.passFile = passFile;
    board.trustedProxies = {"127.0.0.1"};
    return board;
  }
  // Truncates, so a shorter pass leaves nothing of the old one behind.
  void setPass(const std::string& pass) const { std::ofstream(passFile, std::ios::trunc) << pass; }
  httplib::Result open(const std::string& pass, const std::string& from = "") {
    httplib::Headers headers{{"Authorization", "Bearer " + pass}};
    // Without a from, the peer's own address counts.
    if (!from.empty()) headers.emplace("X-Real-IP", from);
    return client().Post("/class/open", headers, "{}", "application/json");
  }
  fs::path passFile;
};

TEST_F(BoardRoutesTest, TeachersWithThePassOpenClassesAndThePassCanChange) {
  // A board has no laptop class, and a task read without a code is refused with the reason "code".
  EXPECT_FALSE(routes->laptopClass());
  // No class without a code.
  auto result = client().Get("/class/task");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 404);
  EXPECT_EQ(result->body, R"({"refused":"code"})");

  // The file is read again for each open. A trailing newline or CRLF is not part of the pass, the
  // pass is compared with its case, and an empty or absent file is refused with 503.
  const struct {
    const char* what;
    std::string file;   // the pass file's text, or "-" for no file
    std::string given;  // the bearer's text
    int status;
  } rows[] = {
      {"the pass", "correct horse\n", "correct horse", 201},
      {"a wrong pass", "correct horse\n", "correct hors", 401},
      {"no pass given", "correct horse\n", "", 401},
      {"the pass in another case", "correct horse\n", "Correct horse", 401},
      {"a changed pass: the old one", "battery staple\r\n", "correct horse", 401},
      {"a changed pass: the new one", "battery staple\r\n", "battery staple", 201},
      {"an empty file", "\n", "", 503},
      {"no file", "-", "battery staple", 503},
  };
  // The two rows that open a class must get two different codes.
  std::set<std::string> codes;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.file == "-") fs::remove(passFile);
    else setPass(row.file);
    result = open(row.given);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, row.status) << result->body;
    if (row.status != 201) continue;
    const auto opened = nlohmann::json::parse(result->body);
    const std::string newCode = opened.at("code"), key = opened.at("key");
    EXPECT_TRUE(IsJoinCode(newCode)) << newCode;
    EXPECT_EQ(key.size(), 32u);
    codes.insert(newCode);
    // Each new class must answer its own state to the key it was opened with.
    const auto state = client().Get(("/class/" + newCode + "/teacher/state").c_str(),
                                    {{"Authorization", "Bearer " + key}});
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, 200);
    EXPECT_NE(state->body.find("\"code\":\"" + newCode + "\""), std::string::npos);
  }
  EXPECT_EQ(codes.size(), 2u);
}

TEST_F(BoardRoutesTest, AnAddressThatKeepsMissingIsThrottledAndTheProxysWordIsItsAddress) {
  const auto opened = open("correct horse");
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->status, 201);
  const std::string real = nlohmann::json::parse(opened->body).at("code");
  const auto ask = [&](const std::string& path, const std::string& from) {
    return client().Get(path.c_str(), {{"X-Real-IP", from}});
  };
  // Wrong codes from one address, as the proxy names it (the library's
  // client speaks from 127.0.0.1, the trusted proxy here).
  // An address that joined the class before it missed.
  ASSERT_EQ(ask("/class/" + real + "/task", "192.0.2.9")->status, 200);
  // Each of the two addresses uses up its kMissesPerHour misses with a code no class has.
  for (const char* from : {"192.0.2.7", "192.0.2.9"}) {
    for (int n = 0; n < ClassRoutes::kMissesPerHour; ++n) {
      const auto result = ask("/class/AAAAAA/task", from);
      ASSERT_TRUE(result);
      ASSERT_EQ(result->status, 404) << from << ' ' << n;
    }
  }
  // The one that had joined still reaches its class, and no other code.
  EXPECT_EQ(ask("/class/" + real + "/task", "192.0.2.9")->status, 200);
  // Its misses are used up, so a wrong code is now refused with 429 instead of 404.
  EXPECT_EQ(ask("/class/AAAAAA/task", "192.0.2.9")->status, 429);
  // An IPv6 client is counted by its /64: a new address in it is no new
  // client.
  for (int n = 0; n < ClassRoutes::kMissesPerHour; ++n) {
    const auto result = ask("/class/AAAAAA/task", "2001:db8:1:2::" + std::to_string(n + 1));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 404) << n;
  }
  // A new address in the same /64 is refused even with the right code, while the next /64 is
  // answered.
  EXPECT_EQ(ask("/class/" + real + "/task", "2001:db8:1:2:ffff::1")->status, 429);
  EXPECT_EQ(ask("/class/" + real + "/task", "2001:db8:1:3::1")->status, 200);
  // Now even the right code is refused from that address, while another
  // address goes on.
  for (const std::string& path : {"/class/" + real + "/task", std::string("/class/AAAAAA/task")}) {
    const auto result = ask(path, "192.0.2.7");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 429) << path;
  }
  // Pupils' typos do not keep a teacher at the same address from opening
  // a class; wrong passes are counted apart.
  const auto pass = open("correct horse", "192.0.2.7");
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->status, 201);
  // kPassMissesPerHour wrong passes from one address. After them, even the right pass is refused.
  for (int n = 0; n < ClassRoutes::kPassMissesPerHour; ++n) {
    const auto wrong = open("correct h0rse", "192.0.2.8");
    ASSERT_TRUE(wrong);
    ASSERT_EQ(wrong->status, 401) << n;
  }
  const auto locked = open("correct horse", "192.0.2.8");
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->status, 429);
  // An address that has missed nothing is still served.
  const auto fine = ask("/class/" + real + "/task", "198.51.100.1");
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->status, 200);
  // A header that is no address is not believed: the peer's own address
  // counts, and it has not missed.
  const auto odd = ask("/class/" + real + "/task", "192.0.2.7, 10.0.0.1");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->status, 200);
}

TEST_F(ClassRoutesTest, AClientThatNamesItsOwnAddressIsNotBelieved) {
  // No trusted proxy here: the header is anyone's to send, so every miss
  // counts against the peer, whatever it says.
  int refused = 0;
  // Every request names a different address, but all come from one peer. Only some of the last 5
  // requests need to be refused, and at least 5 refusals are expected.
  for (int n = 0; n < ClassRoutes::kMissesPerHour + 5; ++n) {
    const auto result = client().Get("/class/AAAAAA/task", {{"X-Real-IP", "192.0.2." + std::to_string(n)}});
    ASSERT_TRUE(result);
    refused += result->status == 429;
  }
  EXPECT_GE(refused, 5);
}

}  // namespace
}  // namespace tanrelo::server
