// The download of a new version from the update server into the staging directory
// "ums_" + version inside the installation directory, with the completion log down_ok.txt.
#pragma once

#include <string>

#include "app/update/manifest.h"
#include "app/update/offer_digests.h"

namespace app {

struct DownloadResult {
  int code = 0;  // 0 nothing to do, 1 downloaded, 2 failure
  std::string text;
};

// Mode "U…" downloads even when the offered version is not newer. Omitted version and
// directory come from the globals p1GVers and ydir_sv. Sets cUmsDir and nStepR.
DownloadResult XNVDOWN(const std::string& mode = "H", const std::string& installedVersion = "",
                       const std::string& dir = "");

// The staging directory holds a complete download of these rows: down_ok.txt lists every one
// with its size and SHA-256, and each file is there with that size and digest. Only then is
// it used again. With the publisher's digests of a signed offer, each file must also be the
// file they state.
bool stagingIsComplete(const std::string& stagingDir, const Rows& selected,
                       const OfferDigests* signedDigests = nullptr);

// Weight of a manifest row in the download's progress: 22 program file, 4 help file, 2 others.
double downloadWeight(const std::string& sourceName);

}  // namespace app
