// The application object: it keeps the message loop going when a handler
// throws, showing the exception's text in a message box, and has Qt's own
// texts in Japanese.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QString>
#include <functional>

namespace tanrelo {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  // The application of the program that identifies itself by PROGRAM.
  TApplication(int& argc, char** argv, const struct TProgramIdentity& program);
  // The two-foci exercise's program.
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Reports an exception that escaped a handler; the loop then goes on.
  static void ShowException(const QString& text);

  // What ShowException does with the text. By default it shows the text in a
  // message box; SetExceptionReporter puts another reporter in place (an
  // empty one restores the message box) and returns the one it replaces.
  using ExceptionReporter = std::function<void(const QString& text)>;
  static ExceptionReporter SetExceptionReporter(ExceptionReporter reporter);

  // Creates the native window of a top-level widget, with its window class
  // (WM_CLASS on X) named by the program's application id, as its desktop
  // entry is, so that a desktop ties the window to the entry's name and icon.
  // Call it before the window is first shown.
  static void CreateNativeWindow(QWidget& window);
};

// The application id: the desktop entry's name, the Wayland app id and the
// X window class.
inline constexpr char kApplicationId[] = "org.tanrelo.Tanrelo";
inline constexpr char kDirectrixApplicationId[] = "org.tanrelo.Directrix";

// The program's 32 x 32 icon in 16 colours: an ellipse with its two foci.
QImage ProgramIconImage();
QIcon ProgramIcon();
// The focus-and-directrix program's icon, in the same colours: a parabola
// with its focus and its directrix.
QImage DirectrixIconImage();

// What tells the programs of the package apart on the desktop: the
// application id (named as the desktop entry is) and the window's icon (the
// installed icon, pixel for pixel).
struct TProgramIdentity {
  const char* ApplicationId;
  QImage (*IconImage)();
};
inline constexpr TProgramIdentity kTwoFociProgram{kApplicationId, &ProgramIconImage};
inline constexpr TProgramIdentity kDirectrixProgram{kDirectrixApplicationId, &DirectrixIconImage};

}  // namespace tanrelo
