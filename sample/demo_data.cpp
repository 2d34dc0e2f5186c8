#include "core/text.h"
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
}

}  // namespace sample
