// "Zimmerarten": the room types of the house (table kat of the catalogue: a short sign, the
// name and the price a night), in a list by sign.
//
//   Neu       a room type asked for in "Neue Zimmerart" (its fields read at once with
//             XMODAL_READ) and written into the record of a deleted room type, wherever it
//             stands in the table, before the table grows (XRNEW)
//   Löschen   the marked room type emptied and deleted (XRDEL), after a question
//
// Every writer opens kat through the catalogue (XOPEN1), with its index.
#pragma once

namespace sample {

inline constexpr const char* kRoomTypesTitle = "Zimmerarten";

void openRoomTypes();

}  // namespace sample
