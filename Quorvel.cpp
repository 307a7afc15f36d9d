// Tanrelo: the program entry. It starts the application, maps the form's font
// faces onto installed ones, takes the decimal separator from the regional
// settings, builds the one form and runs the message loop until the learner
// quits. The program reads no command line and writes nothing. A start that
// cannot succeed ends with one line on standard error and exit status 1.
#include <QFontDatabase>
#include <QLocale>

#include "exercise/Fixed2.h"
#include "window/Application.h"
#include "window/Fonts.h"
#include "window/Quorvelsrc.h"
#include "window/Startup.h"

int main(int argc, char** argv) {
  tanrelo::BeginStartup();
  tanrelo::AvoidSilentSessionBus();

  // Only the program's name reaches the application: no option is read.
  static char fallbackName[] = "tanrelo";
  int appArgc = 1;
  char* appArgv[] = {(argc > 0 && argv[0] != nullptr) ? argv[0] : fallbackName, nullptr};
  // The font configuration is read on a second thread while the
  // application connects to the display.
  std::jthread fontConfiguration = tanrelo::LoadFontConfiguration();
  tanrelo::TApplication app(appArgc, appArgv);
  tanrelo::CheckScreen();
  tanrelo::SetStartupStage(tanrelo::StartupStage::Fonts);
  if (fontConfiguration.joinable()) fontConfiguration.join();

  tanrelo::RegisterFontFaces();
  if (const auto missing = tanrelo::MissingFacesMessage(QFontDatabase::families())) {
    tanrelo::PrintNote(*missing);
  }
  tanrelo::SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());

  tanrelo::SetStartupStage(tanrelo::StartupStage::Window);
  tanrelo::TQuorvel_Form form;
  tanrelo::TApplication::CreateNativeWindow(form);
  form.showMaximized();
  tanrelo::QuitWhenWindowDestroyed(form);
  tanrelo::FinishStartupAtFirstFrame(form);
  return app.exec();
}
