/*
 * Owns the updater's main window and the program's two exits. APPSYS builds the window, stores it
 * in the globals oDlg and yMDI and clears the close state. After installationChanging sets a
 * shared atomic flag, the close handler and takeRefusedClose answer a close with a one-time hint
 * instead of ending the run. XERR and XQUIT end the process with code 1 or 0; XERR first shows an
 * Abbruch box over the window that boxOwner picks. XWRITE, drawingAreaHeight and the hint place
 * their controls in a dialog's drawing area rather than on the dialog itself.
 */
#include "app/window/appsys.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/thread/program.h"

using namespace core::literals;
namespace gui = platform::gui;
using core::Value;

namespace app {

namespace {

// Exit code of every XERR end, whether or not a box was shown.
constexpr int kErrorExit = 1;

gui::Control::Ref areaOf(const Value& window);

// Set by installationChanging and cleared by APPSYS. It is read through closingRefused from the
// progress thread as well as the window's thread, hence atomic.
std::atomic<bool> gChanging{false};

// Before the backup nothing has been changed and closing ends the run like XQUIT. Once the
// backup has begun, the installation is being rewritten: ending then would leave it half old
// and half new with nobody told, so the close button is refused and the run goes on to its end
// (or to its own message box).
Value closeUnlessChanging() {
  return Value(core::Callback([](const std::vector<Value>&) -> Value {
    if (closingRefused()) {
      explainRefusedClose();
      return Value();
    }
    XQUIT();
  }));
}

// Guards gHint, since explainRefusedClose runs from both the close handler and the progress
// thread. Because the pointer is weak, a hint that has been destroyed lets the next refused close
// create one again.
std::mutex gHintMutex;
std::weak_ptr<gui::Control> gHint;

// A dialog's controls go into its drawing area; any other control is used as it is.
gui::Control::Ref areaOf(const Value& window) {
  gui::Control::Ref c = gui::requireControl(window);
  if (auto dialog = std::dynamic_pointer_cast<gui::Dialog>(c)) return dialog->drawingArea();
  return c;
}

}  // namespace

void APPSYS() {
  const gui::Size desk = gui::desktopSize();
  auto window = gui::Dialog::make();
  window->setCaption("Neue ZOV-Version einspielen");
  window->setTaskList(true);
  window->setIcon(kProgramIcon);
  // A second APPSYS in the same process starts with closing allowed and no hint.
  gChanging = false;
  {
    std::lock_guard lock(gHintMutex);
    gHint.reset();
  }
  window->setHandler(gui::ev::kClose, closeUnlessChanging());
  // Centred by integer halves: on a 1920 x 1080 desktop the corner lands at (700, 410).
  window->create({(desk.width - 520) / 2, (desk.height - 260) / 2}, {520, 260}, true);
  window->setFocus();
  gui::setAppWindow(window);
  core::globals().set("oDlg", Value(window));
  core::globals().set("yMDI", Value(window));
}

void installationChanging() {
  gChanging = true;
}

bool closingRefused() {
  return gChanging.load();
}

void explainRefusedClose() {
  std::lock_guard lock(gHintMutex);
  Value main = core::globals().getOr("oDlg", Value());
  // With no main window, or with a hint still alive, nothing is added, so repeated clicks leave a
  // single hint.
  if (!gui::asControl(main) || !gHint.expired()) return;
  auto hint = gui::Static::make(areaOf(main));
  hint->setCaption("Das Fenster kann erst nach dem Ende des Updates geschlossen werden.");
  hint->setFont(core::globals().getOr("Fo_Ari10", "10.Arial").textOr("10.Arial"));
  hint->setAutoSize(true);
  hint->create({10, 2}, hint->size(), true);
  gHint = hint;
}

void takeRefusedClose() {
  if (!closingRefused()) return;
  auto main = gui::asControl(core::globals().getOr("oDlg", Value()));
  auto queue = main ? main->queue() : nullptr;
  // The first close waiting in the main window's queue is removed before it is handled and is
  // answered with the hint instead.
  if (queue && queue->takeFirst(gui::ev::kClose)) explainRefusedClose();
}

Value boxOwner() {
  auto& g = core::globals();
  // The selection dialog comes first while it is stored and created; a stored window that is not
  // yet created is skipped.
  for (const char* name : {"yDlg_upd", "oDlg"})
    if (auto window = gui::asControl(g.getOr(name, Value())); window && window->isCreated())
      return Value(window);
  return Value();
}

void XERR(const std::string& message, bool inconsistent) {
  const std::string ycr = "\r\n";
  std::string advice;
  if (inconsistent)
    advice = ycr + ycr + "ZOV kann eventuell nicht mehr gestartet werden." + ycr +
             "In diesem Fall müssen Sie die Datensicherung zurückholen,"_w + ycr +
             "die unmittelbar zuvor automatisch in einem Unterverzeichnis" + ycr +
             "des ZOV-Verzeichnisses erstellt wurde.";
  // An empty message ends at once with code 1: no box and no advice, whatever the flag says.
  if (message.empty()) platform::endProgram(kErrorExit);
  const std::string text = message + ycr + ycr + "Der Update muss abgebrochen werden." + advice;
  gui::messageBox(text, "Abbruch", boxOwner());
  // The box text is also handed over as the reason for the end, so the outcome carries it once the
  // box is confirmed.
  platform::endProgram(kErrorExit, text);
}

void XQUIT() {
  platform::endProgram(0);
}

void XWRITE(const Value& parent, const Value& pos, const std::string& text, bool bold) {
  auto& g = core::globals();
  const std::string font = bold ? g.getOr("Fo_Ari10F", "10.Arial Fett").textOr("10.Arial Fett")
                                : g.getOr("Fo_Ari10", "10.Arial").textOr("10.Arial");
  auto label = gui::Static::make(areaOf(parent));
  label->setCaption(text);
  label->setFont(font);
  label->setAutoSize(true);
  label->create(gui::toPoint(pos), label->size(), true);
}

int drawingAreaHeight(const Value& window) {
  return areaOf(window)->size().height;
}

void showMainWindow() {
  gui::Control::Ref main = gui::asControl(core::globals().getOr("oDlg", Value()));
  if (!main) return;
  main->show();
  main->setFocus();
}

}  // namespace app
