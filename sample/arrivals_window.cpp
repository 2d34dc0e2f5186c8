/*
 * Shows a window with three browse lists side by side: the arrivals in a day range, the departures
 * latest first, and the regular guests. Push buttons show a range, book a stay and cancel the
 * marked one. openArrivals owns the shared Arrivals state, and each handler holds it only weakly,
 * so a handler that fires after the state is gone does nothing. The lists are rebuilt by makeLists
 * whenever the range changes or the window's refresh member is called, and placeLists lays them
 * out from the drawing area's size at creation and after each resize. When runWindow returns, the
 * lists are destroyed and the window's place and size are kept in the global yAnmPlatz.
 */
#include "sample/arrivals_window.h"

#include <memory>
#include <vector>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "sample/arrival_tables.h"
#include "sample/booking_dialog.h"
#include "sample/dialog_parts.h"
#include "sample/guest_register.h"
#include "sample/runtime_errors.h"
#include "ui/browse/zbrowse.h"
#include "ui/classes/classes.h"
#include "ui/classes/zdialog.h"
#include "ui/fields/entry_field.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/host_windows.h"
#include "ui/framework/keyboard.h"
#include "ui/framework/layout.h"
#include "ui/framework/push_bar.h"

using namespace core::literals;

namespace sample {

namespace gui = platform::gui;
namespace dbf = platform::dbf;
namespace fw = ui::framework;
using core::arr;
using core::Value;
using ui::browse::ZBrowse;

namespace {

// The register's own list window: the framework knows it by its class name and its table.
class ArrivalsWindow : public gui::Dialog {
 public:
  // The constructor is private, so a window exists only inside a shared_ptr that Arrivals can
  // hold.
  static std::shared_ptr<ArrivalsWindow> make(const gui::Control::Ref& parent) {
    return std::shared_ptr<ArrivalsWindow>(new ArrivalsWindow(parent));
  }
  std::string className() const override { return "zListAnmeld"; }

 private:
  explicit ArrivalsWindow(const gui::Control::Ref& parent) : gui::Dialog(parent, nullptr) {
    // refresh starts empty; openArrivals later sets it to an action that rebuilds the lists.
    declareMember("file", Value("anmeld"));
    declareMember("refresh");
  }
};

// Shared by all handlers. from and to are the range last accepted by showRange.
struct Arrivals {
  std::shared_ptr<ArrivalsWindow> window;
  gui::Control::Ref area;
  std::shared_ptr<ZBrowse> arrivals, departures, regulars;
  std::vector<gui::Control::Ref> captions;  // above each list
  core::Date from, to;
};

// Vertical coordinates grow upward here: the lists start 45 above the bottom and stop 75 below the
// top, so an area 420 high gives lists 300 high.
constexpr int kListsBottom = 45;
constexpr int kAboveLists = 75;  // the range row and the lists' captions

// A day of the current record as the operator writes it.
Value dayOf(const std::string& field) {
  // The callback runs for each row against the current record; an empty date shows as empty text.
  return Value(core::Callback([field](const std::vector<Value>&) {
    const core::Date day = dbf::current().get(field).date();
    return Value(day.empty() ? std::string() : day.toText());
  }));
}

// A room number; none for a stay without one, and for the blank row of an empty range.
Value roomOf() {
  return Value(core::Callback([](const std::vector<Value>&) {
    // A value that is not a number counts as 0 and shows blank.
    const double room = dbf::current().get("ZIMMER").numberOr(0);
    return Value(room == 0 ? std::string() : std::to_string(static_cast<int>(room)));
  }));
}

Value textOf(const std::string& field) {
  return Value(core::Callback([field](const std::vector<Value>&) {
    // Trailing padding is stripped.
    return Value(core::rtrim(dbf::current().get(field).textOr("")));
  }));
}

// A caption above a list that keeps to the window's top edge when the window grows.
gui::Control::Ref listCaption(const gui::Control::Ref& area, const std::string& text, gui::Point at,
                              int width) {
  gui::Control::Ref c = caption(area, text, at, width, true);
  // The alignment travels in a ZFELD object set as the caption's cargo.
  Value cargo(ui::classes::ZFELD().create());
  core::setMember(cargo, "Ausricht", "LO");
  c->setCargo(cargo);
  return c;
}

std::shared_ptr<ZBrowse> tableList(const gui::Control::Ref& area, const std::string& file,
                                   const std::string& index, const Value& columns) {
  auto list = ui::browse::ZBROWSE().New(area);
  list->set("Spalten", columns);
  list->set("File", file);
  list->set("Index", index);
  return list;
}

// The three lists side by side over the window's width, as high as the window allows, each
// with its caption above it.
void placeLists(Arrivals& a) {
  const gui::Size size = a.area->size();
  // Margins of 10 before, between and after the three lists take 40 in all, so an area 700 wide
  // gives lists 220 wide.
  const int width = (size.width - 40) / 3;
  const int height = size.height - kListsBottom - kAboveLists;
  int x = 10;
  std::size_t i = 0;
  for (const auto& list : {a.arrivals, a.departures, a.regulars}) {
    list->PosSize(arr(x, kListsBottom), arr(width, height));
    // A caption keeps its own height and only follows its list's x and width; the guard covers
    // having fewer captions than lists.
    if (i < a.captions.size()) a.captions[i]->setPosSize({x, a.captions[i]->position().y}, {width, 20});
    x += width + 10;
    ++i;
  }
}

void destroyLists(Arrivals& a) {
  for (auto* list : {&a.arrivals, &a.departures, &a.regulars}) {
    // Each list pointer is set to null, so a second call finds nothing to destroy.
    if (*list) (*list)->Destroy();
    *list = nullptr;
  }
}

// The lists built anew over the tables as they are now.
void makeLists(Arrivals& a) {
  destroyLists(a);
  dbf::settings().hideDeleted = true;  // cancelled stays wait to be reused, they are no rows
  a.arrivals = tableList(a.area, "anmeld", kArrivalIndexes[0].name,
                         arr(arr("Anreise", dayOf("ANREISE"), 10), arr("Gast", textOf("NAME"), 12),
                             arr("Zi.", roomOf(), 4, "R")));
  // Bereich bounds the list in dtos() text, the same form as the index key DTOS(ANREISE).
  a.arrivals->set("Bereich", arr(a.from.dtos(), a.to.dtos()));
  a.arrivals->Create();
  a.departures = tableList(a.area, "anmeld", kArrivalIndexes[1].name,
                           arr(arr("Abreise", dayOf("ABREISE"), 10), arr("Gast", textOf("NAME"), 12),
                               arr("Zi.", roomOf(), 4, "R")));
  // Invers reverses the list, matching its caption that puts the latest first.
  a.departures->set("Invers", true);
  a.departures->Create();
  a.regulars = tableList(a.area, "gast", kGuestIndexes[0].name,
                         arr(arr("Name", textOf("NAME"), 12), arr("Ort", textOf("ORT"), 12)));
  // Only guests whose STAMMG is true are listed; a missing or non-logical value counts as false.
  a.regulars->set("Filter", Value(core::Callback([](const std::vector<Value>&) {
                    return Value(dbf::current().get("STAMMG").logicalOr(false));
                  })));
  a.regulars->Create();
  placeLists(a);
}

void showRange(Arrivals& a) {
  const Value from = fw::XP_GETDATA(Value(a.window), "ANM_VON");
  const Value to = fw::XP_GETDATA(Value(a.window), "ANM_BIS");
  // Both fields must hold non-empty dates, compared in dtos() text. Otherwise the range stays as
  // it was and the focus goes back to the first field.
  if (!from.isDate() || !to.isDate() || from.date().empty() || to.date().empty() ||
      to.date().dtos() < from.date().dtos()) {
    showStatus("Bitte zwei Tage eingeben, den fr\xFCheren zuerst", "W");
    fw::XP_FOCUS(fw::XP_GETOBJECT(Value(a.window), "ANM_VON"));
    return;
  }
  a.from = from.date();
  a.to = to.date();
  makeLists(a);
  // A Rec1 of 0 means the list has no row; cancelStay uses the same test.
  const bool none = a.arrivals->get("Rec1").numberOr(0) == 0;
  showStatus((none ? "Keine Anreisen vom " : "Anreisen vom ") + a.from.toText() + " bis " + a.to.toText(),
             none ? "W" : "I");
  fw::XP_FOCUS(fw::XP_GETOBJECT(Value(a.window), "ANM_VON"));  // ready for the next range
}

void newStay(Arrivals& a) {
  const std::optional<Booking> booking = askBooking(Value(a.window), Value(a.arrivals));
  if (!booking) return;
  // Nothing is written for a booking without a guest or an arrival day.
  if (booking->name.empty() || booking->anreise.empty()) {
    gui::messageBox("Bitte den Gast und den Tag der Anreise angeben.", "Neue Anmeldung", Value(a.window));
    return;
  }
  const auto rec = bookArrival(*booking);
  // Every list over anmeld is refreshed so the new row shows.
  fw::XP_LISTREFRESH("anmeld");
  showStatus("Anreise von " + booking->name + " am " + booking->anreise.toText() + " angemeldet (Satz " +
             std::to_string(rec) + ")");
}

void cancelStay(Arrivals& a) {
  // Selecting the list's alias makes current() the record the list has marked.
  dbf::selectAlias(a.arrivals->get("Alias").text());
  dbf::Table& t = dbf::current();
  if (a.arrivals->get("Rec1").numberOr(0) == 0 || t.eof()) {
    showStatus("Keine Anreise markiert", "W");
    return;
  }
  // The record and the name are taken while the marked record is still current, before the box
  // opens.
  const auto rec = t.recNo();
  const std::string name = core::rtrim(t.get("NAME").text());
  // Only a kYes answer goes on to cancel the stay.
  if (gui::confirmBox("Die Anreise von " + name + " stornieren?", "Stornieren", false, Value(a.window),
                      gui::kNo) != gui::kYes)
    return;
  if (!cancelArrival(rec)) {
    gui::messageBox("Die Anreise von " + name + " wird gerade an einem anderen Arbeitsplatz bearbeitet.",
                    "Stornieren", Value(a.window));
    return;
  }
  fw::XP_LISTREFRESH("anmeld");
  showStatus("Anreise von " + name + " storniert");
}

// The controls follow the new size: the rows above the lists keep to the top edge, the buttons
// to their edges, and the lists take the rest.
void followSize(Arrivals& a, const Value& oldSize, const Value& newSize) {
  // placeLists runs last, so it sets the final positions of the lists and captions.
  fw::XSETNEWPOSALL(Value(a.window), oldSize, newSize);
  fw::XPUSH_POS(Value(a.area));
  placeLists(a);
}

}  // namespace

void openArrivals() {
  // The state lives as long as this call. Handlers hold weak pointers, so they keep nothing alive
  // after it returns.
  auto a = std::make_shared<Arrivals>();
  std::weak_ptr<Arrivals> weak = a;
  // on() turns a function into an action that runs only while the state still exists.
  auto on = [weak](void (*fn)(Arrivals&)) {
    return action([weak, fn] {
      if (auto l = weak.lock()) fn(*l);
    });
  };
  // Each entry gives a label, an action, a key and a hint; only the closing entry has a key,
  // Escape.
  const Value keys = arr(arr("Anzeigen", on(showRange), Value(), "Die Anreisen der Tage von - bis zeigen"),
                         arr("Neu", on(newStay), Value(), "Eine Anreise anmelden"),
                         arr("Stornieren", on(cancelStay), Value(), "Die markierte Anreise stornieren"),
                         arr("106_", closeAction(), gui::key::kEscape,
                             "Fenster schlie\xDF"
                             "en"));
  fw::XPUSH_PREPARE(keys);

  // Where the operator left the window last, else in the middle of the main window.
  gui::Control::Ref main = mainWindow();
  gui::Control::Ref parent = areaOf(Value(main));
  gui::Size size{740, 440};
  gui::Point pos = gui::toPoint(fw::XP_CENTERPOS(gui::toValue(size), Value(parent)));
  // yAnmPlatz holds two values, the position then the size, read with 1-based indexes; anything
  // else keeps the centred default.
  if (const Value place = core::globals().getOr("yAnmPlatz", Value()); place.isArray() && place.size() == 2) {
    pos = gui::toPoint(place[1]);
    size = gui::toSize(place[2]);
  }
  pos = fw::insideMainWindow(pos, size, main->size());

  a->window = ArrivalsWindow::make(parent);
  a->window->setCaption(kArrivalsTitle);
  Value cargo = ui::classes::newDialogCargo();
  // OldFocus records the control that had the focus before the window opened.
  core::setMember(cargo, "OldFocus", Value(gui::focusedControl()));
  core::setMember(cargo, "F_Keys", keys);
  a->window->setCargo(cargo);
  // A key event whose first argument is a number is passed to XDLG_KEY, with up to two further
  // arguments.
  a->window->setHandler(gui::ev::kKeyboard, Value(core::Callback([](const std::vector<Value>& k) {
                          if (!k.empty() && k[0].isNumber())
                            fw::XDLG_KEY(static_cast<int>(k[0].integer()), k.size() > 1 ? k[1] : Value(),
                                         k.size() > 2 ? k[2] : Value());
                          return Value();
                        })));
  a->window->setHandler(gui::ev::kClose, closeAction());
  a->window->setMinimumSize({600, 300});
  a->window->create(pos, size);
  a->window->setFocus();
  // Its place and size recorded as every framework dialog records them, and the layout
  // following a new size.
  fw::XDLG_INITPS(Value(a->window));
  // The resize handler that XDLG_INITPS installed is read out and chained, so the size is still
  // recorded before the layout follows it.
  const Value record = a->window->handler(gui::ev::kResize);
  a->window->setHandler(gui::ev::kResize, Value(core::Callback([record, weak](const std::vector<Value>& r) {
                          if (record.isCallback()) record.call(r);
                          if (auto l = weak.lock(); l && r.size() > 1) followSize(*l, r[0], r[1]);
                          return Value();
                        })));
  a->window->set("refresh", action([weak] {
                   if (auto l = weak.lock()) makeLists(*l);
                 }));

  a->area = a->window->drawingArea();
  a->area->setCargo(fw::XSTDCARGO(Value(a->area)));
  fw::XPUSH(Value(a->area), keys);
  const int height = a->area->size().height;
  a->from = platform::clock::today();
  // The range opens as today through three days later.
  a->to = a->from + 3;
  // The entry fields are bound to these globals by name, and showRange reads them back through
  // XP_GETDATA under the same names.
  core::globals().set("ANM_VON", Value(a->from));
  core::globals().set("ANM_BIS", Value(a->to));
  // At height - 35 the range row sits above the captions at height - 65.
  fw::XCARGOSET(Value(a->area), 10, height - 35, 100, 95);
  const Value from = ui::fields::XSLE(Value(a->area), "Anreisen vom", arr("ANM_VON", "D", 8));
  fw::XCARGOSET(Value(a->area), 230, height - 35, 35, 95);
  ui::fields::XSLE(Value(a->area), "bis", arr("ANM_BIS", "D", 8));
  for (const char* text : {"Anreisen", "Abreisen, die sp\xE4testen zuerst", "Stammg\xE4ste"})
    a->captions.push_back(listCaption(a->area, text, {10, height - 65}, 100));  // placed with the lists
  makeLists(*a);

  fw::XP_FOCUS(from);
  runWindow(Value(a->window));
  // The lists are destroyed once runWindow has returned.
  destroyLists(*a);
  // Built at the same place and in the same size next time.
  const Value closed = a->window->cargo();
  // Only dialog cargo is saved, as position then size, the form read back when the window next
  // opens.
  if (ui::classes::isDialogCargo(closed))
    core::globals().set("yAnmPlatz", arr(core::memberOf(closed, "aWPos"), core::memberOf(closed, "aWSize")));
}

}  // namespace sample
