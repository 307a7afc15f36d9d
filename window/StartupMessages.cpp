#include "window/StartupMessages.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "window/StartupOutput.h"
#include "window/StartupWatchdog.h"

namespace tanrelo {

namespace {

bool gDiagnostics = false;
QtMessageHandler gPrevious = nullptr;

std::mutex gNotesMutex;
PlatformNotes gNotes;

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
    WriteToStandardError(line.constData(), static_cast<std::size_t>(line.size()));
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
  const bool started = StartupFinished();
  if (!started) {
    if (message.startsWith(QLatin1String("QPainter::begin: Paint device returned engine == 0")) &&
        message.endsWith(QLatin1String("type: 1"))) {
      // A widget (type 1) without a picture to paint on: the window's backing
      // picture could not be made, and every paint would leave it black.
      FailStartup(
          "the window could not be drawn: Qt could not make its picture, most likely for want of "
          "memory; the memory limit (ulimit -v) may be too low, raise it");
    }
    if (CurrentStartupStage() == StartupStage::Display && NotePlatformMessage(context, message) &&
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
  if (!started && type != QtFatalMsg && !gDiagnostics) {
    std::lock_guard lock(gHeldMutex);
    if (!StartupFinished()) {
      gHeld.push_back({type, QByteArray(context.category), QByteArray(context.file),
                       QByteArray(context.function), context.line, message});
      return;
    }
  }
  PassOn(type, context, message);
}

}  // namespace

void InstallStartupMessageHandler() {
  gDiagnostics = qEnvironmentVariableIsSet("QT_DEBUG_PLUGINS") || qEnvironmentVariableIsSet("QT_LOGGING_RULES");
  gPrevious = qInstallMessageHandler(OnQtMessage);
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

}  // namespace tanrelo
