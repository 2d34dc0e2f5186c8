#include "platform/dbf/table.h"

#include <algorithm>
#include <cmath>

#include "core/failure.h"
#include "core/text.h"
#include "platform/dbf/locks.h"

namespace platform::dbf {

namespace {

constexpr std::size_t kReadAheadBytes = 64 * 1024;

// The memo file beside a table: same name, the memo extension, found without regard to case.
std::filesystem::path memoPathFor(const std::filesystem::path& dbf, MemoKind kind, bool mustExist) {
  const std::string ext = kind == MemoKind::Fpt ? ".fpt" : ".dbt";
  std::filesystem::path lowerPath = dbf;
  lowerPath.replace_extension(ext);
  std::filesystem::path upperPath = dbf;
  upperPath.replace_extension(core::upper(ext));
  std::error_code ec;
  if (std::filesystem::exists(lowerPath, ec)) return lowerPath;
  if (std::filesystem::exists(upperPath, ec)) return upperPath;
  const std::string want = core::upper(lowerPath.filename().string());
  auto dir = dbf.parent_path().empty() ? std::filesystem::path(".") : dbf.parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (core::upper(entry.path().filename().string()) == want) return entry.path();
  if (mustExist) throw core::RuntimeFailure("Memodatei fehlt: " + lowerPath.string());
  return core::upper(dbf.extension().string()) == dbf.extension().string() && !dbf.extension().empty()
             ? upperPath
             : lowerPath;
}

}  // namespace

// --- opening and creating ------------------------------------------------------------------

Table::Table(const std::filesystem::path& dbfPath, OpenOptions options)
    : file_(dbfPath,
            (options.readOnly && !options.exclusive) ? OsFile::Mode::ReadOnly : OsFile::Mode::ReadWrite),
      options_(options) {
  setSettings(options.settings);
  locks::claimShareMode(file_, options_.exclusive);
  // Other xBase programs know nothing of the share-mode byte but respect record locks.
  if (options_.exclusive && !file_.tryLock(locks::kFileStart, locks::kFileLength, true))
    throw core::RuntimeFailure("S\xE4tze sind von einem anderen Programm gesperrt: " + dbfPath.string());
  {
    locks::ShortLock lock(file_, !options_.exclusive, false, "Tabellenkopf");
    readHeaderAndCount();
  }
  if (header_.hasMemoFields())
    memo_ = std::make_unique<MemoFile>(memoPathFor(dbfPath, header_.memoKind(), true), header_.memoKind(),
                                       !options_.readOnly, options_.exclusive);
  goTop();
}

Table::~Table() {
  try {
    close();
  } catch (...) {
    // Closing cannot report from a destructor; close() called by the owner does.
  }
}

void Table::create(const std::filesystem::path& dbfPath, const std::vector<FieldInfo>& fields) {
  DbfHeader h = makeHeader(fields);
  OsFile f(dbfPath, OsFile::Mode::Create);
  locks::claimShareMode(f, true);
  f.truncate(0);
  std::string bytes = serializeHeader(h);
  bytes.push_back(kEofMark);
  f.writeAt(0, bytes.data(), bytes.size());
  if (h.hasMemoFields()) MemoFile::createDbt(memoPathFor(dbfPath, MemoKind::Dbt, false));
}

void Table::close() {
  if (!file_.isOpen()) return;
  try {
    flush();
    if (headerDirty_ && !options_.readOnly) {
      locks::ShortLock lock(file_, !options_.exclusive, true, "Tabellenkopf");
      if (!options_.exclusive) count_ = countFromSize();
      writeProlog();
    }
  } catch (...) {
    indexes_.clear();
    memo_.reset();
    file_.close();
    throw;
  }
  indexes_.clear();
  memo_.reset();
  file_.close();  // ends every lock of this table
  locks_.clear();
  fileLocked_ = false;
}

void Table::readHeaderAndCount() {
  const std::uint64_t size = file_.size();
  std::string prolog(kPrologSize, '\0');
  prolog.resize(file_.readSome(0, prolog.data(), kPrologSize));
  std::uint16_t headerLength = headerLengthOf(prolog, size);
  std::string bytes(headerLength, '\0');
  file_.readAt(0, bytes.data(), headerLength);
  header_ = parseHeader(bytes, size);
  if (!options_.exclusive) {
    count_ = countFromSize();
    return;
  }
  // A crash between writing a record and writing the header leaves the record beyond the
  // header's count: it counts, so that the next append does not overwrite it.
  count_ = std::max(header_.recordCount, countFromSize());
  headerDirty_ = count_ != header_.recordCount && !options_.readOnly;
}

// The whole records in the file, up to the first one whose flag byte is the end mark.
std::uint32_t Table::countFromSize() {
  const std::uint64_t size = file_.size();
  if (size == sizeCounted_) return countOfSize_;
  if (size < header_.headerLength) return 0;
  const std::size_t len = header_.recordLength;
  std::uint64_t n = std::min<std::uint64_t>((size - header_.headerLength) / len, 0xFFFFFFFEULL);
  char flag = 0;
  if (n > 0) file_.readAt(recordOffset(static_cast<std::uint32_t>(n)), &flag, 1);
  if (n == 0 || flag != kEofMark) {
    sizeCounted_ = size;  // the size tells the count until it changes
    countOfSize_ = static_cast<std::uint32_t>(n);
    return countOfSize_;
  }
  // Padding after the last record: the records before it, read back from the end in blocks.
  // (Not kept with the size: an append into the padding leaves the size as it is.)
  std::string block;
  const std::size_t perBlock = std::max<std::size_t>(1, kReadAheadBytes / len);
  while (n > 0) {
    const std::size_t records = static_cast<std::size_t>(std::min<std::uint64_t>(n, perBlock));
    const auto first = static_cast<std::uint32_t>(n - records + 1);
    block.assign(records * len, '\0');
    file_.readAt(recordOffset(first), block.data(), block.size());
    std::size_t k = records;
    while (k > 0 && block[(k - 1) * len] == kEofMark) --k;
    if (k > 0) return first - 1 + static_cast<std::uint32_t>(k);
    n -= records;
  }
  return 0;
}

namespace {
std::function<void()>& countObserver() {
  static std::function<void()> observer;
  return observer;
}
}  // namespace

void Table::setCountObserver(std::function<void()> observer) {
  countObserver() = std::move(observer);
}

std::uint32_t Table::refreshCount() {
  if (options_.exclusive) return count_;
  if (countObserver()) countObserver()();
  locks::ShortLock lock(file_, true, false, "Tabellenkopf");
  count_ = countFromSize();
  dropReadAhead();
  return count_;
}

void Table::dropReadAhead() {
  readAhead_.clear();
  readAheadRecords_ = 1;
}

void Table::reloadIfStale() const {
  if (!stale_) return;
  file_.readAt(recordOffset(recNo_), record_.data(), record_.size());
  original_ = record_;
  stale_ = false;
}

std::uint32_t Table::recCount() {
  return refreshCount();
}

RecordContext Table::context() const {
  reloadIfStale();
  return RecordContext{&header_, record_, recNo_, settings_->exact};
}

void Table::writeProlog() {
  header_.recordCount = count_;
  header_.lastUpdate = core::Date();  // serializeProlog writes today's date for an empty one
  std::string prolog = serializeProlog(header_);
  file_.writeAt(0, prolog.data(), prolog.size());
  headerDirty_ = false;
}

// --- the record buffer ---------------------------------------------------------------------------

void Table::loadRecord(std::uint32_t n, bool walking) {
  if (n < 1 || n > count_)
    throw core::RuntimeFailure("Satz " + std::to_string(n) +
                               " au\xDF"
                               "erhalb der Tabelle");
  const std::size_t len = header_.recordLength;
  // Shared: the block serves one forward walk only, the next record of it; any jump reads the
  // record afresh, so a workstation that only reads sees what others committed meanwhile.
  const bool walkingOn = walking && n == recNo_ + 1 && !eof_;
  if (!options_.exclusive && !walkingOn) dropReadAhead();
  const bool buffered =
      !readAhead_.empty() && n >= readAheadFirst_ && n < readAheadBase_ + readAhead_.size() / len;
  if (buffered) {
    record_.assign(readAhead_, (n - readAheadBase_) * len, len);
  } else if (walkingOn || (options_.exclusive && n == recNo_ + 1 && !eof_)) {
    // Reading on in record order: a block at a time. In shared mode the block starts small
    // and grows while nothing (an unlock, a file lock, a refresh of the count) drops it.
    const std::size_t full = std::max<std::size_t>(1, kReadAheadBytes / len);
    std::size_t records = options_.exclusive ? full : readAheadRecords_;
    if (!options_.exclusive) readAheadRecords_ = std::min(full, readAheadRecords_ * 2);
    records = std::min<std::size_t>(records, count_ - n + 1);
    readAhead_.assign(records * len, '\0');
    std::size_t got = file_.readSome(recordOffset(n), readAhead_.data(), readAhead_.size());
    readAhead_.resize(got / len * len);
    readAheadBase_ = readAheadFirst_ = n;
    if (readAhead_.empty())
      throw core::RuntimeFailure(
          "Tabelle besch\xE4"
          "digt: Satz " +
          std::to_string(n) + " fehlt");
    record_.assign(readAhead_, 0, len);
  } else {
    record_.assign(len, '\0');
    file_.readAt(recordOffset(n), record_.data(), len);
  }
  original_ = record_;
  stale_ = false;
  recNo_ = n;
  eof_ = false;
  dirty_ = false;
  appended_ = false;
}

void Table::loadPhantom() {
  cursorOn_ = false;
  record_ = blankRecord(header_);
  original_ = record_;
  stale_ = false;
  recNo_ = count_ + 1;
  eof_ = true;
  dirty_ = false;
  appended_ = false;
}

// Writes the record buffer with its index keys. Every key is computed before anything is
// written (a key that cannot be evaluated changes nothing). New keys go in before the record is
// written and old keys out after it, so a crash at any point leaves an index with an entry
// more or one less than the table has records, never one entry less and one more that would
// add up: the check at opening finds it. The index updates can be repeated after a failure.
void Table::flush() {
  if (!dirty_ && !appended_) return;
  if (!appended_) {
    writeRecord();
    return;
  }
  try {
    writeRecord();
  } catch (...) {
    withdrawAppend();
    throw;
  }
}

// An append whose writing raised (a full disk) leaves no row, so that a caller who tries again
// does not get two (a value refused before anything is written leaves the record as it was): the new record
// goes again when it is still the last one; when others appended after it, it stays as a deleted blank record
// with its keys, as any deleted record. Whatever fails here gives way to the failure that is being reported.
void Table::withdrawAppend() {
  const std::uint32_t n = recNo_;
  const std::string written = record_;
  appended_ = false;
  dirty_ = false;
  try {
    for (auto& idx : indexes_) {
      try {
        idx->remove({idx->keyOf(RecordContext{&header_, written, n, settings_->exact}), n});
      } catch (const core::RuntimeFailure&) {
        // a key that could not be made was never put in
      }
    }
    locks::ShortLock lock(file_, !options_.exclusive, true, "Tabellenkopf");
    if (!options_.exclusive) count_ = countFromSize();
    if (count_ == n) {
      file_.truncate(recordOffset(n));
      file_.writeAt(recordOffset(n), &kEofMark, 1);
      count_ = n - 1;
      if (options_.exclusive)
        headerDirty_ = true;
      else
        writeProlog();
    } else {
      std::string blank = blankRecord(header_);
      blank[0] = '*';
      file_.writeAt(recordOffset(n), blank.data(), blank.size());
      for (auto& idx : indexes_)
        idx->insert({idx->keyOf(RecordContext{&header_, blank, n, settings_->exact}), n});
    }
  } catch (const std::exception&) {
    // the row may stay behind; the check at the next opening mends its keys
  }
  dropReadAhead();
  if (!options_.exclusive && locks_.erase(n) != 0 && !fileLocked_) {
    try {
      file_.unlock(locks::record(n), 1);
    } catch (const std::exception&) {
      // ends with the file at the latest
    }
  }
  loadPhantom();
}

void Table::writeRecord() {
  if (dirty_) requireWritable("schreiben");
  const RecordContext now = context();
  const RecordContext before{&header_, original_, recNo_, settings_->exact};
  std::vector<std::string> keys, olds;
  for (auto& idx : indexes_) {
    keys.push_back(idx->keyOf(now));
    olds.push_back(appended_ ? std::string() : idx->keyOf(before));
  }
  auto changed = [&](std::size_t i) { return appended_ || olds[i] != keys[i]; };
  if (!appended_)
    for (std::size_t i = 0; i < indexes_.size(); ++i)
      if (changed(i)) indexes_[i]->insert({keys[i], recNo_});
  if (dirty_) {
    file_.writeAt(recordOffset(recNo_), record_.data(), record_.size());
    readAhead_.clear();
    headerDirty_ = true;
  }
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    NtxIndex& idx = *indexes_[i];
    if (!changed(i)) continue;
    if (appended_)
      idx.insert({keys[i], recNo_});
    else
      idx.remove({olds[i], recNo_});
    if (&idx == activeIndex() && cursorOn_ && cursor_.entry.recNo == recNo_) {
      cursor_.entry.key = keys[i];  // the record moved in its order: its path is found again
      cursor_.path.clear();
    }
  }
  original_ = record_;
  dirty_ = false;
  appended_ = false;
}

void Table::requireWritable(const char* what) {
  if (options_.readOnly)
    throw core::RuntimeFailure(std::string("Tabelle ist schreibgesch\xFCtzt (") + what +
                               "): " + path().string());
}

void Table::requireRecordLock(const char* what) {
  if (options_.exclusive || fileLocked_ || locks_.count(recNo_) != 0) return;
  throw core::RuntimeFailure(std::string("Satzsperre fehlt (") + what + "): Satz " + std::to_string(recNo_) +
                             " von " + path().string());
}

bool Table::deleted() const {
  reloadIfStale();
  return !eof_ && !record_.empty() && record_[0] == '*';
}

core::Value Table::get(std::string_view name) {
  int i = fieldIndex(name);
  if (i < 0) throw core::RuntimeFailure("Feld " + std::string(name) + " fehlt in " + path().string());
  return get(i);
}

core::Value Table::get(int i) {
  if (i < 0 || i >= static_cast<int>(header_.fields.size()))
    throw core::RuntimeFailure(
        "Feldnummer au\xDF"
        "erhalb des Bereichs");
  reloadIfStale();
  const auto idx = static_cast<std::size_t>(i);
  const FieldInfo& f = header_.fields[idx];
  std::string_view bytes =
      std::string_view(record_).substr(header_.offsets[idx], static_cast<std::size_t>(f.length));
  if (f.type == 'M') {
    std::uint32_t block = memoBlock(f, bytes);
    return core::Value(core::Memo{memo_ ? memo_->read(block) : std::string()});
  }
  return decodeField(f, bytes);
}

void Table::put(std::string_view name, const core::Value& v) {
  int i = fieldIndex(name);
  if (i < 0) throw core::RuntimeFailure("Feld " + std::string(name) + " fehlt in " + path().string());
  put(i, v);
}

void Table::put(int i, const core::Value& v) {
  if (i < 0 || i >= static_cast<int>(header_.fields.size()))
    throw core::RuntimeFailure(
        "Feldnummer au\xDF"
        "erhalb des Bereichs");
  requireWritable("schreiben");
  if (eof_) throw core::RuntimeFailure("kein aktueller Satz zum Schreiben in " + path().string());
  requireRecordLock("schreiben");
  reloadIfStale();
  const auto idx = static_cast<std::size_t>(i);
  const FieldInfo& f = header_.fields[idx];
  std::string bytes;
  if (f.type == 'M') {
    if (!v.isText())
      throw core::RuntimeFailure("Datentypfehler: Memofeld " + f.name + " erh\xE4lt Typ " + v.typeLetter());
    std::uint32_t old = memoBlock(
        f, std::string_view(record_).substr(header_.offsets[idx], static_cast<std::size_t>(f.length)));
    std::uint32_t block = 0;
    try {
      locks::ShortLock lock(file_, !options_.exclusive, true,
                            "Tabellenkopf");  // guards the memo's free block
      block = memo_->write(old, v.text());
    } catch (...) {
      if (appended_) withdrawAppend();  // a new record whose write failed: see flush()
      throw;
    }
    bytes = memoPointer(f, block);
  } else {
    bytes = encodeField(f, v);
  }
  record_.replace(header_.offsets[idx], bytes.size(), bytes);
  dirty_ = true;
}

void Table::append() {
  requireWritable("anh\xE4ngen");
  flush();
  if (!options_.exclusive) unlockAll();
  std::uint32_t n = 0;
  {
    locks::ShortLock lock(file_, !options_.exclusive, true, "Tabellenkopf");
    if (!options_.exclusive) count_ = countFromSize();
    if (count_ == 0xFFFFFFFFU) throw core::RuntimeFailure("Tabelle voll: " + path().string());
    n = count_ + 1;
    if (!options_.exclusive) {
      if (!file_.tryLock(locks::record(n), 1, true))
        throw core::RuntimeFailure("neuer Satz " + std::to_string(n) +
                                   " ist anderswo gesperrt: " + path().string());
      locks_.insert(n);
    }
    std::string bytes = blankRecord(header_);
    bytes.push_back(kEofMark);
    file_.writeAt(recordOffset(n), bytes.data(), bytes.size());
    dropReadAhead();
    count_ = n;
    // Exclusive mode writes the header once, at the commit or the close: the count is read
    // from the file size again after a crash.
    if (options_.exclusive)
      headerDirty_ = true;
    else
      writeProlog();
  }
  record_ = blankRecord(header_);
  original_ = record_;
  stale_ = false;
  recNo_ = n;
  eof_ = bof_ = false;
  found_ = false;
  cursorOn_ = false;
  dirty_ = false;
  appended_ = true;
}

void Table::markDeleted() {
  requireWritable("l\xF6schen");
  if (eof_) return;
  requireRecordLock("l\xF6schen");
  reloadIfStale();
  record_[0] = '*';
  dirty_ = true;
}

void Table::recall() {
  requireWritable(
      "zur\xFC"
      "ckholen");
  if (eof_) return;
  requireRecordLock(
      "zur\xFC"
      "ckholen");
  reloadIfStale();
  record_[0] = ' ';
  dirty_ = true;
}

void Table::commit() {
  flush();
  if (options_.readOnly) return;
  if (headerDirty_) {
    locks::ShortLock lock(file_, !options_.exclusive, true, "Tabellenkopf");
    if (!options_.exclusive) count_ = countFromSize();
    writeProlog();
  }
  file_.sync();
  if (memo_) memo_->sync();
  for (auto& idx : indexes_) idx->commit();
}

// --- walking -------------------------------------------------------------------------------------

NtxIndex* Table::activeIndex() const {
  return order_ > 0 ? indexes_[static_cast<std::size_t>(order_ - 1)].get() : nullptr;
}

NtxIndex& Table::index(int order) const {
  if (order < 1 || order > orderCount())
    throw core::RuntimeFailure("keine Indexreihenfolge " + std::to_string(order));
  return *indexes_[static_cast<std::size_t>(order - 1)];
}

IndexEntry Table::currentEntry() {
  return IndexEntry{activeIndex()->keyOf(context()), recNo_};
}

// Unless the cursor already stands on the record, it is aimed at the record's key and finds
// its path from there.
void Table::aimCursorAt(std::uint32_t recNo) {
  if (cursorOn_ && cursor_.entry.recNo == recNo) return;
  cursor_.entry = (recNo == recNo_ && !eof_) ? currentEntry() : IndexEntry{};
  cursor_.path.clear();
  cursorOn_ = true;
}

bool Table::visible() {
  if (eof_) return false;
  if (settings_->hideDeleted && record_[0] == '*') return false;
  if (filter_ && !filter_()) return false;
  return true;
}

namespace {
std::uint32_t checkedRecNo(std::uint32_t r, std::uint32_t count, const std::filesystem::path& p) {
  if (r < 1 || r > count) throw DamagedIndex(p, "Satz " + std::to_string(r) + " nicht in der Tabelle");
  return r;
}
}  // namespace

std::optional<std::uint32_t> Table::endOfOrder(bool top) {
  NtxIndex* idx = activeIndex();
  if (idx == nullptr) {
    std::uint32_t n = (top && count_ > 0) ? count_ : refreshCount();
    if (n == 0) return std::nullopt;
    return top ? 1 : n;
  }
  cursorOn_ = top ? idx->first(cursor_) : idx->last(cursor_);
  if (!cursorOn_) return std::nullopt;
  if (cursor_.entry.recNo > count_) refreshCount();
  return checkedRecNo(cursor_.entry.recNo, count_, activeIndex()->path());
}

std::optional<std::uint32_t> Table::stepOrder(std::uint32_t from, bool forward) {
  NtxIndex* idx = activeIndex();
  if (idx == nullptr) {
    if (!forward) return from > 1 ? std::optional<std::uint32_t>(from - 1) : std::nullopt;
    if (from >= count_ && !options_.exclusive) refreshCount();
    return from < count_ ? std::optional<std::uint32_t>(from + 1) : std::nullopt;
  }
  aimCursorAt(from);
  const IndexEntry before = cursor_.entry;
  cursorOn_ = forward ? idx->next(cursor_) : idx->prev(cursor_);
  if (!cursorOn_) return std::nullopt;
  if (cursor_.entry == before)
    throw DamagedIndex(idx->path(), "Satz " + std::to_string(before.recNo) + " doppelt");
  if (cursor_.entry.recNo > count_) refreshCount();
  return checkedRecNo(cursor_.entry.recNo, count_, activeIndex()->path());
}

// Loads records from `start` (or the end of the order) on and returns the first visible one.
// walking: `start` is the next record of a forward walk (the read-ahead block may serve it).
std::optional<std::uint32_t> Table::firstVisible(bool forward, std::optional<std::uint32_t> start,
                                                 bool walking) {
  std::optional<std::uint32_t> r = start ? start : endOfOrder(forward);
  NtxIndex* idx = activeIndex();
  while (r) {
    loadRecord(*r, walking);
    walking = forward;
    if ((idx == nullptr || entryGivesKey(*idx)) && visible()) return r;
    r = stepOrder(*r, forward);
  }
  return std::nullopt;
}

// Whether the record the cursor's entry points to gives the entry's key. Another workstation
// that changes a key puts the new entry in before it writes the record and takes the old one
// out after it: an entry met in between (or read before the change ended) is not the
// record's, and the walk goes on to the next entry, where the record's own entry lies.
// An entry that nobody is changing and that its record does not give is what a killed writer
// left: it is mended as at opening (checkIndex) when the record's own entry is there, and
// otherwise the index is damaged.
bool Table::entryGivesKey(NtxIndex& idx) {
  if (!cursorOn_ || cursor_.entry.recNo != recNo_) return true;
  if (idx.keyOf(context()) == cursor_.entry.key) return true;
  const IndexEntry entry = cursor_.entry;
  bool gives = false;
  whileRecordHeld(entry.recNo, [&] {
    if (!idx.holds({entry}).front()) return;  // taken out meanwhile: the change has ended
    const std::string own = keyOnDisk(idx, entry.recNo);
    if (own == entry.key) {  // the change ended after the record was read
      gives = true;
      return;
    }
    if (idx.unique()) return;  // keys another record holds are left out: nothing to judge by
    if (!idx.holds({IndexEntry{own, entry.recNo}}).front())
      throw DamagedIndex(idx.path(), "Satz " + std::to_string(entry.recNo) +
                                         " steht unter einem Schl\xFCssel, der nicht seiner ist");
    if (idx.writable()) idx.remove(entry);
  });
  if (gives) loadRecord(entry.recNo);
  return gives;
}

void Table::goTop() {
  flush();
  found_ = false;
  if (firstVisible(true, std::nullopt)) {
    eof_ = bof_ = false;
  } else {
    loadPhantom();
    eof_ = bof_ = true;
  }
}

void Table::goBottom() {
  flush();
  found_ = false;
  if (firstVisible(false, std::nullopt)) {
    eof_ = bof_ = false;
  } else {
    loadPhantom();
    eof_ = bof_ = true;
  }
}

void Table::goTo(std::uint32_t n) {
  flush();
  found_ = false;
  if (n > count_) refreshCount();
  bof_ = false;
  cursorOn_ = false;
  if (n >= 1 && n <= count_) {
    loadRecord(n);
  } else {
    loadPhantom();
    bof_ = count_ == 0;
  }
}

long Table::skip(long n) {
  flush();
  found_ = false;
  if (n == 0) {
    if (!eof_) loadRecord(recNo_);
    return 0;
  }
  long moved = 0;
  if (n > 0) {
    bof_ = false;
    if (eof_) return 0;
    while (moved < n) {
      auto next = stepOrder(recNo_, true);
      if (next) next = firstVisible(true, next, true);
      if (!next) {
        loadPhantom();
        break;
      }
      ++moved;
    }
    return moved;
  }
  if (eof_) {  // from past the end, one step back is the last visible record
    if (!firstVisible(false, std::nullopt)) {
      loadPhantom();
      bof_ = true;
      return 0;
    }
    eof_ = false;
    moved = -1;
  }
  bof_ = false;
  while (moved > n) {
    const std::uint32_t here = recNo_;
    auto prev = stepOrder(here, false);
    if (prev) prev = firstVisible(false, prev);
    if (!prev) {
      // Before the first visible record: stay on it and report the beginning.
      auto top = firstVisible(true, std::nullopt);
      if (!top) loadPhantom();
      bof_ = true;
      break;
    }
    --moved;
  }
  return moved;
}

double Table::relPos() {
  flush();
  if (eof_) return 100.0;
  NtxIndex* idx = activeIndex();
  std::uint64_t pos = 0, count = 0;
  if (idx == nullptr) {
    pos = recNo_;
    count = count_;
  } else {
    aimCursorAt(recNo_);
    pos = idx->position(cursor_);
    count = idx->count();
    if (pos == 0) return 0.0;
  }
  if (count <= 1) return 0.0;
  return static_cast<double>(pos - 1) * 100.0 / static_cast<double>(count - 1);
}

void Table::goRelPos(double percent) {
  flush();
  found_ = false;
  bof_ = false;
  if (!(percent >= 0)) percent = 0;  // NaN too
  percent = std::min(percent, 100.0);
  NtxIndex* idx = activeIndex();
  std::optional<std::uint32_t> r;
  if (idx == nullptr) {
    std::uint32_t n = refreshCount();
    if (n > 0) r = 1 + static_cast<std::uint32_t>(std::llround(percent * (n - 1) / 100.0));
  } else {
    std::uint64_t n = idx->count();
    if (n > 0) {
      cursorOn_ = idx->atPosition(
          cursor_,
          1 + static_cast<std::uint64_t>(std::llround(percent * static_cast<double>(n - 1) / 100.0)));
      if (cursorOn_) {
        if (cursor_.entry.recNo > count_) refreshCount();
        r = checkedRecNo(cursor_.entry.recNo, count_, activeIndex()->path());
      }
    }
  }
  if (!r) {
    loadPhantom();
    bof_ = true;
    return;
  }
  std::uint32_t at = *r;
  if (firstVisible(true, at)) {
    eof_ = false;
    return;
  }
  if (firstVisible(false, at)) {
    eof_ = false;
    return;
  }
  loadPhantom();
  bof_ = true;
}

// --- searching -----------------------------------------------------------------------------------

bool Table::seek(const core::Value& key, std::optional<bool> soft) {
  flush();
  NtxIndex* idx = activeIndex();
  if (idx == nullptr) throw core::RuntimeFailure("Suche ohne Hauptindex: " + path().string());
  const bool softSeek = soft.value_or(settings_->softSeek);
  const std::string prefix = idx->seekKey(key);
  bof_ = false;
  found_ = false;
  std::optional<std::uint32_t> r;
  cursorOn_ = idx->seek(cursor_, prefix);
  if (cursorOn_) {
    if (cursor_.entry.recNo > count_) refreshCount();
    r = firstVisible(true, checkedRecNo(cursor_.entry.recNo, count_, activeIndex()->path()));
  }
  if (r) {
    eof_ = false;
    found_ = idx->prefixMatches(IndexEntry{idx->keyOf(context()), recNo_}, prefix);
    if (found_ || softSeek) return found_;
  }
  loadPhantom();
  return false;
}

bool Table::locate(const std::function<bool()>& condition, bool fromCurrent) {
  if (!fromCurrent) goTop();
  flush();
  while (!eof_) {
    if (condition()) {
      found_ = true;
      return true;
    }
    skip(1);
  }
  found_ = false;
  return false;
}

void Table::setFilter(std::function<bool()> condition) {
  filter_ = std::move(condition);
}

void Table::setFilter(const std::string& expression) {
  if (core::isBlank(expression)) {
    filter_ = {};
    return;
  }
  auto e = std::make_shared<Expression>(Expression::compile(expression, header_));
  filter_ = [this, e] {
    ExprValue v = e->evaluate(context());
    if (!v.value.isLogical()) throw core::RuntimeFailure("Filterbedingung ist nicht logisch: " + e->text());
    return v.value.logical();
  };
}

core::Value Table::evaluate(const std::string& expression) {
  return Expression::compile(expression, header_).evaluate(context()).value;
}

// --- reading every record -----------------------------------------------------------------------

void Table::forEachRecord(const std::function<void(const RecordContext&)>& visit,
                          std::optional<std::uint32_t> upTo, std::uint32_t from) {
  const std::uint32_t n = upTo ? *upTo : refreshCount();
  const std::size_t len = header_.recordLength;
  const std::size_t perBlock = std::max<std::size_t>(1, kReadAheadBytes / len);
  std::string block;
  for (std::uint32_t first = std::max<std::uint32_t>(from, 1); first <= n;
       first += static_cast<std::uint32_t>(perBlock)) {
    std::size_t records = std::min<std::size_t>(perBlock, n - first + 1);
    block.assign(records * len, '\0');
    file_.readAt(recordOffset(first), block.data(), block.size());
    for (std::size_t k = 0; k < records; ++k)
      visit(RecordContext{&header_, std::string_view(block).substr(k * len, len),
                          first + static_cast<std::uint32_t>(k), settings_->exact});
  }
}

// --- pack and zap --------------------------------------------------------------------------------

void Table::pack() {
  if (!options_.exclusive)
    throw core::RuntimeFailure("Packen braucht die Tabelle exklusiv: " + path().string());
  requireWritable("packen");
  flush();
  const std::size_t len = header_.recordLength;
  const std::size_t perBlock = std::max<std::size_t>(1, kReadAheadBytes / len);
  std::string block, out;
  std::uint32_t kept = 0;
  // Records only move towards the front, so each block is read before anything overwrites it.
  for (std::uint32_t first = 1; first <= count_; first += static_cast<std::uint32_t>(perBlock)) {
    std::size_t records = std::min<std::size_t>(perBlock, count_ - first + 1);
    block.assign(records * len, '\0');
    file_.readAt(recordOffset(first), block.data(), block.size());
    out.clear();
    for (std::size_t k = 0; k < records; ++k)
      if (block[k * len] != '*') out.append(block, k * len, len);
    if (!out.empty()) file_.writeAt(recordOffset(kept + 1), out.data(), out.size());
    kept += static_cast<std::uint32_t>(out.size() / len);
  }
  readAhead_.clear();
  count_ = kept;
  const std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(kept) * len;
  file_.writeAt(end, &kEofMark, 1);
  file_.truncate(end + 1);
  writeProlog();
  reindex();
}

void Table::zap() {
  if (!options_.exclusive)
    throw core::RuntimeFailure("Leeren braucht die Tabelle exklusiv: " + path().string());
  requireWritable("leeren");
  flush();
  readAhead_.clear();
  count_ = 0;
  file_.writeAt(header_.headerLength, &kEofMark, 1);
  file_.truncate(header_.headerLength + 1ULL);
  writeProlog();
  reindex();
}

// --- locks -------------------------------------------------------------------------------------

bool Table::lockRecord(std::uint32_t n) {
  if (n == 0) n = recNo_;
  if (options_.exclusive || fileLocked_ || locks_.count(n) != 0) return true;
  if (!file_.tryLock(locks::record(n), 1, true)) return false;
  locks_.insert(n);
  // The locked record, and those before it, are read again when they are used.
  if (!readAhead_.empty()) readAheadFirst_ = std::max(readAheadFirst_, n + 1);
  if (n == recNo_ && !eof_ && !dirty_ && !appended_) stale_ = true;  // what others wrote before the lock
  return true;
}

std::unique_ptr<locks::ShortLock> Table::takeAddTurn() {
  return std::make_unique<locks::ShortLock>(file_, !options_.exclusive, true, "Anf\xFCgen", locks::kAddTurn);
}

bool Table::lockFile() {
  if (options_.exclusive || fileLocked_) return true;
  unlockAll();
  if (!file_.tryLock(locks::kFileStart, locks::kFileLength, true)) return false;
  fileLocked_ = true;
  dropReadAhead();
  if (!eof_ && !dirty_ && !appended_) stale_ = true;
  return true;
}

void Table::unlockRecord(std::uint32_t n) {
  if (n == 0) n = recNo_;
  if (n == recNo_) flush();  // the change goes out while the lock still protects it
  if (locks_.erase(n) == 0 || options_.exclusive || fileLocked_) return;
  file_.unlock(locks::record(n), 1);
  dropReadAhead();
}

void Table::unlockAll() {
  flush();
  if (!options_.exclusive && (fileLocked_ || !locks_.empty())) {
    file_.unlock(locks::kFileStart, locks::kFileLength);  // covers every record lock too
    for (auto n : locks_)
      if (locks::record(n) >= locks::kFileStart + locks::kFileLength) file_.unlock(locks::record(n), 1);
    dropReadAhead();
  }
  locks_.clear();
  fileLocked_ = false;
}

bool Table::isLocked(std::uint32_t n) const {
  return options_.exclusive || fileLocked_ || locks_.count(n) != 0;
}

std::vector<std::uint32_t> Table::lockedRecords() const {
  return {locks_.begin(), locks_.end()};
}

}  // namespace platform::dbf
