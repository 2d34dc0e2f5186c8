/*
 * Decides whether an update offer counts as the publisher's and, once it does, whether the files
 * on the disk are the ones stated. fetchAndCheckOffer and readAndCheckLocalOffer only gather
 * dir_upd.sha and dir_upd.sig, from the update server or from a local folder. They hand both, with
 * the manifest bytes, to checkOffer, which returns either the parsed digests or a refusal text.
 * The digests of a CheckedOffer then serve unstatedFile and filesNotAsSigned, which compare
 * manifest rows against them. No state is kept between calls.
 */
#include "app/update/offer_check.h"

#include "app/update/offer_signature.h"
#include "app/update/publisher_keys.h"
#include "core/failure.h"
#include "core/text.h"
#include "net/http_download.h"
#include "net/server.h"
#include "platform/fs/fs.h"
#include "platform/hash/sha256.h"

using namespace core::literals;
namespace fs = platform::fs;

namespace app {

namespace {

const std::string ycr = "\r\n";

// A refusal leaves digests empty and carries only the reason.
CheckedOffer refused(std::string why) {
  return {std::nullopt, std::move(why)};
}

// A file that exists but cannot be read also gives nothing, so checkOffer reports it as missing.
std::optional<std::string> localFile(const std::string& path) {
  if (!fs::fileExists(path)) return std::nullopt;
  try {
    return fs::readFile(path);
  } catch (const core::RuntimeFailure&) {
    return std::nullopt;
  }
}

// An empty answer is a missing file: neither file is ever empty when zovsign wrote it.
std::optional<std::string> serverFile(const std::string& name) {
  std::string bytes = net::XHTTP_READ_FILE(net::programUrl(name));
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

CheckedOffer checkOffer(std::string_view manifest, const std::optional<std::string>& digests,
                        const std::optional<std::string>& signature) {
  // The checks run in a fixed order, and the first failure is the refusal: with both files
  // missing, the message names the signature. The signature is verified over the raw bytes before
  // dir_upd.sha is parsed, so the parser only ever sees signed bytes.
  if (!signature)
    return refused("Die Signatur des Updates fehlt (dir_upd.sig)." + ycr +
                   "Ohne sie kann nicht geprüft werden, ob das Update vom Hersteller stammt."_w);
  if (!digests) return refused("Die Prüfsummen des Updates fehlen (dir_upd.sha)."_w);
  if (!offerSignedByOneOf(publisherKeys(), manifest, *digests, *signature))
    return refused(
        "Die Signatur des Updates ist ungültig (dir_upd.sig)."_w + ycr +
        "dir_upd.txt oder dir_upd.sha wurde verändert, oder das Update stammt nicht vom Hersteller."_w);
  // parse sets this to the failing line, counted from 1; it is read only when parse returns
  // nothing.
  std::size_t badLine = 0;
  auto parsed = OfferDigests::parse(*digests, &badLine);
  if (!parsed)
    return refused("Die Prüfsummen des Updates (dir_upd.sha) sind in Zeile "_w + std::to_string(badLine) +
                   " fehlerhaft.");
  // On success the refusal stays empty.
  return {std::move(parsed), {}};
}

CheckedOffer fetchAndCheckOffer(std::string_view manifest) {
  return checkOffer(manifest, serverFile(kDigestsFile), serverFile(kSignatureFile));
}

CheckedOffer readAndCheckLocalOffer(const std::string& dir, std::string_view manifest) {
  const std::string base = fs::withSlash(dir);
  return checkOffer(manifest, localFile(base + kDigestsFile), localFile(base + kSignatureFile));
}

std::optional<std::string> unstatedFile(const Rows& rows, const OfferDigests& digests) {
  for (const auto& row : rows)
    if (!row.empty() && !digests.find(row[0]))
      return "Die Datei " + row[0] + " ist in den Prüfsummen des Updates (dir_upd.sha) nicht enthalten."_w;
  return std::nullopt;
}

std::string notTheSignedFile(const std::string& manifestName) {
  return "Die Datei " + manifestName + " stimmt nicht mit ihrer Prüfsumme in dir_upd.sha überein."_w + ycr +
         "Sie wurde nach dem Signieren des Updates verändert und wird nicht installiert.";
}

std::optional<std::string> filesNotAsSigned(const Rows& rows, const OfferDigests& digests,
                                            const std::function<std::string(const Row&)>& pathOf) {
  if (auto unstated = unstatedFile(rows, digests)) return unstated;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    // Never null here: the call to unstatedFile above has already refused every row whose name the
    // digests lack.
    const FileDigest& expected = *digests.find(row[0]);
    const std::string path = pathOf(row);
    const auto host = fs::toHost(path);
    const auto size = fs::fileSize(path);
    if (!fs::fileExists(path))
      return "Die für diese Aktion benötigte Datei >> "_w + path + " <<" + ycr +
             "konnte nicht gefunden werden.";
    // A missing host path, an unknown size or a size other than the stated one refuses the file
    // before it is hashed, because || stops at the first true test.
    if (!host || !size || *size != expected.size || platform::hash::sha256OfFile(*host) != expected.sha256)
      return notTheSignedFile(row[0]);
  }
  return std::nullopt;
}

}  // namespace app
