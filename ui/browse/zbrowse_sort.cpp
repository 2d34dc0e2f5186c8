// zBrowse's heading menu: sorting an array list by a column and copying the whole list to the
// clipboard.
#include <algorithm>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/clipcopy.h"
#include "data/compare.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/control.h"
#include "ui/browse/merge_sort.h"
#include "ui/browse/zbrowse.h"

namespace dbf = platform::dbf;
namespace gui = platform::gui;
using core::Value;

namespace ui::browse {

namespace {

constexpr char kTab = '\t';

Value menuAction(std::function<void()> action) {
  return Value(core::Callback([action = std::move(action)](const std::vector<Value>&) {
    action();
    return Value();
  }));
}

Value shallowCopy(const Value& array) {
  Value copy = Value::array();
  for (std::size_t i = 1; i <= array.size(); ++i) copy.elements().push_back(array[i]);
  return copy;
}

std::string cellText(const Value& v) {
  if (v.isNil()) return "";
  if (v.isText()) return v.text();
  return core::toDisplayText(v);
}

}  // namespace

void ZBrowse::Sort(const Value& mousePos, const Value& column) {
  const int n = static_cast<int>(column.numberOr(0));
  Value mainWindow = core::globals().getOr("yMDI", Value());
  auto menu = gui::Menu::make(gui::asControl(mainWindow) ? gui::asControl(mainWindow) : gui::appWindow());
  std::weak_ptr<ZBrowse> weak = std::static_pointer_cast<ZBrowse>(self());
  if (!get("Array").isNil() && get("lSort").logicalOr(false)) {
    const Value spalten = get("Spalten");
    const std::string heading = n >= 1 && static_cast<std::size_t>(n) <= spalten.size()
                                    ? spalten[static_cast<std::size_t>(n)][1].textOr("")
                                    : "";
    menu->addItem("Aufsteigend sortieren nach " + heading, menuAction([weak, n] {
                    if (auto b = weak.lock()) b->SortAuf(true, n);
                  }));
    menu->addItem("Absteigend sortieren nach " + heading, menuAction([weak, n] {
                    if (auto b = weak.lock()) b->SortAuf(false, n);
                  }));
    menu->addItem("Urspr\xFCngliche Sortierung", menuAction([weak] {
                    if (auto b = weak.lock()) b->Sort0();
                  }));
    menu->addSeparator();
  }
  menu->addItem("Tabelleninhalt in die Zwischenablage", menuAction([weak] {
                  if (auto b = weak.lock()) b->Clip();
                }));
  const gui::Point at =
      mousePos.isArray() && mousePos.size() >= 2 ? gui::toPoint(mousePos) : gui::Point{0, 0};
  menu_ = menu;
  menu->popup(self(), gui::Point{at.x + 20, at.y - 15});
}

void ZBrowse::SortAuf(bool ascending, int n) {
  Value array = get("Array");
  const Value spalten = get("Spalten");
  if (!array.isArray() || n < 1 || static_cast<std::size_t>(n) > spalten.size()) return;
  if (get("Array0").isNil()) set("Array0", shallowCopy(array));
  const std::string member = spalten[static_cast<std::size_t>(n)][2].textOr("");
  struct Row {
    Value key, row;
  };
  std::vector<Row> rows;
  for (std::size_t i = 1; i <= array.size(); ++i)
    rows.push_back({core::memberOf(array[i], member), array[i]});
  // x before y: ascending when x < y, descending when x > y. Both are strict, so equal cells
  // keep their order; the sort stays safe where XGE over mixed cells is not transitive.
  mergeSort(rows, [ascending](const Row& x, const Row& y) {
    return ascending ? !data::XGE(x.key, y.key) : !data::XGE(y.key, x.key);
  });
  auto& elements = array.elements();
  for (std::size_t i = 0; i < rows.size(); ++i) elements[i] = rows[i].row;
  Refresh();
}

void ZBrowse::Sort0() {
  // Before any sort there is no other order to go back to.
  if (!get("Array0").isNil()) set("Array", shallowCopy(get("Array0")));
  Refresh();
}

void ZBrowse::Clip() {
  const Value spalten = get("Spalten");
  std::string text;
  for (std::size_t i = 1; i <= spalten.size(); ++i) {
    if (i > 1) text += kTab;
    text += spalten[i][1].textOr("");
  }
  if (!get("File").isNil()) {
    // A work area of its own, so that the list's area and record stay where they are.
    const int before = dbf::selected();
    dbf::use(get("File").text(), 0);
    const std::string index = get("Index").textOr("");
    if (!index.empty()) dbf::orderListAdd(index);
    const Value filter = get("Filter");
    if (filter.isCallback()) dbf::current().setFilter([filter] { return filter.call().logicalOr(true); });
    const Value alias(dbf::alias());
    const int area = dbf::selected();
    const Value listPos = get("LstPos");  // a record list walks its own index: the list's stays
    if (!get("Liste").isNil()) set("LstPos", 1);
    goFirstRow(dbf::current());
    do {
      text += ZLISTLINE(*this);
    } while (DBSkip(1, alias) != 0);
    set("LstPos", listPos);
    dbf::closeArea(area);
    dbf::select(before);
  } else {
    const Value pos = get("Pos");
    const std::size_t count = get("Array").size();
    for (std::size_t i = 1; i <= count; ++i) {
      set("Pos", static_cast<double>(i));
      text += ZLISTLINE(*this);
    }
    set("Pos", pos);
  }
  data::XCLIPCOPY(text, "Die Tabelle");
}

std::string ZLISTLINE(ZBrowse& browse) {
  std::string line = core::globals().getOr("ycr", "\r\n").textOr("\r\n");
  const int n = browse.columnCount();
  for (int i = 1; i <= n; ++i) {
    const Value callback = browse.column(i)->dataCallback();
    line += cellText(callback.isCallback() ? callback.call() : Value());
    if (i < n) line += kTab;
  }
  return line;
}

}  // namespace ui::browse
