// Start-up that ends clearly. Whatever the environment does, the program either
// reaches its first painted frame or ends at once with one line on standard
// error that says what is wrong and what to do, and exit status 1: no abort, no
// core file, no endless wait.
//
// main calls, in this order:
//   BeginStartup()             before the application object;
//   AvoidSilentSessionBus()    before the application object;
//   SetStartupStage(...)       as it goes;
//   CheckScreen(...)           once the application object exists;
//   FinishStartupAtFirstFrame  and QuitWhenWindowDestroyed on the shown form.
#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class QScreen;
class QWidget;

namespace tanrelo {

// The steps of start-up. A watchdog started by BeginStartup ends the program
// when a step takes longer than its time (kStartupSeconds; reading the font
// configuration, which may rebuild fontconfig's caches on a first run, gets
// kFontsSeconds), and its line names the step it was stuck in. Once the loop
// runs, the watchdog goes off only when the loop itself is blocked that long.
enum class StartupStage { Display, Fonts, Window, FirstFrame };
inline constexpr unsigned kStartupSeconds = 15;
inline constexpr unsigned kFontsSeconds = 60;

// Ignores SIGPIPE (the program has no pipe or socket of its own; a closed
// standard error must not end it), routes Qt's messages through the start-up
// handler, turns an exception that escapes main into one line, and arms the
// watchdog at the stage Display.
void BeginStartup();
void SetStartupStage(StartupStage stage);

// Writes "tanrelo: MESSAGE" on standard error and ends the program with exit
// status 1 at once (no destructors run: nothing is half written). Safe from
// any thread.
[[noreturn]] void FailStartup(std::string_view message);
// Writes "tanrelo: MESSAGE" on standard error, and goes on.
void PrintNote(std::string_view message);

// What Qt said while it looked for its platform plugin, for the one line that
// replaces its fatal message.
struct PlatformNotes {
  std::string missingPlugin;     // a plugin named that does not exist
  std::string unloadablePlugin;  // a plugin that exists but would not load
  bool displayRefused = false;   // xcb could not connect to its display
  bool waylandRefused = false;   // no Wayland display
};
// The line for a platform that could not start. getenv reads the
// environment (a parameter so that tests can give their own).
std::string PlatformFailure(const PlatformNotes& notes,
                            const std::function<const char*(const char*)>& getenv);

// The session bus, which Qt's accessibility bridge connects to and waits
// for, without a limit, on the main thread. When the bus named by
// DBUS_SESSION_BUS_ADDRESS takes a connection but does not answer (its daemon
// stopped), the program goes on without it: it says so in one line and points
// the variable at an address that fails at once.
void AvoidSilentSessionBus();
// Whether the bus at ADDRESS answers an authentication request within
// TIMEOUTMS milliseconds. A bus that is not there, an address that is not a
// Unix socket, or one that cannot be read, count as answering: Qt itself fails
// at once on those.
bool SessionBusAnswers(std::string_view address, int timeoutMs);

// The line for a screen the program cannot draw on, or nothing.
std::optional<std::string> ScreenProblem(const QScreen* screen);
// Ends the program with that line when the primary screen is unusable.
void CheckScreen();

// Disarms the watchdog once FORM has painted for the first time.
void FinishStartupAtFirstFrame(QWidget& form);
// Ends the loop (exit status 0, as the close box does) when another client
// destroys FORM's native X window.
void QuitWhenWindowDestroyed(QWidget& form);

// Runs WORK on a new thread made by START, or here and now when no thread can
// be made (std::system_error); the returned thread is then not joinable.
using ThreadStarter = std::function<std::jthread(std::function<void()>)>;
std::jthread StartThreadOrRun(std::function<void()> work, const ThreadStarter& start);

}  // namespace tanrelo
