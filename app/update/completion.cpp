/*
 * Writes and reads the updater's record of a completed version: a "Vers: " line, then one "Datei:
 * " line per installed file with its name, a tab and its SHA-256. Reading gives the version only
 * while every listed file still hashes to its recorded digest.
 */
#include "app/update/completion.h"

#include <optional>

#include "app/update/backup.h"
#include "core/failure.h"
#include "core/text.h"
#include "platform/fs/fs.h"
#include "platform/hash/sha256.h"

namespace fs = platform::fs;

namespace app {

namespace {

const std::string kVersionLabel = "Vers: ";
const std::string kFileLabel = "Datei: ";

// Gives nothing when the path has no host form; the caller then treats the file as absent.
std::optional<std::string> digestOf(const std::string& path) {
  const auto host = fs::toHost(path);
  if (!host) return std::nullopt;
  return platform::hash::sha256OfFile(*host);
}

}  // namespace

bool recordCompletedUpdate(const std::string& installDir, const std::string& version,
                           const std::vector<std::string>& installedNames) {
  std::string text = kVersionLabel + version + "\r\n";
  for (const auto& name : installedNames) {
    const auto digest = digestOf(installDir + name);
    if (!digest) return false;
    text += kFileLabel + name + "\t" + *digest + "\r\n";
  }
  // The directory is synced too, so the file's entry survives a power cut as well as its contents.
  return fs::writeFile(installDir + kCompletedFile, text, fs::Sync::Yes) && fs::syncDir(installDir);
}

std::string completedUpdate(const std::string& installDir) {
  std::string text;
  try {
    text = fs::readFile(installDir + kCompletedFile);
  } catch (const core::RuntimeFailure&) {
    return "";
  }
  std::string version;
  bool anyFile = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Skips the CRLF; after a last line without one, start passes the end and the loop stops.
    start = end + 2;
    if (core::startsWith(line, kVersionLabel)) {
      version = line.substr(kVersionLabel.size());
    } else if (core::startsWith(line, kFileLabel)) {
      const std::size_t tab = line.rfind('\t');
      // The last tab splits name from digest; a tab right after the label means an empty name,
      // which voids the record.
      if (tab == std::string::npos || tab <= kFileLabel.size()) return "";
      const std::string name = line.substr(kFileLabel.size(), tab - kFileLabel.size());
      // Only names directly in the installation, as the update installs them.
      if (name.find_first_of("\\/:") != std::string::npos ||
          digestOf(installDir + name) != line.substr(tab + 1))
        return "";
      anyFile = true;
    }
  }
  // A record that lists no file does not hold, even with a version line; with several version
  // lines the last one wins.
  return anyFile ? version : "";
}

}  // namespace app
