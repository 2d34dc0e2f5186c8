// zBrowse's heading menu: sorting an array list by a column and copying the whole list to the
// clipboard.
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/clipcopy.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/control.h"
#include "ui/browse/column_sort.h"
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
  return Value::array(array.elements());
}

void appendCell(std::string& text, const Value& v) {
  if (v.isNil()) return;
  if (v.isText()) {
    text += v.text();
  } else {
    text += core::toDisplayText(v);
  }
}

// One row block of the copy: the line break, then the n cells separated by TAB.
template <class CellOfColumn>
void appendRow(std::string& text, const std::string& lineBreak, int n, CellOfColumn cell) {
  text += lineBreak;
  for (int i = 1; i <= n; ++i) {
    appendCell(text, cell(i));
    if (i < n) text += kTab;
  }
}

std::string lineBreak() {
  return core::globals().getOr("ycr", "\r\n").textOr("\r\n");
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
  const bool firstSort = get("Array0").isNil();
  const std::string member = spalten[static_cast<std::size_t>(n)][2].textOr("");
  // Each cell is read and converted once, not in every comparison.
  auto& elements = array.elements();
  std::vector<Value> cells;
  cells.reserve(elements.size());
  for (const Value& row : elements) cells.push_back(arrayCell(row, member));
  const std::vector<std::size_t> order = sortedOrder(cells, ascending);
  // The rows in their new order go into the cells' storage, and the first sort keeps the old
  // storage as Array0: fresh storage for many rows costs more than the sort itself.
  cells.clear();
  for (const std::size_t i : order) cells.push_back(elements[i]);
  if (firstSort) set("Array0", Value::array(std::move(elements)));
  elements = std::move(cells);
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
    // The cells the columns show, read from the rows directly: going through the columns' data
    // callbacks row by row (as ZLISTLINE does) gives the same text, but slowly for many rows.
    // Pos and the columns' turn (SpNr) stay as they are.
    const Value array = get("Array");
    const int n = columnCount();
    std::vector<std::string> members;
    for (int i = 1; i <= n; ++i) members.push_back(spalten[static_cast<std::size_t>(i)][2].textOr(""));
    const std::string cr = lineBreak();
    for (const Value& row : array.elements())
      appendRow(text, cr, n, [&](int i) { return arrayCell(row, members[static_cast<std::size_t>(i - 1)]); });
  }
  data::XCLIPCOPY(text, "Die Tabelle");
}

std::string ZLISTLINE(ZBrowse& browse) {
  std::string line;
  appendRow(line, lineBreak(), browse.columnCount(), [&](int i) {
    const Value callback = browse.column(i)->dataCallback();
    return callback.isCallback() ? callback.call() : Value();
  });
  return line;
}

}  // namespace ui::browse
