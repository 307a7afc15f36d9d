#include "window/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace tanrelo {

QString ItalicFace() {
  // Faces with a real italic design, best first; Qt slants any face as a
  // last resort.
  static const QStringList candidates{"DejaVu Serif", "DejaVu Sans", "Liberation Serif", "FreeSerif"};
  const QStringList families = QFontDatabase::families();
  for (const QString& face : candidates) {
    if (!families.contains(face)) continue;
    for (const QString& style : QFontDatabase::styles(face)) {
      if (style.contains("Italic") || style.contains("Oblique")) return face;
    }
  }
  return QFont().defaultFamily();
}

std::jthread LoadFontConfiguration() {
  // The same default configuration Qt reads at its first font; once read,
  // Qt's own call finds it in place.
  return std::jthread([] { FcInit(); });
}

namespace {

struct StandIn {
  QString formFace;
  QString installedFace;
};

std::vector<StandIn>& StandIns() {
  static std::vector<StandIn> standIns;
  return standIns;
}

}  // namespace

QString InstalledFace(const QString& formFace) {
  for (const StandIn& s : StandIns()) {
    if (s.formFace == formFace) return s.installedFace;
  }
  return formFace;
}

QFont WithInstalledFace(QFont font) {
  font.setFamily(InstalledFace(font.family()));
  return font;
}

void RegisterFontFaces() {
  StandIns() = {
      {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
      {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
      {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
      {QStringLiteral("Wendy Medium"), ItalicFace()},
  };
  // Any font still named by its form face finds the same stand-in.
  for (const StandIn& s : StandIns()) QFont::insertSubstitution(s.formFace, s.installedFace);
}

}  // namespace tanrelo
