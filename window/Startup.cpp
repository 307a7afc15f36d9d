#include "window/Startup.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xproto.h>

namespace tanrelo {

namespace {

volatile std::sig_atomic_t gStage = static_cast<int>(StartupStage::Display);
std::atomic<bool> gStarted{false};
// Set when the user asked Qt for its diagnostics (QT_DEBUG_PLUGINS,
// QT_LOGGING_RULES): its messages are then passed on at once, not held back
// or replaced, so that a failed start shows them all.
bool gDiagnostics = false;

// What the watchdog says, by stage: fixed texts, as a signal handler can only
// write what is already there.
constexpr const char* kStuck[] = {
    // Display
    "tanrelo: the display did not answer within 15 seconds: the X server at DISPLAY (or the "
    "Wayland compositor) is not responding; check that it runs, or set DISPLAY to one that does\n",
    // Fonts
    "tanrelo: reading the font configuration took more than 60 seconds: check fontconfig "
    "(FONTCONFIG_FILE, the font folders) and that the disk is reachable\n",
    // Window
    "tanrelo: building the window took more than 15 seconds: the session bus "
    "(DBUS_SESSION_BUS_ADDRESS) may not be answering; unset it or restart the desktop session\n",
    // FirstFrame
    "tanrelo: the window was not drawn within 15 seconds: the session bus "
    "(DBUS_SESSION_BUS_ADDRESS) may not be answering, or the limits on processes (ulimit -u) or "
    "memory (ulimit -v) leave no room for the threads the drawing needs; fix or raise them\n",
};
static_assert(kStartupSeconds == 15 && kFontsSeconds == 60, "the watchdog's texts name the times");

void WriteAll(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // standard error closed or full: the exit status still says it
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

extern "C" void OnWatchdog(int) {
  int stage = gStage;
  if (stage < 0 || stage > static_cast<int>(StartupStage::FirstFrame)) stage = 0;
  const char* text = kStuck[stage];
  WriteAll(text, std::strlen(text));
  ::_exit(1);
}

void ArmWatchdog() {
  struct sigaction action {};
  action.sa_handler = OnWatchdog;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(kStartupSeconds);
}

void FlushHeldMessages();

void DisarmWatchdog() {
  ::alarm(0);
  gStarted = true;
  FlushHeldMessages();
}

// --- Qt's messages -----------------------------------------------------------

std::mutex gNotesMutex;
PlatformNotes gNotes;
QtMessageHandler gPrevious = nullptr;

// Qt's messages until the first frame: a start that fails prints its one
// line and none of them; one that succeeds passes them on then.
struct HeldMessage {
  QtMsgType type;
  QByteArray category, file, function;
  int line;
  QString text;
};
std::mutex gHeldMutex;
std::vector<HeldMessage> gHeld;

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (gPrevious != nullptr) {
    gPrevious(type, context, message);
  } else {
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    WriteAll(line.constData(), static_cast<std::size_t>(line.size()));
  }
}

void FlushHeldMessages() {
  std::vector<HeldMessage> held;
  {
    std::lock_guard lock(gHeldMutex);
    held.swap(gHeld);
  }
  for (const HeldMessage& m : held) {
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    PassOn(m.type, context, m.text);
  }
}

QString Quoted(const QString& message, qsizetype from) {
  // The text between the first pair of double quotes from FROM.
  const qsizetype open = message.indexOf(u'"', from);
  const qsizetype close = open < 0 ? -1 : message.indexOf(u'"', open + 1);
  return close < 0 ? QString() : message.mid(open + 1, close - open - 1);
}

// Notes what the platform plugin's search said and whether it is only noise
// for the line that will replace its fatal message.
bool NotePlatformMessage(const QMessageLogContext& context, const QString& message) {
  const QByteArray category = context.category != nullptr ? QByteArray(context.category) : QByteArray();
  std::lock_guard lock(gNotesMutex);
  if (category == "qt.qpa.plugin") {
    if (message.startsWith(QLatin1String("Could not find the Qt platform plugin"))) {
      gNotes.missingPlugin = Quoted(message, 0).toStdString();
    } else if (message.startsWith(QLatin1String("Could not load the Qt platform plugin"))) {
      gNotes.unloadablePlugin = Quoted(message, 0).toStdString();
    }
    return true;
  }
  if (category == "qt.qpa.xcb" && message.contains(QLatin1String("could not connect to display"))) {
    gNotes.displayRefused = true;
    return true;
  }
  if (message.startsWith(QLatin1String("Failed to create wl_display"))) {
    gNotes.waylandRefused = true;
    return true;
  }
  return false;
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
    // Qt then waits for the thread's work without end (the drawing's worker
    // threads, the session bus's thread): end now, and say why. Also after
    // the start: a window that can no longer be drawn is better closed than
    // left hanging, and the program has nothing to save.
    const QString reason = message.section(u'(', 1).section(u')', 0, 0);
    FailStartup("cannot start a thread" + (reason.isEmpty() ? std::string() : " (" + reason.toStdString() + ")") +
                ": the limit on processes (ulimit -u) or on memory (ulimit -v) is too low for the "
                "program; raise it");
  }
  if (!gStarted) {
    if (message.startsWith(QLatin1String("QPainter::begin: Paint device returned engine == 0")) &&
        message.endsWith(QLatin1String("type: 1"))) {
      // A widget (type 1) without a picture to paint on: the window's backing
      // picture could not be made, and every paint would leave it black.
      FailStartup(
          "the window could not be drawn: Qt could not make its picture, most likely for want of "
          "memory; the memory limit (ulimit -v) may be too low, raise it");
    }
    if (gStage == static_cast<int>(StartupStage::Display) && NotePlatformMessage(context, message) &&
        !gDiagnostics) {
      return;
    }
    if (type == QtFatalMsg) {
      if (message.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        PlatformNotes notes;
        {
          std::lock_guard lock(gNotesMutex);
          notes = gNotes;
        }
        FailStartup(PlatformFailure(notes, [](const char* name) { return std::getenv(name); }));
      }
      FailStartup(message.section(u'\n', 0, 0).toStdString());
    }
  }
  if (!gStarted && type != QtFatalMsg && !gDiagnostics) {
    std::lock_guard lock(gHeldMutex);
    if (!gStarted) {
      gHeld.push_back({type, QByteArray(context.category), QByteArray(context.file),
                       QByteArray(context.function), context.line, message});
      return;
    }
  }
  PassOn(type, context, message);
}

void OnTerminate() {
  std::string what = "an unexpected error ended the program";
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      what = "out of memory: the memory limit (ulimit -v) may be too low for the program; raise it";
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  if (!gStarted) FailStartup(what);
  const std::string line = "tanrelo: " + what + "\n";
  WriteAll(line.data(), line.size());
  std::abort();
}

// --- the session bus -----------------------------------------------------------

// A D-Bus address value with its %XX escapes undone.
std::string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      const std::string hex(value.substr(i + 1, 2));
      char* end = nullptr;
      const long code = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out += static_cast<char>(code);
        i += 2;
        continue;
      }
    }
    out += value[i];
  }
  return out;
}

long RemainingMs(const timespec& deadline) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long ms = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return ms < 0 ? 0 : ms;
}

// Waits for EVENTS on FD until DEADLINE; whether they came.
bool WaitFor(int fd, short events, const timespec& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(RemainingMs(deadline)));
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

// --- the native window -----------------------------------------------------------

class WindowDestroyedFilter : public QAbstractNativeEventFilter {
 public:
  explicit WindowDestroyedFilter(QWidget& form) : form_(&form) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || form_.isNull()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (!form_->testAttribute(Qt::WA_WState_Created) || destroyed->window != form_->internalWinId()) {
      return false;
    }
    // Another client destroyed the window: nothing is left to show or to
    // close, so the loop ends as after the close box.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return false;
  }

 private:
  QPointer<QWidget> form_;
};

class FirstFrameFilter : public QObject {
 public:
  explicit FirstFrameFilter(QObject* parent) : QObject(parent) {
    // A window that is not on the screen yet (minimised at once, or put on
    // another desktop while it started) has no reason to paint: while the
    // loop runs, the start is not stuck, so the loop keeps the watchdog from
    // going off. Only a loop blocked for the whole time ends the start.
    connect(&heartbeat_, &QTimer::timeout, this, [] { ::alarm(kStartupSeconds); });
    heartbeat_.start(1000);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      // Disarmed from the loop, once the paint (and the drawing's worker
      // threads) are done and the frame has gone to the screen.
      done_ = true;
      heartbeat_.stop();
      QCoreApplication::instance()->removeEventFilter(this);
      QMetaObject::invokeMethod(
          this, [this] { DisarmWatchdog(); deleteLater(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool done_ = false;
  QTimer heartbeat_;
};

}  // namespace

void BeginStartup() {
  ::signal(SIGPIPE, SIG_IGN);
  std::set_terminate(OnTerminate);
  gDiagnostics = qEnvironmentVariableIsSet("QT_DEBUG_PLUGINS") || qEnvironmentVariableIsSet("QT_LOGGING_RULES");
  gPrevious = qInstallMessageHandler(OnQtMessage);
  gStage = static_cast<int>(StartupStage::Display);
  ArmWatchdog();
}

void SetStartupStage(StartupStage stage) {
  gStage = static_cast<int>(stage);
  // Each step has its own time.
  ::alarm(stage == StartupStage::Fonts ? kFontsSeconds : kStartupSeconds);
}

void PrintNote(std::string_view message) {
  std::string line = "tanrelo: ";
  line += message;
  line += '\n';
  WriteAll(line.data(), line.size());
}

void FailStartup(std::string_view message) {
  PrintNote(message);
  ::_exit(1);
}

std::string PlatformFailure(const PlatformNotes& notes,
                            const std::function<const char*(const char*)>& getenv) {
  auto value = [&](const char* name) {
    const char* v = getenv(name);
    return std::string(v != nullptr ? v : "");
  };
  if (!notes.missingPlugin.empty()) {
    return "there is no Qt platform plugin named \"" + notes.missingPlugin +
           "\" (QT_QPA_PLATFORM): set it to xcb, wayland or offscreen, or unset it";
  }
  if (notes.waylandRefused) {
    return "cannot connect to the Wayland display \"" + value("WAYLAND_DISPLAY") +
           "\" (WAYLAND_DISPLAY, XDG_RUNTIME_DIR): check that the compositor runs, or set "
           "QT_QPA_PLATFORM=xcb to use X11";
  }
  if (notes.displayRefused) {
    const std::string display = value("DISPLAY");
    if (display.empty()) {
      return "no display to open: DISPLAY is not set; start the program from a desktop session, or "
             "set DISPLAY (X11) or WAYLAND_DISPLAY";
    }
    return "cannot open the X display \"" + display +
           "\": no X server runs there, or it refused this user; check DISPLAY, and XAUTHORITY for "
           "the authorisation";
  }
  if (!notes.unloadablePlugin.empty()) {
    return "Qt's platform plugin \"" + notes.unloadablePlugin +
           "\" is installed but could not be loaded: a library it needs is missing (Debian packages "
           "libqt6gui6, qt6-qpa-plugins, qt6-wayland)";
  }
  return "no Qt platform plugin could start (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY)";
}

bool SessionBusAnswers(std::string_view address, int timeoutMs) {
  // The first Unix socket the address lists: "unix:path=/run/user/1000/bus"
  // or "unix:abstract=/tmp/dbus-X,guid=...", entries separated by ';'.
  std::string path;
  bool abstract = false;
  while (!address.empty() && path.empty()) {
    const std::size_t end = address.find(';');
    std::string_view entry = address.substr(0, end);
    address = end == std::string_view::npos ? std::string_view() : address.substr(end + 1);
    if (entry.substr(0, 5) != "unix:") continue;
    entry.remove_prefix(5);
    while (!entry.empty()) {
      const std::size_t comma = entry.find(',');
      const std::string_view pair = entry.substr(0, comma);
      entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
      if (pair.substr(0, 5) == "path=") path = Unescape(pair.substr(5));
      if (pair.substr(0, 9) == "abstract=") {
        path = Unescape(pair.substr(9));
        abstract = true;
      }
    }
  }
  sockaddr_un socketAddress{};
  socketAddress.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof socketAddress.sun_path) return true;
  std::memcpy(socketAddress.sun_path + offset, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                             (abstract ? 0 : 1));

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  bool answers = true;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), length) != 0) {
    // A full backlog (EAGAIN) is a daemon that does not accept; anything else
    // (no socket, refused) Qt finds out at once by itself.
    answers = errno != EAGAIN && errno != EINPROGRESS;
  } else {
    // The first bytes of the D-Bus handshake: a zero byte, then an
    // authentication request as this user. Any reply, even a refusal, is an
    // answer.
    std::string request(1, '\0');
    request += "AUTH EXTERNAL ";
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : std::to_string(::geteuid())) {
      request += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      request += kHex[static_cast<unsigned char>(c) & 0xf];
    }
    request += "\r\n";
    std::size_t sent = 0;
    while (sent < request.size() && answers) {
      const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        answers = WaitFor(fd, POLLOUT, deadline);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the daemon closed the connection: it is there and answering
      }
    }
    if (answers && sent == request.size()) answers = WaitFor(fd, POLLIN, deadline);
  }
  ::close(fd);
  return answers;
}

void AvoidSilentSessionBus() {
  static constexpr int kTimeoutMs = 3000;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0' || SessionBusAnswers(address, kTimeoutMs)) return;
  // An address of no known kind: Qt's connection fails at once, quietly.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  PrintNote(
      "the session bus (DBUS_SESSION_BUS_ADDRESS) did not answer within 3 seconds: going on "
      "without it, so screen readers cannot reach the program");
}

std::optional<std::string> ScreenProblem(const QScreen* screen) {
  if (screen == nullptr) return "the display has no screen to open the window on";
  const int depth = screen->depth();
  if (depth < 15) {
    return "the screen shows " + std::to_string(depth) +
           "-bit colour, and the program draws only on screens of 15 bits or more: choose a deeper "
           "colour mode (for Xvfb, -screen 0 1280x1024x24)";
  }
  return std::nullopt;
}

void CheckScreen() {
  if (const std::optional<std::string> problem = ScreenProblem(QGuiApplication::primaryScreen())) {
    FailStartup(*problem);
  }
}

void FinishStartupAtFirstFrame(QWidget& form) {
  SetStartupStage(StartupStage::FirstFrame);
  // Watches every widget of the form: the first paint of any of them is the
  // first frame.
  QCoreApplication::instance()->installEventFilter(new FirstFrameFilter(&form));
}

void QuitWhenWindowDestroyed(QWidget& form) {
  // Lives as long as the application: the filter is removed with it.
  static WindowDestroyedFilter* filter = nullptr;
  if (filter == nullptr) {
    filter = new WindowDestroyedFilter(form);
    QCoreApplication::instance()->installNativeEventFilter(filter);
  }
}

std::jthread StartThreadOrRun(std::function<void()> work, const ThreadStarter& start) {
  try {
    return start(work);
  } catch (const std::system_error&) {
    // No thread to be had (the limit on processes or memory): the work is
    // done here, a little later than it could have been.
    work();
    return {};
  }
}

}  // namespace tanrelo
