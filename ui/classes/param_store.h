// The parameter store of a dialog cargo (zDialog): a dialog that edits a settings set of the
// settings table INI claims it against every other running program by locking a marker row,
// whose fname is "ENQ_" + the set's identifier in capitals, in a work area of its own
// (cEnq_WA). Closing that area releases the claim. The parameters named in aPar_Nam are read
// from and written to the settings table by XINI_GET / XINI_UPD.
//
// The settings table is opened by XOPEN1 (the catalogue's INI with its index on fname); the
// caller's current directory is the data directory and aDBFiles the catalogue.
#pragma once

#include <functional>
#include <string>

#include "core/value.h"

namespace ui::classes {

// cargo: a zDialog. id: replaces cPar_QID when not empty.
bool Par_Enq(const core::Value& cargo, const std::string& id = "");
bool Par_Deq(const core::Value& cargo);
// false when aPar_Nam is empty; true after reading (writing) every named parameter.
bool Par_Read(const core::Value& cargo);
bool Par_Upd(const core::Value& cargo);

// One named parameter between the settings table (row fname = name, its data field) and the
// variable of that name: texts as they stand, numbers and logicals and dates in their text
// forms. XINI_GET leaves the variable alone when there is no row; XINI_UPD adds a row.
void XINI_GET(const std::string& name);
void XINI_UPD(const std::string& name);

// The two points of a first claim of a set at which another station may come between:
// "missing" (the marker row was not found; this station appends it next) and "appended" (its
// row is written; it looks again and locks next). The hook is called there, so that a test can
// hold two running programs at these points in a chosen order; by default nothing is called.
void setClaimStepHook(std::function<void(const std::string& step)> hook);

}  // namespace ui::classes
