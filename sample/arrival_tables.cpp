/*
 * Opens anmeld for writing in a work area of its own, with both arrival indexes attached, so every
 * write updates the keys of each index. bookArrival fills whatever record data::XRNEW leaves
 * current, commits it and releases its lock. cancelArrival passes the record number to data::XRDEL
 * under the table's alias. buildArrivalIndexes recreates every index listed in kArrivalIndexes on
 * a table opened exclusively.
 */
#include "sample/arrival_tables.h"

#include "data/records.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"

namespace sample {

namespace dbf = platform::dbf;
using core::Value;

namespace {

// anmeld in a work area of its own with both indexes, so that a changed day moves its keys in
// each; the previous area is selected again when it closes.
class ArrivalsForWriting {
 public:
  // The selected area is saved before use() changes it; order 1 is the arrival-day index.
  ArrivalsForWriting() : previous_(dbf::selected()) {
    area_ = dbf::use("anmeld", 0);
    for (const IndexFile& index : kArrivalIndexes) dbf::orderListAdd(index.name);
    dbf::current().setOrder(1);
  }
  ~ArrivalsForWriting() {
    // The area is closed only if it is still in use, and the earlier area is reselected either
    // way.
    if (dbf::used(area_)) dbf::closeArea(area_);
    dbf::select(previous_);
  }
  ArrivalsForWriting(const ArrivalsForWriting&) = delete;
  ArrivalsForWriting& operator=(const ArrivalsForWriting&) = delete;
  std::string alias() const { return dbf::aliasOf(area_); }

 private:
  int previous_;
  int area_ = 0;
};

}  // namespace

void buildArrivalIndexes(const std::string& dir) {
  dbf::Table t(dbf::hostPath(dir + "anmeld", ".dbf"), {.exclusive = true});
  for (const IndexFile& index : kArrivalIndexes)
    t.createIndex(dbf::hostPath(dir + index.name, ".ntx"), index.key);
}

std::uint32_t bookArrival(const Booking& booking) {
  ArrivalsForWriting anmeld;
  data::XRNEW();
  dbf::Table& t = dbf::current();
  const auto rec = t.recNo();
  t.put("NAME", Value(booking.name));
  t.put("ANREISE", Value(booking.anreise));
  // The departure day is derived as arrival plus nights, e.g. arriving on the 10th for 3 nights
  // gives the 13th.
  t.put("ABREISE", Value(booking.anreise + booking.naechte));
  t.put("NAECHTE", Value(booking.naechte));
  t.put("ZIMMER", Value(booking.zimmer));
  t.put("FIRMA", Value(booking.firma));
  // The fields are committed before the record's lock is released.
  t.commit();
  t.unlockRecord(rec);
  return rec;
}

bool cancelArrival(std::uint32_t rec) {
  ArrivalsForWriting anmeld;
  const bool done = data::XRDEL(Value(anmeld.alias()), Value(static_cast<double>(rec)), true);
  dbf::current().commit();
  return done;
}

}  // namespace sample
