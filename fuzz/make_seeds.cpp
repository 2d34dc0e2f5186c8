// Writes the fuzz targets' seed corpus with the engine itself: tables with and without memos
// and deleted records, a FoxPro table, and indexes of several shapes on the index target's
// table. Usage: make_seeds OUTDIR
#include <cstdio>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/dbf/table.h"

using namespace platform::dbf;
namespace fs = std::filesystem;

namespace {

// Builds the table at one scratch path and fills each row by field type from its row number. It
// then writes the table's bytes as one seed, plus kMemoMark and the .dbt bytes when a memo exists.
void tableSeed(const fs::path& out, const std::string& name, const std::vector<FieldInfo>& fields, int rows) {
  const fs::path work = zov_fuzz::scratch() / "seed.dbf";
  Table::create(work, fields);
  {
    // The Table is closed when this block ends, before its file is read back.
    Table t(work, OpenOptions{true});
    for (int i = 0; i < rows; ++i) {
      t.append();
      for (std::size_t f = 0; f < fields.size(); ++f) {
        const int k = static_cast<int>(f);
        switch (fields[f].type) {
          case 'C':
            // Row 3 gives "v93" (3 * 31 % 97).
            t.put(k, core::Value("v" + std::to_string(i * 31 % 97)));
            break;
          case 'N':
            t.put(k, core::Value(i * 1.5 - 20));
            break;
          case 'D':
            // Row 2 gives 1992-03-03; days stay within 1 to 28.
            t.put(k, core::Value(core::Date::fromYmd(1990 + i, 1 + i % 12, 1 + i % 28)));
            break;
          case 'L':
            t.put(k, core::Value(i % 2 == 0));
            break;
          case 'M':
            // Only even rows get a memo; row 8 holds 481 characters.
            if (i % 2 == 0) t.put(k, core::Value(std::string(static_cast<std::size_t>(i * 60), 'm') + "!"));
            break;
        }
      }
      // Every fourth row (3, 7, 11, ...) is marked deleted.
      if (i % 4 == 3) t.markDeleted();
    }
  }
  std::string bytes = zov_fuzz::readFile(work);
  fs::path memo = work;
  memo.replace_extension(".dbt");
  if (fs::exists(memo)) {
    bytes += zov_fuzz::kMemoMark + zov_fuzz::readFile(memo);
    // The memo is removed after reading, so the next seed built at the same work path takes in no
    // stale memo.
    fs::remove(memo);
  }
  zov_fuzz::writeFile(out / name, bytes);
}

// FoxPro 2 table with an .fpt memo (big-endian block number, length), built byte by byte.
void foxSeed(const fs::path& out) {
  // Record count 1 at offset 4, header length 97 at offset 8 (32 + two 32-byte field entries + the
  // 0x0D terminator), record length 17 at offset 10 (deletion flag + 6 + 10).
  std::string h(32, '\0');
  h[0] = static_cast<char>(0xF5);
  h[4] = 1;
  h[8] = 97;
  h[10] = 17;
  std::string f1(32, '\0'), f2(32, '\0');
  f1.replace(0, 4, "NAME");
  f1[11] = 'C';
  f1[16] = 6;
  f2.replace(0, 5, "NOTIZ");
  f2[11] = 'M';
  f2[16] = 10;
  // One record: a blank deletion flag, "Meier " in NAME, and block number 8 right-aligned in
  // NOTIZ's 10 characters.
  std::string bytes = h + f1 + f2 + "\x0D" + " Meier          8" + "\x1A";
  // Next free block 10 in bytes 0 to 3, block size 64 in bytes 6 and 7; block 8 starts at 8 * 64 =
  // 512, right after this header.
  std::string fpt(512, '\0');
  fpt[3] = 10;
  fpt[7] = 64;
  // Type 1 and length 5, big-endian, then the text; 640 bytes fill exactly the 10 blocks before
  // the next free one.
  fpt += std::string{0, 0, 0, 1, 0, 0, 0, 5} + "hallo";
  fpt.resize(640, '\0');
  zov_fuzz::writeFile(out / "foxpro", bytes + zov_fuzz::kMemoMark + fpt);
}

void indexSeeds(const fs::path& out) {
  // All seeds share this filled table; each pass rewrites the same scratch .ntx and copies it out
  // under the entry's name.
  const fs::path work = zov_fuzz::scratch() / "index.dbf";
  Table::create(work, zov_fuzz::indexTableFields());
  Table t(work, OpenOptions{true});
  zov_fuzz::fillIndexTable(t);
  struct Seed {
    const char* name;
    const char* expr;
    bool unique, descending;
  } seeds[] = {{"upper_id", "UPPER(ID)", false, false},
               {"nr", "NR", false, false},
               {"date_id", "DTOS(D)+ID", false, false},
               {"long", "LONG", false, false},
               {"nr_desc", "NR", false, true},
               {"id_unique", "UPPER(ID)", true, false},
               {"substr", "SUBSTR(LONG,80,20)+STR(NR,5)", false, false}};
  for (const auto& s : seeds) {
    const fs::path ntx = zov_fuzz::scratch() / "seed.ntx";
    t.createIndex(ntx, s.expr, s.unique, s.descending);
    // Each put changes a record's key in the open index, for records 1 to 120.
    if (std::string(s.name) == "long") {  // after changes, so that free pages exist
      for (std::uint32_t r = 1; r <= 120; ++r) {
        t.goTo(r);
        t.put("LONG", core::Value("changed" + std::to_string(r)));
      }
      t.commit();
    }
    t.orderListClear();
    zov_fuzz::writeFile(out / s.name, zov_fuzz::readFile(ntx));
  }
}

// Key inputs: flags, expression, line feed, records of the keys target's table.
void keySeeds(const fs::path& out) {
  // Fields as in the keys target: 1 + 10 + 8 + 8 + 1 + 20 = 48 bytes a record, so the cut records
  // line up with its table.
  const fs::path work = zov_fuzz::scratch() / "keys.dbf";
  Table::create(
      work,
      {{"ID", 'C', 10, 0}, {"NR", 'N', 8, 2}, {"D", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NAME", 'C', 20, 0}});
  std::string records;
  {
    Table t(work, OpenOptions{true});
    for (int i = 0; i < 12; ++i) {
      t.append();
      // Rows 0, 4 and 8 get an empty ID; row 1 gives "id4".
      t.put("ID", core::Value(i % 4 == 0 ? std::string() : "id" + std::to_string(i * 37 % 11)));
      t.put("NR", core::Value(i * 1.25 - 4));
      t.put("D", core::Value(core::Date::fromYmd(1999 + i, 1 + i % 12, 2)));
      t.put("OK", core::Value(i % 2 == 0));
      t.put("NAME", core::Value("Gast " + std::to_string(i)));
    }
    t.commit();
    const std::string bytes = zov_fuzz::readFile(work);
    // Only the record area is kept; the target writes its own header.
    records = bytes.substr(t.header().headerLength, 12u * t.header().recordLength);
  }
  // Changes: append "Neu", rewrite a name, delete or recall, take the file lock, soft seek.
  const std::string driver = std::string{0, 3} + "Neu" + std::string{16, 2, 5, 4} + "Name" +
                             std::string{7, 3, 2, 1, 4} + "Zorn" + std::string{5, 2} + "AB";
  struct Seed {
    const char* name;
    char flags;
    const char* expr;
  } seeds[] = {{"trim", 0, "TRIM(ID)"},        {"number", 0, "NR*2"},
               {"date", 1, "DTOS(D)+ID"},      {"upper", 0, "UPPER(NAME)"},
               {"substr", 0, "SUBSTR(ID,20)"}, {"unique", 2, "LEFT(ID,3)"},
               {"iif", 0, "IIF(OK,ID,NAME)"},  {"str", 1, "STR(NR,8,2)+DTOS(D+30)"}};
  // Each seed is a flags byte (1 descending, 2 unique), the expression, a line feed, the 12
  // records, then the shared driver bytes.
  for (const auto& s : seeds)
    zov_fuzz::writeFile(out / s.name, std::string(1, s.flags) + s.expr + "\n" + records + driver);
}

// User tables: the product's user table with its index, and without one.
void userSeeds(const fs::path& out) {
  const fs::path work = zov_fuzz::scratch() / "user.dbf";
  Table::create(work, {{"ID", 'C', 10, 0},
                       {"Name", 'C', 30, 0},
                       {"Pass", 'C', 10, 0},
                       {"Sperr", 'L', 1, 0},
                       {"berecht", 'C', 20, 0},
                       {"lan", 'C', 16, 0},
                       {"lab", 'C', 16, 0},
                       {"NeuAng", 'L', 1, 0}});
  const fs::path ntx = zov_fuzz::scratch() / "user.ntx";
  {
    Table t(work, OpenOptions{true});
    // "ANNA" and "anna " give the same UPPER(ID) key once padded; "ZOV" (k 2) is marked deleted.
    const char* ids[] = {"ANNA", "anna ", "ZOV", "Bob", "ZOV_HG", "MEIER"};
    int k = 0;
    for (const char* id : ids) {
      t.append();
      t.put("ID", core::Value(std::string(id)));
      t.put("Name", core::Value("Name " + std::to_string(k)));
      t.put("lan", core::Value(k % 2 ? "2024-05-02 08:00" : ""));
      t.put("lab", core::Value("2024-05-01 17:00"));
      t.put("NeuAng", core::Value(k % 3 == 0));
      if (k == 2) t.markDeleted();
      ++k;
    }
    t.createIndex(ntx, "UPPER(ID)");
  }
  // The "@@NTX@@" split is what the user-table target looks for; without_index brings no index.
  zov_fuzz::writeFile(out / "with_index", zov_fuzz::readFile(work) + "@@NTX@@" + zov_fuzz::readFile(ntx));
  zov_fuzz::writeFile(out / "without_index", zov_fuzz::readFile(work));
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2 before anything is written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out / "fuzz_dbf_table");
  fs::create_directories(out / "fuzz_ntx_index");
  tableSeed(out / "fuzz_dbf_table", "people",
            {{"ID", 'C', 10, 0}, {"NR", 'N', 7, 2}, {"D", 'D', 8, 0}, {"OK", 'L', 1, 0}}, 12);
  tableSeed(out / "fuzz_dbf_table", "memo", {{"ID", 'C', 4, 0}, {"TEXT", 'M', 10, 0}}, 9);
  tableSeed(out / "fuzz_dbf_table", "empty", {{"ID", 'C', 4, 0}}, 0);
  foxSeed(out / "fuzz_dbf_table");
  indexSeeds(out / "fuzz_ntx_index");
  fs::create_directories(out / "fuzz_dbf_keys");
  fs::create_directories(out / "fuzz_user_table");
  keySeeds(out / "fuzz_dbf_keys");
  userSeeds(out / "fuzz_user_table");
  std::printf("seeds written to %s\n", out.c_str());
  return 0;
}
