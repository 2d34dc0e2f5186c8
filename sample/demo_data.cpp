/*
 * Writes the demo tables of the sample program into a folder: ini with the house's settings, gast
 * with twelve guests, anmeld with five arrivals and kat with four room types. writeDemoData writes
 * each table only when its file is missing or, for gast and anmeld, lacks a field of its list.
 * Their indexes are built again when the table was written or any index file is missing. Guest
 * values are derived from the running number, and arrival dates from today.
 */
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "sample/arrival_tables.h"
#include "sample/guest_register.h"
#include "sample/guest_tables.h"

namespace sample {

namespace dbf = platform::dbf;
using namespace core::literals;

namespace {
// One demo guest; the other guest fields are derived from its number in writeGuests.
struct Guest {
  const char* name;
  const char* vorname;
  const char* ort;
  double umsatz;
};
const Guest kGuests[] = {
    {"Meier", "Anna", "Bonn", 412.50},
    {"Schmidt", "Karl", "K\xF6ln", 1280.00},
    {"Huber", "Josef", "M\xFCnchen", 96.00},
    {"Wagner", "Eva", "Hamburg", 530.75},
    {"Becker", "Paul", "Dresden", 222.00},
    {"Hoffmann", "Lena", "Leipzig", 845.20},
    {"Sch\xE4"
     "fer",
     "Tom", "Kiel", 60.00},
    {"Koch", "Marie", "Trier", 1510.40},
    {"Richter", "Jan", "Ulm", 318.90},
    {"Klein", "Sophie", "Passau", 705.00},
    {"Wolf", "Max", "Bremen", 148.30},
    {"Neumann", "Ida", "Erfurt", 990.00},
};
// The guest table with the fields of the guest card.
const dbf::FieldInfo kGuestFields[] = {
    {"GAST_NR", 'N', 6, 0},  {"NAME", 'C', 30, 0},   {"VORNAME", 'C', 20, 0}, {"ORT", 'C', 30, 0},
    {"UMSATZ", 'N', 10, 2},  {"LAND", 'C', 3, 0},    {"ZIMMER", 'C', 4, 0},   {"NAECHTE", 'N', 2, 0},
    {"KINDER", 'N', 1, 0},   {"ERSTBES", 'N', 4, 0}, {"ANK_STD", 'N', 2, 0},  {"ANK_MIN", 'N', 2, 0},
    {"ANREISE", 'D', 8, 0},  {"ABREISE", 'D', 8, 0}, {"GEBURT", 'C', 8, 0},   {"JAHRTAG", 'C', 4, 0},
    {"NOTIZ", 'M', 10, 0},   {"STAMMG", 'L', 1, 0},  {"ZIMMART", 'C', 1, 0},  {"RAUCHER", 'L', 1, 0},
    {"ANREDE", 'C', 1, 0},   {"FIRMA", 'C', 30, 0},  {"ZAHLART", 'C', 1, 0},  {"KENNZ", 'C', 10, 0},
    {"TELEFON", 'C', 20, 0}, {"RABATT", 'N', 2, 0},  {"MELDEQ", 'L', 1, 0},   {"RUNDBR", 'L', 1, 0},
    {"VERPFL", 'C', 1, 0},   {"SPRACHE", 'C', 1, 0},
};

// A guest table written before the guest card existed lacks its fields: it is written anew.
bool hasGuestCardFields(const std::string& dir) {
  // Opened read-only; a field the file lacks gives an index below 0.
  dbf::Table t(dbf::hostPath(dir + "gast", ".dbf"), {.readOnly = true});
  for (const auto& field : kGuestFields)
    if (t.fieldIndex(field.name) < 0) return false;
  return true;
}

void writeGuests(const std::string& dir) {
  const auto path = dbf::hostPath(dir + "gast", ".dbf");
  // Creates the table with every field of the guest card and opens it exclusively for the writes
  // that follow.
  dbf::Table::create(path, std::vector<dbf::FieldInfo>(std::begin(kGuestFields), std::end(kGuestFields)));
  dbf::Table t(path, {.exclusive = true});
  const char* const countries[] = {"D", "A", "CH"};
  int nr = 0;
  for (const Guest& g : kGuests) {
    t.append();
    // Pre-increment: the first guest is number 1, the last 12.
    t.put("GAST_NR", core::Value(++nr));
    t.put("NAME", core::Value(g.name));
    t.put("VORNAME", core::Value(g.vorname));
    t.put("ORT", core::Value(g.ort));
    t.put("UMSATZ", core::Value(g.umsatz));
    // The country cycles with nr modulo 3: guest 1 gets "A", guest 2 "CH", guest 3 "D".
    t.put("LAND", core::Value(countries[nr % 3]));
    t.put("ZIMMER", core::Value(std::to_string(100 + nr)));
    // Nights run from 1 to 7: guest 6 gets 7, guest 7 gets 1.
    t.put("NAECHTE", core::Value(1 + nr % 7));
    t.put("KINDER", core::Value(nr % 3));
    t.put("ERSTBES", core::Value(2010 + nr));
    t.put("ANK_STD", core::Value(14 + nr % 6));
    t.put("ANK_MIN", core::Value((nr * 15) % 60));
    t.put("ANREISE", core::Value(core::Date::fromYmd(2026, 12, nr)));
    // Guest nr arrives on day nr of December 2026 and leaves 1 + nr % 7 days later: guest 12
    // arrives on the 12th and leaves on the 18th.
    t.put("ABREISE", core::Value(core::Date::fromYmd(2026, 12, nr + 1 + nr % 7)));
    // Two digits from the number, padded with a zero, then "04" and a year: guest 3 gives
    // "03041959", eight characters like the field.
    t.put("GEBURT",
          core::Value(core::padLeft(std::to_string(nr), 2, '0') + "04" + std::to_string(1950 + 3 * nr)));
    t.put("JAHRTAG", core::Value(std::string("1506")));
    t.put("NOTIZ", core::Value(nr == 1 ? "Wünscht ein ruhiges Zimmer zum Garten."_w : std::string()));
    t.put("STAMMG", core::Value(nr % 2 == 1));
    // Every third guest gets "S", other even numbers "D", the rest "E": guest 6 gets S, guest 4 D,
    // guest 5 E.
    t.put("ZIMMART", core::Value(nr % 3 == 0 ? "S" : (nr % 2 == 0 ? "D" : "E")));
    t.put("RAUCHER", core::Value(false));
    t.put("ANREDE", core::Value(nr % 2 == 1 ? "F" : "H"));
    // Guests 4, 8 and 12 get the firm; even numbers get a car sign.
    t.put("FIRMA", core::Value(nr % 4 == 0 ? "Alpenland Reisen GmbH" : ""));
    t.put("ZAHLART", core::Value(std::to_string(1 + nr % 3)));
    t.put("KENNZ", core::Value(nr % 2 == 0 ? "OA-ZV " + std::to_string(100 + nr) : std::string()));
    t.put("TELEFON", core::Value("08322 " + std::to_string(4000 + nr)));
    t.put("RABATT", core::Value(5 * (nr % 3)));
    t.put("MELDEQ", core::Value(nr % 2 == 0));
    t.put("RUNDBR", core::Value(nr % 3 == 0));
    t.put("VERPFL", core::Value(nr % 3 == 0 ? "H" : "F"));
    t.put("SPRACHE", core::Value(nr % 5 == 0 ? "E" : "D"));
  }
  // A regular guest since the last century: dates before 2000 in every date field.
  t.goTo(kOldGuest);
  // These writes after the loop overwrite the fields of the record kOldGuest with dates before
  // 2000.
  t.put("ERSTBES", core::Value(1995));
  t.put("ANREISE", core::Value(core::Date::fromYmd(1998, 12, 28)));
  t.put("ABREISE", core::Value(core::Date::fromYmd(1999, 1, 2)));
  t.put("GEBURT", core::Value(std::string("17041938")));
  t.commit();
}

// The arrivals of the coming days (table anmeld): days from today, guest, room, nights.
struct Arrival {
  int inDays;
  const char* name;
  int zimmer;
  int naechte;
};
// Days from today, guest, room, nights; two guests arrive today.
const Arrival kArrivals[] = {
    {2, "Koch", 12, 3}, {0, "Meier", 4, 7}, {5, "Wolf", 9, 2}, {1, "Huber", 21, 10}, {0, "Klein", 3, 1},
};
const dbf::FieldInfo kArrivalFields[] = {{"ANREISE", 'D', 8, 0}, {"NAME", 'C', 30, 0},
                                         {"ZIMMER", 'N', 4, 0},  {"NAECHTE", 'N', 3, 0},
                                         {"ABREISE", 'D', 8, 0}, {"FIRMA", 'C', 30, 0}};

// An arrivals table written before the arrivals window existed lacks the day of departure.
bool hasArrivalFields(const std::string& dir) {
  dbf::Table t(dbf::hostPath(dir + "anmeld", ".dbf"), {.readOnly = true});
  for (const auto& field : kArrivalFields)
    if (t.fieldIndex(field.name) < 0) return false;
  return true;
}

void writeArrivals(const std::string& dir) {
  const auto path = dbf::hostPath(dir + "anmeld", ".dbf");
  dbf::Table::create(path, std::vector<dbf::FieldInfo>(std::begin(kArrivalFields), std::end(kArrivalFields)));
  dbf::Table t(path, {.exclusive = true});
  // Today is read once, so every arrival counts from the same day.
  const core::Date today = platform::clock::today();
  for (const Arrival& a : kArrivals) {
    t.append();
    t.put("ANREISE", core::Value(today + a.inDays));
    t.put("NAME", core::Value(a.name));
    t.put("ZIMMER", core::Value(a.zimmer));
    t.put("NAECHTE", core::Value(a.naechte));
    // Departure is arrival plus nights: Huber, {1, "Huber", 21, 10}, leaves 11 days from today.
    t.put("ABREISE", core::Value(today + a.inDays + a.naechte));
  }
  t.commit();
}

// The room types (table kat of the catalogue) by their sign.
struct RoomType {
  const char* sign;
  const char* name;
  double price;
};
const RoomType kRoomTypes[] = {
    {"E", "Einzelzimmer", 68}, {"D", "Doppelzimmer", 98}, {"F", "Familienzimmer", 140}, {"S", "Suite", 180}};

void writeRoomTypes(const std::string& dir) {
  const auto path = dbf::hostPath(dir + "kat", ".dbf");
  dbf::Table::create(path, {{"KUERZEL", 'C', 2, 0}, {"BEZEICH", 'C', 30, 0}, {"PREIS", 'N', 7, 2}});
  dbf::Table t(path, {.exclusive = true});
  for (const RoomType& r : kRoomTypes) {
    t.append();
    t.put("KUERZEL", core::Value(r.sign));
    t.put("BEZEICH", core::Value(r.name));
    t.put("PREIS", core::Value(r.price));
  }
  t.commit();
  // The index over KUERZEL is built after the records are committed.
  t.createIndex(dbf::hostPath(dir + "kat", ".ntx"), "KUERZEL");
}
}  // namespace

void writeDemoData(const std::string& dir) {
  platform::fs::makeDir(dir);
  // ini is written only when missing; an existing ini is neither checked nor replaced.
  if (!platform::fs::fileExists(dir + "ini.dbf")) {
    dbf::Table::create(dbf::hostPath(dir + "ini", ".dbf"),
                       {{"FNAME", 'C', 10, 0}, {"LFNR", 'N', 3, 0}, {"DATA", 'C', 60, 0}});
    dbf::Table t(dbf::hostPath(dir + "ini", ".dbf"), {.exclusive = true});
    const std::pair<const char*, const char*> rows[] = {
        {"P1GVERS", "4.3F"}, {"P1NAME", "Hotel Alpenhof"}, {"P1ORT", "Oberstdorf"}, {"P1ZIMMER", "24"}};
    for (const auto& [name, data] : rows) {
      t.append();
      t.put("FNAME", core::Value(name));
      t.put("LFNR", core::Value(1));
      t.put("DATA", core::Value(data));
    }
    t.commit();
    t.createIndex(dbf::hostPath(dir + "ini", ".ntx"), "FNAME");
  }
  // The || makes hasGuestCardFields open the file only when it exists.
  const bool guestsWritten = !platform::fs::fileExists(dir + "gast.dbf") || !hasGuestCardFields(dir);
  if (guestsWritten) writeGuests(dir);
  // The guest list finds guests by name and by number; a new guest takes an emptied record,
  // which the name index brings to its top. A guest table written anew needs them anew.
  bool indexesMissing = false;
  for (const IndexFile& index : kGuestIndexes)
    indexesMissing = indexesMissing || !platform::fs::fileExists(dir + index.name + ".ntx");
  if (guestsWritten || indexesMissing) buildGuestIndexes(dir);
  const bool arrivalsWritten = !platform::fs::fileExists(dir + "anmeld.dbf") || !hasArrivalFields(dir);
  if (arrivalsWritten) writeArrivals(dir);
  bool arrivalIndexesMissing = false;
  for (const IndexFile& index : kArrivalIndexes)
    arrivalIndexesMissing = arrivalIndexesMissing || !platform::fs::fileExists(dir + index.name + ".ntx");
  // Same rule for the arrival table and its indexes.
  if (arrivalsWritten || arrivalIndexesMissing) buildArrivalIndexes(dir);
  // Table and index are written together, so a missing index rewrites kat's records too.
  if (!platform::fs::fileExists(dir + "kat.dbf") || !platform::fs::fileExists(dir + "kat.ntx"))
    writeRoomTypes(dir);
}

}  // namespace sample
