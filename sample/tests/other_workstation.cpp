// A second workstation of the guest register, as a program of its own. It opens the guest
// table shared with its indexes, as the register does, and either writes one field of one guest
// under the record's lock and reports "saved", or keeps the table open, reports "open" and
// holds it until its input closes.
//   other_workstation <host folder of gast.dbf> write <record> <field> <text>
//   other_workstation <host folder of gast.dbf> hold
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/failure.h"
#include "platform/dbf/table.h"

namespace {

void report(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool write = argc == 6 && std::strcmp(argv[2], "write") == 0;
  const bool hold = argc == 3 && std::strcmp(argv[2], "hold") == 0;
  if (!write && !hold) {
    std::fprintf(stderr, "usage: other_workstation <folder> write <record> <field> <text> | <folder> hold\n");
    return 2;
  }
  namespace dbf = platform::dbf;
  const std::string dir = std::string(argv[1]) + "/";
  try {
    dbf::Table gast(dir + "gast.dbf");
    if (hold) {
      report("open");
      char c;
      while (::read(0, &c, 1) > 0) {
      }
      return 0;
    }
    for (const char* index : {"gast.ntx", "gast_nr.ntx"}) gast.orderListAdd(dir + index);
    const auto rec = static_cast<std::uint32_t>(std::atol(argv[3]));
    if (!gast.lockRecord(rec)) {
      report("locked elsewhere");
      return 1;
    }
    gast.goTo(rec);
    gast.put(argv[4], core::Value(std::string(argv[5])));
    gast.commit();
    gast.unlockRecord(rec);
    gast.close();
  } catch (const core::RuntimeFailure& failure) {
    std::printf("failed: %s\n", failure.what());
    return 1;
  }
  report("saved");
  return 0;
}
