// The arrivals table anmeld: one row per announced stay (guest, room, day of arrival and of
// departure, nights, the firm for a firm's guest). Its two indexes order it by the day of
// arrival and by the day of departure; every writer keeps both current.
//
// anmeld is one of the tables whose records are reused record by record (XRNEW): a cancelled
// stay is emptied and deleted, and the next booking takes its record back before the table
// grows.
#pragma once

#include <cstdint>
#include <string>

#include "core/date.h"
#include "sample/guest_tables.h"

namespace sample {

inline constexpr IndexFile kArrivalIndexes[] = {{"anm_anr", "DTOS(ANREISE)"}, {"anm_abr", "DTOS(ABREISE)"}};

// Builds the indexes of anmeld anew; needs the table exclusively. dir: the data directory
// (program path with a backslash) or "".
void buildArrivalIndexes(const std::string& dir = "");

struct Booking {
  std::string name;
  core::Date anreise;
  int naechte = 1;
  int zimmer = 0;
  std::string firma;  // empty for a private guest
};

// Writes the booking into a record given back by a cancelled stay or a new one, under the
// record's lock; returns its record number.
std::uint32_t bookArrival(const Booking& booking);

// Empties and deletes the stay in record rec; false when another workstation holds it.
bool cancelArrival(std::uint32_t rec);

}  // namespace sample
