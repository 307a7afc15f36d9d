// The start-up of a program of the package, whichever form it shows: it
// starts the application, maps the form's font faces onto installed ones,
// takes the decimal separator from the regional settings, builds the one
// form and runs the message loop until the learner quits. The program reads
// no command line and writes nothing. A start that cannot succeed ends with
// one line on standard error and exit status 1 (window/Startup.h).
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace tanrelo {

struct TProgramIdentity;

// Runs the program that identifies itself by PROGRAM (window/Application.h)
// from main's arguments: only argv[0] reaches the application (fallbackName
// when there is none). makeForm builds the form once the application and the
// fonts are ready. Gives the exit status.
int RunProgram(int argc, char** argv, const char* fallbackName, const TProgramIdentity& program,
               const std::function<std::unique_ptr<QWidget>()>& makeForm);

}  // namespace tanrelo
