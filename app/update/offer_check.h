// The check of a signed offer by the updater: with the publisher's keys built in, the
// manifest counts only with dir_upd.sha and dir_upd.sig beside it, the signature made by one
// of those keys, and every file installed must be the one dir_upd.sha states. The refusals are
// the operator's messages, naming what failed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/update/manifest.h"
#include "app/update/offer_digests.h"

namespace app {

struct CheckedOffer {
  std::optional<OfferDigests> digests;  // the publisher's statement, when the offer is signed
  std::string refusal;                  // otherwise why not
};

// manifest: the exact bytes of dir_upd.txt; the other two files' bytes, nothing when missing.
CheckedOffer checkOffer(std::string_view manifest, const std::optional<std::string>& digests,
                        const std::optional<std::string>& signature);
// The same with dir_upd.sha and dir_upd.sig from the update server, or from the local
// manifest directory dir.
CheckedOffer fetchAndCheckOffer(std::string_view manifest);
CheckedOffer readAndCheckLocalOffer(const std::string& dir, std::string_view manifest);

// The refusal for a row's file that dir_upd.sha does not state, or nothing.
std::optional<std::string> unstatedFile(const Rows& rows, const OfferDigests& digests);
// The message for a file whose bytes are not the signed ones.
std::string notTheSignedFile(const std::string& manifestName);
// Checks the files of rows on the disk (program paths, from pathOf) against dir_upd.sha; the
// refusal for the first that is missing or differs, or nothing.
std::optional<std::string> filesNotAsSigned(const Rows& rows, const OfferDigests& digests,
                                            const std::function<std::string(const Row&)>& pathOf);

}  // namespace app
