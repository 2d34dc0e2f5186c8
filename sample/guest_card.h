// The guest card "Gast bearbeiten": a modal dialog over the current record of the guest table,
// laid out row by row with one entry field of every kind, each bound by name to its table
// field ("GAST->NAME"). "Sichern" writes the record under its record lock, as a workstation
// must in shared mode; a record another workstation holds is not written.
#pragma once

#include "core/value.h"

namespace sample {

// The record shown: the current guest yGast, which the guest list sets (1 when not set).
// Opens the card, runs it until it is closed, and answers whether the record was written.
bool openGuestCard();

// The list of countries of the combo box, kept under the name "LAENDER" with its editing row.
void registerCountries();

}  // namespace sample
