// Paths past the OS's classic length limit: an installation nested deep enough that its backup
// copy, one folder deeper, crosses the limit must still be copied, read, listed and removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "tests/support/temp_drives.h"

namespace fs = platform::fs;
using testing_support::TempDrives;

namespace {

// Makes the folders one inside the other below root; the innermost one ("" on failure).
std::string makeNested(std::string dir, const std::vector<std::string>& names) {
  if (!fs::makeDir(dir)) return {};
  for (const auto& name : names) {
    dir += "\\" + name;
    if (!fs::makeDir(dir)) return {};
  }
  return dir;
}

TEST(FsLongPaths, ADeepInstallationIsBackedUpAndRemoved) {
  TempDrives drives;
  // Five folders of 50 characters, each with a Windows-1252 letter: the file lies at about 280
  // characters, and folders from the fourth on lie past the OS's directory limit of 248.
  std::vector<std::string> names;
  for (char c = 'a'; c < 'f'; ++c) names.push_back(std::string(49, c) + "\xE4");
  ASSERT_TRUE(fs::makeDir("D:\\ZOV"));
  const std::string dir = makeNested("D:\\ZOV\\PROGRAMM", names);
  ASSERT_FALSE(dir.empty());
  const std::string file = dir + "\\gast.dbf";
  ASSERT_GT(file.size(), 260u);
  ASSERT_TRUE(fs::writeFile(file, "Gast"));
  EXPECT_TRUE(fs::fileExists(file));
  EXPECT_EQ(fs::readFile(file), "Gast");
  EXPECT_EQ(fs::fileSize(file), 4u);

  // The host path leads back to the same program path, whatever form the OS needs.
  const auto host = fs::toHost(file);
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(fs::fromHost(*host), file);

  const std::string backup = makeNested("D:\\ZOV\\ZOV_SICH_U43E", names);
  ASSERT_FALSE(backup.empty());
  ASSERT_TRUE(fs::copyFile(file, backup + "\\gast.dbf"));
  EXPECT_EQ(fs::readFile(backup + "\\gast.dbf"), "Gast");
  const auto listed = fs::listDir(backup + "\\*.dbf", false);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "gast.dbf");
  EXPECT_TRUE(fs::rename(backup + "\\gast.dbf", backup + "\\gast.alt"));
  EXPECT_TRUE(fs::fileExists(backup + "\\gast.alt"));
  EXPECT_TRUE(fs::deleteFile(backup + "\\gast.alt"));

  EXPECT_TRUE(fs::removeTree("D:\\ZOV"));
  EXPECT_FALSE(fs::exists("D:\\ZOV"));
}

}  // namespace
