// The updater as a second program for the tests that kill it or run two at once: the real
// program (windows offscreen) on an installation in a host folder mapped as C:\ZOV\, with the
// update server at a URL the test gives.
//   update_child <host folder of C:> <server base URL> [stop-before <program path>]
// It writes "started" when it begins. With stop-before it instead writes "replacing <path>"
// just before that file of the installation is replaced and waits there until its input
// closes, so a test can kill it, or let it go on, at a known point of the installation.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/update/driver.h"
#include "app/update/install.h"
#include "app/update/wiring.h"
#include "app/window/appsys.h"
#include "net/server.h"
#include "platform/fs/fs.h"
#include "platform/gui/application.h"

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "stop-before")) {
    std::fprintf(stderr, "usage: update_child <host folder of C:> <server URL> [stop-before <path>]\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::fs::mapDrive('C', argv[1]);
  platform::fs::setProgramPath("C:\\ZOV\\UPDATE\\zovupd.exe");
  net::setUpdateServerUrl(argv[2]);
  app::wireProgram();
  if (argc == 5) {
    const std::string stopAt = argv[4];
    app::setReplaceObserver([stopAt](const std::string& path) {
      if (path != stopAt) return;
      std::printf("replacing %s\n", path.c_str());
      std::fflush(stdout);
      char c;
      while (::read(0, &c, 1) > 0) {
      }
    });
  } else {
    std::printf("started\n");
    std::fflush(stdout);
  }
  char* qtArgs[] = {argv[0], nullptr};
  platform::gui::runApplication(1, qtArgs, [] {
    app::APPSYS();
    app::MAIN();
  });
}
