// What assistive technology learns of the form's own kinds of control, beyond
// what Qt tells of its widgets:
// - a selector (SpeedButton) reads as a button that is checked and pressed
//   while it is shown down, and its one action clicks it, as the mouse does;
// - an entry label (a QLabel whose dynamic property "entryLabel" is true, as
//   the form's design marks five of them) reads as a read-only text field
//   named by its condition, whose value and text are what has been typed
//   (empty while nothing is).
// The names themselves are the design's accessibleName properties: the
// controls without a caption are named for what they are, and the selectors
// and entry labels for the condition they choose or show, since their
// captions ("X座標" and "Y座標" for both points) do not say which it is.
#pragma once

#include <QString>

class QLabel;

namespace tanrelo {

// Lets Qt build the interfaces above. Any number of calls install them once;
// a widget's interface is built when it is first asked for, so this runs
// before the first selector or entry label is made or named: the form's
// constructor calls it before it builds its controls.
void InstallAccessibleInterfaces();

// Tells assistive technology that an entry label's text changed from was to
// the text it shows now.
void TellEntryText(QLabel* label, const QString& was);

}  // namespace tanrelo
