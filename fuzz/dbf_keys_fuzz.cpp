// libFuzzer target: index keys built from fuzzed records and fuzzed key expressions, then
// changed in shared mode by two openers that append, lock and rewrite records. Every input
// must work or raise core::RuntimeFailure; after any input that raised nothing, a walk of the
// (non-unique) index must see exactly the table's records.
//   input: flags byte (1 descending, 2 unique), the key expression up to a line feed, then
//          records of the fixed table (48 bytes each, the flag byte taken as deleted or not),
//          at most 64; what follows drives the changes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/failure.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_invariants.h"
#include "platform/dbf/dbf_format.h"
#include "platform/dbf/table.h"

using namespace platform::dbf;

namespace {

const std::vector<FieldInfo>& fields() {
  static const std::vector<FieldInfo> f{
      {"ID", 'C', 10, 0}, {"NR", 'N', 8, 2}, {"D", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NAME", 'C', 20, 0}};
  return f;
}

struct Driver {
  std::string_view bytes;
  std::size_t at = 0;
  unsigned next() { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : 0; }
  bool done() const { return at >= bytes.size(); }
  std::string text(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && !done(); ++i) s += static_cast<char>(next());
    return s;
  }
};

// One change by one of the two openers; nothing happens when a lock is refused.
void change(Table& t, Driver& d) {
  const unsigned op = d.next() % 6;
  const std::uint32_t count = t.recCount();
  const std::uint32_t r = count == 0 ? 0 : 1 + d.next() % count;
  switch (op) {
    case 0:
    case 1:
      t.append();
      t.put("ID", core::Value(d.text(d.next() % 12)));
      t.put("NR", core::Value(static_cast<double>(static_cast<int>(d.next()) - 128) / 4));
      break;
    case 2:
      if (r == 0) return;
      t.goTo(r);
      if (!t.lockRecord(r)) return;
      t.put("NAME", core::Value(d.text(d.next() % 22)));
      t.put("D", core::Value(core::Date::fromYmd(1900 + static_cast<int>(d.next()), 1 + d.next() % 12, 1)));
      t.unlockRecord(r);
      break;
    case 3:
      if (r == 0) return;
      t.goTo(r);
      if (!t.lockRecord(r)) return;
      if (d.next() % 2)
        t.markDeleted();
      else
        t.recall();
      t.put("OK", core::Value(d.next() % 2 == 0));
      t.commit();
      break;
    case 4:
      if (t.lockFile()) {
        t.goTop();
        if (!t.eof()) t.put("ID", core::Value(d.text(4)));
        t.unlockAll();
      }
      break;
    default:
      t.seek(core::Value(d.text(d.next() % 6)), true);
      t.skip(static_cast<long>(d.next() % 5) - 2);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const unsigned flags = static_cast<unsigned char>(input[0]);
  const std::size_t eol = input.find('\n', 1);
  if (eol == std::string::npos || eol > 200) return 0;
  const std::string expression = input.substr(1, eol - 1);

  DbfHeader h = makeHeader(fields());
  std::string records = input.substr(eol + 1);
  const std::size_t len = h.recordLength;
  std::size_t n = std::min<std::size_t>(records.size() / len, 64);
  std::string body = records.substr(0, n * len);
  for (std::size_t i = 0; i < n; ++i) body[i * len] = (body[i * len] & 1) ? '*' : ' ';
  h.recordCount = static_cast<std::uint32_t>(n);
  const auto& dir = zov_fuzz::scratch();
  zov_fuzz::writeFile(dir / "k.dbf", serializeHeader(h) + body + std::string(1, kEofMark));
  std::filesystem::remove(dir / "k.ntx");
  Driver d{std::string_view(records).substr(n * len)};
  try {
    {
      Table t(dir / "k.dbf", OpenOptions{true});
      t.createIndex(dir / "k.ntx", expression, (flags & 2) != 0, (flags & 1) != 0);
      zov_fuzz::requireWholeIndex(t);
    }
    Table a(dir / "k.dbf"), b(dir / "k.dbf");
    a.orderListAdd(dir / "k.ntx");
    b.orderListAdd(dir / "k.ntx");
    for (int step = 0; step < 24 && !d.done(); ++step) change(step % 2 ? b : a, d);
    a.unlockAll();
    b.unlockAll();
    a.commit();
    b.commit();
    zov_fuzz::requireWholeIndex(a);
    zov_fuzz::requireWholeIndex(b);
  } catch (const core::RuntimeFailure&) {
  }
  return 0;
}
