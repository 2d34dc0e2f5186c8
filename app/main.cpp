// The updater program: the window thread runs the windows, the program thread "Main" runs
// APPSYS and then MAIN with the two optional arguments (call mode, ZOV's parameter string).
#include <string>
#include <vector>

#include "app/update/driver.h"
#include "app/update/wiring.h"
#include "app/window/appsys.h"
#include "platform/gui/application.h"
#include "platform/proc/proc.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::proc::programArguments(argc, argv);
  const std::string callMode = args.size() > 0 ? args[0] : "";
  const std::string zovParams = args.size() > 1 ? args[1] : "";
  app::wireProgram();
  platform::gui::runApplication(argc, argv, [=] {
    app::APPSYS();
    app::MAIN(callMode, zovParams);
  });
}
