/*
 * Edits a named list in a modal dialog. listLines fills a multi-line edit with one line per row,
 * and the OK callback turns the edited lines back into rows with rowsOfLines. It then appends the
 * list's edit rows and replaces the elements of the list XT_ARR returned. A shared changed flag
 * and a shared reference to the edit pass between the callback and XT_LIST. After XP_LOOP ends, a
 * given combo box is refilled only when OK changed the list.
 */
#include "ui/fields/list_editor.h"

#include <memory>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/control.h"
#include "ui/fields/field_description.h"
#include "ui/fields/named_lists.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/modal.h"

namespace ui::fields {

namespace gui = platform::gui;
namespace fw = ui::framework;
using core::Value;

namespace {

// NIL reads as ""; other non-text values use their display text.
std::string textOf(const Value& v) {
  return v.isText() ? v.text() : (v.isNil() ? std::string() : core::toDisplayText(v));
}

bool isEditRow(const Value& row) {
  // Rows are indexed from 1, so element 2 is the row's text; an edit row is one whose text is
  // kEditEntriesText.
  return row.isArray() && row.size() >= 2 && textOf(row[2]) == kEditEntriesText;
}

// The combo box shows the list's rows again and the value it had.
void refill(const Value& comboValue, const Value& list) {
  auto box = std::dynamic_pointer_cast<gui::ComboBox>(gui::asControl(comboValue));
  if (!box) return;
  // The key is read before the items are cleared, because clearing drops the selection.
  const Value key = fw::XP_GETCONV(comboValue);
  box->clearItems();
  for (const Value& row : list.elements())
    box->addItem(row.isArray() && row.size() >= 2 ? textOf(row[2]) : textOf(row));
  fw::XP_SETDATA0(comboValue, key);
  // A key no longer among the rows is added as its own item and selected, so the box keeps its
  // value.
  if (box->selectedItems().empty()) box->selectItem(box->addItem(textOf(key)));
  if (box->hasMember("lastItem")) {
    const auto selected = box->selectedItems();
    box->set("lastItem", selected.empty() ? 0 : selected.front());
  }
}

}  // namespace

std::string listLines(const Value& list) {
  std::string lines;
  if (!list.isArray()) return lines;
  for (const Value& row : list.elements()) {
    if (isEditRow(row)) continue;
    std::string line;
    if (row.isArray() && row.size() >= 2)
      line = textOf(row[1]) == textOf(row[2]) ? textOf(row[1]) : textOf(row[1]) + " ^~ " + textOf(row[2]);
    else
      line = textOf(row);
    lines += line + "\r\n";
  }
  return lines;
}

Value rowsOfLines(const std::string& lines) {
  Value rows = Value::array();
  std::size_t start = 0;
  // The <= runs one more pass after the last newline, so a final line without a newline is still
  // taken. Blank lines are skipped.
  while (start <= lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = core::alltrim(core::replaceAll(lines.substr(start, end - start), "\r", ""));
    if (!line.empty()) rows.elements().push_back(Value(line));
    start = end + 1;
  }
  convertList(rows);
  return rows;
}

bool XT_LIST(const std::string& name, const Value& combo, bool editable, const Value& /*mode*/) {
  const Value list = XT_ARR(name);
  auto changed = std::make_shared<bool>(false);
  auto editRef = std::make_shared<gui::Control::Ref>();
  const Value ok(core::Callback([list, changed, editRef, editable](const std::vector<Value>& a) {
    // Without an editable edit, OK only closes the dialog and the changed flag stays false.
    if (editable && *editRef) {
      Value rows = rowsOfLines((*editRef)->value().textOr(""));
      for (const Value& row : list.elements())
        if (isEditRow(row)) rows.elements().push_back(row);
      // The list's own elements are replaced in place, so every holder of that array sees the new
      // rows.
      list.elements() = rows.elements();
      *changed = true;
    }
    fw::XMODAL_CL(a.size() > 2 ? a[2] : Value());
    return Value();
  }));
  const Value owner = combo.isObject() ? fw::XP_MAINWIN(combo) : Value();
  const Value dlg = fw::XMODAL(owner, "Eintr\xE4ge bearbeiten", core::arr(360, 320, "F"), "C", Value(), ok);
  auto dialog = std::static_pointer_cast<gui::Dialog>(gui::requireControl(dlg));
  gui::Control::Ref area = dialog->drawingArea();
  auto hint = gui::Static::make(area);
  hint->setCaption(editable ? "Ein Eintrag je Zeile: Schl\xFCssel ^~ Text" : "Die Eintr\xE4ge der Liste");
  hint->setFont("10.Arial");
  hint->create({10, 280}, {340, 20});
  auto edit = gui::MultiLineEdit::make(area);
  edit->setFont("10.Arial");
  edit->setHorizontalScroll(false);
  edit->setEditable(editable);
  edit->setTabStop(true);
  edit->setValue(listLines(list));
  edit->create({10, 45}, {340, 230});
  *editRef = edit;
  fw::XP_FOCUS(Value(std::static_pointer_cast<gui::Control>(edit)));
  fw::XP_LOOP(dlg);
  *editRef = nullptr;
  if (*changed) refill(combo, list);
  return *changed;
}

}  // namespace ui::fields
