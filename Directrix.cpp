// Tanrelo's focus-and-directrix exercise: the program entry
// (window/StartupProgram.h), started as the two-foci exercise's, under its
// own application id and icon.
#include <memory>

#include "window/Application.h"
#include "window/Directrixsrc.h"
#include "window/StartupProgram.h"

int main(int argc, char** argv) {
  return tanrelo::RunProgram(argc, argv, "tanrelo-directrix", tanrelo::kDirectrixProgram,
                             [] { return std::make_unique<tanrelo::TDirectrix_Form>(); });
}
