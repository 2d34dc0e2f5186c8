/*
 * Builds the message the publisher signs and tries each publisher key against the signature.
 * offerSignedByOneOf joins the manifest and the digests with signedOfferBytes and accepts as soon
 * as one key verifies. An empty key list accepts nothing.
 */
#include "app/update/offer_signature.h"

#include "platform/hash/signature.h"

namespace app {

std::string signedOfferBytes(std::string_view manifest, std::string_view digests) {
  std::string bytes(manifest);
  bytes += digests;
  return bytes;
}

bool offerSignedByOneOf(const std::vector<std::string>& keys, std::string_view manifest,
                        std::string_view digests, std::string_view signature) {
  const std::string message = signedOfferBytes(manifest, digests);
  for (const auto& key : keys)
    if (platform::hash::verifyP256Sha256(key, message, signature)) return true;
  return false;
}

}  // namespace app
