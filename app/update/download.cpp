#include "app/update/download.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/update/install.h"
#include "app/update/manifest.h"
#include "app/update/offer_check.h"
#include "app/update/publisher_keys.h"
#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "net/http_download.h"
#include "net/server.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "platform/hash/sha256.h"

using namespace core::literals;
namespace fs = platform::fs;

namespace app {

double downloadWeight(const std::string& sourceName) {
  if (core::startsWith(sourceName, "zov.exe")) return 22;
  if (core::startsWith(sourceName, "zov-help.chm")) return 4;
  return 2;
}

namespace {

const std::string kLogLineStart = "\r\n        ";

// What down_ok.txt says of one file: the size and the SHA-256 it was written with.
struct Logged {
  std::uintmax_t size = 0;
  std::string sha256;
};

bool isHexDigest(const std::string& s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The files down_ok.txt lists, by path in upper case. A line without its size and digest
// (an older list, or one written by hand) names no file that can be trusted.
std::map<std::string, Logged> loggedFiles(const std::string& log) {
  std::map<std::string, Logged> files;
  std::size_t at = log.find(kLogLineStart);
  while (at != std::string::npos) {
    const std::size_t start = at + kLogLineStart.size();
    const std::size_t next = log.find(kLogLineStart, start);
    const std::string line = log.substr(start, next == std::string::npos ? std::string::npos : next - start);
    const std::size_t digestTab = line.rfind('\t');
    const std::size_t sizeTab = digestTab == std::string::npos || digestTab == 0
                                    ? std::string::npos
                                    : line.rfind('\t', digestTab - 1);
    if (sizeTab != std::string::npos) {
      const std::string size = line.substr(sizeTab + 1, digestTab - sizeTab - 1);
      const std::string digest = line.substr(digestTab + 1);
      if (!size.empty() && size.size() < 20 && size.find_first_not_of("0123456789") == std::string::npos &&
          isHexDigest(digest))
        files[core::upper(line.substr(0, sizeTab))] = {std::stoull(size), digest};
    }
    at = next;
  }
  return files;
}

// Puts the finished files on the disk together, several syncs side by side: their write-back
// began while they streamed in, and the disk's journal commits the rest of them in a few
// rounds instead of one round per file. The first file that could not be synced, or nothing.
std::optional<std::string> syncTogether(const std::vector<std::string>& paths) {
  constexpr std::size_t kSideBySide = 8;
  std::atomic<std::size_t> next{0};
  std::mutex failedMutex;
  std::optional<std::size_t> failed;
  auto work = [&] {
    for (std::size_t k = next++; k < paths.size(); k = next++)
      if (!fs::syncFile(paths[k])) {
        std::lock_guard lock(failedMutex);
        if (!failed || k < *failed) failed = k;
      }
  };
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < std::min(kSideBySide, paths.size()); ++i) workers.emplace_back(work);
  work();
  for (auto& w : workers) w.join();
  if (failed) return paths[*failed];
  return std::nullopt;
}

}  // namespace

bool stagingIsComplete(const std::string& stagingDir, const Rows& selected,
                       const OfferDigests* signedDigests) {
  const std::string logPath = stagingDir + "\\down_ok.txt";
  if (fs::entryKind(stagingDir) != fs::EntryKind::Directory || fs::entryKind(logPath) != fs::EntryKind::File)
    return false;
  std::map<std::string, Logged> logged;
  try {
    logged = loggedFiles(fs::readFile(logPath));
  } catch (const core::RuntimeFailure&) {
    return false;
  }
  for (const auto& row : selected) {
    if (core::startsWith(row[0], "Umbau")) continue;
    const std::string path = stagingDir + "\\" + UPD_FNAME(row);
    auto it = logged.find(core::upper(path));
    if (it == logged.end() || fs::entryKind(path) != fs::EntryKind::File ||
        fs::fileSize(path) != it->second.size)
      return false;
    // A staging directory of another offer (or one planted with a matching list) is not this one.
    if (signedDigests) {
      const FileDigest* stated = signedDigests->find(row[0]);
      if (!stated || stated->size != it->second.size || stated->sha256 != it->second.sha256) return false;
    }
    // The same size is not the same file: a changed bit, or another file put in its place.
    const auto host = fs::toHost(path);
    if (!host || platform::hash::sha256OfFile(*host) != it->second.sha256) return false;
  }
  return true;
}

DownloadResult XNVDOWN(const std::string& modeArg, const std::string& installedArg,
                       const std::string& dirArg) {
  auto& g = core::globals();
  const std::string ycr = "\r\n";
  const std::string mode = modeArg.empty() ? "H" : modeArg;
  const std::string installed = installedArg.empty() ? g.getOr("p1GVers", "").textOr("") : installedArg;
  const std::string dir = dirArg.empty() ? g.getOr("ydir_sv", "").textOr("") + "\\" : dirArg;

  std::string manifestBytes;
  std::string text =
      net::XHTTP_READ_TEXT(net::updateServerUrl() + "/zov/program/dir_upd.txt", &manifestBytes);
  std::string message;
  std::string offered = XNEWVERS(text, message);
  if (!message.empty()) return {2, message};
  // With the publisher's keys the manifest read here counts only with its signature (it is read
  // anew, and may no longer be the one the driver checked).
  std::optional<OfferDigests> signedDigests;
  if (offersMustBeSigned()) {
    CheckedOffer offer = fetchAndCheckOffer(manifestBytes);
    if (!offer.digests) return {2, offer.refusal};
    signedDigests = std::move(offer.digests);
  }
  if (!core::startsWith(mode, "U") && offered <= installed)
    return {0, "Ihre ZOV-Version ist zurzeit auf dem neuesten Stand"};

  const std::string stagingDir = dir + "ums_" + withoutDots(offered);
  g.set("cUmsDir", stagingDir);

  Rows rows = XTEXTTOARRAY(text);
  extendRows(rows);
  // The rebuild marker names no file. It goes as the driver drops it (the first one, in any
  // letter case): after a master's "Ja" it must neither be fetched as a file, which fails,
  // nor weighed, which keeps the bar short of its end.
  if (auto marker = std::find_if(rows.begin(), rows.end(), isRebuildMarker); marker != rows.end())
    rows.erase(marker);
  // A name that leaves the staging directory is refused before anything is written.
  if (auto bad = unsafeName(rows)) return {2, unsafeNameMessage(*bad)};

  // The same rows as the driver installs; the weights are what the progress is counted in.
  const Rows selected = selectRows(rows, installed);
  // Every file to fetch must be stated by the publisher before anything is changed.
  if (signedDigests) {
    Rows files;
    std::copy_if(selected.begin(), selected.end(), std::back_inserter(files),
                 [](const Row& row) { return !core::startsWith(row[0], "Umbau"); });
    if (auto unstated = unstatedFile(files, *signedDigests)) return {2, *unstated};
  }
  // An earlier download counts only when it holds what is offered now, whole.
  if (stagingIsComplete(stagingDir, selected, signedDigests ? &*signedDigests : nullptr))
    return {0, "Die Daten für die neue ZOV-Version "_w + offered + " sind bereits heruntergeladen."};
  double total = 0;
  for (const auto& row : selected) total += downloadWeight(row[0]) * 1.2;

  const std::string cannotWriteDir =
      "Die Datei Datei >> " + stagingDir + " <<" + ycr + "kann nicht geschrieben werden.";
  if (!resetStagingDir(stagingDir, KeepPartialDownloads::Yes)) return {2, cannotWriteDir};
  double done = 0;
  if (!g.exists("nStepR")) g.set("nStepR", 0.0);

  std::string log;
  std::size_t fetched = 0;
  std::vector<std::string> written;
  for (const auto& row : selected) {
    if (core::startsWith(row[0], "Umbau")) continue;  // the rebuild marker is no file
    const double weight = downloadWeight(row[0]);
    const std::string target = UPD_FNAME(row);
    done += weight;
    const std::string path = stagingDir + "\\" + target;
    // Written as it arrives; a file that did not reach the disk whole (disk full) is no download.
    std::string sha256;
    const FileDigest* stated = signedDigests ? signedDigests->find(row[0]) : nullptr;
    // A signed offer's file is hashed as it streams in and kept only when it is the stated one.
    // Resumable: a download cut off (also in an earlier run) goes on where it stopped.
    net::ExpectedFile expected;
    if (stated) expected = {stated->size, stated->sha256};
    const net::FileFetch fetch =
        net::fetchStagedFile(net::programUrl(row[0]), path, stated ? &expected : nullptr, &sha256);
    g.set("nStepR", done / total);
    if (fetch == net::FileFetch::NotAsExpected) return {2, notTheSignedFile(row[0])};
    if (fetch == net::FileFetch::NotFetched)
      return {2, "Die Datei " + row[0] + " konnte nicht heruntergeladen werden"};
    if (fetch == net::FileFetch::NotWritten)
      return {2, "Die Datei Datei >> " + path + " <<" + ycr + "kann nicht geschrieben werden."};
    // Each line carries the size and the SHA-256 the file was written with (taken as it
    // streamed in): a later run installs from these files only while they are still the same.
    const auto size = fs::fileSize(path);
    if (!size) return {2, "Die Datei Datei >> " + path + " <<" + ycr + "kann nicht geschrieben werden."};
    log += kLogLineStart + path + "\t" + std::to_string(*size) + "\t" + sha256;
    written.push_back(path);
    ++fetched;
    done += weight / 5;
    g.set("nStepR", done / total);
  }
  // The log says the files are there; after a power cut it must not stand beside empty ones.
  if (auto notSynced = syncTogether(written))
    return {2, "Die Datei Datei >> " + *notSynced + " <<" + ycr + "kann nicht geschrieben werden."};
  if (!fs::syncDir(stagingDir)) return {2, cannotWriteDir};

  std::string okLog = "Datum:        " + platform::clock::today().toText() + ycr +
                      "Zeit:  " + platform::clock::timeOfDay() + ycr + ycr +
                      "Heruntergeladene Dateien:" + log;
  if (!fs::writeFile(stagingDir + "\\down_ok.txt", okLog, fs::Sync::Yes) || !fs::syncDir(stagingDir))
    return {2,
            "Die Datei Datei >> " + stagingDir + "\\down_ok.txt <<" + ycr + "kann nicht geschrieben werden."};
  return {1, core::str(static_cast<double>(fetched), 3) + " Dateien für Version "_w + offered +
                 " heruntergeladen."};
}

}  // namespace app
