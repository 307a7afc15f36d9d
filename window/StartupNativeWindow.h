// The form's native window, destroyed by another client (a window manager's
// "kill" or xkill): the program ends as after the close box rather than
// running on with nothing to show.
#pragma once

class QWidget;

namespace tanrelo {

// Ends the loop (exit status 0, as the close box does) when another client
// destroys FORM's native X window.
void QuitWhenWindowDestroyed(QWidget& form);

}  // namespace tanrelo
