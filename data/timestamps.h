// Snapshots of the data directory's file times. ZOV writes one when it is left (XDIR_WRITE)
// and compares the directory with it on the next start (XDIR_READ): a file that is now older
// than ZOV left it (a restored backup, a copy from another machine) is reported in one warning.
//
//   time stamp      14 digits YYYYMMDDHHMMSS ("20180502152931"); such texts order like times
//   absolute time   seconds since 01.01.1900 00:00:00; the empty stamp is 0
//   snapshot file   yDir_Sv + "\Dir_" + stamp + ".txt": the line "User = " + yUser, then one
//                   line per file: name, tab, stamp of its last change; lines end in CR LF.
//                   Writing one deletes every other.
//
// A file exactly one hour older is a clock change, not a restore, and files whose names begin
// with ERROR, INI_ or JOBLOG change on their own. The warning goes through the table layer's
// message box (hooks.h).
#pragma once

#include <functional>
#include <string>

#include "core/date.h"

namespace data {

// The clock of this file: today and the time of day "HH:MM:SS". Settable so that tests fix it;
// {} returns to the platform's clock.
struct Now {
  core::Date today;
  std::string time;
};
using Clock = std::function<Now()>;
void setClock(Clock clock);
Now now();

// Empty date: today; empty time: now. Time "HH:MM:SS".
std::string XTIMEST(core::Date date = {}, const std::string& time = "");
double XTIMEABS(const std::string& stamp);
double XTSDIFF(const std::string& stampA, const std::string& stampB);
// The last Sunday of the month ("03", "10") in the current year.
core::Date XDIR_READ_SW(const std::string& month);

void XDIR_WRITE();
void XDIR_READ();

// One file of the snapshot as XDIR_READ judges it, by its name, the stamp recorded and the
// stamp it has now. Only kOlder is named in the warning.
enum class FileAge {
  kUnchanged,
  kNewer,
  kOlder,       // older than recorded: restored, or copied from another machine
  kHourOlder,   // exactly one hour older: the clock was changed, not the file
  kOwnChanges,  // ERROR*, INI_*, JOBLOG*: they change on their own, whatever their stamps
};
FileAge fileAge(const std::string& name, const std::string& recorded, const std::string& current);

}  // namespace data
