// Tanrelo's focus-and-directrix exercise: the program entry
// (window/StartupProgram.h), started as the two-foci exercise's.
#include <memory>

#include "window/Directrixsrc.h"
#include "window/StartupProgram.h"

int main(int argc, char** argv) {
  return tanrelo::RunProgram(argc, argv, "tanrelo-directrix",
                             [] { return std::make_unique<tanrelo::TDirectrix_Form>(); });
}
