/*
 * Builds 14-digit time stamps from now(), which calls a clock installed by setClock when one is
 * set and the platform's clock otherwise. XDIR_WRITE lists the directory named by yDir_Sv and
 * writes a snapshot of each file's stamp, then deletes every other snapshot there. XDIR_READ reads
 * the newest snapshot in the current directory and uses fileAge to compare each recorded stamp
 * with the current listing. It shows one warning listing the files judged older, unless the
 * October or March clock change accounts for them.
 */
#include "data/timestamps.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "data/hooks.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"

using namespace core::literals;

namespace data {

namespace {

// Guards installedClock: now() copies the clock under the lock and calls it after releasing it, so
// a slow clock never holds the mutex.
std::mutex clockMutex;
Clock installedClock;

const std::string kCrLf = "\r\n";

// Falls back to CR LF when ycr is not declared or does not hold text.
std::string ycr() {
  return core::globals().getOr("ycr", kCrLf).textOr(kCrLf);
}

std::string stampOf(const platform::fs::DirEntry& e) {
  return XTIMEST(e.date, e.time);
}

// Reads at most count digits, stopping at the first non-digit or the end of s with the digits read
// so far; for example, digitsAt("20180502152931", 8, 2) is 15, and a start past the end gives 0.
int digitsAt(const std::string& s, std::size_t from, std::size_t count) {
  int n = 0;
  for (std::size_t i = from; i < from + count && i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return n;
    n = n * 10 + (s[i] - '0');
  }
  return n;
}

bool skippedName(const std::string& name) {
  std::string u = core::upper(name);
  return core::startsWith(u, "ERROR") || core::startsWith(u, "INI_") || core::startsWith(u, "JOBLOG");
}

// Ignores case and trailing blanks on both sides; the first match wins.
const platform::fs::DirEntry* findListed(const std::vector<platform::fs::DirEntry>& files,
                                         const std::string& name) {
  const std::string wanted = core::upper(core::rtrim(name));
  for (const auto& f : files)
    if (core::upper(core::rtrim(f.name)) == wanted) return &f;
  return nullptr;
}

// The snapshot lines whose file is now older than recorded; at most 1000 lines are read.
std::string inconsistentFiles(const std::string& snapshot, const std::vector<platform::fs::DirEntry>& files) {
  std::string report;
  std::size_t pos = 0;
  // Lines without a tab, such as the "User = " line, and files no longer listed are skipped, and
  // only kOlder is reported.
  for (int line = 0; line < 1000 && pos < snapshot.size(); ++line) {
    std::size_t end = snapshot.find('\n', pos);
    std::string text = snapshot.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? snapshot.size() : end + 1;
    // Snapshot lines end in CR LF; dropping the CR keeps it out of the recorded stamp.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::size_t tab = text.find('\t');
    if (tab == std::string::npos) continue;
    std::string name = text.substr(0, tab);
    std::string recorded = text.substr(tab + 1);
    const auto* listed = findListed(files, name);
    if (listed == nullptr) continue;
    std::string current = stampOf(*listed);
    if (fileAge(name, recorded, current) == FileAge::kOlder)
      report += name + "   \t" + recorded + "\t" + current + ycr();
  }
  return report;
}

// After the clock went back one hour in the night to the last Sunday of October (or forward
// in March), files written before that day show times that are an hour off.
bool clockChangeExplains(const core::Date& today) {
  // The March change is checked from March to May and the October one from October to December;
  // any other month rules out a clock change. Ini.dbf decides: it must have last changed before
  // the change day while today is on or after it.
  int month = today.month();
  std::string changeMonth = month >= 3 && month <= 5 ? "03" : month >= 10 ? "10" : "";
  if (changeMonth.empty()) return false;
  core::Date changeDay = XDIR_READ_SW(changeMonth);
  auto ini = platform::fs::listDir("Ini.dbf", false);
  if (ini.empty()) return false;
  return ini.front().date < changeDay && today >= changeDay;
}

}  // namespace

void setClock(Clock clock) {
  std::lock_guard lock(clockMutex);
  installedClock = std::move(clock);
}

Now now() {
  Clock clock;
  {
    std::lock_guard lock(clockMutex);
    clock = installedClock;
  }
  // An empty Clock, for example after setClock({}), uses the platform's clock.
  if (clock) return clock();
  return {platform::clock::today(), platform::clock::timeOfDay()};
}

// For example, the date 02.05.2018 and "15:29:31" give "20180502152931".
std::string XTIMEST(core::Date date, const std::string& time) {
  if (date.empty()) date = now().today;
  std::string t = time.empty() ? now().time : time;
  return date.dtos() + core::replaceAll(t, ":", "");
}

// An unreadable date counts as 0 days and missing time digits as 0; for example, "19000101010203"
// gives 3600 + 120 + 3 = 3723.
double XTIMEABS(const std::string& stamp) {
  if (stamp.empty()) return 0;
  core::Date d = core::Date::fromDtos(core::left(stamp, 8));
  double days = d.empty() ? 0.0 : static_cast<double>(d - core::Date::fromYmd(1900, 1, 1));
  return days * 24 * 60 * 60 + digitsAt(stamp, 8, 2) * 60.0 * 60 + digitsAt(stamp, 10, 2) * 60.0 +
         digitsAt(stamp, 12, 2);
}

double XTSDIFF(const std::string& a, const std::string& b) {
  return XTIMEABS(a) - XTIMEABS(b);
}

core::Date XDIR_READ_SW(const std::string& month) {
  // Both months used here have 31 days; the result steps back dow()-1 days from the 31st, which is
  // a Sunday when dow() numbers Sunday as 1.
  core::Date last = core::Date::fromYmd(now().today.year(), digitsAt(month, 0, 2), 31);
  return last - (last.dow() - 1);
}

FileAge fileAge(const std::string& name, const std::string& recorded, const std::string& current) {
  // Name prefixes are checked before the stamps, so such files are never reported however their
  // stamps differ.
  if (skippedName(name)) return FileAge::kOwnChanges;
  // Plain text comparison works because the stamps have 14 digits each. For example, recorded
  // "20181028030000" against current "20181028020000" differs by 3600 seconds and gives
  // kHourOlder.
  if (recorded > current) return XTSDIFF(recorded, current) == 3600 ? FileAge::kHourOlder : FileAge::kOlder;
  return recorded < current ? FileAge::kNewer : FileAge::kUnchanged;
}

void XDIR_WRITE() {
  const std::string dir = core::globals().get("yDir_Sv").text();
  const std::string user = core::globals().getOr("yUser", "").textOr("");
  const auto files = platform::fs::listDir(dir + "\\*.*", false);
  const std::string name = dir + "\\Dir_" + XTIMEST() + ".txt";
  std::string content = "User = " + user + ycr();
  for (const auto& f : files) content += core::rtrim(f.name) + "\t" + stampOf(f) + ycr();
  platform::fs::writeFile(name, content);
  // Even when the new snapshot could not be written the older ones go, so that the next
  // check has nothing stale to compare with.
  const std::string kept = core::upper(core::rtrim(platform::fs::absolute(name)));
  // Snapshots are matched by absolute path, ignoring case, so only the file just named is kept.
  for (const auto& old : platform::fs::listDir(dir + "\\Dir_*.txt", false)) {
    std::string path = platform::fs::absolute(dir + "\\" + old.name);
    if (core::upper(core::rtrim(path)) != kept) platform::fs::deleteFile(path);
  }
}

void XDIR_READ() {
  auto snapshots = platform::fs::listDir("Dir_*.txt", false);
  if (snapshots.empty()) return;
  // Stamps in the names order like times, so a descending sort by name puts the newest snapshot
  // first.
  std::sort(snapshots.begin(), snapshots.end(),
            [](const auto& a, const auto& b) { return core::upper(a.name) > core::upper(b.name); });
  std::string snapshot;
  try {
    snapshot = platform::fs::readFile(snapshots.front().name);
  } catch (const core::RuntimeFailure&) {
    // An unreadable snapshot means no warning at all.
    return;
  }
  const auto files = platform::fs::listDir("*.*", false);
  const std::string report = inconsistentFiles(snapshot, files);
  if (report.empty()) return;
  // The clock-change test is made only when there is something to report.
  if (clockChangeExplains(now().today)) return;
  // The report's lines end in a line break already; one more makes the empty line after it.
  const std::string cr = ycr();
  std::string text = "Achtung:" + cr +
                     "Die folgenden Datein sind derzeit auf einem älteren Stand als sie zuletzt von ZOV "
                     "hinterlassen wurden:"_w +
                     cr + cr + "Datei    \t\tLetzter Timestamp\tDerzeitige Sicht" + cr +
                     std::string(70, '-') + cr + report + cr +
                     "Dieser Zustand der Inkonsistenz kann zu schweren Fehlern im Programm führen."_w + cr +
                     "Bitte klären Sie die Ursache hierfür und treffen Sie die nötigen Maßnahmen."_w;
  showMessage(text, "Inkonsistente Dateien");
}

}  // namespace data
