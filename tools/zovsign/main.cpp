// zovsign: the publisher's tool for signed offers.
//
//   zovsign keygen <private key file> <public key file>
//       makes a key pair; the private key (PEM) stays with the publisher, the public key file
//       (128 hex digits) goes into the updater's build (ZOV_UPDATE_PUBLIC_KEYS).
//   zovsign sign <update folder> <private key file>
//       writes dir_upd.sha and dir_upd.sig beside the folder's dir_upd.txt.
//   zovsign verify <update folder> <public key file>...
//       checks the signature and every offered file, as the updater will.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/zovsign/offer_folder.h"
#include "tools/zovsign/signing_key.h"

namespace stdfs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: zovsign keygen <private key file> <public key file>\n"
               "       zovsign sign <update folder> <private key file>\n"
               "       zovsign verify <update folder> <public key file>...\n");
  return 2;
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int keygen(const stdfs::path& privateFile, const stdfs::path& publicFile) {
  if (stdfs::exists(privateFile)) {
    std::fprintf(stderr, "zovsign: %s exists already; a key is never overwritten\n", privateFile.c_str());
    return 1;
  }
  const zovsign::KeyPair pair = zovsign::makeKeyPair();
  {
    // Readable by the publisher alone, from the moment it exists.
    std::ofstream(privateFile, std::ios::binary).close();
    stdfs::permissions(privateFile, stdfs::perms::owner_read | stdfs::perms::owner_write);
    std::ofstream out(privateFile, std::ios::binary | std::ios::trunc);
    out << pair.privatePem;
    if (!out.flush()) return std::fprintf(stderr, "zovsign: cannot write %s\n", privateFile.c_str()), 1;
  }
  std::ofstream out(publicFile, std::ios::binary | std::ios::trunc);
  out << zovsign::publicKeyFileText(pair.publicKey);
  if (!out.flush()) return std::fprintf(stderr, "zovsign: cannot write %s\n", publicFile.c_str()), 1;
  std::printf("private key: %s (keep it off the project and off the server)\npublic key: %s\n",
              privateFile.c_str(), publicFile.c_str());
  return 0;
}

int signOffer(const stdfs::path& folder, const char* privateFile) {
  const std::string problem = zovsign::signFolder(folder, readFile(privateFile));
  if (!problem.empty()) return std::fprintf(stderr, "zovsign: %s\n", problem.c_str()), 1;
  std::printf("signed: %s (dir_upd.sha, dir_upd.sig)\n", folder.c_str());
  return 0;
}

int verifyOffer(const stdfs::path& folder, int keyCount, char** keyFiles) {
  std::vector<std::string> keys;
  for (int i = 0; i < keyCount; ++i) {
    auto key = zovsign::publicKeyFromFileText(readFile(keyFiles[i]));
    if (!key) return std::fprintf(stderr, "zovsign: %s holds no public key\n", keyFiles[i]), 1;
    keys.push_back(*key);
  }
  const auto problems = zovsign::checkFolder(folder, keys);
  for (const auto& p : problems) std::fprintf(stderr, "zovsign: %s\n", p.c_str());
  if (!problems.empty()) return 1;
  std::printf("the offer in %s is signed and whole\n", folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "keygen" && argc == 4) return keygen(argv[2], argv[3]);
    if (command == "sign" && argc == 4) return signOffer(argv[2], argv[3]);
    if (command == "verify" && argc >= 4) return verifyOffer(argv[2], argc - 3, argv + 3);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zovsign: %s\n", e.what());
    return 1;
  }
  return usage();
}
