// "Gästeliste": the guests of gast.dbf in a table list (name order) and the arrivals of the
// coming days from anmeld.dbf in an array list, both with the heading menu (the arrivals sort
// by any column; both copy to the clipboard).
//
//   Suchen    a name (its beginning) or a guest number; looked up inside a snapshot of the
//             work areas (zDBStatus), so a search that finds nothing leaves the list, its
//             order and the selected area as they were
//   Neu       a new guest with the next number in a record taken back from a deleted guest
//             (XRNEW), or appended when there is none
//   Löschen   the guest emptied and deleted (XRDEL), after a question
//   #DRUCK    the print function GAST_DRUCK, found by name: (obj, 1) writes the list into
//             GASTLIST.TXT in the data directory, (obj, 2) shows it in a preview window
//
// When the list is closed, yGast holds the record number of the guest it stood on.
#pragma once

#include <string>

#include "core/value.h"

namespace sample {

inline constexpr const char* kGuestListPrintFile = "GASTLIST.TXT";

void openGuestList();

// The printed guest list as it goes into the file: title, headings, one line per guest in
// name order (deleted guests left out), the total; lines end in CR LF.
std::string guestListText();
// The print function of the "#DRUCK" entry; also registered under the name GAST_DRUCK.
core::Value GAST_DRUCK(const core::Value& obj, const core::Value& mode);

}  // namespace sample
