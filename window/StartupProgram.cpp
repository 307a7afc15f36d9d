#include "window/StartupProgram.h"

#include <QFontDatabase>
#include <QLocale>
#include <string>
#include <thread>

#include "exercise/Fixed2.h"
#include "window/Application.h"
#include "window/Fonts.h"
#include "window/Startup.h"

namespace tanrelo {

int RunProgram(int argc, char** argv, const char* fallbackName, const TProgramIdentity& program,
               const std::function<std::unique_ptr<QWidget>()>& makeForm) {
  BeginStartup();
  AvoidSilentSessionBus();

  // Only the program's name reaches the application: no option is read.
  std::string name = (argc > 0 && argv[0] != nullptr) ? argv[0] : fallbackName;
  int appArgc = 1;
  char* appArgv[] = {name.data(), nullptr};
  // The font configuration is read on a second thread while the
  // application connects to the display.
  std::jthread fontConfiguration = LoadFontConfiguration();
  TApplication app(appArgc, appArgv, program);
  CheckScreen();
  SetStartupStage(StartupStage::Fonts);
  if (fontConfiguration.joinable()) fontConfiguration.join();

  RegisterFontFaces();
  if (const auto missing = MissingFacesMessage(QFontDatabase::families())) {
    PrintNote(*missing);
  }
  SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());

  SetStartupStage(StartupStage::Window);
  const std::unique_ptr<QWidget> form = makeForm();
  TApplication::CreateNativeWindow(*form);
  form->showMaximized();
  QuitWhenWindowDestroyed(*form);
  FinishStartupAtFirstFrame(*form);
  return app.exec();
}

}  // namespace tanrelo
