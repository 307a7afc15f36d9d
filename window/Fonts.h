// The form names its faces as a Japanese desktop would ("ＭＳ Ｐゴシック",
// "ＭＳ 明朝", "ＭＳ Ｐ明朝") plus an italic display face for the credit line.
// RegisterFontFaces maps them onto installed faces (Debian's IPA fonts and an
// italic face, as picture/Faces.h lists them) and must run before the form
// is built.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace tanrelo {

// Reads the system's font configuration (its files and its caches) on a
// second thread, while the application connects to the display. The thread
// must be joined before the first font is used; its destructor joins it.
// When no thread can be started the configuration is read before it returns,
// and the thread it returns is not joinable.
std::jthread LoadFontConfiguration();

// Runs WORK on a new thread made by START, or here and now when no thread can
// be made (std::system_error); the returned thread is then not joinable.
using ThreadStarter = std::function<std::jthread(std::function<void()>)>;
std::jthread StartThreadOrRun(std::function<void()> work, const ThreadStarter& start);

// The line that says which Japanese faces are missing from INSTALLEDFAMILIES
// (QFontDatabase::families()) and which Debian packages bring them, or
// nothing when all are there.
std::optional<std::string> MissingFacesMessage(const QStringList& installedFamilies);

void RegisterFontFaces();

// The installed face that stands in for the credit line's italic face.
QString ItalicFace();

// The installed face that stands in for a form face (after RegisterFontFaces);
// any other face is returned as it is.
QString InstalledFace(const QString& formFace);

// A font of the form at pixelHeight pixels, with its form face replaced by
// the installed face that stands in for it. Qt loads a font whose face is
// installed at once; for a face it only knows through a substitution it also
// asks the font configuration for a sorted list of fallback faces, for every
// face, style and script, which costs the first window a few milliseconds
// each. The Japanese faces are set to be drawn without shaping, which leaves
// their text as it is (one glyph per character at its own advance) and spares
// reading their tables.
QFont FormFont(QFont font, int pixelHeight);

}  // namespace tanrelo
