// Runs the window tests in one application on Qt's offscreen platform
// (unless another platform is asked for), with the program's font faces.
#include <gtest/gtest.h>

#include <cstdlib>

#include "window/Application.h"
#include "window/Fonts.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  tanrelo::TApplication app(argc, argv);
  tanrelo::RegisterFontFaces();
  return RUN_ALL_TESTS();
}
