// A large table for the list's tests and benchmark: rows numbered 1 … n (NR, and NAME
// "Gast" + the number), with an index on NR, written by our engine into a folder of the host's
// temporary directory that is removed when the program ends. Reached through the host root
// drive, so it stays where it is whatever the test maps to the other drives.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/value.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"

namespace ui::browse::testing {

class NumberedTables {
 public:
  ~NumberedTables() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // The program path of a table of n rows (without extension; the index has the same name),
  // written on the first call for that n.
  const std::string& table(long rows) {
    auto it = tables_.find(rows);
    if (it != tables_.end()) return it->second;
    std::filesystem::create_directories(folder_);
    const std::string name = *platform::fs::fromHost(folder_ / ("rows" + std::to_string(rows)));
    const int before = platform::dbf::selected();
    platform::dbf::createTable(name, {{"NR", 'N', 8, 0}, {"NAME", 'C', 20, 0}});
    platform::dbf::UseOptions exclusive;
    exclusive.exclusive = true;
    platform::dbf::use(name, 0, exclusive);
    platform::dbf::Table& t = platform::dbf::current();
    for (long i = 1; i <= rows; ++i) {
      t.append();
      t.put(0, core::Value(static_cast<double>(i)));
      t.put(1, core::Value("Gast " + std::to_string(i)));
    }
    t.createIndex(platform::dbf::hostPath(name, ".ntx"), "NR");
    platform::dbf::closeArea();
    platform::dbf::select(before);
    return tables_.emplace(rows, name).first->second;
  }

 private:
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("zov_rows_" + std::to_string(::getpid()));
  std::map<long, std::string> tables_;
};

// One set per program.
inline NumberedTables& numberedTables() {
  static NumberedTables tables;
  return tables;
}

}  // namespace ui::browse::testing
