/*
 * Keeps one help index window, made over the main window (yMDI), with a button for each of four
 * help topics, and enters F12 as the hot key that opens it. openIndex remembers the window between
 * calls, so a second F12 raises the open index instead of making another. installHotKeys also
 * routes the given main window's keys to the framework's XDLG_KEY dispatch and sets yinit.
 */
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

// Set only after the index is fully built. A destroyed window stays here but fails isCreated, so
// the next call builds the index anew.
gui::Control::Ref openIndex;  // program thread only

// Wraps a plain function as a framework callback that ignores its arguments and returns an empty
// value.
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
  const std::pair<std::string, const char*> topics[] = {{"Einstellungen", kHelpSettings},
                                                        {"Rechnungslauf", kHelpBilling},
                                                        {"Gästekarte"_w, kHelpCard},
                                                        {"Tasten", kHelpKeys}};
  // Escape closes the index, from the window or from one of its buttons.
  const Value keys(core::Callback([window](const std::vector<Value>& a) {
    if (!a.empty() && a[0].numberOr(0) == gui::key::kEscape) window->destroy();
    return Value();
  }));
  // The buttons stand at y 150, 110, 70 and 30, in topic order.
  int y = 150;
  for (const auto& [caption, link] : topics) {
    auto b = gui::PushButton::make(window);
    b->setCaption(caption);
    b->setFont("10.Arial");
    b->setTabStop(true);
    b->setHandler(gui::ev::kKeyboard, keys);
    b->setHandler(gui::ev::kActivate,
                  Value(core::Callback([link = std::string(link)](const std::vector<Value>&) {
                    showHelpTopic(link);
                    return Value();
                  })));
    b->create({20, y}, {220, 26});
    y -= 40;
  }
  const Value close(core::Callback([window](const std::vector<Value>&) {
    window->destroy();
    return Value();
  }));
  window->setHandler(gui::ev::kClose, close);
  window->setHandler(gui::ev::kKeyboard, keys);
  openIndex = window;
}

void installHotKeys(const Value& mainWindow) {
  core::setHotKey(gui::key::kF12, run(openHelpIndex));
  if (gui::Control::Ref main = gui::asControl(mainWindow))
    main->setHandler(gui::ev::kKeyboard, Value(core::Callback([](const std::vector<Value>& a) {
                       // XDLG_KEY is looked up at each key press; when no such function is
                       // registered, the key is dropped.
                       if (const Value dispatch = core::findFunction("XDLG_KEY"); dispatch.isCallback())
                         dispatch.call(a);
                       return Value();
                     })));
  core::globals().set("yinit", true);
}

}  // namespace sample
