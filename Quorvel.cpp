// Tanrelo: the program entry of the two-foci exercise (window/StartupProgram.h).
#include <memory>

#include "window/Application.h"
#include "window/Quorvelsrc.h"
#include "window/StartupProgram.h"

int main(int argc, char** argv) {
  return tanrelo::RunProgram(argc, argv, "tanrelo", tanrelo::kTwoFociProgram,
                             [] { return std::make_unique<tanrelo::TQuorvel_Form>(); });
}
