// Start-up under faults: the one line for a platform that cannot start, the
// session bus that takes a connection and never answers, a thread that cannot
// be made, fonts that are missing, a screen that cannot be drawn on.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "window/Fonts.h"
#include "window/Startup.h"

namespace tanrelo {
namespace {

// When the thread starter throws, the work still runs, on the calling thread, and the returned
// jthread is empty.
TEST(Startup, WorkRunsHereWhenNoThreadCanBeMade) {
  std::thread::id ranOn;
  std::jthread t = StartThreadOrRun([&] { ranOn = std::this_thread::get_id(); },
                                    [](std::function<void()>) -> std::jthread {
                                      // This is the same error std::thread throws when the system
                                      // cannot create another thread.
                                      throw std::system_error(EAGAIN, std::generic_category(),
                                                              "Resource temporarily unavailable");
                                    });
  EXPECT_FALSE(t.joinable());
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// When a thread can be made, the work runs on it and the caller gets that thread back to join.
TEST(Startup, WorkRunsOnItsThreadWhenOneCanBeMade) {
  std::thread::id ranOn;
  std::jthread t = StartThreadOrRun([&] { ranOn = std::this_thread::get_id(); },
                                    [](std::function<void()> work) { return std::jthread(std::move(work)); });
  ASSERT_TRUE(t.joinable());
  t.join();
  EXPECT_NE(ranOn, std::this_thread::get_id());
  // A default id would mean the work never ran.
  EXPECT_NE(ranOn, std::thread::id());
}

// Each case pairs what was noted about the failed platform start with an environment; the one-line
// message must contain the expected phrase and must never mention reinstalling.
TEST(Startup, PlatformFailureSaysWhatToSet) {
  struct Case {
    const char* name;
    PlatformNotes notes;
    std::map<std::string, std::string> env;
    const char* expected;
  } cases[] = {
      {"unknown plugin", {"nosuch", "", false, false}, {{"DISPLAY", ":0"}},
       "there is no Qt platform plugin named \"nosuch\" (QT_QPA_PLATFORM)"},
      {"no DISPLAY", {"", "xcb", true, false}, {}, "no display to open: DISPLAY is not set"},
      {"dead DISPLAY", {"", "xcb", true, false}, {{"DISPLAY", ":77"}},
       "cannot open the X display \":77\": no X server runs there, or it refused this user; check "
       "DISPLAY, and XAUTHORITY"},
      {"no Wayland", {"", "wayland", false, true}, {{"WAYLAND_DISPLAY", "wayland-9"}},
       "cannot connect to the Wayland display \"wayland-9\""},
      {"plugin without its libraries", {"", "xcb", false, false}, {{"DISPLAY", ":0"}},
       "Qt's platform plugin \"xcb\" is installed but could not be loaded"},
      {"nothing said", {}, {}, "no Qt platform plugin could start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup stands in for getenv: a variable missing from the case's map reads as nullptr,
    // just as an unset one does.
    const std::string line = PlatformFailure(c.notes, [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_NE(line.find(c.expected), std::string::npos) << line;
    EXPECT_EQ(line.find("Reinstalling"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

// A Unix socket that takes connections (the kernel's backlog) and, when
// ANSWER is set, replies to the first bytes it gets, as a live bus does;
// otherwise it never reads, as a stopped bus does.
class FakeBus {
 public:
  // The path is unique to this process and to the mode ("-a" answering, "-s" silent), so the test
  // can create both fakes; unlink clears a leftover socket file so that bind can succeed.
  explicit FakeBus(bool answer) {
    path_ = ::testing::TempDir() + "tanrelo-bus-" + std::to_string(::getpid()) + (answer ? "-a" : "-s");
    ::unlink(path_.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // At most sizeof sun_path - 1 bytes are copied, so the zero left by value-initialising the
    // address still ends the path.
    path_.copy(a.sun_path, sizeof a.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The kernel completes connections into the backlog without accept, so the silent fake takes
    // connections but never reads from them.
    EXPECT_EQ(::listen(fd_, 4), 0);
    if (answer) {
      server_ = std::jthread([this] {
        // Only the first connection is served, and it gets a reply only after it sends some bytes.
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buffer[256];
        if (::read(c, buffer, sizeof buffer) > 0) {
          static const char kReply[] = "REJECTED EXTERNAL\r\n";
          (void)!::write(c, kReply, sizeof kReply - 1);
        }
        ::close(c);
      });
    }
  }
  // Shutting the listening socket down first makes an accept still blocked in the server thread
  // return, so the join cannot hang.
  ~FakeBus() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (server_.joinable()) server_.join();
    ::unlink(path_.c_str());
  }
  std::string Address() const {
    // Escaped as D-Bus escapes: '-' as %2d.
    std::string escaped;
    // For example, a path ending "tanrelo-bus-42-s" becomes "tanrelo%2dbus%2d42%2ds".
    for (const char ch : path_) escaped += ch == '-' ? std::string("%2d") : std::string(1, ch);
    return "unix:path=" + escaped + ",guid=0123456789abcdef0123456789abcdef";
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::jthread server_;
};

// A silent bus must be reported as not answering only after roughly the whole 300 ms wait, and
// well before three seconds pass.
TEST(Startup, StoppedSessionBusIsToldFromALiveOne) {
  {
    FakeBus stopped(false);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(SessionBusAnswers(stopped.Address(), 300));
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(3));
  }
  {
    FakeBus live(true);
    // In an address list, the unreachable tcp entry is passed over and the answering unix entry
    // decides the result.
    EXPECT_TRUE(SessionBusAnswers("tcp:host=localhost,port=1;" + live.Address(), 3000));
  }
  // Qt finds these out at once by itself: no reason to go without the bus.
  EXPECT_TRUE(SessionBusAnswers("unix:path=/nonexistent/tanrelo-bus", 300));
  EXPECT_TRUE(SessionBusAnswers("tcp:host=localhost,port=1", 300));
  EXPECT_TRUE(SessionBusAnswers("", 300));
  EXPECT_TRUE(SessionBusAnswers("unix:path=", 300));
  // The path is longer than sun_path can hold.
  EXPECT_TRUE(SessionBusAnswers("unix:path=" + std::string(200, 'x'), 300));
  EXPECT_TRUE(SessionBusAnswers("unix:path=%", 300));
}

// With all three IPA faces installed, no message is produced, whatever other faces are present.
TEST(Startup, MissingFacesNameTheirPackages) {
  EXPECT_FALSE(MissingFacesMessage({"DejaVu Sans", "IPAPGothic", "IPAMincho", "IPAPMincho"}));
  // fontconfig's names are matched as it matches them, without regard to case.
  EXPECT_FALSE(MissingFacesMessage({"ipapgothic", "IPAMINCHO", "IPAPMincho"}));

  // With none of the faces installed, the message lists all three in this order and names both
  // packages.
  const auto none = MissingFacesMessage({"DejaVu Sans"});
  ASSERT_TRUE(none);
  EXPECT_NE(none->find("IPAPGothic, IPAMincho, IPAPMincho"), std::string::npos) << *none;
  EXPECT_NE(none->find("install Debian's fonts-ipafont-gothic and fonts-ipafont-mincho"), std::string::npos)
      << *none;

  const auto gothic = MissingFacesMessage({"IPAMincho", "IPAPMincho"});
  ASSERT_TRUE(gothic);
  EXPECT_NE(gothic->find("face IPAPGothic is not installed"), std::string::npos) << *gothic;
  EXPECT_NE(gothic->find("install Debian's fonts-ipafont-gothic"), std::string::npos) << *gothic;
  // The search is case-sensitive, so it matches the mincho package name but not the face
  // IPAMincho: the mincho package must go unmentioned.
  EXPECT_EQ(gothic->find("mincho"), std::string::npos) << *gothic;
}

TEST(Startup, ScreenProblems) {
  // A null screen always counts as a problem.
  EXPECT_TRUE(ScreenProblem(nullptr));
  // The offscreen platform's screen is 32-bit.
  EXPECT_FALSE(ScreenProblem(QGuiApplication::primaryScreen()));
}

}  // namespace
}  // namespace tanrelo
