/*
 * Builds the selection dialog and its controls. UPD_DLG makes a centred dialog of the given size,
 * destroys any earlier one and records the new one in yDlg_upd, which boxOwner then prefers as the
 * owner of boxes. UPD_BTN places buttons that run a script callback; the overload that takes a C++
 * function wraps it into such a callback and hands it on. INFOLINE writes a caption and a
 * read-only value field side by side on one row.
 */
#include "app/window/dialogs.h"

#include "app/window/appsys.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"

using namespace core::literals;
namespace gui = platform::gui;
using core::Value;

namespace app {

Value UPD_DLG(const Value& size) {
  auto& g = core::globals();
  const gui::Size s = gui::toSize(size);
  const gui::Size desk = gui::desktopSize();
  // Centred like the main window with integer halves: a 430 x 215 dialog on a 1920 x 1080 desktop
  // lands at (745, 432).
  const gui::Point pos{(desk.width - s.width) / 2, (desk.height - s.height) / 2};
  // Only one selection dialog exists at a time.
  if (auto previous = gui::asControl(g.getOr("yDlg_upd", Value()))) previous->destroy();
  auto dialog = gui::Dialog::make();
  dialog->setCaption("Update einer früheren ZOV-Version"_w);
  dialog->setTaskList(true);
  dialog->setIcon(kProgramIcon);
  // Closing the dialog ends the run through XQUIT, with code 0 and no box.
  dialog->setHandler(gui::ev::kClose,
                     Value(core::Callback([](const std::vector<Value>&) -> Value { XQUIT(); })));
  // The minimum size is the given size, so the dialog cannot shrink below its layout.
  dialog->setMinimumSize(s);
  // A window stored in yDlg_Set is hidden while the selection dialog is up.
  if (auto main = gui::asControl(g.getOr("yDlg_Set", Value()))) main->hide();
  dialog->drawingArea()->setBackground(gui::colour::kDialogPale);
  dialog->create(pos, s, true);
  dialog->setFocus();
  g.set("yDlg_upd", Value(dialog));
  return Value(dialog);
}

Value UPD_BTN(const Value& parent, const Value& pos, const Value& size, const std::string& caption,
              const Value& action) {
  auto button = gui::PushButton::make(gui::requireControl(parent));
  button->setCaption(caption);
  button->setFont("10.Arial");
  // Anything but a callback leaves the button without a handler: it is drawn but does nothing.
  if (action.isCallback())
    button->setHandler(gui::ev::kActivate, Value(core::Callback([action](const std::vector<Value>&) {
                         action.call({});
                         return Value();
                       })));
  button->create(gui::toPoint(pos), gui::toSize(size), true);
  return Value(button);
}

Value UPD_BTN(const Value& parent, const Value& pos, const Value& size, const std::string& caption,
              std::function<void()> action) {
  // An empty function leaves callback NIL, which the other overload treats as no action.
  Value callback;
  if (action)
    callback = Value(core::Callback([action = std::move(action)](const std::vector<Value>&) {
      action();
      return Value();
    }));
  return UPD_BTN(parent, pos, size, caption, callback);
}

void INFOLINE(const Value& parent, const Value& pos, const std::string& label, const Value& value,
              const Value& labelWidth, const Value& valueWidth, const Value& noAlign, Value* field) {
  // A width that is not a number falls back to 120 pixels.
  const double labelW = labelWidth.isNumber() ? labelWidth.number() : 120;
  const double valueW = valueWidth.isNumber() ? valueWidth.number() : 120;
  gui::Control::Ref area = gui::requireControl(parent);

  auto caption = gui::Static::make(area);
  caption->setCaption(label);
  caption->setFont("10.Arial");
  // A NIL noAlign keeps the caption right-aligned against its field. Any other value is read as a
  // logical, with true as the fallback.
  const bool unaligned = !noAlign.isNil() && noAlign.logicalOr(true);
  caption->setOptions(unaligned ? gui::align::kLeft : gui::align::kRight);
  caption->create(gui::toPoint(pos), {static_cast<int>(labelW), 20}, true);

  // Moves the x of pos past the caption plus a 15-pixel gap: with the default width, a caption at
  // x 10 puts the field at 10 + 120 + 15 = 145.
  pos[1] = Value(pos[1].number() + labelW + 15);

  auto edit = gui::SingleLineEdit::make(area);
  edit->setFont("10.Arial");
  edit->setEditable(false);
  // Text is shown as it is, NIL as empty, and anything else in its display form.
  edit->setValue(value.isText() ? value : Value(value.isNil() ? std::string() : core::toDisplayText(value)));
  edit->create(gui::toPoint(pos), {static_cast<int>(valueW), 20}, true);
  // A value longer than its field shows from its start (a house name, a date): the operator is
  // asked to check it, and its end alone says little.
  edit->setMarked(1, 1);
  // The field control is handed back only when a place for it is given.
  if (field != nullptr) *field = Value(edit);
}

}  // namespace app
