#include "app/update/wiring.h"

#include "app/update/driver.h"
#include "app/update/selection.h"
#include "data/hooks.h"
#include "data/windows.h"
#include "net/windows.h"
#include "platform/gui/boxes.h"

namespace app {

void wireProgram() {
  setChooseInstallation(chooseInstallation);
  data::showInWindows();  // the table layer's boxes, a rebuilt index among them
  // The runtime's report of an unhandled error; the table layer then shows its own message
  // and ends the program.
  data::setRuntimeErrorSink(
      [](const std::string& symbol) { platform::gui::messageBox("Fehler: " + symbol, "Laufzeitfehler"); });
  net::showInWindows();
}

}  // namespace app
