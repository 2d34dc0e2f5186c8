// The guest card "Gast bearbeiten": a modal dialog over the current record of the guest table,
// on two tab pages ("Gast" and "Weitere Angaben"), laid out row by row with entry fields of
// every kind, each bound by name to its table field ("GAST->NAME"). The table is opened through
// the catalogue with all its indexes. "Sichern" writes, under the record's lock, only the
// fields the operator changed; when another workstation saved the guest since the card was
// opened, the operator is told, and decides where both changed a field. A record another
// workstation holds is not written.
#pragma once

#include "core/value.h"

namespace sample {

// The record shown: the current guest yGast, which the guest list sets (1 when not set).
// Opens the card, runs it until it is closed, and answers whether the record was written.
bool openGuestCard();

// The list of countries of the combo box, kept under the name "LAENDER" with its editing row.
void registerCountries();

}  // namespace sample
