#include "window/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "picture/Faces.h"

namespace tanrelo {
namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QString ItalicFace() {
  const QStringList families = QFontDatabase::families();
  for (const std::string_view candidate : kItalicFaces) {
    const QString face = Q(candidate);
    if (!families.contains(face)) continue;
    for (const QString& style : QFontDatabase::styles(face)) {
      if (style.contains("Italic") || style.contains("Oblique")) return face;
    }
  }
  return QFont().defaultFamily();
}

std::jthread StartThreadOrRun(std::function<void()> work, const ThreadStarter& start) {
  try {
    return start(work);
  } catch (const std::system_error&) {
    // No thread to be had (the limit on processes or memory): the work is
    // done here, a little later than it could have been.
    work();
    return {};
  }
}

std::jthread LoadFontConfiguration() {
  // The same default configuration Qt reads at its first font; once read,
  // Qt's own call finds it in place. Where no thread can be started it is
  // read at once, here.
  return StartThreadOrRun([] { FcInit(); },
                          [](std::function<void()> work) { return std::jthread(std::move(work)); });
}

std::optional<std::string> MissingFacesMessage(const QStringList& installedFamilies) {
  QStringList faces;
  QStringList packages;
  for (const FontFile& f : kFontFiles) {
    const QString face = Q(f.Family);
    if (installedFamilies.contains(face, Qt::CaseInsensitive)) continue;
    faces << face;
    if (!packages.contains(Q(f.Package))) packages << Q(f.Package);
  }
  if (faces.isEmpty()) return std::nullopt;
  return ((faces.size() == 1 ? "the Japanese font face " : "the Japanese font faces ") +
          faces.join(QStringLiteral(", ")) + (faces.size() == 1 ? " is" : " are") +
          " not installed, so the captions and the keypad show boxes instead of characters: "
          "install Debian's " + packages.join(QStringLiteral(" and ")))
      .toStdString();
}

namespace {

struct StandIn {
  QString formFace;
  QString installedFace;
  // Whether its text is shaped. The Japanese font files' text needs no
  // shaping: each character is one glyph, set at its own advance (kerning
  // the Latin letters and digits among it would change nothing there).
  // Shaping would have HarfBuzz read the fonts' large substitution tables
  // again for every size. The credit line's italic Latin face keeps its
  // kerning.
  bool shaped;
};

std::vector<StandIn>& StandIns() {
  static std::vector<StandIn> standIns;
  return standIns;
}

const StandIn* StandInFor(const QString& formFace) {
  for (const StandIn& s : StandIns()) {
    if (s.formFace == formFace) return &s;
  }
  return nullptr;
}

}  // namespace

QString InstalledFace(const QString& formFace) {
  const StandIn* s = StandInFor(formFace);
  return s != nullptr ? s->installedFace : formFace;
}

QFont FormFont(QFont font, int pixelHeight) {
  if (const StandIn* s = StandInFor(font.family())) {
    font.setFamily(s->installedFace);
    // Set either way, so that a font does not take it from its parent.
    font.setStyleStrategy(s->shaped ? QFont::PreferDefault : QFont::PreferNoShaping);
  }
  font.setPixelSize(pixelHeight);
  return font;
}

void RegisterFontFaces() {
  StandIns().clear();
  for (const FormFace& f : kFormFaces) {
    StandIns().push_back({Q(f.Name), f.Italic ? ItalicFace() : Q(f.File), f.Italic});
  }
  // Any font still named by its form face finds the same stand-in.
  for (const StandIn& s : StandIns()) QFont::insertSubstitution(s.formFace, s.installedFace);
}

}  // namespace tanrelo
