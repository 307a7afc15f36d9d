#include "window/StartupWatchdog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <csignal>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "window/StartupOutput.h"

namespace tanrelo {

namespace {

volatile std::sig_atomic_t gStage = static_cast<int>(StartupStage::Display);
std::atomic<bool> gFinished{false};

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

extern "C" void OnWatchdog(int) {
  int stage = gStage;
  if (stage < 0 || stage > static_cast<int>(StartupStage::FirstFrame)) stage = 0;
  const char* text = kStuck[stage];
  WriteToStandardError(text, std::strlen(text));
  ::_exit(1);
}

void DisarmWatchdog() {
  ::alarm(0);
  gFinished = true;
}

class FirstFrameFilter : public QObject {
 public:
  FirstFrameFilter(QObject* parent, std::function<void()> then) : QObject(parent), then_(std::move(then)) {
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
          this,
          [this] {
            DisarmWatchdog();
            if (then_) then_();
            deleteLater();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::function<void()> then_;
  bool done_ = false;
  QTimer heartbeat_;
};

}  // namespace

void ArmWatchdog() {
  struct sigaction action {};
  action.sa_handler = OnWatchdog;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  gStage = static_cast<int>(StartupStage::Display);
  ::alarm(kStartupSeconds);
}

void SetStartupStage(StartupStage stage) {
  gStage = static_cast<int>(stage);
  // Each step has its own time.
  ::alarm(stage == StartupStage::Fonts ? kFontsSeconds : kStartupSeconds);
}

StartupStage CurrentStartupStage() { return static_cast<StartupStage>(static_cast<int>(gStage)); }

bool StartupFinished() { return gFinished; }

void DisarmWatchdogAtFirstFrame(QWidget& form, std::function<void()> then) {
  SetStartupStage(StartupStage::FirstFrame);
  // Watches every widget of the form: the first paint of any of them is the
  // first frame.
  QCoreApplication::instance()->installEventFilter(new FirstFrameFilter(&form, std::move(then)));
}

}  // namespace tanrelo
