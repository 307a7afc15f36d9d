#include "window/Application.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QTranslator>
#include <QWidget>
#include <exception>
#include <utility>

#include "exercise/Palette.h"


namespace tanrelo {

namespace {

TApplication::ExceptionReporter& Reporter() {
  static TApplication::ExceptionReporter reporter;
  return reporter;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : TApplication(argc, argv, kTwoFociProgram) {}

TApplication::TApplication(int& argc, char** argv, const TProgramIdentity& program) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Tanrelo"));
  // On Wayland the app id is the desktop entry's name.
  setDesktopFileName(QString::fromLatin1(program.ApplicationId));
  setWindowIcon(QIcon(QPixmap::fromImage(program.IconImage())));
  // Qt's own texts (the scroll bar's menu, a message box's buttons) are
  // Japanese as every other text of the program, whatever the user's
  // language. Without Qt's translations installed they stay in English.
  auto* qtTexts = new QTranslator(this);
  if (qtTexts->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(qtTexts);
  }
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

void TApplication::CreateNativeWindow(QWidget& window) {
  // Qt's X platform names the window class after the application once, when
  // it creates its first window; the application keeps its own name (which
  // assistive technology reads out) for everything else.
  const QString name = applicationName();
  setApplicationName(desktopFileName());
  window.winId();
  setApplicationName(name);
}

namespace {

// A 32 x 32 icon drawn in four of the palette's colours, row by row.
QImage IconFromRows(const char* const (&rows)[32]) {
  QImage image(32, 32, QImage::Format_Indexed8);
  image.setColorTable({qRgb(clMoneyGreen.R, clMoneyGreen.G, clMoneyGreen.B),  // '.' background
                       qRgb(clSilver.R, clSilver.G, clSilver.B),              // '#' axes
                       qRgb(clFuchsia.R, clFuchsia.G, clFuchsia.B),           // 'a' the curve
                       qRgb(clMaroon.R, clMaroon.G, clMaroon.B)});            // 'b' the conditions
  for (int y = 0; y < 32; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < 32; ++x) {
      const char key = rows[y][x];
      line[x] = key == '#' ? 1 : key == 'a' ? 2 : key == 'b' ? 3 : 0;
    }
  }
  return image;
}

}  // namespace

QImage ProgramIconImage() {
  // The same pixels as the icon installed for the desktop. Built here from
  // its four colours rather than decoded from the file, which would have Qt
  // look through its image format plugins while the program starts.
  static const char* const kRows[32] = {
      "................................",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "..........aaaaaaaaaaaa..........",
      ".......aaaaaaaaaaaaaaaaaa.......",
      "......aaaa......#.....aaaa......",
      "....aaa.........#........aaa....",
      "...aaa..........#.........aaa...",
      "...aa...........#..........aa...",
      "..aa............#...........aa..",
      "..aabbb.........#........bbbaa..",
      "..abbbbb........#.......bbbbba..",
      ".#abbbbb################bbbbba#.",
      "..aabbb.........#........bbbaa..",
      "..aa............#...........aa..",
      "...aa...........#..........aa...",
      "...aaa..........#.........aaa...",
      "....aaa.........#........aaa....",
      "......aaaa......#.....aaaa......",
      ".......aaaaaaaaaaaaaaaaaa.......",
      "..........aaaaaaaaaaaa..........",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................................"};
  return IconFromRows(kRows);
}

QImage DirectrixIconImage() {
  // The installed icon's pixels: data/org.tanrelo.Directrix.svg drawn by
  // rsvg-convert at 32 x 32 and mapped onto these four colours without
  // dithering.
  static const char* const kRows[32] = {
      "................................",
      "................#...............",
      "................#...............",
      "................#...............",
      ".aa.............#.............aa",
      ".aa.............#.............aa",
      "..aa............#............aa.",
      "..aa............#............aa.",
      "...aa...........#...........aa..",
      "...aaa..........#..........aaa..",
      "....aa..........#..........aa...",
      ".....aa.........#.........aa....",
      ".....aaa........b........aaa....",
      "......aaa......bbb......aaa.....",
      ".......aaa....bbbbb....aaa......",
      "........aaa....bbb....aaa.......",
      ".########aaaa###b###aaaa#######.",
      "...........aaaaaaaaaaa..........",
      "............aaaaaaaaa...........",
      "................#...............",
      "................#...............",
      ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.",
      ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................#...............",
      "................................"};
  return IconFromRows(kRows);
}

QIcon ProgramIcon() { return QIcon(QPixmap::fromImage(ProgramIconImage())); }

}  // namespace tanrelo
