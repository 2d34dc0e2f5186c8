// An update folder as the publisher puts it on the server (or hands it out for the local mode):
// dir_upd.txt with the files it names, a program file either whole or split into parts
// ("zov.exeD/part.001" …). zovsign states every offered file's size and SHA-256 in
// dir_upd.sha and signs dir_upd.txt with it in dir_upd.sig.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/update/offer_digests.h"

namespace zovsign {

// The digests of every file dir_upd.txt offers (comments and the rebuild marker are no files),
// or nothing with the reason in problem: a file missing, a split file whose parts do not add
// up to its length header, or one whose parts and whole file differ.
std::optional<app::OfferDigests> digestsOfFolder(const std::filesystem::path& folder, std::string& problem);

// Writes dir_upd.sha and dir_upd.sig; "" when done, else the reason.
std::string signFolder(const std::filesystem::path& folder, const std::string& privatePem);

// What is wrong with the signed offer in folder for these public keys (X‖Y): an empty list when
// the signature holds and every file is as signed.
std::vector<std::string> checkFolder(const std::filesystem::path& folder,
                                     const std::vector<std::string>& keys);

}  // namespace zovsign
