// The start-up watchdog: a start stuck in one of its steps ends with one line
// that names the step, instead of an endless wait.
#pragma once

#include <functional>

class QWidget;

namespace tanrelo {

// The steps of start-up. The watchdog, armed by BeginStartup, ends the
// program when a step takes longer than its time (kStartupSeconds; reading
// the font configuration, which may rebuild fontconfig's caches on a first
// run, gets kFontsSeconds), and its line names the step it was stuck in. Once
// the loop runs, the watchdog goes off only when the loop itself is blocked
// that long.
enum class StartupStage { Display, Fonts, Window, FirstFrame };
inline constexpr unsigned kStartupSeconds = 15;
inline constexpr unsigned kFontsSeconds = 60;

// Arms the watchdog at the stage Display.
void ArmWatchdog();
void SetStartupStage(StartupStage stage);
// The stage the start is in (Display until told otherwise).
StartupStage CurrentStartupStage();
// Whether the first frame has been drawn: the start is over.
bool StartupFinished();

// Disarms the watchdog once FORM has painted for the first time (the stage
// is then FirstFrame), and calls THEN once it has: the start is over.
void DisarmWatchdogAtFirstFrame(QWidget& form, std::function<void()> then);

}  // namespace tanrelo
