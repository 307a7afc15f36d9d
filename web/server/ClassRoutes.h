// The class's routes on the class server: the learners' task and hits, and
// the teacher's view (its state, its actions, its picture, its points and
// its live stream), all kept in one lesson (ClassStore). The requests and
// their answers are those of docs/class-server.md.
//
// The teacher is told apart by a secret of 128 random bits, made at start
// and shown only on the teacher's terminal; every teacher request carries it
// as `Authorization: Bearer SECRET`.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ClassServer.h"
#include "ClassStore.h"

namespace tanrelo::server {

// Requests from one source (a learner, an address) counted over the last
// second; more than the limit are refused.
class RateLimit {
 public:
  explicit RateLimit(int perSecond) : perSecond_(perSecond) {}
  // Counts one request from `source` at `now`; false when it is one too many.
  bool take(const std::string& source, std::chrono::steady_clock::time_point now);

 private:
  struct Window {
    std::chrono::steady_clock::time_point start;
    int count = 0;
  };
  int perSecond_;
  std::mutex lock_;
  std::map<std::string, Window> windows_;
};

class ClassRoutes {
 public:
  // Hits a learner may send a second, and requests an address may make a
  // second to the learners' routes (a few learners may share one address).
  static constexpr int kLearnerHitsPerSecond = 10;
  static constexpr int kAddressRequestsPerSecond = 40;
  // Live streams open at once, and from one address.
  static constexpr int kStreams = 16;
  static constexpr int kStreamsPerAddress = 4;
  // The longest body of a teacher's action.
  static constexpr size_t kMaxTeacherBody = 1024;
  // How often an idle stream says it is still there.
  static constexpr std::chrono::seconds kKeepAlive{15};

  // A new secret: 32 lowercase hex digits from the system's random source.
  // Empty when that source fails.
  static std::string NewSecret();

  ClassRoutes(ClassStore& store, std::string secret);
  ~ClassRoutes();
  ClassRoutes(const ClassRoutes&) = delete;
  ClassRoutes& operator=(const ClassRoutes&) = delete;

  // Adds the routes under /class/ to the server, and ends the live streams
  // when it stops. Before the server runs.
  void addTo(ClassServer& server);

  // Ends the live streams and refuses new ones.
  void stop();

 private:
  bool teacher(const httplib::Request& request, httplib::Response& response) const;
  void changed();
  std::shared_ptr<const std::string> png();

  void task(const httplib::Request& request, httplib::Response& response);
  void hit(const httplib::Request& request, httplib::Response& response);
  void events(const httplib::Request& request, httplib::Response& response);
  void action(const httplib::Request& request, httplib::Response& response, const std::string& name);

  ClassStore& store_;
  const std::string secret_;
  RateLimit learners_{kLearnerHitsPerSecond};
  RateLimit addresses_{kAddressRequestsPerSecond};

  // The streams: woken when the lesson changes or the server stops.
  std::mutex streamLock_;
  std::condition_variable wake_;
  std::uint64_t changes_ = 0;
  bool stopping_ = false;
  int streams_ = 0;
  std::map<std::string, int> streamsFrom_;

  // The picture of the last version drawn.
  std::mutex pictureLock_;
  std::int64_t pictureVersion_ = -1;
  std::shared_ptr<const std::string> picture_;
};

}  // namespace tanrelo::server
