// The tip texts of the occupancy plan (labels with the origin "BELPLAN5"): what a double click or
// a drag does at the point under the mouse. The plan object belongs to the host application;
// asked with Info_From_pos(position, "TMZU") it sets the members read here:
//   PosUrl     the booking under the mouse (NIL for none), with cName, cUStatus, cURechNr
//   Zimm       the list of rooms; PosZimm the number of the room under the mouse; the first
//              element of a room entry is its type letter
//   PosUrlTyp  what the mouse is on: "N" free, "M" several bookings, "V" arrival, "B" departure,
//              "S" the middle of a booking
#pragma once

#include <string>

#include "core/value.h"
#include "platform/gui/geometry.h"

namespace ui::tooltips {

struct PlanSpot {
  bool booking = false;  // PosUrl is a booking
  std::string name;      // cName
  std::string status;    // cUStatus
  std::string invoice;   // cURechNr
  std::string roomType;  // the room entry's type letter
  std::string spotType;  // PosUrlTyp
};

// The label text for a spot, first matching row of the table.
std::string planTipText(const PlanSpot& spot);

// Asks the plan object where the mouse is and reads its members; a member that is missing or
// of another type counts as empty.
PlanSpot askPlan(const core::Value& plan, platform::gui::Point mouse);

}  // namespace ui::tooltips
