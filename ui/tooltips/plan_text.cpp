/*
 * Turns what lies under the mouse in the plan object into a tip text. askPlan calls the plan's
 * Info_From_pos callback with the mouse point, then copies the plan's members into a PlanSpot.
 * planTipText picks the text from that spot. askPlan must run for the current point first, because
 * the members it reads are whatever the plan last set.
 */
#include "ui/tooltips/plan_text.h"

#include "core/failure.h"
#include "core/object.h"
#include "core/text.h"

namespace ui::tooltips {

using namespace core::literals;

namespace {

const std::string kCr = "\r\n";

std::string heading(const PlanSpot& spot) {
  // When there is no booking there is no heading, so the text starts with the action line itself.
  if (!spot.booking) return "";
  return "Belegung von \"" + core::rtrim(spot.name) + "\"" + kCr;
}

std::string textMember(const core::Value& object, std::string_view name) {
  // A NIL or non-object booking, or a missing member, gives "" instead of failing.
  if (!object.isObject() || !object.object()->hasMember(name)) return "";
  return object.object()->get(name).textOr("");
}

}  // namespace

std::string planTipText(const PlanSpot& spot) {
  const std::string drag = "Mit der Maus ziehen, um ";
  const std::string details = kCr + "Doppelklick für die Details"_w;
  // The first match wins. A holiday room returns its text even when spotType is "S", and status
  // "G" beats an invoice number.
  if (spot.roomType == "F") return "Ferien und Feiertage";
  if (spot.spotType == "N") return drag + "einen" + kCr + "neuen Urlaub zu buchen";
  if (spot.spotType == "M") return "Hier liegen mehrere Buchungen übereinander"_w;
  if (spot.status == "K") return "Doppelklick, um das Kontingent zu bearbeiten";
  if (spot.status == "G") return heading(spot) + "Abgeschlossene Buchung;" + details;
  if (!core::isBlank(spot.invoice)) return heading(spot) + "Rechnung bereits erstellt;" + details;
  if (spot.spotType == "V") return heading(spot) + drag + "den" + kCr + "Anreisetag zu verändern"_w;
  if (spot.spotType == "B") return heading(spot) + drag + "den" + kCr + "Abreisetag zu verändern"_w;
  if (spot.spotType == "S") return heading(spot) + drag + "die" + kCr + "Buchung zu verschieben";
  // When no row matches, the result is empty.
  return "";
}

PlanSpot askPlan(const core::Value& plan, platform::gui::Point mouse) {
  PlanSpot spot;
  // A plan that is not an object gives an all-empty spot, so planTipText returns "".
  if (!plan.isObject()) return spot;
  const auto& object = *plan.object();
  if (object.hasMember("Info_From_pos")) {
    core::Value ask = object.get("Info_From_pos");
    // The call comes before the reads below, so they describe this mouse point; its result is
    // ignored.
    if (ask.isCallback()) ask.call({core::arr(mouse.x, mouse.y), "TMZU"});
  }
  core::Value booking = object.hasMember("PosUrl") ? object.get("PosUrl") : core::Value();
  spot.booking = booking.isObject();
  spot.name = textMember(booking, "cName");
  spot.status = textMember(booking, "cUStatus");
  spot.invoice = textMember(booking, "cURechNr");
  spot.spotType = textMember(plan, "PosUrlTyp");
  core::Value rooms = object.hasMember("Zimm") ? object.get("Zimm") : core::Value();
  core::Value room = object.hasMember("PosZimm") ? object.get("PosZimm") : core::Value();
  // PosZimm must lie between 1 and Zimm's size. With four rooms, 0 or 5 leaves roomType empty.
  if (rooms.isArray() && room.isNumber() && room.integer() >= 1 &&
      static_cast<std::size_t>(room.integer()) <= rooms.size()) {
    core::Value entry = rooms[static_cast<std::size_t>(room.integer())];
    if (entry.isArray() && entry.size() >= 1) spot.roomType = entry[1].textOr("");
  }
  return spot;
}

}  // namespace ui::tooltips
