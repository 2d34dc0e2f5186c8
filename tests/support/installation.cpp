/*
 * Writes the test installation into a folder through the program's own table layer (dbf) and file
 * layer (fs). writeInstallation makes the folder, then writes ini.dbf through writeIni and
 * user.dbf through writeUsers, then the optional gast.dbf and zov.exe, and finally the extra
 * files. Every table goes through withNewTable, which creates the table, opens it exclusively,
 * fills it, commits it and closes it. It then selects the earlier work area again, so the caller's
 * current table is not disturbed. Paths are built by plain string concatenation, so dir must end
 * in a backslash. A failed folder or file write throws std::runtime_error.
 */
#include "tests/support/installation.h"

#include <stdexcept>

#include "core/text.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"

namespace dbf = platform::dbf;
namespace fs = platform::fs;

namespace testing_support {

namespace {
// Writes a table in a fresh work area and leaves the previous area current again.
template <class Fill>
void withNewTable(const std::string& path, const std::vector<dbf::FieldInfo>& fields, Fill fill) {
  // This is the area that was selected before; it is selected again at the end.
  int previous = dbf::selected();
  dbf::createTable(path, fields);
  dbf::UseOptions exclusive;
  exclusive.exclusive = true;
  dbf::use(path, 0, exclusive);
  fill(dbf::current());
  // Appended rows are committed before the area is closed.
  dbf::current().commit();
  dbf::closeArea();
  dbf::select(previous);
}
}  // namespace

void writeIni(const std::string& dir, const std::vector<IniRow>& rows) {
  withNewTable(dir + "ini.dbf", {{"FNAME", 'C', 10, 0}, {"LFNR", 'N', 3, 0}, {"DATA", 'C', 60, 0}},
               [&](dbf::Table& t) {
                 for (const auto& r : rows) {
                   t.append();
                   t.put("FNAME", r.fname);
                   t.put("LFNR", r.lfnr);
                   t.put("DATA", r.data);
                   // The fields are filled first, so a deleted row still carries its data and only
                   // has the deleted flag set.
                   if (r.deleted) t.markDeleted();
                 }
               });
}

void writeUsers(const std::string& dir, const std::vector<std::string>& ids) {
  withNewTable(dir + "user.dbf",
               {{"ID", 'C', 10, 0},
                {"NAME", 'C', 30, 0},
                {"PASS", 'C', 20, 0},
                {"SPERR", 'L', 1, 0},
                {"BERECHT", 'C', 20, 0},
                {"LAN", 'C', 16, 0},
                {"LAB", 'C', 16, 0},
                {"NEUANG", 'L', 1, 0}},
               [&](dbf::Table& t) {
                 for (const auto& id : ids) {
                   t.append();
                   t.put("ID", id);
                   // NAME is derived from the identifier, e.g. "MEIER" gives "Benutzer MEIER";
                   // PASS, BERECHT, LAN and LAB stay unfilled.
                   t.put("NAME", "Benutzer " + id);
                   t.put("SPERR", false);
                   t.put("NEUANG", false);
                 }
                 // The index is built after every row has been appended and while the area is
                 // still open, so it covers all the rows.
                 t.createIndex(dbf::hostPath(dir + "user", ".ntx"), "UPPER(ID)");
               });
}

void writeInstallation(const InstallationLayout& layout) {
  if (!fs::makeDir(layout.dir)) throw std::runtime_error("cannot make " + layout.dir);
  // The house name is stored in two rows of p1name, numbered 1 and 2 through LFNR.
  writeIni(layout.dir, {{"p1gvers", 1, layout.version},
                        {"p1name", 1, layout.name1},
                        {"p1name", 2, layout.name2},
                        {"p3land", 1, layout.lastLogon}});
  writeUsers(layout.dir, layout.users);
  if (layout.withGast)
    withNewTable(layout.dir + "gast.dbf", {{"GAST_NR", 'N', 8, 0}, {"NAME", 'C', 30, 0}}, [](dbf::Table& t) {
      t.append();
      t.put("GAST_NR", 1);
      t.put("NAME", "Erika Mustermann");
    });
  if (layout.withZovExe) {
    // An empty zovExeHostSource gives a small text file; otherwise the host program is copied.
    bool ok = layout.zovExeHostSource.empty()
                  ? fs::writeFile(layout.dir + "zov.exe", "old program")
                  : fs::copyFile(*fs::fromHost(layout.zovExeHostSource), layout.dir + "zov.exe");
    if (!ok) throw std::runtime_error("cannot write zov.exe in " + layout.dir);
  }
  // The extra files are written last, so a name that matches an earlier file overwrites it.
  for (const auto& [name, content] : layout.files)
    if (!fs::writeFile(layout.dir + name, content)) throw std::runtime_error("cannot write " + name);
}

}  // namespace testing_support
