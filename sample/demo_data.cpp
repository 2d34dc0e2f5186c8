#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "sample/guest_register.h"

namespace sample {

namespace dbf = platform::dbf;

namespace {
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

// The arrivals of the coming days (table anmeld): days from today, guest, room, nights.
struct Arrival {
  int inDays;
  const char* name;
  int zimmer;
  int naechte;
};
const Arrival kArrivals[] = {
    {2, "Koch", 12, 3}, {0, "Meier", 4, 7}, {5, "Wolf", 9, 2}, {1, "Huber", 21, 10}, {0, "Klein", 3, 1},
};
}  // namespace

void writeDemoData(const std::string& dir) {
  platform::fs::makeDir(dir);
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
  if (!platform::fs::fileExists(dir + "gast.dbf")) {
    dbf::Table::create(dbf::hostPath(dir + "gast", ".dbf"), {{"GAST_NR", 'N', 6, 0},
                                                             {"NAME", 'C', 30, 0},
                                                             {"VORNAME", 'C', 20, 0},
                                                             {"ORT", 'C', 30, 0},
                                                             {"UMSATZ", 'N', 10, 2}});
    dbf::Table t(dbf::hostPath(dir + "gast", ".dbf"), {.exclusive = true});
    int nr = 0;
    for (const Guest& g : kGuests) {
      t.append();
      t.put("GAST_NR", core::Value(++nr));
      t.put("NAME", core::Value(g.name));
      t.put("VORNAME", core::Value(g.vorname));
      t.put("ORT", core::Value(g.ort));
      t.put("UMSATZ", core::Value(g.umsatz));
    }
    t.commit();
  }
  // The guest list finds guests by name and by number; a new guest takes an emptied record,
  // which the name index brings to its top.
  if (!platform::fs::fileExists(dir + "gast.ntx") || !platform::fs::fileExists(dir + "gast_nr.ntx")) {
    dbf::Table t(dbf::hostPath(dir + "gast", ".dbf"), {.exclusive = true});
    t.createIndex(dbf::hostPath(dir + "gast", ".ntx"), "UPPER(NAME)");
    t.createIndex(dbf::hostPath(dir + "gast_nr", ".ntx"), "GAST_NR");
  }
  if (!platform::fs::fileExists(dir + "anmeld.dbf")) {
    dbf::Table::create(
        dbf::hostPath(dir + "anmeld", ".dbf"),
        {{"ANREISE", 'D', 8, 0}, {"NAME", 'C', 30, 0}, {"ZIMMER", 'N', 4, 0}, {"NAECHTE", 'N', 3, 0}});
    dbf::Table t(dbf::hostPath(dir + "anmeld", ".dbf"), {.exclusive = true});
    const core::Date today = platform::clock::today();
    for (const Arrival& a : kArrivals) {
      t.append();
      t.put("ANREISE", core::Value(today + a.inDays));
      t.put("NAME", core::Value(a.name));
      t.put("ZIMMER", core::Value(a.zimmer));
      t.put("NAECHTE", core::Value(a.naechte));
    }
    t.commit();
  }
}

}  // namespace sample
