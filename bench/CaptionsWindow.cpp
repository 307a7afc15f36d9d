// The second floor for the start-up measurement: the minimal window that,
// before its first frame, draws the form's own captions (kFormCaptions, read
// from the form's .ui file at build time) in the same faces and sizes as the
// program does, and nothing else: no controls, no layout, no drawing area.
// Against it, what the design's text costs by itself is left out of the
// comparison, and what remains is the program's own.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QWidget>

#include "exercise/Palette.h"
#include "form_captions.h"
#include "window/Canvas.h"
#include "window/Fonts.h"

namespace {

class CaptionsWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), tanrelo::ToQColor(tanrelo::clMoneyGreen));  // the form's colour
    for (const FormCaption& c : kFormCaptions) {
      QFont font{QString::fromUtf8(c.face)};
      font.setBold(c.bold);
      font.setItalic(c.italic);
      p.setFont(tanrelo::FormFont(font, c.pixels));
      const Qt::Alignment align = c.title ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter;
      p.drawText(QRect(c.x, c.y, c.width, c.height), static_cast<int>(align.toInt()), QString::fromUtf8(c.text));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tanrelo::RegisterFontFaces();
  CaptionsWindow window;
  window.setWindowTitle(QStringLiteral("Captions"));
  window.resize(1024, 768);
  window.show();
  return app.exec();
}
