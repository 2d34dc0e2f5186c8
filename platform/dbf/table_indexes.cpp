// The order list of a table: adding and checking its index files, mending what killed writers
// left in them, rebuilding a damaged one, and creating new ones.
#include "platform/dbf/table.h"

#include <algorithm>
#include <cstdio>

#include "core/failure.h"
#include "core/hook.h"
#include "platform/dbf/locks.h"

namespace platform::dbf {

namespace {

// Records that other processes may have appended without their index keys yet: so many of the
// last records are looked at when an index is opened.
constexpr std::uint32_t kInFlightWindow = 64;
// Of those, so many without their keys and nobody writing them are what killed appends leave;
// more is a damaged index.
constexpr std::size_t kCrashLeftovers = 8;
// Up to so many records, every key of an index is compared with its record's at opening.
constexpr std::uint32_t kFullCheckLimit = 2000;

}  // namespace

void Table::orderListClear() {
  flush();
  cursorOn_ = false;
  indexes_.clear();
  order_ = 0;
}

// A damaged index is refused in shared mode (others may be writing it); a table opened
// exclusively for writing rebuilds it from its records and says so.
void Table::orderListAdd(const std::filesystem::path& ntxPath) {
  flush();
  cursorOn_ = false;
  std::unique_ptr<NtxIndex> idx;
  try {
    idx =
        std::make_unique<NtxIndex>(ntxPath, header_, !options_.readOnly, options_.exclusive, sampleRecord());
    checkIndex(*idx, false);
  } catch (const DamagedIndex&) {
    if (!options_.exclusive || options_.readOnly) throw;
    idx.reset();
    rebuildIndexFile(ntxPath);
    idx = std::make_unique<NtxIndex>(ntxPath, header_, true, true, sampleRecord());
  }
  idx->setSafeWrites(options_.safeWrites);
  indexes_.push_back(std::move(idx));
  if (indexes_.size() == 1) order_ = 1;
}

std::vector<std::filesystem::path> Table::repairIndexes() {
  flush();
  cursorOn_ = false;
  std::vector<std::filesystem::path> rebuilt;
  for (auto& idx : indexes_) {
    try {
      checkIndex(*idx, true);
    } catch (const DamagedIndex&) {
      if (!options_.exclusive || options_.readOnly) throw;
      const std::filesystem::path p = idx->path();
      idx.reset();
      rebuildIndexFile(p);
      idx = std::make_unique<NtxIndex>(p, header_, true, true, sampleRecord());
      idx->setSafeWrites(options_.safeWrites);
      rebuilt.push_back(p);
    }
  }
  return rebuilt;
}

namespace {
core::Hook<void(const std::filesystem::path&)>& rebuildNotice() {
  static core::Hook<void(const std::filesystem::path&)> hook;
  return hook;
}
}  // namespace

void Table::setRebuildNotice(std::function<void(const std::filesystem::path& index)> notice) {
  rebuildNotice().set(std::move(notice));
}

// The index anew from the records, with the key its file declares (expression, length,
// decimals, unique, descending); a file whose header does not tell them stays refused.
void Table::rebuildIndexFile(const std::filesystem::path& ntxPath) {
  const NtxIndex::Layout layout = NtxIndex::readLayout(ntxPath);
  const Expression expr = Expression::compile(layout.definition.expression, header_);
  const std::string sample = sampleRecord();
  const NtxIndex::Shape shape{
      NtxIndex::typeOf(expr.evaluate(RecordContext{&header_, sample, 1, settings_->exact}).value),
      layout.keyLength, layout.keyDecimals};
  std::vector<IndexEntry> entries;
  entries.reserve(count_);
  forEachRecord([&](const RecordContext& ctx) {
    entries.push_back({NtxIndex::encodeKey(expr.evaluate(ctx), shape), ctx.recNo});
  });
  NtxIndex::create(ntxPath, layout.definition, shape, std::move(entries));
  if (auto notice = rebuildNotice().get())
    notice(ntxPath);
  else
    std::fprintf(stderr, "Index neu aufgebaut: %s\n", ntxPath.string().c_str());
}

// The first record (a blank one in an empty table): what an index key is judged by.
std::string Table::sampleRecord() {
  std::string sample = blankRecord(header_);
  if (refreshCount() > 0) file_.readAt(recordOffset(1), sample.data(), sample.size());
  return sample;
}

// What a killed writer can leave in an index, and what the check at opening makes of it. A key
// change puts the new entry in before it writes the record and takes the old one out after it;
// an append writes the record before its keys. So a cut-off change leaves an entry that its
// record does not give beside the record's own one, and a cut-off append a record without its
// keys among the last ones. While the writer lives it holds the record's lock: such entries are
// left alone. Once nobody holds the lock they are mended in place, as the writer would have
// (an index opened read-only passes over a leftover entry and refuses a missing key). Anything
// else, or more than a few such keys, is a damaged index: it is refused.
//
// Up to kFullCheckLimit records every key is compared with its record at opening; above it only
// the last records are looked at, so that opening costs the same at every size, and the other
// entries are judged where they are read (a seek or a walk that meets an entry its record does
// not give, see entryGivesKey).
void Table::checkIndex(NtxIndex& idx, bool everyKey) {
  if (idx.unique()) return;  // a unique index leaves out records whose key another one holds
  const std::uint32_t records = refreshCount();
  std::vector<IndexEntry> leftovers;   // entries that their record does not give
  std::vector<std::uint32_t> keyless;  // records without their key
  std::string damage;
  if (everyKey || records <= kFullCheckLimit) {
    idx.withEntries([&](const std::vector<IndexEntry>& entries) {
      std::vector<std::string> keys(static_cast<std::size_t>(records) + 1);
      // Up to the count read above: another workstation may append meanwhile.
      forEachRecord([&](const RecordContext& ctx) { keys[ctx.recNo] = idx.keyOf(ctx); }, records);
      std::vector<bool> has(static_cast<std::size_t>(records) + 1, false);
      for (const auto& e : entries) {
        if (e.recNo < 1 || e.recNo > records) {
          damage = "Schl\xFCssel f\xFCr Satz " + std::to_string(e.recNo) + " hinter dem Tabellenende";
          return;
        }
        if (e.key != keys[e.recNo]) {
          leftovers.push_back(e);
        } else if (has[e.recNo]) {
          damage = "Satz " + std::to_string(e.recNo) + " doppelt";
          return;
        } else {
          has[e.recNo] = true;
        }
      }
      for (std::uint32_t r = 1; r <= records; ++r)
        if (!has[r]) keyless.push_back(r);
    });
  } else {
    const std::uint32_t first = records - kInFlightWindow + 1;
    std::vector<IndexEntry> own;
    forEachRecord(
        [&](const RecordContext& ctx) {
          own.push_back({idx.keyOf(ctx), ctx.recNo});
        },
        records, first);
    const std::vector<bool> held = idx.holds(own);
    for (std::size_t i = 0; i < own.size(); ++i)
      if (!held[i]) keyless.push_back(own[i].recNo);
  }
  if (damage.empty()) {
    std::size_t cutOff = 0;
    for (auto r : keyless) {
      if (lockedElsewhere(r)) continue;  // appended or changed right now
      if (records - r >= kInFlightWindow || ++cutOff > kCrashLeftovers) {
        damage = "Schl\xFCssel von " + std::to_string(keyless.size()) + " S\xE4tzen fehlen";
        break;
      }
    }
    for (const auto& e : leftovers)
      if (damage.empty() && std::find(keyless.begin(), keyless.end(), e.recNo) != keyless.end() &&
          !lockedElsewhere(e.recNo))
        damage = "Satz " + std::to_string(e.recNo) + " steht unter einem Schl\xFCssel, der nicht seiner ist";
  }
  if (!damage.empty()) throw DamagedIndex(idx.path(), damage);
  for (const auto& e : leftovers) mendLeftover(idx, e);
  for (auto r : keyless) mendKeyless(idx, r);
}

bool Table::lockedElsewhere(std::uint32_t r) {
  if (options_.exclusive || fileLocked_ || locks_.count(r) != 0) return false;
  if (!file_.tryLock(locks::record(r), 1, true)) return true;
  file_.unlock(locks::record(r), 1);
  return false;
}

bool Table::whileRecordHeld(std::uint32_t r, const std::function<void()>& check) {
  if (options_.exclusive || fileLocked_ || locks_.count(r) != 0) {
    check();
    return true;
  }
  if (!file_.tryLock(locks::record(r), 1, true)) return false;
  try {
    check();
  } catch (...) {
    file_.unlock(locks::record(r), 1);
    throw;
  }
  file_.unlock(locks::record(r), 1);
  return true;
}

std::string Table::keyOnDisk(NtxIndex& idx, std::uint32_t r) {
  std::string bytes(header_.recordLength, '\0');
  file_.readAt(recordOffset(r), bytes.data(), bytes.size());
  return idx.keyOf(RecordContext{&header_, bytes, r, settings_->exact});
}

void Table::mendLeftover(NtxIndex& idx, const IndexEntry& e) {
  whileRecordHeld(e.recNo, [&] {
    if (!idx.writable()) return;  // read-only: passed over where it is met
    const std::string own = keyOnDisk(idx, e.recNo);
    if (own != e.key && idx.holds({IndexEntry{own, e.recNo}}).front()) idx.remove(e);
  });
}

void Table::mendKeyless(NtxIndex& idx, std::uint32_t r) {
  whileRecordHeld(r, [&] {
    if (!idx.writable())
      throw DamagedIndex(idx.path(), "Schl\xFCssel von Satz " + std::to_string(r) + " fehlt");
    idx.insert({keyOnDisk(idx, r), r});  // a key that is there already is not put in twice
  });
}

void Table::setOrder(int order) {
  if (order < 0 || order > orderCount())
    throw core::RuntimeFailure("keine Indexreihenfolge " + std::to_string(order));
  flush();
  order_ = order;
  cursorOn_ = false;
}

std::string Table::orderKey(int order) const {
  if (order < 0) order = order_;
  if (order == 0) return {};
  return index(order).expression();
}

std::string Table::indexKey(int order) {
  return index(order).keyOf(context());
}

core::Value Table::keyValue() {
  NtxIndex* idx = activeIndex();
  if (idx == nullptr) return {};
  return idx->keyValueOf(context());
}

std::vector<IndexEntry> Table::allEntries(NtxIndex& idx) {
  std::vector<IndexEntry> out;
  out.reserve(count_);
  forEachRecord([&](const RecordContext& ctx) { out.push_back({idx.keyOf(ctx), ctx.recNo}); });
  return out;
}

void Table::createIndex(const std::filesystem::path& ntxPath, const std::string& keyExpression, bool unique,
                        bool descending) {
  requireWritable("indizieren");
  flush();
  for (std::size_t i = 0; i < indexes_.size(); ++i) {  // an index file being replaced leaves the list first
    std::error_code ec;
    if (std::filesystem::equivalent(indexes_[i]->path(), ntxPath, ec)) {
      indexes_.erase(indexes_.begin() + static_cast<long>(i));
      order_ = 0;
      break;
    }
  }
  cursorOn_ = false;
  Expression expr = Expression::compile(keyExpression, header_);
  const std::string sample = sampleRecord();
  const ExprValue first = expr.evaluate(RecordContext{&header_, sample, 1, settings_->exact});
  NtxIndex::Shape shape;
  if (first.value.isText()) {
    // A text key is as long as the longest of the table's keys (TRIM keys vary); when every
    // one is empty, as long as the key of a record whose text fields are full.
    std::size_t longest = 0;
    forEachRecord([&](const RecordContext& ctx) {
      longest = std::max(longest, expr.evaluate(ctx).value.text().size());
    });
    if (longest == 0) {
      std::string full = blankRecord(header_);
      for (std::size_t i = 0; i < header_.fields.size(); ++i)
        if (header_.fields[i].type == 'C')
          full.replace(header_.offsets[i], static_cast<std::size_t>(header_.fields[i].length),
                       static_cast<std::size_t>(header_.fields[i].length), 'X');
      const ExprValue v = expr.evaluate(RecordContext{&header_, full, 1, settings_->exact});
      longest = v.value.isText() ? v.value.text().size() : 0;
    }
    shape = NtxIndex::shapeOf(ExprValue{core::Value(std::string(std::max<std::size_t>(longest, 1), ' '))});
  } else {
    shape = NtxIndex::shapeOf(first);
  }
  std::vector<IndexEntry> entries;
  entries.reserve(count_);
  forEachRecord([&](const RecordContext& ctx) {
    entries.push_back({NtxIndex::encodeKey(expr.evaluate(ctx), shape), ctx.recNo});
  });
  NtxIndex::create(ntxPath, NtxDefinition{keyExpression, unique, descending}, shape, std::move(entries));
  indexes_.push_back(std::make_unique<NtxIndex>(ntxPath, header_, true, options_.exclusive, sample));
  indexes_.back()->setSafeWrites(options_.safeWrites);
  order_ = orderCount();
}

void Table::reindex() {
  if (!options_.exclusive)
    throw core::RuntimeFailure("Neuindizieren braucht die Tabelle exklusiv: " + path().string());
  requireWritable("neu indizieren");
  flush();
  for (auto& idx : indexes_) idx->rebuild(allEntries(*idx));
  goTop();
}

}  // namespace platform::dbf
