// Tables as other xBase tools write them: each case builds the file byte by byte, works on it
// as ZOV would, and checks what the engine reads and what it leaves in the file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/failure.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tests/test_util.h"

using namespace platform::dbf;
using dbf_test::readBytes;
using dbf_test::TempDir;
using dbf_test::writeBytes;

namespace {

// Builds xBase tables byte by byte in other tools' layouts and checks both what the engine reads
// from them and what it writes back. tableBytes lays out a header, field descriptors, a
// terminator, the given record bytes and a trailer, and emptyFpt supplies a memo file for the
// FoxPro cases. Each case runs its write step in a fresh temporary directory, then a check step
// that opens the table exclusive, shared or read-only and compares values or raw bytes.
struct Field {
  const char* name;
  char type;
  int length;
};

// A table of the given version whose header says `headerCount` records, followed by the
// records' bytes (flag included) and the trailer (end mark, padding).
std::string tableBytes(unsigned char version, const std::vector<Field>& fields, std::uint32_t headerCount,
                       const std::vector<std::string>& records, const std::string& trailer) {
  // The record length counts the deletion flag before the fields: NAME 6 + NOTIZ 4 gives 11.
  int recLen = 1;
  for (const auto& f : fields) recLen += f.length;
  // Version 0x30 adds 263 bytes after the terminator; for two fields that makes 32 + 64 + 1 + 263
  // = 360.
  const int hdrLen = 32 + 32 * static_cast<int>(fields.size()) + 1 + (version == 0x30 ? 263 : 0);
  std::string h(32, '\0');
  h[0] = static_cast<char>(version);
  // The date is year - 1900, month, day, so 124, 5, 6 is 2024-05-06.
  h[1] = 124;
  h[2] = 5;
  h[3] = 6;
  // The record count is little-endian in bytes 4 to 7 and may disagree with the records given.
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((headerCount >> (8 * i)) & 0xFF);
  h[8] = static_cast<char>(hdrLen & 0xFF);
  h[9] = static_cast<char>(hdrLen >> 8);
  h[10] = static_cast<char>(recLen & 0xFF);
  h[11] = static_cast<char>(recLen >> 8);
  // Each descriptor has its name NUL-padded from byte 0, its type at 11 and its length at 16;
  // decimals stay 0.
  for (const auto& f : fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name, std::strlen(f.name));
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    h += d;
  }
  h += "\x0D";
  // Fills version 0x30's extra bytes with NUL; other versions are already hdrLen long.
  h.resize(static_cast<std::size_t>(hdrLen), '\0');
  for (const auto& r : records) {
    // A record of the wrong length would shift every record after it.
    EXPECT_EQ(static_cast<int>(r.size()), recLen) << "test record of the wrong length";
    h += r;
  }
  // The trailer is appended as given: one end mark, or hundreds of them.
  return h + trailer;
}

// An empty FoxPro memo file: next free block 8, block size 64.
std::string emptyFpt() {
  // Bytes 3 and 7 are the low bytes of the big-endian next free block and block size. 8 blocks of
  // 64 bytes end at 512, the header's size.
  std::string fpt(512, '\0');
  fpt[3] = 8;
  fpt[7] = 64;
  return fpt;
}

// A plain const char* constructor would stop at the first NUL; the length form keeps binary bytes
// such as zero memo pointers.
std::string bin(const char* bytes, std::size_t n) {
  return std::string(bytes, n);
}

}  // namespace

TEST(ForeignFiles, QuirksOfOtherToolsAreReadAndKept) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& dir)> write;
    std::function<void(const std::filesystem::path& dir)> check;
  } cases[] = {
      {"a FoxPro (0x30) table: an appended record points at no memo, not at block 0x20202020",
       [](const std::filesystem::path& d) {
         writeBytes(d / "t.dbf", tableBytes(0x30, {{"NAME", 'C', 6}, {"NOTIZ", 'M', 4}}, 1,
                                            {" Meier " + bin("\0\0\0\0", 4)}, "\x1A"));
         writeBytes(d / "t.fpt", emptyFpt());
       },
       [](const std::filesystem::path& d) {
         {
           Table t(d / "t.dbf", OpenOptions{true});
           t.append();
           t.put("NAME", core::Value("Neu"));
         }
         const std::string b = readBytes(d / "t.dbf");
         // 360 bytes of header + 11 for the first record = 371, the second record's flag; + 1 + 6
         // skips the flag and NAME to reach its memo pointer.
         const std::size_t second = 32 + 64 + 1 + 263 + 11;
         EXPECT_EQ(b.substr(second + 1 + 6, 4), bin("\0\0\0\0", 4));
         Table t(d / "t.dbf", OpenOptions{false, true});
         t.goTo(2);
         EXPECT_EQ(t.get("NAME").text(), "Neu   ");
         EXPECT_EQ(t.get("NOTIZ").text(), "");
       }},
      {"a FoxPro (0xF5) table with four-byte memo pointers, appended in shared mode",
       [](const std::filesystem::path& d) {
         writeBytes(d / "t.dbf", tableBytes(0xF5, {{"NAME", 'C', 6}, {"NOTIZ", 'M', 4}}, 1,
                                            {" Meier " + bin("\0\0\0\0", 4)}, "\x1A"));
         writeBytes(d / "t.fpt", emptyFpt());
       },
       [](const std::filesystem::path& d) {
         {
           // Default options give the shared mode the case title names. The second append sets no
           // memo, so record 3 must read back empty.
           Table t(d / "t.dbf");
           t.append();
           t.put("NAME", core::Value("Neu"));
           t.put("NOTIZ", core::Value("Stammgast"));
           t.append();
         }
         Table t(d / "t.dbf", OpenOptions{false, true});
         ASSERT_EQ(t.recCount(), 3u);
         t.goTo(2);
         EXPECT_EQ(t.get("NOTIZ").text(), "Stammgast");
         t.goTo(3);
         EXPECT_EQ(t.get("NOTIZ").text(), "");
       }},
      {"end marks padding the file after the last record are no records (shared mode)",
       [](const std::filesystem::path& d) {
         writeBytes(d / "t.dbf", tableBytes(0x03, {{"NAME", 'C', 6}}, 2, {" Meier ", " Huber "},
                                            std::string(300, '\x1A')));
       },
       [](const std::filesystem::path& d) {
         // The reader stays open while the writer appends, so a count of 3 afterwards shows it
         // rereads the count from the file.
         Table reader(d / "t.dbf", OpenOptions{false, true});
         EXPECT_EQ(reader.recCount(), 2u);
         {
           Table writer(d / "t.dbf");
           EXPECT_EQ(writer.recCount(), 2u);
           writer.append();
           writer.put("NAME", core::Value("Neu"));
         }
         EXPECT_EQ(reader.recCount(), 3u) << "the appended record is seen by the others";
         reader.goTo(3);
         EXPECT_EQ(reader.get("NAME").text(), "Neu   ");
         reader.skip(1);
         // eof after record 3 shows that the 0x1A bytes still beyond it are not counted as
         // records.
         EXPECT_TRUE(reader.eof());
       }},
      {"a record written beyond the header's count before a crash is kept (exclusive mode)",
       [](const std::filesystem::path& d) {
         writeBytes(d / "t.dbf", tableBytes(0x03, {{"NAME", 'C', 6}}, 3,
                                            {" Meier ", " Huber ", " Frank ", " Vogel "}, "\x1A"));
       },
       [](const std::filesystem::path& d) {
         {
           // The header says 3, but four records follow. Exclusive opening counts 4, and the
           // append becomes record 5.
           Table t(d / "t.dbf", OpenOptions{true});
           EXPECT_EQ(t.recCount(), 4u);
           t.append();
           t.put("NAME", core::Value("Neu"));
         }
         Table t(d / "t.dbf", OpenOptions{false, true});
         ASSERT_EQ(t.recCount(), 5u);
         t.goTo(4);
         EXPECT_EQ(t.get("NAME").text(), "Vogel ");
         t.goTo(5);
         EXPECT_EQ(t.get("NAME").text(), "Neu   ");
         // Byte 4 is the low byte of the header's record count.
         EXPECT_EQ(static_cast<unsigned char>(readBytes(d / "t.dbf")[4]), 5u) << "the header counts it too";
       }},
      {"text fields padded with NUL bytes read like blanks",
       [](const std::filesystem::path& d) {
         writeBytes(d / "t.dbf", tableBytes(0x03, {{"NAME", 'C', 6}}, 2,
                                            {" Meier" + bin("\0", 1), " Ab" + bin("\0\0\0\0", 4)}, "\x1A"));
       },
       [](const std::filesystem::path& d) {
         // NUL padding reads as blanks in get and in TRIM, and the index on NAME stores "Ab"
         // padded with blanks, so the blank-padded seek finds record 2.
         Table t(d / "t.dbf", OpenOptions{true});
         EXPECT_EQ(t.get("NAME").text(), "Meier ");
         EXPECT_EQ(t.evaluate("TRIM(NAME)+'|'").text(), "Meier|");
         t.createIndex(d / "t.ntx", "NAME");
         EXPECT_TRUE(t.seek(core::Value("Ab    ")));
         EXPECT_EQ(t.recNo(), 2u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.write(dir.path());
    try {
      // A RuntimeFailure becomes a test failure so later cases still run, each named by
      // SCOPED_TRACE.
      c.check(dir.path());
    } catch (const core::RuntimeFailure& e) {
      ADD_FAILURE() << e.what();
    }
  }
}
