// What assistive technology learns of the form's own kinds of control, beyond
// what Qt tells of its widgets:
// - a selector (SpeedButton) reads as a button that is checked and pressed
//   while it is shown down, and its one action clicks it, as the mouse does;
// - an entry label reads as a read-only text field named by its condition,
//   whose value and text are what has been typed (empty while nothing is).
#pragma once

#include <QString>

class QLabel;

namespace tanrelo {

// Lets Qt build the interfaces above. Any number of calls install them once;
// a widget's interface is built when it is first asked for, so this runs
// before the first selector or entry label is made or named.
void InstallAccessibleInterfaces();

// Makes label an entry label named name.
void MakeEntryLabel(QLabel* label, const QString& name);

// Tells assistive technology that an entry label's text changed from was to
// the text it shows now.
void TellEntryText(QLabel* label, const QString& was);

}  // namespace tanrelo
