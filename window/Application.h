// The application object: it keeps the message loop going when a handler
// throws, showing the exception's text in a message box.
#pragma once

#include <QApplication>
#include <QIcon>

namespace tanrelo {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Reports an exception that escaped a handler; the loop then goes on.
  static void ShowException(const QString& text);
};

// The program's 32 x 32 icon: an ellipse through its two fixed points.
QIcon ProgramIcon();

}  // namespace tanrelo
