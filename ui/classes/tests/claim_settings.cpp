// Helper program of the parameter store's tests: a second running program that claims a
// settings set.
//   claim_settings HOSTDIR ID [twice] [barrier=HOSTFILE] [result=HOSTFILE] [steps=HOSTPREFIX]
//     makes HOSTDIR its data directory (below Z:, the host root; on Windows the path as it
//     is), waits until the barrier file exists (when given), claims ID with Par_Enq (twice:
//     claims it again with the same cargo, then releases it with Par_Deq), and reports
//     "claimed" or "refused" as its first line (or into the result file, after a first line
//     "ready"); then it holds what it has until its input closes.
//     steps: at each step of a first claim ("missing", "appended") it writes the file
//     HOSTPREFIX.step and waits until the file HOSTPREFIX.step.go exists.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "core/globals.h"
#include "data/catalogue.h"
#include "data/framework.h"
#include "platform/fs/fs.h"
#include "platform/thread/thread.h"
#include "ui/classes/classes.h"
#include "ui/classes/param_store.h"
#include "ui/classes/zdialog.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
#ifdef _WIN32
  std::string dir = argv[1];  // the drives are the system's own: the host path is the program path
#else
  std::string dir = "Z:" + std::string(argv[1]);
  for (char& c : dir)
    if (c == '/') c = '\\';
#endif
  if (dir.back() != '\\') dir += '\\';
  std::string twice, barrier, result, steps;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "twice") twice = a;
    if (a.rfind("barrier=", 0) == 0) barrier = a.substr(8);
    if (a.rfind("result=", 0) == 0) result = a.substr(7);
    if (a.rfind("steps=", 0) == 0) steps = a.substr(6);
  }
  auto waitFor = [](const std::string& file) {
    while (!std::filesystem::exists(file)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  if (!steps.empty())
    ui::classes::setClaimStepHook([&steps, &waitFor](const std::string& step) {
      std::ofstream(steps + "." + step).put('x');
      waitFor(steps + "." + step + ".go");
    });
  platform::thread::cargo() = ui::classes::ZTHREAD().create();
  platform::fs::setCurrentDir(dir);
  data::initFramework();
  core::globals().declare("aDBFiles", data::XDBFILES());
  if (!result.empty()) std::cout << "ready" << std::endl;
  if (!barrier.empty()) waitFor(barrier);
  const core::Value cargo = ui::classes::newDialogCargo();
  bool claimed = ui::classes::Par_Enq(cargo, argv[2]);
  if (!twice.empty()) {
    claimed = ui::classes::Par_Enq(cargo, argv[2]) && ui::classes::Par_Deq(cargo);
  }
  const char* answer = claimed ? "claimed" : "refused";
  if (result.empty()) {
    std::cout << answer << std::endl;
  } else {
    std::ofstream(result + ".tmp") << answer;
    std::filesystem::rename(result + ".tmp", result);
  }
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  ui::classes::Par_Deq(cargo);
  return 0;
}
