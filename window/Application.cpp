#include "window/Application.h"

#include <QMessageBox>
#include <exception>
#include <utility>


namespace tanrelo {

namespace {

TApplication::ExceptionReporter& Reporter() {
  static TApplication::ExceptionReporter reporter;
  return reporter;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Tanrelo"));
  setWindowIcon(ProgramIcon());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowException(QStringLiteral("不明な例外が発生しました。"));
  }
  return false;
}

void TApplication::ShowException(const QString& text) {
  if (Reporter()) {
    Reporter()(text);
    return;
  }
  // Shown from the loop, not from inside the handler that threw (which may
  // be in the middle of a paint).
  QMetaObject::invokeMethod(
      qApp, [text] { QMessageBox::critical(activeWindow(), QStringLiteral("Tanrelo"), text); },
      Qt::QueuedConnection);
}

TApplication::ExceptionReporter TApplication::SetExceptionReporter(ExceptionReporter reporter) {
  return std::exchange(Reporter(), std::move(reporter));
}

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/org.tanrelo.Tanrelo.png")); }

}  // namespace tanrelo
