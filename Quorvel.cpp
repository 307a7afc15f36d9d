// Tanrelo: the program entry. It starts the application, maps the form's font
// faces onto installed ones, takes the decimal separator from the regional
// settings, builds the one form and runs the message loop until the learner
// quits. The program reads no command line and writes nothing.
#include <QLocale>

#include "exercise/Fixed2.h"
#include "window/Application.h"
#include "window/Fonts.h"
#include "window/Quorvelsrc.h"

int main(int argc, char** argv) {
  // Only the program's name reaches the application: no option is read.
  static char fallbackName[] = "tanrelo";
  int appArgc = 1;
  char* appArgv[] = {(argc > 0 && argv[0] != nullptr) ? argv[0] : fallbackName, nullptr};
  // The font configuration is read on a second thread while the
  // application connects to the display.
  std::jthread fontConfiguration = tanrelo::LoadFontConfiguration();
  tanrelo::TApplication app(appArgc, appArgv);
  fontConfiguration.join();

  tanrelo::RegisterFontFaces();
  tanrelo::SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());

  tanrelo::TQuorvel_Form form;
  tanrelo::TApplication::CreateNativeWindow(form);
  form.showMaximized();
  return app.exec();
}
