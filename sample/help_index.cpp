#include "sample/help_index.h"

#include "core/framework_globals.h"
#include "core/functions.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "sample/guest_register.h"

namespace sample {

namespace gui = platform::gui;
using core::Value;
using namespace core::literals;

namespace {

gui::Control::Ref openIndex;  // program thread only

Value run(void (*fn)()) {
  return Value(core::Callback([fn](const std::vector<Value>&) {
    fn();
    return Value();
  }));
}

}  // namespace

void openHelpIndex() {
  if (openIndex && openIndex->isCreated()) {
    openIndex->toFront();
    return;
  }
  auto window = gui::Dialog::make(nullptr, gui::asControl(core::globals().getOr("yMDI", Value())));
  window->setCaption("Hilfe-Index");
  window->create({560, 260}, {260, 200});
  const std::string topics[] = {"Einstellungen", "Rechnungslauf", "Gästekarte"_w, "Tasten"};
  int y = 150;
  for (const std::string& topic : topics) {
    auto b = gui::PushButton::make(window);
    b->setCaption(topic);
    b->setFont("10.Arial");
    b->setTabStop(true);
    b->setHandler(gui::ev::kActivate, run(showHelp));
    b->create({20, y}, {220, 26});
    y -= 40;
  }
  window->setHandler(gui::ev::kClose, Value(core::Callback([window](const std::vector<Value>&) {
                       window->destroy();
                       return Value();
                     })));
  openIndex = window;
}

void installHotKeys(const Value& mainWindow) {
  core::setHotKey(gui::key::kF12, run(openHelpIndex));
  if (gui::Control::Ref main = gui::asControl(mainWindow))
    main->setHandler(gui::ev::kKeyboard, Value(core::Callback([](const std::vector<Value>& a) {
                       if (const Value dispatch = core::findFunction("XDLG_KEY"); dispatch.isCallback())
                         dispatch.call(a);
                       return Value();
                     })));
  core::globals().set("yinit", true);
}

}  // namespace sample
