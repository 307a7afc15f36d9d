#include "window/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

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

void RegisterFontFaces() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
  QFont::insertSubstitution(QStringLiteral("Wendy Medium"), ItalicFace());
}

}  // namespace tanrelo
