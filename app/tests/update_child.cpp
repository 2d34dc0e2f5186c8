// The updater as a second program for the tests that kill it or run two at once: the real
// program (windows offscreen) on an installation in a host folder mapped as C:\ZOV\, with the
// update server at a URL the test gives.
//   update_child <host folder of C:> <server base URL> [stop-before|stop-after-backup-of <name>]
// It writes "started" when it begins. With stop-before it instead writes "replacing <path>"
// just before that file of the installation (a program path) is replaced, with
// stop-after-backup-of "backed up <name>" once that file's copy is in the unfinished backup,
// and waits there until its input closes, so a test can kill it, or let it go on, at a known
// point of the run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/update/backup.h"
#include "app/update/driver.h"
#include "app/update/install.h"
#include "app/update/wiring.h"
#include "app/window/appsys.h"
#include "net/server.h"
#include "platform/fs/fs.h"
#include "platform/gui/application.h"

int main(int argc, char** argv) {
  const std::string stopKind = argc == 5 ? argv[3] : "";
  if (argc != 3 && !(argc == 5 && (stopKind == "stop-before" || stopKind == "stop-after-backup-of"))) {
    std::fprintf(
        stderr,
        "usage: update_child <host folder of C:> <server URL> [stop-before|stop-after-backup-of <name>]\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::fs::mapDrive('C', argv[1]);
  platform::fs::setProgramPath("C:\\ZOV\\UPDATE\\zovupd.exe");
  net::setUpdateServerUrl(argv[2]);
  app::wireProgram();
  // Says where it is and waits there until its input closes.
  auto stopHere = [](const std::string& where) {
    std::printf("%s\n", where.c_str());
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
  };
  if (stopKind == "stop-before") {
    const std::string stopAt = argv[4];
    app::setReplaceObserver([stopAt, stopHere](const std::string& path) {
      if (path == stopAt) stopHere("replacing " + path);
    });
  } else if (stopKind == "stop-after-backup-of") {
    const std::string stopAt = argv[4];
    app::setBackupObserver([stopAt, stopHere](const std::string& name) {
      if (name == stopAt) stopHere("backed up " + name);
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
