// dir_upd.sig: the publisher's signature over an offer, ECDSA P-256 / SHA-256 over the exact
// bytes of dir_upd.txt followed by those of dir_upd.sha, carried as r‖s (64 bytes). The
// updater holds the public keys of its publisher (more than one, so that a key can be
// replaced); a signature by any of them counts.
//
// The two files are signed one after the other, so bytes moved across their boundary keep the
// signature. Such an offer is refused by reading both strictly: every line of dir_upd.sha must
// be whole (a manifest line moved there is not), and a line moved from dir_upd.sha into the
// manifest takes its file's digest with it, so that file has none and is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr const char* kSignatureFile = "dir_upd.sig";

// What the publisher signs.
std::string signedOfferBytes(std::string_view manifest, std::string_view digests);

// keys: public keys as X‖Y (64 bytes each).
bool offerSignedByOneOf(const std::vector<std::string>& keys, std::string_view manifest,
                        std::string_view digests, std::string_view signature);

}  // namespace app
