// The guest register: the framework's sample program.
//   zov_sample [DATADIR [SERVER]]   DATADIR a host folder (default: ./zov_sample_data); a demo
//                                   data directory is written there first when it has no tables;
//                                   SERVER the update server's base URL (default: the built-in one)
#include <filesystem>

#include "net/server.h"
#include "platform/fs/fs.h"
#include "platform/gui/application.h"
#include "platform/thread/thread.h"
#include "sample/guest_register.h"
#include "ui/classes/classes.h"
#include "ui/tooltips/tip_engine.h"

namespace {
std::string programDir(const std::filesystem::path& host) {
  std::string dir = "Z:" + std::filesystem::absolute(host).lexically_normal().string();
  for (char& c : dir)
    if (c == '/') c = '\\';
  if (dir.back() != '\\') dir += '\\';
  return dir;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string dir = programDir(argc > 1 ? argv[1] : "zov_sample_data");
  if (argc > 2) net::setUpdateServerUrl(argv[2]);
  platform::gui::runApplication(argc, argv, [dir] {
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    // The tips come from the framework's engine, which watches this thread's windows.
    platform::gui::setToolkitTooltips(false);
    ui::tooltips::zTipEngine tips;
    tips.start("Tooltips");
    sample::writeDemoData(dir);
    sample::startRegister(dir);
    sample::runMainWindow(sample::openMainWindow());
  });
}
