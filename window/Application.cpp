#include "window/Application.h"

#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <exception>
#include <utility>

#include "exercise/Palette.h"
#include "window/Canvas.h"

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
  QMessageBox::critical(activeWindow(), QStringLiteral("Tanrelo"), text);
}

TApplication::ExceptionReporter TApplication::SetExceptionReporter(ExceptionReporter reporter) {
  return std::exchange(Reporter(), std::move(reporter));
}

QIcon ProgramIcon() {
  QPixmap pm(32, 32);
  pm.fill(ToQColor(clMoneyGreen));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(ToQColor(clSilver), 1));
  p.drawLine(1, 16, 30, 16);
  p.drawLine(16, 1, 16, 30);
  p.setPen(QPen(ToQColor(clFuchsia), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(2.5, 7.5, 27, 17));
  p.setPen(Qt::NoPen);
  p.setBrush(ToQColor(clMaroon));
  p.drawEllipse(QPointF(8.5, 16), 2.2, 2.2);
  p.drawEllipse(QPointF(23.5, 16), 2.2, 2.2);
  p.end();
  return QIcon(pm);
}

}  // namespace tanrelo
