// "Neue Anmeldung": a modal framework dialog (XMODAL) for a stay to announce: guest, day of
// arrival, nights and room, and for a firm's guest the firm. The firm's field shows only while
// "Firmengast" is ticked. OK collects every field at once (XMODAL_READ); the dialog opens over
// the list it was called from.
#pragma once

#include <optional>

#include "core/value.h"
#include "sample/arrival_tables.h"

namespace sample {

// The booking the operator confirmed, or nothing when the dialog was cancelled. over: a
// control whose lower left corner the dialog takes (NIL: centred in the main window).
std::optional<Booking> askBooking(const core::Value& owner, const core::Value& over = {});

}  // namespace sample
