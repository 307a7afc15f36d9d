// The floor for the start-up measurement: the smallest Qt 6 Widgets program
// that shows a 1024 x 768 window with a few Japanese buttons, and nothing else.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  window.resize(1024, 768);
  const char* captions[] = {"和＝", "差＝", "決定", "取消", "再試行", "終わる"};
  int x = 20;
  for (const char* c : captions) {
    auto* b = new QPushButton(QString::fromUtf8(c), &window);
    b->setGeometry(x, 20, 86, 51);
    x += 96;
  }
  window.show();
  return app.exec();
}
