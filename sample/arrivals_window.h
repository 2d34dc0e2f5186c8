// "Anreisen und Abreisen": a list window of the register (class zListAnmeld, member file
// "anmeld"), standing in the main window as the hotel application's own list windows do, so
// that XP_LISTREFRESH("anmeld") after any change to the arrivals shows them anew. Three lists:
//
//   Anreisen     the stays arriving between two days (a key range of the arrival index);
//                "Anzeigen" shows the range typed into "vom" and "bis"
//   Abreisen     every stay by its day of departure, the latest first (the index read in
//                reverse)
//   Stammgäste   the regular guests of gast.dbf in name order (a record filter)
//
//   Neu          a new stay ("Neue Anmeldung"), written into a cancelled stay's record first
//   Stornieren   the stay marked in "Anreisen" emptied and deleted, after a question
//
// The window follows a change of its size: the rows above the lists keep to its top edge, the
// lists grow with it. Closed, it leaves its place and size in yAnmPlatz ({aWPos, aWSize}), and
// it is built there again.
#pragma once

namespace sample {

inline constexpr const char* kArrivalsTitle = "Anreisen und Abreisen";

void openArrivals();

}  // namespace sample
