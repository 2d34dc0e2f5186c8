#include "tools/zovsign/offer_folder.h"

#include <fstream>
#include <iterator>

#include "app/update/manifest.h"
#include "app/update/offer_signature.h"
#include "core/text.h"
#include "platform/hash/sha256.h"
#include "tools/zovsign/signing_key.h"

namespace stdfs = std::filesystem;

namespace zovsign {

namespace {

std::optional<std::string> readWhole(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool writeWhole(const stdfs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

stdfs::path hostPathOf(const stdfs::path& folder, const std::string& manifestName) {
  return folder / core::replaceAll(manifestName, "\\", "/");
}

std::optional<app::FileDigest> digestOfFile(const stdfs::path& file) {
  std::error_code ec;
  if (!stdfs::is_regular_file(file, ec)) return std::nullopt;
  const auto size = stdfs::file_size(file, ec);
  const auto sha = platform::hash::sha256OfFile(file);
  if (ec || !sha) return std::nullopt;
  return app::FileDigest{size, *sha};
}

// The parts of a split program file, each stated as the server holds it, and the file they
// join to (the data after part 1's 10-character length header).
bool addSplitFile(const stdfs::path& folder, const std::string& name, app::OfferDigests& digests,
                  std::optional<app::FileDigest>& joined, std::string& problem) {
  platform::hash::Sha256 whole;
  std::uint64_t size = 0;
  std::string header;
  for (int n = 1; n <= 999; ++n) {
    const std::string partName = app::splitPartName(name, n);
    const auto part = readWhole(hostPathOf(folder, partName));
    if (!part) break;
    digests.add(partName, {part->size(), platform::hash::sha256Hex(*part)});
    std::string_view data(*part);
    if (n == 1) {
      header = std::string(data.substr(0, 10));
      data.remove_prefix(std::min<std::size_t>(10, data.size()));
    }
    whole.update(data);
    size += data.size();
  }
  if (header.empty()) return false;  // no parts
  if (core::val(header) != static_cast<double>(size)) {
    problem = "the parts of " + name + " hold " + std::to_string(size) + " bytes, their length header says " +
              core::alltrim(header);
    return true;
  }
  joined = app::FileDigest{size, whole.hexDigest()};
  return true;
}

}  // namespace

std::optional<app::OfferDigests> digestsOfFolder(const stdfs::path& folder, std::string& problem) {
  const auto manifest = readWhole(folder / "dir_upd.txt");
  if (!manifest) {
    problem = "no dir_upd.txt in " + folder.string();
    return std::nullopt;
  }
  app::Rows rows = app::XTEXTTOARRAY(*manifest);
  app::extendRows(rows);
  app::OfferDigests digests;
  for (const auto& row : rows) {
    if (row.empty() || core::startsWith(row[0], "*") || app::isRebuildMarker(row)) continue;
    const std::string& name = row[0];
    if (digests.find(name)) continue;  // named twice: stated once
    std::optional<app::FileDigest> joined;
    const bool split =
        core::endsWith(core::lower(name), ".exe") && addSplitFile(folder, name, digests, joined, problem);
    if (!problem.empty()) return std::nullopt;
    const auto whole = digestOfFile(hostPathOf(folder, name));
    if (split && whole && *whole != *joined) {
      problem = "the parts of " + name + " and the whole file differ";
      return std::nullopt;
    }
    const auto digest = split ? joined : whole;
    if (!digest) {
      problem = "the offered file " + name + " is not in " + folder.string();
      return std::nullopt;
    }
    if (!digests.add(name, *digest)) {
      problem = "the name " + name + " cannot be stated in dir_upd.sha";
      return std::nullopt;
    }
  }
  return digests;
}

std::string signFolder(const stdfs::path& folder, const std::string& privatePem) {
  const auto publicKey = publicKeyOf(privatePem);
  if (!publicKey) return "the private key is no P-256 key in PEM form";
  std::string problem;
  const auto digests = digestsOfFolder(folder, problem);
  if (!digests) return problem;
  const auto manifest = readWhole(folder / "dir_upd.txt");
  const std::string text = digests->text();
  const auto signature = manifest ? sign(privatePem, app::signedOfferBytes(*manifest, text)) : std::nullopt;
  if (!signature) return "the offer could not be signed";
  // A signature that the updater's own check would refuse is never published.
  if (!app::offerSignedByOneOf({*publicKey}, *manifest, text, *signature))
    return "the signature does not verify";
  if (!writeWhole(folder / app::kDigestsFile, text) || !writeWhole(folder / app::kSignatureFile, *signature))
    return "dir_upd.sha or dir_upd.sig cannot be written in " + folder.string();
  return {};
}

std::vector<std::string> checkFolder(const stdfs::path& folder, const std::vector<std::string>& keys) {
  std::vector<std::string> problems;
  const auto manifest = readWhole(folder / "dir_upd.txt");
  const auto stated = readWhole(folder / app::kDigestsFile);
  const auto signature = readWhole(folder / app::kSignatureFile);
  if (!manifest || !stated || !signature) return {"dir_upd.txt, dir_upd.sha or dir_upd.sig is missing"};
  if (!app::offerSignedByOneOf(keys, *manifest, *stated, *signature))
    problems.push_back("the signature does not hold for dir_upd.txt and dir_upd.sha with these keys");
  std::size_t badLine = 0;
  const auto signedDigests = app::OfferDigests::parse(*stated, &badLine);
  if (!signedDigests) {
    problems.push_back("dir_upd.sha: line " + std::to_string(badLine) + " is malformed");
    return problems;
  }
  std::string problem;
  const auto now = digestsOfFolder(folder, problem);
  if (!now) {
    problems.push_back(problem);
    return problems;
  }
  for (const auto& [name, digest] : now->rows())
    if (const auto* was = signedDigests->find(name); !was || *was != digest)
      problems.push_back(name + " is not the file that was signed");
  for (const auto& [name, digest] : signedDigests->rows())
    if (!now->find(name)) problems.push_back(name + " was signed but is no longer offered");
  return problems;
}

}  // namespace zovsign
