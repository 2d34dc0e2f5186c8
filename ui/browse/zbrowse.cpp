/*
 * Builds a list control that shows either the records of a table (table mode, when File is set) or
 * the elements of an array of row objects (array mode), with column descriptions taken from
 * Spalten. Create picks the mode, installs navigation callbacks for the base browse (skip, go to
 * top or bottom, position as a percentage) and builds one column per description, while PosSize
 * must follow to size the columns and show the list. In table mode the rows are limited to a key
 * range (Bereich), a list of record numbers (Liste) or the whole table, and Invers reverses the
 * direction by swapping the ends. The state between calls lives in named members such as Pos,
 * Rec1, RecL, Pos1, PosL, LstPos and SkipOk.
 */
#include "ui/browse/zbrowse.h"

#include <algorithm>
#include <cmath>

#include "core/failure.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/codes.h"
#include "platform/gui/events.h"

namespace dbf = platform::dbf;
namespace gui = platform::gui;
using core::Value;

namespace ui::browse {

namespace {

// Column setting codes the list uses; the other fixed ones are handed on as given.
constexpr int kHeading = 123, kFont = 119, kWidth = 116, kAlignment = 110;

// Wraps a function into a Value holding a core::Callback, the form taken by filters, navigation
// steps and column data readers.
Value callback(std::function<Value(const std::vector<Value>&)> f) {
  return Value(core::Callback(std::move(f)));
}

// Key comparison as the table's range test makes it: with exact comparison off, a key that
// begins with the bound equals it ("ABCX" lies within "ABC" … "ABC").
int compareKey(const Value& key, const Value& bound) {
  if (key.isText() && bound.isText()) {
    const std::string& a = key.text();
    const std::string& b = bound.text();
    bool exact = dbf::settings().exact;
    // With exact comparison off, the key is cut to the bound's length: "ABCX" against "ABC"
    // compares "ABC" and gives 0, while "AB" stays "AB" and gives -1.
    std::string_view left = exact ? std::string_view(a) : std::string_view(a).substr(0, b.size());
    int c = left.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (key.isNumber() && bound.isNumber())
    return key.number() < bound.number() ? -1 : key.number() > bound.number();
  if (key.isDate() && bound.isDate()) return key.date() < bound.date() ? -1 : key.date() > bound.date();
  // Mixed types have no order, so a range whose bound type differs from the key's stops the browse
  // with a failure.
  throw core::RuntimeFailure("range bound of another type than the key: " + key.typeLetter() + "/" +
                             bound.typeLetter());
}

// The seek value just above every key that begins with the bound: "ABC" -> "ABD", 20 -> 21.
Value upperSeekValue(const Value& bound) {
  if (bound.isText()) {
    std::string s = bound.text();
    // An empty bound is returned unchanged.
    if (s.empty()) return Value(s);
    s.back() = static_cast<char>(static_cast<unsigned char>(s.back()) + 1);
    return Value(s);
  }
  if (bound.isDate()) return Value(bound.date() + 1);
  // Numbers and any other non-text, non-date bound go up by one, so 2.5 gives 3.5.
  return Value(bound.number() + 1);
}

dbf::Table& table(const Value& alias) {
  // Selecting the alias makes its work area the current one; callers rely on that side effect, not
  // only on the returned table.
  if (!dbf::selectAlias(alias.text())) throw core::RuntimeFailure("alias does not exist: " + alias.text());
  return dbf::current();
}

}  // namespace

ZBrowse::ZBrowse(const Ref& parent, const Ref& owner) : gui::Browse(parent, owner) {
  // Registers every member name the list reads or writes, so get and set can find them.
  for (const char* name : {"Pos",      "Spalten", "Array",   "Array0", "File",  "Alias", "Index",
                           "Invers",   "Filter",  "Bereich", "SkipOk", "RecNo", "SpNr",  "lSort",
                           "bBereich", "Pos1",    "Rec1",    "PosL",   "RecL",  "Liste", "LstPos"})
    declareMember(name);
}

std::shared_ptr<ZBrowse> ZBrowseClass::New(const gui::Control::Ref& parent,
                                           const gui::Control::Ref& owner) const {
  std::shared_ptr<ZBrowse> b(new ZBrowse(parent, owner));
  // Init runs only after b owns the object, because it takes a weak pointer from self().
  b->Init(parent, owner);
  return b;
}

const ZBrowseClass& ZBROWSE() {
  static const ZBrowseClass cls;
  return cls;
}

// Defaults: no index, normal direction, a filter that accepts every record and sorting off.
void ZBrowse::Init(const Ref&, const Ref&) {
  set("Index", "");
  set("Invers", false);
  set("SkipOk", true);
  set("lSort", false);
  set("Filter", callback([](const std::vector<Value>&) { return Value(true); }));
  std::weak_ptr<ZBrowse> weak = std::static_pointer_cast<ZBrowse>(self());
  // A right click on a heading passes the mouse position and the column number to Sort; the weak
  // pointer keeps the handler from holding the list alive.
  setHandler(gui::ev::kHeaderRightDown, callback([weak](const std::vector<Value>& args) {
               if (auto b = weak.lock())
                 b->Sort(args.size() > 0 ? args[0] : Value(), args.size() > 1 ? args[1] : Value());
               return Value();
             }));
}

Value arrayCell(const Value& row, const std::string& member) {
  return core::memberOf(row, member);
}

void normaliseWidth(Value& description) {
  auto& d = description.elements();
  // A description with fewer than three elements is padded with NIL, so d[3] can always be read.
  if (d.size() < 3) d.resize(3);
  if (d[2].isNil()) d[2] = Value(5);
}

void ZBrowse::Create(const Ref&, const Ref&) {
  // Spalten must be set before Create, and File decides the mode: table mode opens the file, array
  // mode needs Array.
  create();  // no position, no size, not visible: PosSize places and shows it
  hide();
  setHorizontalScroll(false);
  setUserColumnResize(false);
  setCursorMode(3);
  set("Pos", 1);
  if (!get("File").isNil()) {
    createTableMode();
  } else {
    createArrayMode();
  }

  set("SpNr", 0);
  Value spalten = get("Spalten");
  const std::size_t count = spalten.size();
  double total = 0;
  std::vector<std::shared_ptr<gui::BrowseColumn>> created;
  for (std::size_t i = 1; i <= count; ++i) {
    Value d = spalten[i];
    normaliseWidth(d);
    gui::BrowseColumn::Settings settings = {{kHeading, d[1]},
                                            {117, 0},
                                            {118, 9},
                                            {102, 0},
                                            {kFont, core::globals().getOr("Fo_Ari10F", "10.Arial Fett")},
                                            {101, 1},
                                            {103, 1},
                                            {104, 7},
                                            {kWidth, d[3]}};
    if (d.size() >= 4) {
      std::string a = d[4].textOr("");
      // A fourth element sets the alignment: "C" gives 1, "R" gives 2, anything else 0.
      settings.push_back({kAlignment, Value(a == "C" ? 1 : a == "R" ? 2 : 0)});
    }
    auto column = gui::BrowseColumn::make(settings);
    if (get("File").isNil()) {
      // Every column reads the cell of the column whose turn it is: the browse reads whole
      // rows, first column first.
      std::weak_ptr<ZBrowse> weak = std::static_pointer_cast<ZBrowse>(self());
      column->setDataCallback(callback([weak](const std::vector<Value>&) -> Value {
        auto b = weak.lock();
        if (!b) return Value(" ");
        Value array = b->get("Array");
        if (array.size() == 0) return Value(" ");
        Value spalten = b->get("Spalten");
        long n = b->get("SpNr").integer();
        b->set("SpNr", n + 1);
        // The counter picks the column by turn: with 3 columns, SpNr 4 gives 4 % 3 + 1 = column 2;
        // the cell is the member named by that column's second element in the row at Pos.
        Value desc = spalten[static_cast<std::size_t>(n % static_cast<long>(spalten.size())) + 1];
        return arrayCell(array[static_cast<std::size_t>(b->get("Pos").integer())], desc[2].text());
      }));
    } else if (d[2].isText()) {
      // A text second element is a field name, read from whatever work area is current, so PosSize
      // and Refresh select the alias first.
      const std::string field = d[2].text();
      column->setDataCallback(
          callback([field](const std::vector<Value>&) { return dbf::current().get(field); }));
    } else {
      // Any other second element is used as the data callback itself.
      column->setDataCallback(d[2]);
    }
    addColumn(column);
    // A fifth element is the colour callback.
    if (d.size() >= 5) column->setColourCallback(d[5]);
    total += column->setting(kWidth).numberOr(0);
  }
  // Turns the widths into per mille of their sum: widths 5, 10 and 25 add up to 40, so the first
  // becomes 5 * 1000 / 40 = 125.
  for (std::size_t i = 1; i <= count && total > 0; ++i) {
    Value d = spalten[i];
    d[3] = Value(d[3].number() * 1000.0 / total);
  }
}

void ZBrowse::createTableMode() {
  // The file opens in a new work area, and the index and filter are applied before any position is
  // read.
  dbf::use(get("File").text(), 0);
  const std::string index = get("Index").textOr("");
  if (!index.empty()) dbf::orderListAdd(index);
  Value filter = get("Filter");
  // A filter returning NIL keeps the record.
  if (filter.isCallback()) dbf::current().setFilter([filter] { return filter.call().logicalOr(true); });
  set("Alias", dbf::alias());
  dbf::Table& t = dbf::current();

  Value liste = get("Liste");
  if (!liste.isNil()) {
    // A list of record numbers instead of a key range: the rows are the list's records.
    if (liste.size() == 0) {
      set("Rec1", 0);
      set("RecL", 0);
      set("Liste", core::arr(0));
    } else {
      set("Rec1", liste[1]);
      set("RecL", liste[liste.size()]);
    }
    set("LstPos", 1);
    set("bBereich", callback([](const std::vector<Value>&) { return Value(true); }));
  } else if (get("Bereich").isNil() || (get("Bereich").isText() && get("Bereich").text().empty())) {
    wholeTable_ = true;
    t.goTop();
    set("Pos1", t.relPos());
    set("Rec1", static_cast<double>(t.recNo()));
    t.goBottom();
    set("PosL", t.relPos());
    set("RecL", static_cast<double>(t.recNo()));
    set("bBereich", callback([](const std::vector<Value>&) { return Value(true); }));
  } else {
    Value bereich = get("Bereich");
    // A single bound becomes a range from itself to itself, so "ABC" covers every key that begins
    // with "ABC".
    if (!bereich.isArray()) bereich = core::arr(bereich, bereich);
    set("Bereich", bereich);
    const Value low = bereich[1], high = bereich[2];
    set("bBereich", callback([low, high](const std::vector<Value>&) {
          Value key = dbf::current().keyValue();
          return Value(compareKey(key, low) >= 0 && compareKey(key, high) <= 0);
        }));
    // The soft seek lands on the first key not below low; if that is past the end or outside the
    // range, Rec1 becomes 0 because the range is empty.
    t.seek(low, true);
    set("Pos1", t.relPos());
    set("Rec1", static_cast<double>(t.recNo()));
    if (t.eof() || t.bof() || !inRange()) set("Rec1", 0);
    // Seeking just above high and stepping back lands on the last key within it: for "ABC" the
    // seek goes to "ABD" and the step back to the last "ABC…" key.
    t.seek(upperSeekValue(high), true);
    t.skip(-1);
    set("PosL", t.relPos());
    set("RecL", static_cast<double>(t.recNo()));
  }
  // Invers swaps the ends, so the first row of the list is the range's last record in table order.
  if (get("Invers").logicalOr(false)) {
    Value p1 = get("Pos1"), r1 = get("Rec1");
    set("Pos1", get("PosL"));
    set("Rec1", get("RecL"));
    set("PosL", p1);
    set("RecL", r1);
  }
  // The list starts on its first row.
  t.goTo(static_cast<std::uint32_t>(get("Rec1").integer()));

  const Value alias = get("Alias");
  std::weak_ptr<ZBrowse> weak = std::static_pointer_cast<ZBrowse>(self());
  // Checks Liste at each call, not once at creation.
  auto withList = [this] { return !get("Liste").isNil(); };
  Navigation nav;
  nav.skip = callback([weak](const std::vector<Value>& a) {
    auto b = weak.lock();
    return Value(b ? b->DBSkip(a.empty() ? 1 : a[0].integer()) : 0L);
  });
  // The first and last rows are those of the range in its direction: the table's own top and
  // bottom would leave a range and ignore Invers.
  nav.goTop = callback([alias, weak, withList](const std::vector<Value>&) {
    if (auto b = weak.lock(); b && withList()) {
      b->listGoTo(1);
    } else if (b) {
      b->goFirstRow(table(alias));
    }
    return Value();
  });
  nav.goBottom = callback([alias, weak, withList](const std::vector<Value>&) {
    if (auto b = weak.lock(); b && withList()) {
      b->listGoTo(static_cast<long>(b->get("Liste").size()));
    } else if (b) {
      b->goLastRow(table(alias));
    }
    return Value();
  });
  nav.physPos = callback(
      [alias](const std::vector<Value>&) { return Value(static_cast<double>(table(alias).recNo())); });
  // The table's position is given in percent, matching firstPos 0 and lastPos 100.
  nav.pos =
      callback([weak](const std::vector<Value>&) { return Value(weak.lock() ? weak.lock()->dbPos() : 0.0); });
  nav.goPos = callback([weak](const std::vector<Value>& a) {
    if (auto b = weak.lock()) b->GoPos(a.empty() ? 0 : a[0].number());
    return Value();
  });
  nav.firstPos = callback([](const std::vector<Value>&) { return Value(0); });
  nav.lastPos = callback([](const std::vector<Value>&) { return Value(100); });
  setNavigation(nav);
}

void ZBrowse::createArrayMode() {
  std::weak_ptr<ZBrowse> weak = std::static_pointer_cast<ZBrowse>(self());
  // The count is at least 1, so an empty array still has a valid position 1.
  auto count = [weak] {
    auto b = weak.lock();
    return b ? std::max<long>(1, static_cast<long>(b->get("Array").size())) : 1L;
  };
  Navigation nav;
  nav.skip = callback([weak](const std::vector<Value>& a) {
    auto b = weak.lock();
    return Value(b ? b->ArrSkip(a.empty() ? 1 : a[0].integer()) : 0L);
  });
  nav.goTop = callback([weak](const std::vector<Value>&) {
    if (auto b = weak.lock()) b->set("Pos", 1);
    return Value();
  });
  nav.goBottom = callback([weak, count](const std::vector<Value>&) {
    if (auto b = weak.lock()) b->set("Pos", count());
    return Value();
  });
  auto pos = callback(
      [weak](const std::vector<Value>&) { return weak.lock() ? weak.lock()->get("Pos") : Value(1); });
  nav.physPos = pos;
  nav.pos = pos;
  // Pos is an element's index: a position between two rows (the scroll bar's) is rounded.
  nav.goPos = callback([weak, count](const std::vector<Value>& a) {
    if (auto b = weak.lock())
      b->set("Pos", std::clamp(std::lround(a.empty() ? 1.0 : a[0].numberOr(1)), 1L, count()));
    return Value();
  });
  nav.firstPos = callback([](const std::vector<Value>&) { return Value(1); });
  nav.lastPos = callback([count](const std::vector<Value>&) { return Value(count()); });
  setNavigation(nav);
}

// Over the whole table the ends are the table's own, wherever records were added since Create
// (Rec1 and RecL follow them); a range keeps the ends Create found.
void ZBrowse::goFirstRow(dbf::Table& t) {
  if (wholeTable_) {
    get("Invers").logicalOr(false) ? t.goBottom() : t.goTop();
    set("Rec1", static_cast<double>(t.recNo()));
    return;
  }
  // A range keeps the ends Create found.
  t.goTo(static_cast<std::uint32_t>(get("Rec1").integer()));
}

void ZBrowse::goLastRow(dbf::Table& t) {
  if (wholeTable_) {
    get("Invers").logicalOr(false) ? t.goTop() : t.goBottom();
    set("RecL", static_cast<double>(t.recNo()));
    return;
  }
  t.goTo(static_cast<std::uint32_t>(get("RecL").integer()));
}

void ZBrowse::handleEvent(const gui::Event& e) {
  // Only keyboard events carry a key code; any other event gives 0 and passes on unchanged.
  const long key = e.code == gui::ev::kKeyboard ? static_cast<long>(e.mp1.numberOr(0)) : 0;
  if (key == gui::key::kHome || key == gui::key::kEnd) {
    gui::Browse::handleEvent(gui::Event{gui::ev::kBrowseScroll,
                                        Value(key == gui::key::kHome ? kToFirst : kToLast), Value(), self()});
    // The list's own keys: they go on only to a handler of the list's, never to the dialog.
    if (!handler(gui::ev::kKeyboard).isCallback()) return;
  }
  gui::Browse::handleEvent(e);
}

bool ZBrowse::inRange() {
  // Tests the current record against the range; a NIL result counts as outside.
  return get("bBereich").call().logicalOr(false);
}

long ZBrowse::DBSkip(long nSkip, const Value& aliasArg) {
  if (!get("Liste").isNil()) return listSkip(nSkip, aliasArg.isNil() ? get("Alias") : aliasArg);
  dbf::Table& t = table(aliasArg.isNil() ? get("Alias") : aliasArg);
  // Invers reverses the table direction: with Invers set, nSkip 3 moves three records backwards in
  // table order.
  const long direction = (get("Invers").logicalOr(false) ? -1 : 1) * (nSkip > 0 ? 1 : -1);
  const auto rec1 = static_cast<std::uint32_t>(get("Rec1").integer());
  const auto recL = static_cast<std::uint32_t>(get("RecL").integer());
  long moved = 0;
  for (long i = 0; i < std::labs(nSkip); ++i) {
    const std::uint32_t here = t.recNo();
    // The whole table ends where the table does: a record added after Create lies beyond RecL.
    if (!wholeTable_ && ((here == rec1 && nSkip < 0) || (here == recL && nSkip > 0))) break;
    t.skip(direction);
    // Past the table's end or out of the range, the step is undone and the skip stops short.
    if (t.eof() || t.bof() || !inRange()) {
      t.goTo(here);
      break;
    }
    ++moved;
  }
  // The count is signed like nSkip, and SkipOk reports whether the full distance was moved.
  moved *= nSkip > 0 ? 1 : -1;
  set("SkipOk", moved == nSkip);
  return moved;
}

long ZBrowse::listSkip(long nSkip, const Value& alias) {
  const long count = static_cast<long>(get("Liste").size());
  const long old = get("LstPos").isNumber() ? get("LstPos").integer() : 1;
  // Example: 5 entries, LstPos 4 and nSkip 3 give 5, so the result is 1 and SkipOk becomes false.
  const long now = std::clamp(old + nSkip, 1L, std::max(1L, count));
  listGoTo(now, alias);
  set("SkipOk", now - old == nSkip);
  return now - old;
}

void ZBrowse::listGoTo(long index, const Value& alias) {
  set("LstPos", index);
  table(alias.isNil() ? get("Alias") : alias)
      .goTo(static_cast<std::uint32_t>(get("Liste")[static_cast<std::size_t>(index)].integer()));
}

long ZBrowse::ArrSkip(long nSkip) {
  const long old = get("Pos").integer();
  long pos = old + nSkip;
  const long count = static_cast<long>(get("Array").size());
  // With an empty array, pos is first cut to 0 and then raised to 1, so the skip returns 0 from
  // position 1.
  if (pos > count) pos = count;
  if (pos < 1) pos = 1;
  set("Pos", pos);
  set("SkipOk", nSkip == pos - old);
  return pos - old;
}

void ZBrowse::PosSize(const Value& aPos, const Value& aSize) {
  // Selecting the alias lets the columns' field reads find the list's table.
  if (!get("Alias").isNil()) table(get("Alias"));
  Value spalten = get("Spalten");
  double total = 0;
  for (int i = 1; i <= columnCount(); ++i) {
    // Width from the per mille share over the width less 25: share 250 at width 580 gives 250 *
    // 555 / 1000 = 138.75, and the heading is cut to 138.75 * 1.6 = 222 characters.
    const double w = spalten[static_cast<std::size_t>(i)][3].number() * (aSize[1].number() - 25) / 1000;
    auto c = column(i);
    const std::string heading = spalten[static_cast<std::size_t>(i)][1].textOr("");
    c->configure({{kHeading, Value(core::left(heading, static_cast<long>(w * 1.6)))}, {kWidth, Value(w)}});
    total += c->width();  // in whole pixels, as the column is drawn
  }
  applyColumns();
  // The list's width becomes the sum of the drawn column widths plus 17.
  aSize[1] = Value(total + 17);
  // Whole rows of 22 above a fixed 29; the integer part, so a height below 29 gives 29, not 7.
  aSize[2] = Value(std::trunc((aSize[2].number() - 29) / 22) * 22 + 29);
  setPosSize(gui::Point{static_cast<int>(aPos[1].number()), static_cast<int>(aPos[2].number())},
             gui::Size{static_cast<int>(aSize[1].number()), static_cast<int>(aSize[2].number())});
  show();
  Refresh();
}

double ZBrowse::dbPos() {
  const Value liste = get("Liste");
  if (!liste.isNil()) {
    const double n = static_cast<double>(liste.size());
    // Example: 5 entries with LstPos 3 give (3 - 1) / 4 * 100 = 50; a single entry gives 0.
    return n <= 1 ? 0 : (get("LstPos").numberOr(1) - 1) / (n - 1) * 100;
  }
  dbf::Table& t = table(get("Alias"));
  // Pos1 and PosL are the ends in the list's direction: Invers exchanged them, so there the
  // first row stands behind the last one in the table's order.
  const double pos1 = get("Pos1").number(), posL = get("PosL").number();
  const bool invers = get("Invers").logicalOr(false);
  // Ends that coincide or lie the wrong way round give 100.
  if (invers ? pos1 <= posL : posL <= pos1) return 100;
  // Example: Pos1 0.2, PosL 0.6 and a relative position of 0.4 give 50; inverted with Pos1 0.6 and
  // PosL 0.2, position 0.5 gives 25.
  return std::clamp((t.relPos() - pos1) / (posL - pos1) * 100, 0.0, 100.0);
}

void ZBrowse::GoPos(double n) {
  const Value liste = get("Liste");
  if (!liste.isNil()) {
    // Example: 5 entries at 50 percent go to entry 1 + round(4 * 0.5) = 3.
    listGoTo(1 + std::lround((static_cast<double>(liste.size()) - 1) * n / 100));
    return;
  }
  dbf::Table& t = table(get("Alias"));
  const double pos1 = get("Pos1").number(), posL = get("PosL").number();
  // Interpolates between the ends; because Invers swapped them, 0 percent is still the list's
  // first row.
  t.goRelPos(pos1 + (posL - pos1) * n / 100);
}

ZBrowse& ZBrowse::Refresh() {
  // The list's area is selected before the refresh, so field reads go to the right table.
  if (!get("Alias").isNil()) table(get("Alias"));
  refreshAll();
  refreshCurrent();
  stabilize();
  return *this;
}

ZBrowse& ZBrowse::Destroy() {
  set("RecNo", 0);
  const Value alias = get("Alias");
  // The current record number is kept in RecNo before the list's area is closed, so it can still
  // be read after Destroy.
  if (alias.isText() && dbf::areaOf(alias.text()) > 0) {
    dbf::select(dbf::areaOf(alias.text()));
    set("RecNo", static_cast<double>(dbf::current().recNo()));
    dbf::closeArea();
  }
  // Work area 1 is selected once the list's own area is gone.
  dbf::select(1);
  destroy();
  return *this;
}

}  // namespace ui::browse
