/*
 * Asks for a new stay in a modal dialog and returns it as a Booking. askBooking first seeds the
 * ANM_* globals that the fields bind to. It then builds the guest, arrival, nights and room fields
 * down the drawing area, plus a check box that shows or hides the firm field. It runs the dialog
 * until it closes and reads the collected values from the dialog's cargo. placeOver turns the
 * calling control's position into a place relative to the main window's drawing area.
 */
#include "sample/booking_dialog.h"

#include <memory>

#include "core/globals.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "sample/dialog_parts.h"
#include "sample/runtime_errors.h"
#include "ui/fields/entry_field.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/layout.h"
#include "ui/framework/modal.h"

namespace sample {

namespace gui = platform::gui;
namespace fw = ui::framework;
using core::arr;
using core::Value;
using ui::fields::XSLE;

namespace {

// The dialog's place: the lower left corner of `over`, counted in the main window's drawing
// area, where the dialogs stand.
Value placeOver(const Value& over) {
  gui::Control::Ref main = mainWindow();
  // Without a control to stand over or without a main window the place is NIL. That makes XMODAL's
  // last argument true, and XSETSHOW later does not move the dialog.
  if (!gui::asControl(over) || !main) return Value();
  const Value at = fw::XP_ABSPOS(over);
  const Value origin = fw::XP_ABSPOS(Value(areaOf(Value(main))));
  // Members 1 and 2 of each position are subtracted, so a control at (300, 200) over an area
  // origin at (100, 50) gives (200, 150).
  return arr(at[1].number() - origin[1].number(), at[2].number() - origin[2].number());
}

}  // namespace

std::optional<Booking> askBooking(const Value& owner, const Value& over) {
  auto& g = core::globals();
  // The globals are set before the fields are built, since each field below binds to one of them
  // and starts with its value: an empty name, today, one night, room 0.
  g.set("ANM_NAME", Value(std::string()));
  g.set("ANM_ANREISE", Value(platform::clock::today()));
  g.set("ANM_NAECHTE", Value(1));
  g.set("ANM_ZIMMER", Value(0));
  g.set("ANM_FIRMA", Value(std::string()));
  const Value place = placeOver(over);
  const Value dlg = fw::XMODAL(owner, "Neue Anmeldung", arr(420, 260, "F"), "C", Value(),
                               fw::XMODAL_READ_ACTION(), Value(), place.isNil());
  gui::Control::Ref area = areaOf(dlg);
  // Starts the layout cursor at the area's height minus 40, near its top edge; the fields that
  // follow are placed row by row from there.
  fw::XCARGOSET(Value(area), 20, area->size().height - 40, 110, 230);
  const Value name = XSLE(Value(area), "Gast", arr("ANM_NAME", "C", 30));
  XSLE(Value(area), "Anreise", arr("ANM_ANREISE", "D", 8));
  XSLE(Value(area),
       "N\xE4"
       "chte",
       arr("ANM_NAECHTE", "N", 3, 0));
  XSLE(Value(area), "Zimmer", arr("ANM_ZIMMER", "N", 4, 0));
  // After four fields "oben" holds the row the next field would take. The check box takes that
  // row, and lowering "oben" by 25 puts the firm field under it.
  const int firmRow = static_cast<int>(core::memberOf(area->cargo(), "oben").number());
  auto firmGuest = gui::CheckBox::make(area);
  firmGuest->setCaption("Firmengast");
  firmGuest->setFont("10.Arial");
  firmGuest->setTabStop(true);
  firmGuest->create({130, firmRow}, {150, 20});
  core::setMember(area->cargo(), "oben", firmRow - 25);
  const Value firm = XSLE(Value(area), "Firma", arr("ANM_FIRMA", "C", 30));
  // The firm belongs to a firm's guest only: hidden with its label until the box is ticked.
  fw::XP_SETVISIBLE(firm, false);
  // Shared so that the box's handler and the read after runWindow see the same state; the handler
  // outlives this frame.
  auto isFirm = std::make_shared<bool>(false);
  firmGuest->setHandler(gui::ev::kActivate, Value(core::Callback([firm, isFirm](const std::vector<Value>& a) {
                          *isFirm = !a.empty() && a[0].logicalOr(false);
                          if (*isFirm)
                            fw::XP_SHOW(firm);
                          else
                            fw::XP_HIDE(firm);
                          return Value();
                        })));
  if (!place.isNil()) fw::XSETSHOW(dlg, place);
  gui::requireControl(dlg)->setFocus();
  fw::XP_FOCUS(name);
  runWindow(dlg);

  // After OK the dialog's cargo holds the fields' values in their order: guest, arrival,
  // nights, room, firm.
  const Value values = gui::requireControl(dlg)->cargo();
  // Values are indexed from 1, so five of them cover guest to firm; any other cargo is treated as
  // no booking.
  if (!values.isArray() || values.size() < 5) return std::nullopt;
  Booking b;
  b.name = core::alltrim(values[1].textOr(""));
  // A non-date arrival gives a default Date; nights fall back to 1 and the room to 0 when they are
  // not numbers.
  b.anreise = values[2].isDate() ? values[2].date() : core::Date();
  b.naechte = static_cast<int>(values[3].numberOr(1));
  b.zimmer = static_cast<int>(values[4].numberOr(0));
  // A firm typed while the box was ticked and then unticked again is dropped.
  b.firma = *isFirm ? core::alltrim(values[5].textOr("")) : std::string();
  return b;
}

}  // namespace sample
