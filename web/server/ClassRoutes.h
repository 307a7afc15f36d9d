// The classes' routes on the class server: the learners' task and hits, and
// each teacher's view (its state, its actions, its picture, its points, its
// join code's QR code and its live stream), all kept in the lessons' store
// (ClassStore). The requests and their answers are those of
// docs/class-server.md.
//
// A class is found by its join code in the path (/class/CODE/...). On a
// teacher's laptop the server holds one class of its own, opened at start,
// which the routes without a code serve too, so that learners type only the
// laptop's address. On a board's service classes are opened by teachers who
// know the board's teacher pass.
//
// Each class's teacher is told apart by a secret of 128 random bits, made
// when the class is opened and kept only as its hash; every teacher request
// carries it as `Authorization: Bearer SECRET`.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClassServer.h"
#include "ClassStore.h"

namespace tanrelo::server {

// The key an address is counted by: an IPv4 address as it is (also one
// written as IPv6, ::ffff:a.b.c.d), an IPv6 address by its /64, the block
// one network's devices, or one client, can take addresses from at will.
std::string AddressKey(const std::string& address);

// Requests from one source (a learner, an address) counted over a window of
// time; more than the limit in one window are refused. At most kSources
// are held: beyond that, a new source is refused until old ones are
// forgotten (forgetOld, or once a second when full), so that a flood of
// sources costs no more memory and no more time a request.
class RateLimit {
 public:
  static constexpr std::size_t kSources = 100000;
  explicit RateLimit(int perWindow, std::chrono::seconds window = std::chrono::seconds(1))
      : perWindow_(perWindow), window_(window) {}
  // Counts one request from `source` at `now`; false when it is one too many.
  bool take(const std::string& source, std::chrono::steady_clock::time_point now);
  // Whether `source` has used up its window, without counting.
  bool exhausted(const std::string& source, std::chrono::steady_clock::time_point now);
  // Forgets the sources whose window has passed, so that no address is held
  // longer than one window.
  void forgetOld(std::chrono::steady_clock::time_point now);

 private:
  struct Window {
    std::chrono::steady_clock::time_point start;
    int count = 0;
  };
  int perWindow_;
  std::chrono::seconds window_;
  std::mutex lock_;
  std::map<std::string, Window> windows_;
  std::chrono::steady_clock::time_point pruned_{};
};

struct RoutesOptions {
  // A board's service: no class of its own; teachers open classes with the
  // pass in passFile. Otherwise a laptop: one class, opened (or taken up
  // again) at start, whose teacher's secret is laptopSecret.
  bool board = false;
  std::filesystem::path passFile;
  std::string laptopSecret;
  // On a laptop, the teacher's routes answer other computers too (by
  // default only this one).
  bool teacherAnywhere = false;
  // The proxies whose X-Real-IP and X-Forwarded-Proto are believed.
  std::vector<std::string> trustedProxies;
  // The origin learners open (https://tanrelo.example.jp); empty: the
  // request's own Host.
  std::string publicUrl;
  // A class with no change for idleTime closes; a closed class is deleted
  // keepTime after it closed. The sweep that does both runs every
  // sweepEvery.
  std::chrono::seconds idleTime = std::chrono::hours(6);
  std::chrono::seconds keepTime = std::chrono::hours(24 * 14);
  std::chrono::seconds sweepEvery = std::chrono::minutes(1);
};

class ClassRoutes {
 public:
  // Hits a learner may send a second, and requests an address may make a
  // second to the learners' routes: a whole school behind one address, each
  // page asking for its class's task every 3 s, stays below it (1,000
  // learners ask about 330 times a second).
  static constexpr int kLearnerHitsPerSecond = 10;
  static constexpr int kAddressRequestsPerSecond = 500;
  // Wrong join codes an address may try in an hour; beyond that it may ask
  // only for the classes it has joined before, and other codes are refused
  // (429) until the hour has passed. A whole school behind one address,
  // mistyping now and then, stays below it, and one pupil who types wrong
  // codes on purpose stops no class that runs. Wrong teacher passes are
  // counted apart, so that pupils' typos never keep their teachers from
  // opening a class; the pass itself should be long and random.
  static constexpr int kMissesPerHour = 300;
  static constexpr int kPassMissesPerHour = 60;
  // The classes an address has joined, remembered for the hour after.
  static constexpr std::size_t kJoinedPerAddress = 64;
  // Live streams open at once, and for one class (a teacher with a view
  // or two open; the teachers of one school share an address, so the bound
  // is not by address).
  static constexpr int kStreams = 128;
  static constexpr int kStreamsPerClass = 8;
  // The longest body of a teacher's action.
  static constexpr size_t kMaxTeacherBody = 1024;
  // The longest teacher pass read from its file.
  static constexpr size_t kMaxPass = 4096;
  // How often an idle stream says it is still there.
  static constexpr std::chrono::seconds kKeepAlive{15};

  // A new secret: 32 lowercase hex digits from the system's random source.
  // Empty when that source fails.
  static std::string NewSecret();

  // Throws std::runtime_error when the laptop's class cannot be opened.
  ClassRoutes(ClassStore& store, RoutesOptions options);
  ~ClassRoutes();
  ClassRoutes(const ClassRoutes&) = delete;
  ClassRoutes& operator=(const ClassRoutes&) = delete;

  // The laptop's class (none on a board's service).
  std::optional<ClassRecord> laptopClass() const { return laptop_; }

  // Adds the routes under /class/ to the server, starts the sweep of idle
  // and old classes, and ends both when the server stops. Before the server
  // runs.
  void addTo(ClassServer& server);

  // Ends the live streams and the sweep, and refuses new streams.
  void stop();

  // Runs the sweep once now (the sweep thread calls it on its schedule).
  Swept sweep();

 private:
  struct Found;
  std::string addressOf(const httplib::Request& request) const;
  std::optional<ClassRecord> classOf(const httplib::Request& request, httplib::Response& response);
  bool teacher(const httplib::Request& request, httplib::Response& response, const ClassRecord& record) const;
  std::string joinAddress(const httplib::Request& request, const ClassRecord& record) const;
  void changed();
  std::shared_ptr<const std::string> png(ClassId id);

  void task(const httplib::Request& request, httplib::Response& response);
  void hit(const httplib::Request& request, httplib::Response& response);
  void open(const httplib::Request& request, httplib::Response& response);
  void laptopKey(const httplib::Request& request, httplib::Response& response);
  void teacherGet(const httplib::Request& request, httplib::Response& response, const std::string& name);
  void events(const httplib::Request& request, httplib::Response& response, const ClassRecord& record);
  void action(const httplib::Request& request, httplib::Response& response, const std::string& name);

  ClassStore& store_;
  const RoutesOptions options_;
  std::optional<ClassRecord> laptop_;
  RateLimit learners_{kLearnerHitsPerSecond};
  RateLimit addresses_{kAddressRequestsPerSecond};
  RateLimit misses_{kMissesPerHour, std::chrono::hours(1)};
  RateLimit passMisses_{kPassMissesPerHour, std::chrono::hours(1)};
  // The codes each address has joined lately, and when it last joined one.
  struct Joined {
    std::chrono::steady_clock::time_point last;
    std::vector<std::string> codes;
  };
  std::mutex joinedLock_;
  std::map<std::string, Joined> joined_;
  bool hasJoined(const std::string& address, const std::string& code);
  void rememberJoined(const std::string& address, const std::string& code);

  // The streams: woken when a lesson changes or the server stops.
  std::mutex streamLock_;
  std::condition_variable wake_;
  std::uint64_t changes_ = 0;
  bool stopping_ = false;
  int streams_ = 0;
  std::map<ClassId, int> streamsOf_;

  // The sweep's thread, woken early by stop().
  std::thread sweeper_;

  // The picture of the last version drawn, for each class asked.
  struct Picture {
    std::int64_t version = -1;
    std::shared_ptr<const std::string> png;
  };
  std::mutex pictureLock_;
  std::map<ClassId, Picture> pictures_;
};

}  // namespace tanrelo::server
