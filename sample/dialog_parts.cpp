/*
 * Helpers the sample dialogs share: callbacks made from C++ functions, lookups of the main window
 * and a dialog's drawing area, and captions and labelled edits created at a point of an area.
 */
#include "sample/dialog_parts.h"

#include "core/globals.h"
#include "ui/framework/modal.h"

namespace sample {

namespace gui = platform::gui;
using core::Value;

Value action(std::function<void()> fn) {
  return Value(core::Callback([fn = std::move(fn)](const std::vector<Value>&) {
    fn();
    return Value();
  }));
}

Value actionOn(std::function<void(const Value& obj)> fn) {
  return Value(core::Callback([fn = std::move(fn)](const std::vector<Value>& args) {
    // The event's object is the third argument; with fewer than three arguments fn gets NIL.
    fn(args.size() >= 3 ? args[2] : Value());
    return Value();
  }));
}

Value closeAction() {
  return actionOn([](const Value& obj) { ui::framework::XMODAL_CL(obj); });
}

gui::Control::Ref mainWindow() {
  // The main window is the control held in the global "yMDI".
  return gui::asControl(core::globals().getOr("yMDI", Value()));
}

gui::Control::Ref areaOf(const Value& dialog) {
  // Precondition: the dialog's control is a gui::Dialog, as the static_cast assumes.
  return static_cast<gui::Dialog&>(*gui::requireControl(dialog)).drawingArea();
}

gui::Control::Ref caption(const gui::Control::Ref& area, const std::string& text, gui::Point at, int width,
                          bool bold) {
  auto c = gui::Static::make(area);
  c->setCaption(text);
  c->setFont(bold ? "10.Arial Fett" : "10.Arial");
  c->create(at, {width, 20});
  return c;
}

gui::Control::Ref labelledEdit(const gui::Control::Ref& area, const std::string& label, gui::Point at,
                               int labelWidth, int width, bool editable) {
  // The caption is 10 narrower than labelWidth, leaving a gap before the edit; read-only edits are
  // also left out of the tab order.
  caption(area, label, at, labelWidth - 10);
  auto edit = gui::SingleLineEdit::make(area);
  edit->setFont("10.Arial");
  edit->setEditable(editable);
  edit->setTabStop(editable);
  edit->create({at.x + labelWidth, at.y}, {width, 20});
  return edit;
}

}  // namespace sample
