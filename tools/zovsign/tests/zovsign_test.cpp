// zovsign over real update folders: what dir_upd.sha states, that the signature holds with the
// publisher's key alone, and that every later change is named by the check.
#include <gtest/gtest.h>

#include "app/update/offer_digests.h"
#include "app/update/offer_signature.h"
#include "core/text.h"
#include "platform/hash/sha256.h"
#include "tests/support/temp_drives.h"
#include "tools/zovsign/offer_folder.h"
#include "tools/zovsign/signing_key.h"

namespace {

using testing_support::readHostFile;
using testing_support::writeHostFile;
namespace stdfs = std::filesystem;

const std::string kProgram = "the program file's bytes, long enough to be split in two";

class Zovsign : public ::testing::Test {
 protected:
  void SetUp() override {
    writeHostFile(folder() / "dir_upd.txt",
                  "zov.exe\t4.3G\r\nreadme.txt\t4.3G\r\nsub\\neu.txt\t4.3G\t\tneu.txt\r\n*comment\t4.3G\r\n");
    const std::size_t half = kProgram.size() / 2;
    writeHostFile(folder() / "zov.exeD" / "part.001",
                  core::padLeft(std::to_string(kProgram.size()), 10) + kProgram.substr(0, half));
    writeHostFile(folder() / "zov.exeD" / "part.002", kProgram.substr(half));
    writeHostFile(folder() / "readme.txt", "new readme\r\n");
    writeHostFile(folder() / "sub" / "neu.txt", "brand new");
  }
  stdfs::path folder() const { return drives.root() / "offer"; }
  std::string file(const std::string& name) const { return readHostFile(folder() / name); }

  testing_support::TempDrives drives;
  const zovsign::KeyPair key = zovsign::makeKeyPair();
};

std::string row(const std::string& name, const std::string& bytes) {
  return name + "\t" + std::to_string(bytes.size()) + "\t" + platform::hash::sha256Hex(bytes) + "\r\n";
}

TEST_F(Zovsign, StatesEveryOfferedFileAndEachPartAndSignsBothFiles) {
  ASSERT_EQ(zovsign::signFolder(folder(), key.privatePem), "");
  EXPECT_EQ(file("dir_upd.sha"), row("zov.exeD\\part.001", file("zov.exeD/part.001")) +
                                     row("zov.exeD\\part.002", file("zov.exeD/part.002")) +
                                     row("zov.exe", kProgram) + row("readme.txt", "new readme\r\n") +
                                     row("sub\\neu.txt", "brand new"));
  const std::string signature = file("dir_upd.sig");
  EXPECT_EQ(signature.size(), 64u);
  EXPECT_TRUE(app::offerSignedByOneOf({key.publicKey}, file("dir_upd.txt"), file("dir_upd.sha"), signature));
  EXPECT_EQ(zovsign::checkFolder(folder(), {key.publicKey}), std::vector<std::string>());
  // The key is found among others, as an updater that carries an old and a new key finds it.
  EXPECT_EQ(zovsign::checkFolder(folder(), {zovsign::makeKeyPair().publicKey, key.publicKey}),
            std::vector<std::string>());
}

TEST_F(Zovsign, AWholeProgramFileForTheLocalModeIsStatedAsItIs) {
  stdfs::remove_all(folder() / "zov.exeD");
  writeHostFile(folder() / "zov.exe", kProgram);
  ASSERT_EQ(zovsign::signFolder(folder(), key.privatePem), "");
  EXPECT_EQ(file("dir_upd.sha"), row("zov.exe", kProgram) + row("readme.txt", "new readme\r\n") +
                                     row("sub\\neu.txt", "brand new"));
}

TEST_F(Zovsign, TheCheckNamesWhatChangedAfterSigning) {
  ASSERT_EQ(zovsign::signFolder(folder(), key.privatePem), "");
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> problems;
  } cases[] = {
      {"a file",
       [&] { writeHostFile(folder() / "readme.txt", "NEW readme\r\n"); },
       {"readme.txt is not the file that was signed"}},
      {"a part",
       [&] { writeHostFile(folder() / "zov.exeD" / "part.002", core::upper(file("zov.exeD/part.002"))); },
       {"zov.exeD\\part.002 is not the file that was signed", "zov.exe is not the file that was signed"}},
      {"the manifest",
       [&] { writeHostFile(folder() / "dir_upd.txt", file("dir_upd.txt") + "zovres.dll\t4.3G\r\n"); },
       {"the signature does not hold for dir_upd.txt and dir_upd.sha with these keys",
        "the offered file zovres.dll is not in " + folder().string()}},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_EQ(zovsign::signFolder(folder(), key.privatePem), "") << c.what;
    c.change();
    EXPECT_EQ(zovsign::checkFolder(folder(), {key.publicKey}), c.problems) << c.what;
  }
  SetUp();
  ASSERT_EQ(zovsign::signFolder(folder(), key.privatePem), "");
  EXPECT_EQ(zovsign::checkFolder(folder(), {zovsign::makeKeyPair().publicKey}),
            std::vector<std::string>{
                "the signature does not hold for dir_upd.txt and dir_upd.sha with these keys"});
}

TEST_F(Zovsign, AnOfferThatCannotBeStatedWholeIsNotSigned) {
  const struct {
    const char* what;
    std::function<void()> change;
    std::string problem;
  } cases[] = {
      {"a missing file", [&] { stdfs::remove(folder() / "readme.txt"); },
       "the offered file readme.txt is not in " + folder().string()},
      {"a missing part", [&] { stdfs::remove(folder() / "zov.exeD" / "part.002"); },
       "the parts of zov.exe hold 28 bytes, their length header says " + std::to_string(kProgram.size())},
      {"parts and whole file differ", [&] { writeHostFile(folder() / "zov.exe", "another program"); },
       "the parts of zov.exe and the whole file differ"},
  };
  for (const auto& c : cases) {
    stdfs::remove_all(folder());
    SetUp();
    c.change();
    EXPECT_EQ(zovsign::signFolder(folder(), key.privatePem), c.problem) << c.what;
    EXPECT_FALSE(stdfs::exists(folder() / "dir_upd.sig")) << c.what;
  }
  EXPECT_EQ(zovsign::signFolder(folder(), "-----BEGIN PRIVATE KEY-----\nnonsense\n"),
            "the private key is no P-256 key in PEM form");
}

TEST(ZovsignKeys, ThePublicKeyFileHoldsTheKeyAndNothingElse) {
  const auto pair = zovsign::makeKeyPair();
  EXPECT_EQ(zovsign::publicKeyOf(pair.privatePem), pair.publicKey);
  const std::string text = zovsign::publicKeyFileText(pair.publicKey);
  EXPECT_EQ(text.size(), 129u);
  EXPECT_EQ(zovsign::publicKeyFromFileText(text), pair.publicKey);
  for (const std::string& bad : {text.substr(0, 100), "x" + text, std::string("")})
    EXPECT_FALSE(zovsign::publicKeyFromFileText(bad).has_value()) << bad;
}

}  // namespace
