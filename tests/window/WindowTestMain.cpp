// Runs the window tests in one application on Qt's offscreen platform
// (unless another platform is asked for), with the program's font faces.
// Where no login session gave the process a runtime folder (root in a
// build or CI), it gets a private one of its own, as Qt would otherwise make
// one itself and warn about it at every run, the build's test listing too.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "window/Application.h"
#include "window/Fonts.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string runtime = (std::filesystem::temp_directory_path() / "tanrelo-window-tests-XXXXXX").string();
  const bool ownRuntime = std::getenv("XDG_RUNTIME_DIR") == nullptr && mkdtemp(runtime.data()) != nullptr;
  if (ownRuntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);  // mkdtemp makes it 0700, as Qt wants
  ::testing::InitGoogleTest(&argc, argv);
  tanrelo::TApplication app(argc, argv);
  tanrelo::RegisterFontFaces();
  const int status = RUN_ALL_TESTS();
  if (ownRuntime) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
  }
  return status;
}
