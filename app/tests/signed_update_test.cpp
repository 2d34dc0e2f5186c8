// Updates with the publisher's key built in: a signed offer installs; an offer that is not the
// publisher's is refused before the backup; a file changed after signing never reaches the
// installation; a staging directory that is not the signed offer is fetched again. The offers
// are signed by zovsign with a key made for the test.
#include <gtest/gtest.h>

#include "app/tests/update_fixture.h"
#include "app/update/offer_signature.h"
#include "app/update/publisher_keys.h"
#include "platform/hash/sha256.h"
#include "tools/zovsign/offer_folder.h"
#include "tools/zovsign/signing_key.h"

using namespace core::literals;
using namespace e2e;

namespace {

class SignedUpdateRun : public UpdateRun {
 protected:
  void sign(const stdfs::path& folder, const zovsign::KeyPair& by) {
    ASSERT_EQ(zovsign::signFolder(folder, by.privatePem), "");
  }
  stdfs::path localDir() const { return drives.host("C:\\ZOV\\UPDATE"); }
  bool anyBackup() const {
    for (const auto& e : stdfs::directory_iterator(install()))
      if (core::startsWith(e.path().filename().string(), "ZOV_SICH")) return true;
    return false;
  }
  // The run ends with the box "Abbruch", whose text begins with start; nothing is started.
  void expectRefusal(const std::string& start) {
    gt::MainRun run([] {
      app::APPSYS();
      app::MAIN();
    });
    auto box = gt::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Abbruch");
    EXPECT_TRUE(core::startsWith(box->text, start)) << core::toUtf8(box->text);
    gt::pressBoxButton("OK");
    EXPECT_EQ(run.wait().how, gt::Outcome::How::Ended);
    EXPECT_FALSE(stdfs::exists(install("zov.exe.args"))) << "ZOV.EXE must not be started";
  }
  // The same, refused before the backup: no backup, no staging, the installation as it was.
  void expectRefusalBeforeAnythingChanged(const std::string& start) {
    const std::string before = installedFilesDigest(install());
    gt::resetProgram();
    expectRefusal(start);
    EXPECT_FALSE(anyBackup());
    EXPECT_FALSE(stdfs::exists(install("ums_43G")));
    EXPECT_EQ(installedFilesDigest(install()), before);
  }

  const zovsign::KeyPair key = zovsign::makeKeyPair();
  const zovsign::KeyPair otherKey = zovsign::makeKeyPair();
  // The updater carries an older key beside the current one.
  app::testing::PublisherKeys keys{{zovsign::makeKeyPair().publicKey, key.publicKey}};
};

TEST_F(SignedUpdateRun, ASignedOfferInstalls) {
  publish(Offer{});
  sign(serverDir(), key);
  const gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(readHostFile(install("zov.exe")), programBytes);
  EXPECT_EQ(readHostFile(install("zovres.dll")), "new dll");
  EXPECT_EQ(readHostFile(install("neu.txt")), "brand new");
  EXPECT_EQ(readHostFile(install("ZOV_SICH_U43F_" + today()) / "readme.txt"), "old readme\r\n");
  EXPECT_TRUE(restartRecord().has_value());
}

// Whatever is wrong with the signature or the publisher's statement, nothing is changed: no
// backup, no staging directory, the installation as it was.
TEST_F(SignedUpdateRun, AnOfferThatIsNotThePublishersIsRefusedBeforeTheBackup) {
  const std::string invalid = "Die Signatur des Updates ist ungültig (dir_upd.sig)."_w;
  auto signWithBadDigests = [this] {
    const std::string manifest = readHostFile(serverDir() / "dir_upd.txt");
    const std::string digests = readHostFile(serverDir() / "dir_upd.sha") + "zovres.dll\t7\n";
    writeHostFile(serverDir() / "dir_upd.sha", digests);
    writeHostFile(serverDir() / "dir_upd.sig",
                  *zovsign::sign(key.privatePem, app::signedOfferBytes(manifest, digests)));
  };
  // A line of dir_upd.sha moved to the end of dir_upd.txt: the bytes signed stay the same.
  auto moveFirstDigestLine = [this] {
    const std::string digests = readHostFile(serverDir() / "dir_upd.sha");
    const std::size_t end = digests.find("\r\n") + 2;
    writeHostFile(serverDir() / "dir_upd.txt",
                  readHostFile(serverDir() / "dir_upd.txt") + digests.substr(0, end));
    writeHostFile(serverDir() / "dir_upd.sha", digests.substr(end));
  };
  const struct {
    const char* what;
    std::function<void()> change;
    std::string refusal;
  } cases[] = {
      {"no signature", [this] { stdfs::remove(serverDir() / "dir_upd.sig"); },
       "Die Signatur des Updates fehlt (dir_upd.sig)."},
      {"no digests", [this] { stdfs::remove(serverDir() / "dir_upd.sha"); },
       "Die Prüfsummen des Updates fehlen (dir_upd.sha)."_w},
      {"signed by another key", [this] { sign(serverDir(), otherKey); }, invalid},
      {"a row added to the manifest",
       [this] { writeHostFile(serverDir() / "dir_upd.txt", Offer{}.manifest() + "boese.dll\t4.3G\r\n"); },
       invalid},
      {"the digest of a changed file put into dir_upd.sha",
       [this] {
         writeHostFile(serverDir() / "readme.txt", "evil readme\r\n");
         const std::string digests = readHostFile(serverDir() / "dir_upd.sha");
         writeHostFile(serverDir() / "dir_upd.sha",
                       core::replaceAll(digests, platform::hash::sha256Hex("new readme\r\n"),
                                        platform::hash::sha256Hex("evil readme\r\n")));
       },
       invalid},
      {"a signature a byte short",
       [this] {
         writeHostFile(serverDir() / "dir_upd.sig", readHostFile(serverDir() / "dir_upd.sig").substr(0, 63));
       },
       invalid},
      {"a malformed dir_upd.sha, signed", signWithBadDigests,
       "Die Prüfsummen des Updates (dir_upd.sha) sind in Zeile 8 fehlerhaft."_w},
      {"a line of dir_upd.sha moved into dir_upd.txt", moveFirstDigestLine,
       "Die Datei zov.exeD\\part.001 ist in den Prüfsummen des Updates (dir_upd.sha) nicht enthalten."_w},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshInstallation();
    stdfs::remove_all(serverDir());
    publish(Offer{});
    sign(serverDir(), key);
    c.change();
    expectRefusalBeforeAnythingChanged(c.refusal);
  }
}

// The offer is signed, but a file on the server is not the one signed (changed there later, or
// exchanged on the way): it is removed as soon as it has streamed in and the run ends before
// the installation changes. The backup of this run is there, the installation untouched.
TEST_F(SignedUpdateRun, AFileChangedAfterSigningIsRefusedBeforeTheInstallationChanges) {
  const struct {
    const char* what;
    std::string file, bytes, manifestName, staged;
  } cases[] = {
      {"the same size, other bytes", "readme.txt", "NEW README\r\n", "readme.txt", "readme.txt"},
      {"longer", "zovres.dll", "new dll, and a little more", "zovres.dll", "zovres.dll"},
      {"a part of the program file", "zov.exeD/part.002", std::string(programBytes.size() / 2 + 1, 'x'),
       "zov.exe", "zov.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshInstallation();
    stdfs::remove_all(serverDir());
    publish(Offer{});
    sign(serverDir(), key);
    writeHostFile(serverDir() / c.file, c.bytes);
    const std::string before = installedFilesDigest(install());
    gt::resetProgram();
    expectRefusal("Die Datei " + c.manifestName +
                  " stimmt nicht mit ihrer Prüfsumme in dir_upd.sha überein."_w);
    EXPECT_EQ(installedFilesDigest(install()), before);
    EXPECT_FALSE(stdfs::exists(install("ums_43G") / c.staged));
    EXPECT_FALSE(stdfs::exists(install("ums_43G") / "down_ok.txt"));
    EXPECT_TRUE(stdfs::exists(install("ZOV_SICH_U43F_" + today())));
  }
}

// A staging directory whose files have the offered sizes and whose down_ok.txt lists exactly
// their digests (put there by hand, or left by another offer) is no download of the signed
// offer: everything is fetched again and the signed files are installed.
TEST_F(SignedUpdateRun, AStagedFileOfTheRightSizeButOtherBytesIsFetchedAgain) {
  publish(Offer{});
  sign(serverDir(), key);
  const std::map<std::string, std::string> planted = {{"zov.exe", std::string(programBytes.size(), 'p')},
                                                      {"zovres.dll", "bad dll"},
                                                      {"readme.txt", "bad readme\r\n"},
                                                      {"neu.txt", "bad new"}};
  std::string log = "Datum:        01.12.2026\r\nZeit:  10:00:00\r\n\r\nHeruntergeladene Dateien:";
  for (const auto& [name, bytes] : planted) {
    writeHostFile(install("ums_43G") / name, bytes);
    log += "\r\n        C:\\ZOV\\ums_43G\\" + name + "\t" + std::to_string(bytes.size()) + "\t" +
           platform::hash::sha256Hex(bytes);
  }
  writeHostFile(install("ums_43G") / "down_ok.txt", log);

  const gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(server.requestCount("/zov/program/readme.txt"), 1);
  EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
  EXPECT_EQ(readHostFile(install("zovres.dll")), "new dll");
  EXPECT_EQ(readHostFile(install("zov.exe")), programBytes);
}

TEST_F(SignedUpdateRun, ASignedLocalOfferInstalls) {
  publishLocally(Offer{});
  sign(localDir(), key);
  const gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(server.totalRequests(), 0);
  EXPECT_EQ(readHostFile(install("zov.exe")), programBytes);
  EXPECT_EQ(readHostFile(install("neu.txt")), "brand new");
  EXPECT_TRUE(restartRecord().has_value());
}

// The local mode checks the same: its signature, and the files beside the manifest, before
// anything is changed.
TEST_F(SignedUpdateRun, ALocalOfferThatIsNotAsSignedIsRefusedBeforeTheBackup) {
  const struct {
    const char* what;
    std::function<void()> change;
    std::string refusal;
  } cases[] = {
      {"no signature", [this] { stdfs::remove(localDir() / "dir_upd.sig"); },
       "Die Signatur des Updates fehlt (dir_upd.sig)."},
      {"signed by another key", [this] { sign(localDir(), otherKey); },
       "Die Signatur des Updates ist ungültig (dir_upd.sig)."_w},
      {"a file changed after signing", [this] { writeHostFile(localDir() / "sub" / "neu.txt", "brand NEW"); },
       "Die Datei sub\\neu.txt stimmt nicht mit ihrer Prüfsumme in dir_upd.sha überein."_w},
      {"the program file changed after signing",
       [this] { writeHostFile(localDir() / "zov.exe", programBytes + "!"); },
       "Die Datei zov.exe stimmt nicht mit ihrer Prüfsumme in dir_upd.sha überein."_w},
      {"a file missing", [this] { stdfs::remove(localDir() / "readme.txt"); },
       "Die für diese Aktion benötigte Datei >> C:\\ZOV\\UPDATE\\readme.txt <<"_w},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshInstallation();
    publishLocally(Offer{});
    sign(localDir(), key);
    c.change();
    expectRefusalBeforeAnythingChanged(c.refusal);
  }
}

}  // namespace
