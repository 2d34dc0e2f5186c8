// "Datenbestand prüfen" (the main window's "Daten prüfen"): the data directory against the
// snapshot of its file times. The list shows, for every file of the newest snapshot, the time
// recorded then and the time it has now; "Festhalten" writes a new snapshot (XDIR_WRITE),
// "Prüfen" compares (XDIR_READ) and warns in the box "Inkonsistente Dateien" when files are
// older than recorded.
#pragma once

#include <string>

#include "core/value.h"

namespace sample {

void openDataCheck();

// The rows of the list: one zDatei object per file of the newest snapshot (Datei, Alt, Neu,
// Befund: "älter", "neuer", "fehlt" or ""), in the snapshot's order; an empty array without
// a snapshot.
core::Value snapshotRows();

}  // namespace sample
