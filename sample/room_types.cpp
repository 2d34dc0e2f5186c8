/*
 * Shows the room types of table kat in a list dialog with buttons to add and delete one.
 * openRoomTypes keeps the dialog, its drawing area and the browse in a shared RoomTypes, which the
 * button actions reach through a weak pointer. Each write opens kat in an area of its own through
 * RoomTypesForWriting, and after a successful write the list is rebuilt so that it shows what was
 * written.
 */
#include "sample/room_types.h"

#include <memory>

#include "core/globals.h"
#include "core/text.h"
#include "data/open.h"
#include "data/records.h"
#include "masks/number_mask.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "sample/dialog_parts.h"
#include "sample/guest_register.h"
#include "sample/runtime_errors.h"
#include "ui/browse/zbrowse.h"
#include "ui/fields/entry_field.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/modal.h"
#include "ui/framework/push_bar.h"

using namespace core::literals;

namespace sample {

namespace gui = platform::gui;
namespace dbf = platform::dbf;
namespace fw = ui::framework;
using core::arr;
using core::Value;

namespace {

// Shared by the Neu and Löschen actions; each showList replaces list.
struct RoomTypes {
  Value dialog;
  gui::Control::Ref area;
  std::shared_ptr<ui::browse::ZBrowse> list;
};

struct RoomType {
  std::string sign, name;
  double price = 0;
};

// kat through the catalogue in a work area of its own, closed again with the previous area
// selected.
class RoomTypesForWriting {
 public:
  // The previous selection is taken before XOPEN1 selects the new area. The destructor closes that
  // area even when a write raises, then reselects the previous one.
  RoomTypesForWriting() : previous_(dbf::selected()), alias_(data::XOPEN1("kat", 0)) {}
  ~RoomTypesForWriting() {
    if (!alias_.empty()) dbf::closeArea(dbf::areaOf(alias_));
    dbf::select(previous_);
  }
  RoomTypesForWriting(const RoomTypesForWriting&) = delete;
  RoomTypesForWriting& operator=(const RoomTypesForWriting&) = delete;
  const std::string& alias() const { return alias_; }

 private:
  int previous_;
  std::string alias_;
};

// A column callback: the named field of the list's current record, with trailing blanks cut.
Value textOf(const std::string& field) {
  return Value(core::Callback([field](const std::vector<Value>&) {
    return Value(core::rtrim(dbf::current().get(field).textOr("")));
  }));
}

void showList(RoomTypes& r) {
  // The old browse is destroyed before a new one is made on the same area.
  if (r.list) r.list->Destroy();
  dbf::settings().hideDeleted = true;  // deleted room types wait to be reused
  r.list = ui::browse::ZBROWSE().New(r.area);
  const Value price(core::Callback([](const std::vector<Value>&) {
    return Value(core::alltrim(masks::YSTR(dbf::current().get("PREIS").numberOr(0), 7, 2)) + " EUR");
  }));
  r.list->set("Spalten", arr(arr("Zeichen", textOf("KUERZEL"), 6), arr("Zimmerart", textOf("BEZEICH"), 18),
                             arr("Preis", price, 10, "R")));
  r.list->set("File", "kat");
  r.list->set("Index", "kat");
  r.list->Create();
  r.list->PosSize(arr(10, 45), arr(r.area->size().width - 20, r.area->size().height - 60));
}

std::optional<RoomType> askRoomType(const Value& owner) {
  auto& g = core::globals();
  // The fields bind to these globals by name, so they are reset on every call and the dialog opens
  // empty.
  g.set("KAT_KUERZEL", Value(std::string()));
  g.set("KAT_BEZEICH", Value(std::string()));
  g.set("KAT_PREIS", Value(0));
  const Value dlg =
      fw::XMODAL(owner, "Neue Zimmerart", arr(400, 170, "F"), "C", Value(), fw::XMODAL_READ_ACTION());
  gui::Control::Ref area = areaOf(dlg);
  fw::XCARGOSET(Value(area), 20, area->size().height - 40, 110, 180);  // room for "EUR" after the price
  const Value sign = ui::fields::XSLE(Value(area), "Zeichen", arr("KAT_KUERZEL", "C", 2));
  ui::fields::XSLE(Value(area), "Zimmerart", arr("KAT_BEZEICH", "C", 30));
  ui::fields::XSLE(Value(area), arr("Preis", "EUR"), arr("KAT_PREIS", "N", 7, 2));
  fw::XP_FOCUS(sign);
  runWindow(dlg);
  const Value values = gui::requireControl(dlg)->cargo();  // after OK: sign, name, price
  // Anything other than the value array in the dialog's cargo counts as cancelled.
  if (!values.isArray() || values.size() < 3) return std::nullopt;
  return RoomType{core::alltrim(values[1].textOr("")), core::alltrim(values[2].textOr("")),
                  values[3].numberOr(0)};
}

void newRoomType(RoomTypes& r) {
  const std::optional<RoomType> type = askRoomType(r.dialog);
  if (!type) return;
  // Sign and name are already trimmed, so a field holding only blanks counts as empty and nothing
  // is written.
  if (type->sign.empty() || type->name.empty()) {
    gui::messageBox("Bitte Zeichen und Namen der Zimmerart angeben.", "Neue Zimmerart", r.dialog);
    return;
  }
  std::uint32_t rec = 0;
  {
    RoomTypesForWriting kat;
    dbf::selectAlias(kat.alias());
    // XRNEW leaves the new or reused record current, so recNo gives its number for the status
    // line.
    data::XRNEW();
    dbf::Table& t = dbf::current();
    rec = t.recNo();
    t.put("KUERZEL", Value(type->sign));
    t.put("BEZEICH", Value(type->name));
    t.put("PREIS", Value(type->price));
    t.commit();
    t.unlockRecord(rec);
  }
  showList(r);
  showStatus("Zimmerart " + type->name + " angelegt in Satz " + std::to_string(rec));
}

void deleteRoomType(RoomTypes& r) {
  dbf::selectAlias(r.list->get("Alias").text());
  dbf::Table& t = dbf::current();
  // At end of file no row is marked, so there is nothing to delete.
  if (t.eof()) return;
  // Number and name are read from the list's own area before the question. The deletion then goes
  // through a separate writing area by that record number.
  const auto rec = t.recNo();
  const std::string name = core::rtrim(t.get("BEZEICH").text());
  if (gui::confirmBox("Die Zimmerart " + name + " löschen?"_w, "Zimmerart löschen"_w, false, r.dialog,
                      gui::kNo) != gui::kYes)
    return;
  bool deleted = false;
  {
    RoomTypesForWriting kat;
    deleted = data::XRDEL(Value(kat.alias()), Value(static_cast<double>(rec)), true);
    dbf::current().commit();
  }
  // A false result from XRDEL is reported as the room type being edited at another workstation,
  // and the list is left as it was.
  if (!deleted) {
    gui::messageBox("Die Zimmerart " + name + " wird gerade an einem anderen Arbeitsplatz bearbeitet.",
                    "Zimmerart löschen"_w, r.dialog);
    return;
  }
  showList(r);
  showStatus("Zimmerart " + name + " gelöscht"_w);
}

}  // namespace

void openRoomTypes() {
  auto r = std::make_shared<RoomTypes>();
  std::weak_ptr<RoomTypes> weak = r;
  // Each action does nothing once the RoomTypes is gone after openRoomTypes has returned.
  auto on = [weak](void (*fn)(RoomTypes&)) {
    return action([weak, fn] {
      if (auto l = weak.lock()) fn(*l);
    });
  };
  const Value keys = arr(arr("Neu", on(newRoomType), Value(), "Eine Zimmerart anlegen"),
                         arr("Löschen"_w, on(deleteRoomType), Value(), "Die markierte Zimmerart löschen"_w),
                         arr("106_", closeAction(), gui::key::kEscape, "Fenster schließen"_w));
  r->dialog = fw::XDLG(Value(mainWindow()), kRoomTypesTitle, arr(420, 300, "F"), "C", keys);
  r->area = areaOf(r->dialog);
  fw::XPUSH(Value(r->area), keys);
  showList(*r);
  fw::XP_FOCUS(Value(std::static_pointer_cast<gui::Control>(r->list)));
  runWindow(r->dialog);
  // The browse is destroyed once the dialog's event loop has ended.
  if (r->list) r->list->Destroy();
}

}  // namespace sample
