// Program paths on temporary drives: case-insensitive names, listings, copies, whole-file reads
// and writes, directory trees, on every host (the Linux drive table: fs_drive_table_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "core/failure.h"
#include "core/text.h"
#include "platform/fs/fs.h"
#include "tests/support/random_bytes.h"
#include "tests/support/temp_drives.h"

namespace fs = platform::fs;
namespace stdfs = std::filesystem;
using testing_support::hostName;
using testing_support::randomBytes;
using testing_support::readHostFile;
using testing_support::setHostChangeTime;
using testing_support::TempDrives;
using testing_support::writeHostFile;

namespace {

std::string allByteValues() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// Keeps listing order. Expected vectors in this file are ordered without regard to case, e.g.
// "gamma.dbf" before "README" and "A.TXT" before "b.txt".
std::vector<std::string> names(const std::vector<fs::DirEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// Builds a time_t from local calendar fields. tm_year counts from 1900 and tm_mon from 0. tm_isdst
// = -1 lets mktime decide on summer time, so 2018-05-02 13:45:07 comes back as 13:45:07 rather
// than an hour off.
std::time_t localTime(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class FsTest : public ::testing::Test {
 protected:
  TempDrives drives;
};

// --- drive table and names -----------------------------------------------------------------

TEST_F(FsTest, NamesResolveWithoutRegardToCaseAndNewNamesKeepTheirCase) {
  writeHostFile(drives.host('C') / "zov" / "zov.exe", "program");
  EXPECT_TRUE(fs::fileExists("C:\\ZOV\\ZOV.EXE"));
  EXPECT_TRUE(fs::dirExists("c:\\Zov"));
  std::error_code ec;
  // The error_code overload of equivalent returns false instead of throwing. If toHost yields
  // nothing, value_or("") turns that into a plain mismatch.
  EXPECT_TRUE(stdfs::equivalent(fs::toHost("C:\\ZOV\\ZOV.EXE").value_or(""),
                                drives.host('C') / "zov" / "zov.exe", ec));
  EXPECT_EQ(fs::readFile("C:\\ZOV\\Zov.Exe"), "program");

  // A new file keeps the case it is written with. The listing also shows the host's lower-case
  // "zov.exe" as it is.
  ASSERT_TRUE(fs::writeFile("C:\\ZOV\\Neue Datei.TXT", "x"));
  EXPECT_TRUE(stdfs::exists(drives.host('C') / "zov" / "Neue Datei.TXT"));
  EXPECT_EQ(names(fs::listDir("C:\\ZOV\\*.*", false)),
            (std::vector<std::string>{"Neue Datei.TXT", "zov.exe"}));
}

TEST_F(FsTest, CurrentDirectoryAnchorsRelativePaths) {
  ASSERT_TRUE(fs::makeDir("C:\\ZOV\\UPDATE"));
  fs::setCurrentDir("c:\\zov");
  EXPECT_EQ(fs::currentDir(), "C:\\zov\\");
  EXPECT_EQ(fs::absolute("ini.dbf"), "C:\\zov\\ini.dbf");
  // From C:\zov\, UPDATE then .. comes back to C:\zov\, and the second .. reaches C:\, giving
  // C:\x.
  EXPECT_EQ(fs::absolute("UPDATE\\..\\..\\x"), "C:\\x");
  ASSERT_TRUE(fs::writeFile("ini.dbf", "ini"));
  EXPECT_EQ(readHostFile(drives.host('C') / "ZOV" / "ini.dbf"), "ini");

  EXPECT_THROW(fs::setCurrentDir("C:\\MISSING"), core::RuntimeFailure);
  EXPECT_THROW(fs::setCurrentDir("C:\\ZOV\\ini.dbf"), core::RuntimeFailure);
  EXPECT_THROW(fs::setCurrentDir("Q:\\"), core::RuntimeFailure);
  EXPECT_EQ(fs::currentDir(), "C:\\zov\\");
}

// Expected results of withSlash, parentDir and fileName for the path in.
struct PathCase {
  std::string in;
  std::string withSlash, parent, file;
};

TEST(FsPathText, HelpersWorkOnProgramPaths) {
  // The helpers work on text alone. withSlash appends a backslash even to a file name, and turns
  // "" into "\\". The parent of a root is the root itself. A bare name has the parent "". A
  // trailing backslash gives the file name "".
  const PathCase cases[] = {
      {"C:\\ZOV\\UPDATE\\x.exe", "C:\\ZOV\\UPDATE\\x.exe\\", "C:\\ZOV\\UPDATE\\", "x.exe"},
      {"C:\\ZOV\\UPDATE\\", "C:\\ZOV\\UPDATE\\", "C:\\ZOV\\", ""},
      {"C:\\ZOV", "C:\\ZOV\\", "C:\\", "ZOV"},
      {"C:\\", "C:\\", "C:\\", ""},
      {"ums_43F\\zov.exe", "ums_43F\\zov.exe\\", "ums_43F\\", "zov.exe"},
      {"zov.exe", "zov.exe\\", "", "zov.exe"},
      {"", "\\", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(fs::withSlash(c.in), c.withSlash);
    EXPECT_EQ(fs::parentDir(c.in), c.parent);
    EXPECT_EQ(fs::fileName(c.in), c.file);
  }
}

// --- listings ------------------------------------------------------------------------------

TEST_F(FsTest, ListingsMatchPatternsWithoutRegardToCase) {
  stdfs::path l = drives.host('C') / "L";
  writeHostFile(l / "Alpha.TXT", "abc");
  writeHostFile(l / "beta.txt", "0123456789");
  writeHostFile(l / "gamma.dbf", "");
  writeHostFile(l / "README", "r");
  writeHostFile(l / ".hidden", "h");
  writeHostFile(l / "Sub" / "inner.txt", "not listed");
  stdfs::create_directories(l / ".git");

  struct Case {
    std::string pattern;
    bool withDirs;
    std::vector<std::string> expected;
  };
  // Dot-names (.hidden, .git) are never listed, even for "*". "*.*" also matches names without a
  // dot, such as README. "*." matches only names without a dot. Directories appear only when
  // withDirs is set. A missing folder or a pattern ending in a backslash gives an empty list
  // rather than a failure.
  const Case cases[] = {
      {"C:\\L\\*.*", false, {"Alpha.TXT", "beta.txt", "gamma.dbf", "README"}},
      {"C:\\L\\*.*", true, {"Alpha.TXT", "beta.txt", "gamma.dbf", "README", "Sub"}},
      {"c:\\l\\*", true, {"Alpha.TXT", "beta.txt", "gamma.dbf", "README", "Sub"}},
      {"C:\\L\\*.TXT", false, {"Alpha.TXT", "beta.txt"}},
      {"C:\\L\\?ETA.*", false, {"beta.txt"}},
      {"C:\\L\\s*.*", true, {"Sub"}},
      {"C:\\L\\s*.*", false, {}},
      {"C:\\L\\README.*", false, {"README"}},
      {"C:\\L\\*.", true, {"README", "Sub"}},
      {"C:\\L\\.*", true, {}},
      {"C:\\L\\missing*.*", true, {}},
      {"C:\\NOPE\\*.*", true, {}},
      {"C:\\L\\", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + (c.withDirs ? " with directories" : " plain"));
    EXPECT_EQ(names(fs::listDir(c.pattern, c.withDirs)), c.expected);
  }
}

TEST_F(FsTest, ListingsGiveSizeDateAndTime) {
  stdfs::path l = drives.host('C') / "L";
  writeHostFile(l / "beta.txt", "0123456789");
  stdfs::create_directories(l / "Sub");
  // The listing's date and time come from the host change time. The time text is zero-padded as
  // HH:MM:SS, e.g. 08:00:59.
  setHostChangeTime(l / "beta.txt", localTime(2018, 5, 2, 13, 45, 7));
  setHostChangeTime(l / "Sub", localTime(2017, 1, 3, 8, 0, 59));

  auto entries = fs::listDir("C:\\L\\*.*", true);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "beta.txt");
  EXPECT_EQ(entries[0].size, 10u);
  EXPECT_EQ(entries[0].date, core::Date::fromYmd(2018, 5, 2));
  EXPECT_EQ(entries[0].time, "13:45:07");
  EXPECT_FALSE(entries[0].isDir);
  EXPECT_EQ(entries[1].name, "Sub");
  EXPECT_TRUE(entries[1].isDir);
  EXPECT_EQ(entries[1].date, core::Date::fromYmd(2017, 1, 3));
  EXPECT_EQ(entries[1].time, "08:00:59");
}

TEST(FsWildcards, MatchAsWindowsDoes) {
  struct Case {
    std::string pattern, name;
    bool match;
  };
  // "*.*" matches any name. A trailing "*.*" after a prefix also matches a name with no dot, e.g.
  // BAK_43E. "?" stands for exactly one character. "*." matches only names without a dot. The
  // match ignores case, umlauts included. No pattern but "*" forms can match an empty name.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", ".x", true},
      {"BAK_*.*", "BAK_43E", true},
      {"BAK_*.*", "bak_43e.old", true},
      {"BAK_*.*", "XBAK_43E", false},
      {"ZOV_SICH_U43F_2018_05_02*.*", "ZOV_SICH_U43F_2018_05_02", true},
      {"ZOV_SICH_U43F_2018_05_02*.*", "ZOV_SICH_U43F_2018_05_02(02)", true},
      {"ZOV_SICH_U43F_2018_05_02*.*", "ZOV_SICH_U43F_2018_05_03", false},
      {"*.TXT", "a.txt", true},
      {"*.TXT", "a.txt.bak", false},
      {"?.txt", "ab.txt", false},
      {"??.txt", "ab.txt", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*.", "README", true},
      {"*.", "a.txt", false},
      {"\xE4*.dbf", "\xC4rger.DBF", true},  // ä matches Ä
      {"stra\xDF"
       "e",
       "STRA\xDF"
       "E",
       true},
      {"x", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " ~ " + c.name);
    EXPECT_EQ(fs::wildcardMatch(c.pattern, c.name), c.match);
  }
}

// --- umlauts -----------------------------------------------------------------------------

TEST_F(FsTest, UmlautNamesRoundTripThroughTheDisk) {
  // On D:, whose root holds nothing but what the test puts there (C: may be the system's).
  const std::string umlauts[] = {"\xE4", "\xF6", "\xFC", "\xC4", "\xD6", "\xDC", "\xDF"};  // ä ö ü Ä Ö Ü ß
  ASSERT_TRUE(fs::makeDir("D:\\B\xFCro"));
  std::vector<std::string> expected;
  int n = 0;
  for (const auto& u : umlauts) {
    // The counter makes each name distinct and lets the trace tell the rounds apart.
    std::string name = "Datei_" + u + std::to_string(++n) + ".txt";
    // The name is converted to UTF-8 so the trace prints readably.
    SCOPED_TRACE(core::toUtf8(name));
    ASSERT_TRUE(fs::writeFile("D:\\B\xFCro\\" + name, "inhalt " + u));
    // On the host the name is the same text (UTF-8 on Linux, UTF-16 on Windows).
    EXPECT_EQ(readHostFile(drives.host('D') / hostName("B\xFCro") / hostName(name)), "inhalt " + u);
    // Both folder and file are named in upper case here, including the umlauts, so lookup ignores
    // case across umlauts too.
    EXPECT_EQ(fs::readFile("D:\\B\xDCRO\\" + core::upper(name)), "inhalt " + u);
    expected.push_back(name);
  }
  auto listed = fs::listDir("D:\\B\xFCro\\*.*", false);
  std::vector<std::string> got = names(listed);
  // Both lists are sorted because this check does not depend on listing order.
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(names(fs::listDir("D:\\*.*", true)), std::vector<std::string>{"B\xFCro"});
  // As on Windows, names differing only in the case of an umlaut are one file.
  ASSERT_TRUE(fs::writeFile("D:\\B\xFCro\\\xC4nderung.txt", "neu"));
  EXPECT_EQ(fs::readFile("D:\\B\xFCro\\\xE4nderung.txt"), "neu");
  // Writing the all-upper-case name replaces the content but keeps the name first written, as the
  // listing on the next line shows.
  ASSERT_TRUE(fs::writeFile("D:\\B\xFCro\\\xE4NDERUNG.TXT", "ersetzt"));
  EXPECT_EQ(names(fs::listDir("D:\\B\xFCro\\*nderung.txt", false)),
            std::vector<std::string>{"\xC4nderung.txt"});
  EXPECT_EQ(fs::readFile("D:\\B\xFCro\\\xC4nderung.txt"), "ersetzt");
}

// --- whole files ---------------------------------------------------------------------------

TEST_F(FsTest, WholeFilesKeepEveryByte) {
  const std::string bytes = allByteValues();
  ASSERT_TRUE(fs::writeFile("C:\\bin.dat", bytes));
  EXPECT_EQ(fs::readFile("C:\\bin.dat"), bytes);
  EXPECT_EQ(fs::fileSize("C:\\bin.dat"), 256u);
  // The host name stays lower case, which the read below relies on.
  ASSERT_TRUE(fs::writeFile("C:\\BIN.DAT", "short"));  // replaces, keeps the existing name
  EXPECT_EQ(readHostFile(drives.host('C') / "bin.dat"), "short");
  ASSERT_TRUE(fs::writeFile("C:\\empty.txt", ""));
  EXPECT_EQ(fs::readFile("C:\\empty.txt"), "");
  EXPECT_EQ(fs::fileSize("C:\\empty.txt"), 0u);
}

// Each failing write returns false and creates or alters nothing: the directory stays a directory
// and no missing parent is made.
TEST_F(FsTest, WritesThatCannotHappenReportFalse) {
  ASSERT_TRUE(fs::makeDir("C:\\dir"));
  EXPECT_FALSE(fs::writeFile("C:\\dir", "x"));             // a directory is no file
  EXPECT_FALSE(fs::writeFile("C:\\missing\\x.txt", "x"));  // no parent directory
  EXPECT_FALSE(fs::writeFile("C:\\", "x"));
  EXPECT_TRUE(stdfs::is_directory(drives.host('C') / "dir"));
  EXPECT_FALSE(stdfs::exists(drives.host('C') / "missing"));
}

TEST_F(FsTest, ReadingWhatIsNoFileIsARuntimeFailure) {
  ASSERT_TRUE(fs::makeDir("C:\\dir"));
  // The cases are a missing file, a directory, a path that climbs above the drive root, an unknown
  // drive letter and the empty path; each must throw rather than return empty text.
  for (const char* p : {"C:\\missing.txt", "C:\\dir", "C:\\dir\\..\\..\\missing", "Q:\\x", ""}) {
    SCOPED_TRACE(p);
    EXPECT_THROW(fs::readFile(p), core::RuntimeFailure);
  }
}

// --- copy, delete, rename ------------------------------------------------------------------

TEST_F(FsTest, CopyOfALargeFileIsExact) {
  // An odd size, so the copy ends on a partial piece for any power-of-two buffer size.
  const std::string big = randomBytes(5 * 1024 * 1024 + 123, 7);
  writeHostFile(drives.host('C') / "zov" / "big.bin", big);
  // A time two seconds before midnight shows the copy keeps date and time exactly, with no shift
  // into the next day.
  std::time_t t = localTime(2019, 11, 30, 23, 59, 58);
  setHostChangeTime(drives.host('C') / "zov" / "big.bin", t);
  ASSERT_TRUE(fs::makeDir("D:\\Sich"));
  ASSERT_TRUE(fs::copyFile("C:\\ZOV\\BIG.BIN", "D:\\sich\\big.bin"));
  EXPECT_EQ(readHostFile(drives.host('D') / "Sich" / "big.bin"), big);
  auto listed = fs::listDir("D:\\SICH\\*.*", false);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].size, big.size());
  EXPECT_EQ(listed[0].date, core::Date::fromYmd(2019, 11, 30));  // the copy keeps the date
  EXPECT_EQ(listed[0].time, "23:59:58");

  // Copying replaces an existing target.
  writeHostFile(drives.host('D') / "Sich" / "small.bin", "old content that is longer");
  writeHostFile(drives.host('C') / "new.bin", "new");
  ASSERT_TRUE(fs::copyFile("C:\\new.bin", "D:\\Sich\\SMALL.BIN"));
  EXPECT_EQ(readHostFile(drives.host('D') / "Sich" / "small.bin"), "new");
}

TEST_F(FsTest, ALargeFilesCopyReportsItsProgressAsItGoes) {
  const std::string big = randomBytes(20 * 1024 * 1024 + 5, 11);
  writeHostFile(drives.host('C') / "big.bin", big);
  // The callback receives the running total of bytes copied. At least three reports,
  // non-decreasing, the first below the full size and the last equal to it, show progress came
  // during the copy.
  std::vector<std::uintmax_t> reports;
  ASSERT_TRUE(
      fs::copyFile("C:\\BIG.BIN", "C:\\copy.bin", [&](std::uintmax_t copied) { reports.push_back(copied); }));
  EXPECT_EQ(readHostFile(drives.host('C') / "copy.bin"), big);
  ASSERT_GE(reports.size(), 3u) << "reported along the way, not only at the end";
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_LT(reports.front(), big.size());
  EXPECT_EQ(reports.back(), big.size());
}

TEST_F(FsTest, CopyRefusesWhatWouldLoseData) {
  writeHostFile(drives.host('C') / "data.dbf", "precious");
  ASSERT_TRUE(fs::makeDir("C:\\dir"));
  EXPECT_FALSE(fs::copyFile("C:\\data.dbf", "C:\\DATA.DBF"));  // onto itself
  EXPECT_EQ(readHostFile(drives.host('C') / "data.dbf"), "precious");
  EXPECT_FALSE(fs::copyFile("C:\\data.dbf", "C:\\dir"));  // onto a directory
  EXPECT_TRUE(stdfs::is_directory(drives.host('C') / "dir"));
  EXPECT_FALSE(fs::copyFile("C:\\missing.dbf", "C:\\x.dbf"));
  EXPECT_FALSE(stdfs::exists(drives.host('C') / "x.dbf"));
  EXPECT_FALSE(fs::copyFile("C:\\dir", "C:\\x.dbf"));
  EXPECT_FALSE(fs::copyFile("C:\\data.dbf", "C:\\missing\\x.dbf"));
}

TEST_F(FsTest, DeleteRemovesFilesOnly) {
  writeHostFile(drives.host('C') / "zov" / "old.txt", "x");
  ASSERT_TRUE(fs::makeDir("C:\\zov\\sub"));
  EXPECT_TRUE(fs::deleteFile("C:\\ZOV\\OLD.TXT"));
  EXPECT_FALSE(stdfs::exists(drives.host('C') / "zov" / "old.txt"));
  // A second delete of the same file fails, and a directory is never deleted as a file.
  EXPECT_FALSE(fs::deleteFile("C:\\ZOV\\OLD.TXT"));
  EXPECT_FALSE(fs::deleteFile("C:\\ZOV\\SUB"));
  EXPECT_TRUE(stdfs::is_directory(drives.host('C') / "zov" / "sub"));
}

TEST_F(FsTest, RenameMovesFilesAndDirectories) {
  writeHostFile(drives.host('C') / "zov" / "BAK_43E" / "ini.dbf", "backup");
  writeHostFile(drives.host('C') / "zov" / "a.txt", "a");
  writeHostFile(drives.host('C') / "zov" / "b.txt", "b");

  // The source is named in lower case; the whole directory moves with its content.
  EXPECT_TRUE(fs::rename("C:\\ZOV\\bak_43e", "C:\\ZOV\\ZOV_SICH_U43E_2017_01_03"));
  EXPECT_EQ(readHostFile(drives.host('C') / "zov" / "ZOV_SICH_U43E_2017_01_03" / "ini.dbf"), "backup");
  EXPECT_FALSE(stdfs::exists(drives.host('C') / "zov" / "BAK_43E"));

  // An existing target stops the rename; both stay as they were.
  EXPECT_FALSE(fs::rename("C:\\ZOV\\a.txt", "C:\\ZOV\\B.TXT"));
  EXPECT_EQ(readHostFile(drives.host('C') / "zov" / "a.txt"), "a");
  EXPECT_EQ(readHostFile(drives.host('C') / "zov" / "b.txt"), "b");

  // A change of letter case is a rename of the same entry; the listing shows the new name.
  EXPECT_TRUE(fs::rename("C:\\ZOV\\a.txt", "C:\\ZOV\\A.TXT"));
  EXPECT_EQ(readHostFile(drives.host('C') / "zov" / "A.TXT"), "a");
  EXPECT_EQ(names(fs::listDir("C:\\ZOV\\*.txt", false)), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_TRUE(fs::rename("C:\\ZOV\\zov_sich_u43e_2017_01_03", "C:\\ZOV\\ZOV_Sich_U43E_2017_01_03"));
  EXPECT_EQ(names(fs::listDir("C:\\ZOV\\*.*", true)),
            (std::vector<std::string>{"A.TXT", "b.txt", "ZOV_Sich_U43E_2017_01_03"}));

  // A missing source, a missing target parent and a drive root each make rename fail.
  EXPECT_FALSE(fs::rename("C:\\ZOV\\missing", "C:\\ZOV\\other"));
  EXPECT_FALSE(fs::rename("C:\\ZOV\\b.txt", "C:\\nowhere\\b.txt"));
  EXPECT_FALSE(fs::rename("C:\\", "C:\\root"));
}

// --- directory trees ---------------------------------------------------------------------

TEST_F(FsTest, MakeDirCreatesMissingParents) {
  EXPECT_TRUE(fs::makeDir("C:\\zov\\ums_43F\\deep"));
  EXPECT_TRUE(stdfs::is_directory(drives.host('C') / "zov" / "ums_43F" / "deep"));
  EXPECT_TRUE(fs::makeDir("C:\\ZOV\\UMS_43F"));  // exists already: fine, no second folder
  EXPECT_EQ(std::distance(stdfs::directory_iterator(drives.host('C') / "zov"), stdfs::directory_iterator()),
            1);
  writeHostFile(drives.host('C') / "file", "x");
  // A file in the way fails makeDir, both as the folder itself and as a parent.
  EXPECT_FALSE(fs::makeDir("C:\\file"));
  EXPECT_FALSE(fs::makeDir("C:\\file\\sub"));
}

TEST_F(FsTest, RemoveTreeRemovesEverythingBelow) {
  stdfs::path t = drives.host('C') / "zov" / "ZOV_SICH_U43E_2017_01_03";
  writeHostFile(t / "ini.dbf", "x");
  writeHostFile(t / "sub" / "deeper" / "y.txt", "y");
  writeHostFile(t / ".hidden", "h");
  // Hidden files and an almost empty subfolder must go too.
  writeHostFile(t / "sub" / "empty" / ".keep", "");

  EXPECT_TRUE(fs::removeTree("C:\\ZOV\\zov_sich_u43e_2017_01_03"));
  EXPECT_FALSE(stdfs::exists(t));
  // A path that never existed counts as removed and returns true; the parent stays.
  EXPECT_TRUE(fs::removeTree("C:\\ZOV\\never-there"));  // gone is gone
  EXPECT_TRUE(stdfs::is_directory(drives.host('C') / "zov"));
}

TEST_F(FsTest, RemoveTreeNeverRemovesADriveRootOrAFile) {
  writeHostFile(drives.host('C') / "zov" / "ini.dbf", "x");
  // "C:\\ZOV\\.." resolves to the root, and "C:" and "c:/" are other spellings of it; all are
  // refused.
  for (const char* p : {"C:\\", "C:\\ZOV\\..", "C:", "c:/"}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(fs::removeTree(p));
  }
  EXPECT_FALSE(fs::removeTree("C:\\ZOV\\ini.dbf"));
  EXPECT_EQ(readHostFile(drives.host('C') / "zov" / "ini.dbf"), "x");
}

}  // namespace
