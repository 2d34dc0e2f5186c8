/*
 * Tests for reading the update manifest: XTEXTTOARRAY turns text into rows split at any line end
 * and columns split at tabs, and the other functions work on those rows. extendRows pads rows for
 * column access, findProgramRow and isRebuildMarker look at the first column, selectRows compares
 * versions against the installed one, UPD_FNAME derives target names, and unsafeName refuses names
 * before anything is written. XNEWVERS reads the offered version from raw text and reports
 * failures through its message argument.
 */
#include <gtest/gtest.h>

#include "app/update/manifest.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/fs/fs.h"

using namespace core::literals;
using app::Row;
using app::Rows;

TEST(ManifestSplitting, RowsAndColumns) {
  struct Case {
    std::string text;
    Rows rows;
  };
  // A blank row inside the text becomes an empty row, but blank rows at the end produce nothing;
  // an empty middle column is kept, so "a\t\tc" still has "c" as its third column.
  const Case cases[] = {
      {"a\tb\r\nc", {{"a", "b"}, {"c"}}},
      {"zov.exe\t4.3G\t\t", {{"zov.exe", "4.3G"}}},
      {"a\r\n\r\nb\r\n", {{"a"}, {}, {"b"}}},
      {"a\r\n   \r\nb", {{"a"}, {}, {"b"}}},
      {"a\t\tc\r\n", {{"a", "", "c"}}},
      {"a\t \t\r\n", {{"a"}}},  // blank columns at the end are dropped
      {"", {}},
      {"\r\n", {}},
      {" \r\n\t\r\n", {}},  // a blank rest ends the text
      {"x", {{"x"}}},
      {"sub\\x.dll\t4.4A\tneu.dll\tmore\r\n", {{"sub\\x.dll", "4.4A", "neu.dll", "more"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(app::XTEXTTOARRAY(c.text), c.rows) << c.text;
}

// Servers and editors elsewhere end rows in LF or CR alone; a BOM from a UTF-8 editor is no
// part of the first name.
TEST(ManifestSplitting, EveryKindOfRowEndAndAByteOrderMark) {
  // The third row keeps an empty version column because it lies between two filled ones; only
  // trailing blank columns are dropped.
  const Rows expected = {{"zov.exe", "4.3G"}, {"zovres.dll", "4.3G"}, {"sub\\a.txt", "", "a.txt"}};
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"CR LF", "zov.exe\t4.3G\r\nzovres.dll\t4.3G\r\nsub\\a.txt\t\ta.txt\r\n"},
      {"LF", "zov.exe\t4.3G\nzovres.dll\t4.3G\nsub\\a.txt\t\ta.txt\n"},
      {"CR", "zov.exe\t4.3G\rzovres.dll\t4.3G\rsub\\a.txt\t\ta.txt\r"},
      {"mixed, no end", "zov.exe\t4.3G\nzovres.dll\t4.3G\r\nsub\\a.txt\t\ta.txt"},
      {"BOM, CR LF", bom + "zov.exe\t4.3G\r\nzovres.dll\t4.3G\r\nsub\\a.txt\t\ta.txt\r\n"},
      {"BOM, LF", bom + "zov.exe\t4.3G\nzovres.dll\t4.3G\nsub\\a.txt\t\ta.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::XTEXTTOARRAY(c.text), expected) << c.what;
  // Each "\n\n" or "\r\r" counts as two row ends, unlike "\r\n", which is one, so each pair yields
  // an empty row in between.
  EXPECT_EQ(app::XTEXTTOARRAY("a\n\nb\r\rc"), (Rows{{"a"}, {}, {"b"}, {}, {"c"}})) << "blank rows stay";
  EXPECT_EQ(app::XTEXTTOARRAY(bom), Rows{}) << "a mark alone is an empty text";
  std::string message;
  // XNEWVERS must skip the mark as well, or the first name would not match zov.exe and the message
  // would report a missing entry.
  EXPECT_EQ(app::XNEWVERS(bom + "zov.exe\t4.3G\nx.dll\t4.3G\n", message), "4.3G");
  EXPECT_EQ(message, "");
}

TEST(ManifestSplitting, ExtensionToThreeColumns) {
  // Only rows with one or two columns are padded to three; empty rows stay empty and a four-column
  // row is left as it is.
  Rows rows = {{"zov.exe", "4.3G"}, {}, {"a"}, {"a", "b", "c", "d"}};
  app::extendRows(rows);
  EXPECT_EQ(rows, (Rows{{"zov.exe", "4.3G", ""}, {}, {"a", "", ""}, {"a", "b", "c", "d"}}));
}

TEST(ManifestRows, ProgramRowAndMarker) {
  // Row 0 is the rebuild marker; "ZOV.EXE.OLD" at index 1 is found before "zov.exe" at index 2,
  // because the match is on the start of the name and ignores case.
  Rows rows = app::XTEXTTOARRAY("Umbau\r\nZOV.EXE.OLD\t4.1A\r\nzov.exe\t4.3G\r\n");
  EXPECT_TRUE(app::isRebuildMarker(rows[0]));
  ASSERT_TRUE(app::findProgramRow(rows).has_value());
  EXPECT_EQ(*app::findProgramRow(rows), 1u) << "only the beginning of column 1 counts";
  EXPECT_FALSE(app::findProgramRow(app::XTEXTTOARRAY("a.dll\t4.3G\r\n")).has_value());
}

TEST(ManifestRows, SelectionKeepsWhatTheInstallationLacks) {
  Rows rows = {{"zov.exe", "4.3A", ""},  {"zov-help.chm", "4.1A", ""}, {"ZOV.EXE", "4.3A", ""},
               {"a.dll", "4.3G", ""},    {"b.dll", "4.3F", ""},        {"c.txt", "", ""},
               {"*zov.exe", "4.4A", ""}, {"d.txt", "4.3E", ""},        {},
               {"e.txt", "4.4A", ""}};
  // Against installed "4.3F": a.dll 4.3G and e.txt 4.4A are newer and kept, b.dll 4.3F and d.txt
  // 4.3E are dropped, c.txt without a version is kept, and the empty and star rows are dropped.
  // zov.exe and zov-help.chm are kept although older, while the second ZOV.EXE row is not.
  Rows kept = app::selectRows(rows, "4.3F");
  std::vector<std::string> names;
  for (const auto& r : kept) names.push_back(r[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"zov.exe", "zov-help.chm", "a.dll", "c.txt", "e.txt"}));
}

TEST(ManifestRows, TargetNames) {
  struct Case {
    Row row;
    std::string target;
  };
  // A non-blank third column, trimmed, wins; otherwise the first column loses only its first
  // directory, so "a\\b\\c.txt" gives "b\\c.txt".
  const Case cases[] = {
      {{"sub\\x.dll", "4.3G", ""}, "x.dll"},   {{"sub\\x.dll", "4.3G", "neu.dll  "}, "neu.dll"},
      {{"a.txt  ", "", ""}, "a.txt"},          {{"a\\b\\c.txt", "", " "}, "b\\c.txt"},
      {{"zov.exe", "4.3G", "   "}, "zov.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::UPD_FNAME(c.row), c.target) << c.row[0];
}

TEST(ManifestRows, NamesThatWouldLeaveTheirDirectoryAreRefused) {
  struct Case {
    Row row;
    bool unsafe;
  };
  // Star rows are not checked, so "..\\" in them is allowed; "a..b.txt" contains dots but no ".."
  // part; forward slashes count as separators too.
  const Case cases[] = {
      {{"a.dll", "4.3G", ""}, false},
      {{"sub\\a.dll", "4.3G", ""}, false},
      {{"..\\a.dll", "4.3G", ""}, true},
      {{"sub\\..\\..\\a.dll", "", ""}, true},
      {{"C:\\Windows\\a.dll", "", ""}, true},
      {{"\\\\server\\share\\a", "", ""}, true},
      {{"\\a.dll", "", ""}, true},
      {{"a.dll", "", "..\\zov.exe"}, true},
      {{"a.dll", "", "c:zov.exe"}, true},
      {{"sub/../../a.dll", "", ""}, true},
      {{"*..\\comment", "", ""}, false},
      {{"a..b.txt", "", ""}, false},
  };
  for (const auto& c : cases) {
    // A valid program row comes first, so only the case row decides the result.
    Rows rows = {{"zov.exe", "4.3G", ""}, c.row};
    EXPECT_EQ(app::unsafeName(rows).has_value(), c.unsafe) << c.row[0] << " | " << c.row[2];
  }
}

// Names Windows takes for a device, a hidden stream of another file, or another name are
// refused with the manifest on every platform: the update would report them as installed.
TEST(ManifestRows, NamesThatAreNoFilesOnWindowsAreRefused) {
  struct Case {
    Row row;
    bool unsafe;
  };
  // Only exact device names, with or without an extension, are refused: COM10, LPT, console and
  // nulls pass. A trailing dot or a colon is refused, but trailing blanks are trimmed first.
  const Case cases[] = {
      {{"NUL.dbf", "4.3G", ""}, true},  {{"nul", "4.3G", ""}, true},       {{"sub\\con.txt", "", ""}, true},
      {{"aux.dbf.bak", "", ""}, true},  {{"PRN", "", ""}, true},           {{"COM1", "", ""}, true},
      {{"lpt9.txt", "", ""}, true},     {{"a.dbf", "", "COM3.dbf"}, true}, {{"x.dbf:y", "", ""}, true},
      {{"x.dbf.", "", ""}, true},       {{"x.dbf  ", "", "y.dbf."}, true}, {{"x.dbf  ", "", ""}, false},
      {{"sub.\\a.dbf", "", ""}, true},  {{"COM10.dbf", "", ""}, false},    {{"LPT.dbf", "", ""}, false},
      {{"console.dbf", "", ""}, false}, {{"nulls\\a.dbf", "", ""}, false},
  };
  for (const auto& c : cases) {
    Rows rows = {{"zov.exe", "4.3G", ""}, c.row};
    EXPECT_EQ(app::unsafeName(rows).has_value(), c.unsafe) << c.row[0] << " | " << c.row[2];
  }
}

// A name the file system cannot hold is refused with the manifest, before the backup; the
// message shows its beginning only, so the box stays readable.
TEST(ManifestRows, NamesLongerThanTheFileSystemAllowsAreRefused) {
  // The limits come from the host file system, so the boundary cases follow whatever platform runs
  // the test.
  const std::size_t name = platform::fs::maxNameLength(), path = platform::fs::maxPathLength();
  struct Case {
    const char* what;
    Row row;
    bool unsafe;
  };
  const Case cases[] = {
      {"longest name", {std::string(name, 'a'), "4.3G", ""}, false},
      {"one more", {std::string(name + 1, 'a'), "4.3G", ""}, true},
      {"long in a sub-directory", {"sub\\" + std::string(name + 1, 'b'), "", ""}, true},
      {"long target name", {"a.dll", "", std::string(name + 1, 'c')}, true},
      {"path too long", {std::string(path + 1, 'd'), "", ""}, true},
      {"one megabyte", {std::string(1 << 20, 'e'), "4.3G", ""}, true},
  };
  for (const auto& c : cases) {
    Rows rows = {{"zov.exe", "4.3G", ""}, c.row};
    auto bad = app::unsafeName(rows);
    EXPECT_EQ(bad.has_value(), c.unsafe) << c.what;
    if (bad) {
      EXPECT_LT(app::unsafeNameMessage(*bad).size(), 200u) << c.what;
    }
  }
  // Only the first 100 characters of the name are shown, followed by "...".
  const std::string message = app::unsafeNameMessage(std::string(1 << 20, 'e'));
  EXPECT_EQ(message, "Die Datei dir_upd.txt enthält einen ungültigen Dateinamen:\r\n"_w +
                         std::string(100, 'e') + "...");
}

TEST(ManifestVersion, OfferedVersionFromText) {
  core::globals().set("yMaster", false);
  struct Case {
    std::string text;
    std::string version;
    std::string message;
  };
  // Whenever a message is set the version is empty: blank text, a first row "UMBAU", no zov.exe
  // row, or a blank or missing version column.
  const Case cases[] = {
      {"zov.exe\t4.3G\r\na.dll\t4.3G\r\n", "4.3G", ""},
      {"  \r\n", "", "Die Verbindung zum Internet ist derzeit nicht möglich."_w},
      {"UMBAU\r\nzov.exe\t4.3G\r\n", "",
       "Die ZOV-Daten im Internet werden gerade bearbeitet. Versuchen Sie es bitte später noch einmal."_w},
      {"a.dll\t4.3G\r\n", "", "Die Datei dir_upd.txt enthält keinen Eintrag für ZOV.EXE"_w},
      {"zov.exe\t \tx\r\n", "", "Die Datei dir_upd.txt enthält keine Versionsnummer"_w},
      {"zov.exe\r\n", "", "Die Datei dir_upd.txt enthält keine Versionsnummer"_w},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(app::XNEWVERS(c.text, message), c.version) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
  // The dot is removed, so "4.3F" becomes "43F".
  EXPECT_EQ(app::withoutDots("4.3F"), "43F");
}
