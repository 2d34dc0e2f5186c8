// The framework's window tests run on a desktop of 1024 x 768 (the size the dialog builder's
// tables are written for): the offscreen window system gets a screen of that size.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gui/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // One file per process: tests run side by side, and a file rewritten while another process
  // reads it would be half a screen.
  const auto config =
      std::filesystem::temp_directory_path() / ("zov_framework_screen_" + std::to_string(getpid()) + ".json");
  std::ofstream(config) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,)"
                        << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
  const std::string platform = "offscreen:configfile=" + config.string();
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  const int result = platform::gui::runWithWindowSystem(argc, argv, [] { return RUN_ALL_TESTS(); });
  std::filesystem::remove(config);
  return result;
}
