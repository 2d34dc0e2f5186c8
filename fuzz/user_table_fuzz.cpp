// libFuzzer target: the user-table functions (active users, stale log-ons, repair) over a
// malformed user.dbf and user.ntx in the data directory. Every input must work, raise
// core::RuntimeFailure, or end the program the way the table opening does (core::ProgramEnd);
// after a repair that raised nothing, the table's index holds every record once.
//   input: the .dbf bytes, optionally followed by the mark "@@NTX@@" and the index's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/failure.h"
#include "core/globals.h"
#include "data/catalogue.h"
#include "data/hooks.h"
#include "data/users.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_invariants.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/thread/thread.h"
#include "ui/classes/classes.h"

namespace {

const std::string kIndexMark = "@@NTX@@";

// The data directory C:\ZOV\ in the scratch folder, the globals and hooks of the table layer
// (no message boxes, no pauses between the opening attempts).
const std::filesystem::path& dataDir() {
  static const std::filesystem::path dir = [] {
    const auto drive = zov_fuzz::scratch() / "drive_c";
    std::filesystem::create_directories(drive / "ZOV");
    platform::fs::mapDrive('C', drive);
    platform::fs::setCurrentDir("C:\\ZOV\\");
    auto& g = core::globals();
    g.declare("aDBFiles", data::XDBFILES());
    g.declare("yNo_DB", false);
    g.declare("yUser", "#~^#");
    g.declare("yinderr", false);
    g.declare("ycr", "\r\n");
    g.declare("ylStart", true);
    g.declare("yDir_Sv", "C:\\ZOV\\");
    data::setMessageSink([](const std::string&, const std::string&) {});
    data::setRuntimeErrorSink([](const std::string&) {});
    data::setPause([](int) {});
    return drive / "ZOV";
  }();
  return dir;
}

template <class F>
void attempt(F&& f) {
  try {
    f();
  } catch (const core::RuntimeFailure&) {
  } catch (const core::ProgramEnd&) {
  }
  platform::dbf::closeAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto& dir = dataDir();
  platform::thread::cargo() = ui::classes::ZTHREAD().create();
  const std::size_t mark = input.find(kIndexMark);
  zov_fuzz::writeFile(dir / "user.dbf", input.substr(0, mark));
  std::filesystem::remove(dir / "user.ntx");
  if (mark != std::string::npos)
    zov_fuzz::writeFile(dir / "user.ntx", input.substr(mark + kIndexMark.size()));

  attempt([] { data::XUSER(); });
  attempt([] { data::XUSER_HG(); });
  attempt([] { data::XUSER_LIST({"ANNA", "zov"}, ""); });
  attempt([] {
    std::string name;
    data::XUSER_INOFF_ABM(true, true, &name);
  });
  attempt([] {
    data::XUSER_REPAIR();
    platform::dbf::use("user", 0, {false, true, ""});
    platform::dbf::orderListAdd("user");
    zov_fuzz::requireWholeIndex(platform::dbf::current());
  });
  return 0;
}
