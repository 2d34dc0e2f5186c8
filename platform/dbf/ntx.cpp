/*
 * Reads, writes and walks Clipper-style NTX B-tree index files. Expression values are encoded into
 * fixed-length byte keys, and create and rebuild build whole files bottom-up in memory. Opened
 * files are read page by page through a cache of decoded pages. Cursor moves, seeks, counts and
 * positions each take the index's short lock and call sync, then descend from root_ along a Path
 * of (page, slot) frames that push checks on the way. A cursor keeps a copy of its entry and the
 * cache stamp, so after any cache drop it is found again from that entry. Page reads look first at
 * an active change's pending pages, then the cache, then the disk.
 */
#include "platform/dbf/ntx.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "core/failure.h"
#include "core/text.h"
#include "platform/dbf/locks.h"
#include "platform/dbf/ntx_detail.h"

namespace platform::dbf {

using namespace ntx_detail;

// The message joins the file's path with the description of the damage, so every damage report
// names the file.
DamagedIndex::DamagedIndex(const std::filesystem::path& index, const std::string& what)
    : core::RuntimeFailure("Index " + index.string() +
                           " besch\xE4"
                           "digt: " +
                           what) {}

int ntxMaxItems(int keyLength) {
  // Example: key length 10 gives 1022 / 20 - 1 = 50, which is even and kept. Key length 8 gives
  // 1022 / 18 - 1 = 55, which is lowered to 54. The 10 per item is the item (key + 8) plus its u16
  // slot in the offset table.
  int m = 1022 / (keyLength + 10) - 1;
  if (m % 2 == 1 && m > 2) --m;
  return m;
}

std::string ntxNumberKey(double value, int length, int decimals) {
  std::string s = formatNumber(value, length, decimals);
  // An empty result from formatNumber is taken as a value too wide for length.decimals; it is
  // refused rather than stored as a wrong key.
  if (s.empty())
    throw core::RuntimeFailure(
        "Numerischer \xDC"
        "berlauf: Indexschl\xFCssel der Breite " +
        std::to_string(length) + "." + std::to_string(decimals) +
        " kann nicht aufnehmen: " + core::str(value, 30, decimals));
  // Example, if formatNumber gives " -5" for width 3: the blank and the '-' become '0' and the
  // digit 5 becomes 0x2C - 5 = 0x27, so the key is "00'" while +5 is "005". Every mapped digit
  // lies below '0', and larger digits map to smaller bytes, so -9 ("00#") sorts before -5.
  bool negative = s.find('-') != std::string::npos;
  for (char& c : s) {
    if (c == ' ' || (negative && c == '-')) {
      c = '0';
    } else if (negative && c >= '0' && c <= '9') {
      c = static_cast<char>(0x2C - (c - '0'));
    }
  }
  return s;
}

// --- keys -----------------------------------------------------------------------------------

char NtxIndex::typeOf(const core::Value& v) {
  // Only these four value kinds can be index keys; anything else raises.
  if (v.isText()) return 'C';
  if (v.isNumber()) return 'N';
  if (v.isDate()) return 'D';
  if (v.isLogical()) return 'L';
  throw core::RuntimeFailure("Indexschl\xFCssel vom Typ " + v.typeLetter());
}

NtxIndex::Shape NtxIndex::shapeOf(const ExprValue& sample) {
  Shape s;
  const auto& v = sample.value;
  // A text key is as long as the sample's text and must lie in 1..kMaxKeyLength.
  if (v.isText()) {
    s.type = 'C';
    s.length = static_cast<int>(v.text().size());
    if (s.length < 1 || s.length > kMaxKeyLength)
      throw core::RuntimeFailure("Indexschl\xFCssel muss 1.." + std::to_string(kMaxKeyLength) +
                                 " Zeichen lang sein, ist " + std::to_string(s.length));
  } else if (v.isNumber()) {
    // A field keeps its width; a computed number gets ten digits before its decimals.
    s.type = 'N';
    // Example: a computed number with 2 decimals gets length 10 + 3 = 13, the point taking one
    // place; with no decimals, length 10. Negative decimals count as 0, and more than 15 are cut
    // to 15.
    s.decimals = std::min(sample.decimals > 0 ? sample.decimals : 0, 15);
    s.length = sample.width > 0 ? sample.width : 10 + (s.decimals > 0 ? s.decimals + 1 : 0);
  } else if (v.isDate()) {
    s.type = 'D';
    s.length = 8;
  } else if (v.isLogical()) {
    s.type = 'L';
    s.length = 1;
  } else {
    throw core::RuntimeFailure("Indexschl\xFCssel vom Typ " + v.typeLetter());
  }
  return s;
}

std::string NtxIndex::encodeKey(const ExprValue& ev, const Shape& shape) {
  const auto& v = ev.value;
  std::string k;
  // A value whose type differs from the shape leaves k empty and reaches the throw below. The
  // check still lets through an empty text for a text key, e.g. a trimmed blank field.
  switch (shape.type) {
    case 'C':
      if (!v.isText()) break;
      k = v.text();
      break;
    case 'N':
      if (!v.isNumber()) break;
      // A number key is returned as ntxNumberKey builds it and skips the resize below.
      return ntxNumberKey(v.number(), shape.length, shape.decimals);
    case 'D':
      if (!v.isDate()) break;
      k = v.date().dtos();
      break;
    case 'L':
      if (!v.isLogical()) break;
      k = v.logical() ? "T" : "F";
      break;
  }
  if (k.empty() && !(shape.type == 'C' && v.isText()))
    throw core::RuntimeFailure(std::string("Indexschl\xFCssel hat nicht den Typ des Index: ") + shape.type);
  // Pads with blanks or cuts to the key length; e.g. 'AB' in a 5-long key becomes 'AB   '.
  k.resize(static_cast<std::size_t>(shape.length), ' ');
  return k;
}

std::string NtxIndex::keyOf(const RecordContext& rec) const {
  // The Shape comes from the fields read at opening, so every record key has the file's length and
  // decimals, not those of the value's own width.
  return encodeKey(expr_.evaluate(rec), Shape{keyType_, keyLength_, keyDecimals_});
}

core::Value NtxIndex::keyValueOf(const RecordContext& rec) const {
  return expr_.evaluate(rec).value;
}

std::string NtxIndex::seekKey(const core::Value& v) const {
  switch (keyType_) {
    case 'C':
      // A text seek key is only cut, never padded, so a shorter value seeks as a prefix of the
      // stored keys.
      if (v.isText()) return v.text().substr(0, static_cast<std::size_t>(keyLength_));
      break;
    case 'N':
      if (v.isNumber()) {
        // A number the key cannot hold is beyond every key: not found, a soft seek stops at the end.
        if (!formatNumber(v.number(), keyLength_, keyDecimals_).empty())
          return ntxNumberKey(v.number(), keyLength_, keyDecimals_);
        // Under a byte compare, a key of all '\0' lies at or below every stored key, and one of
        // all '\xFF' at or above every stored key.
        return std::string(static_cast<std::size_t>(keyLength_), v.number() < 0 ? '\0' : '\xFF');
      }
      break;
    case 'D':
      if (v.isDate()) return v.date().dtos();
      break;
    case 'L':
      if (v.isLogical()) return v.logical() ? "T" : "F";
      break;
  }
  // Reached by a seek value whose type is not the key's type.
  throw core::RuntimeFailure("Suchwert vom Typ " + v.typeLetter() + " in einem Index vom Typ " + keyType_);
}

// Keys compare as raw Windows-1252 bytes, so that Ä, Ö and Ü sort after Z. The indexes of
// the other xBase programs on the same files are in this order; a collation here would make
// our seeks miss in their files and theirs in ours. Keep it.
int NtxIndex::compareKeys(std::string_view a, std::string_view b) const {
  // Example: 'AB' against 'ABC' has equal common bytes, so the shorter sorts first (-1); a
  // descending index turns that into 1.
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c == 0) c = a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  return descending_ ? -c : c;
}

int NtxIndex::compareEntries(const IndexEntry& a, const IndexEntry& b) const {
  int c = compareKeys(a.key, b.key);
  if (c != 0) return c;
  // Equal keys fall back to record number, which is not reversed for a descending index, the same
  // as sortEntries.
  return a.recNo < b.recNo ? -1 : (a.recNo > b.recNo ? 1 : 0);
}

bool NtxIndex::prefixMatches(const IndexEntry& e, std::string_view prefix) const {
  // A key shorter than the prefix never matches; the compare is plain bytes and ignores the
  // descending flag.
  return e.key.size() >= prefix.size() && std::memcmp(e.key.data(), prefix.data(), prefix.size()) == 0;
}

// --- creating ----------------------------------------------------------------------------------

namespace {

struct Built {
  std::vector<IndexEntry> entries;
  std::vector<std::uint32_t> children;
};

// The whole file: header page, then the pages level by level from the leaves up, each level's
// keys spread evenly so that every page but a lone root holds at least half a page.
std::string buildImage(const NtxDefinition& def, const NtxIndex::Shape& shape,
                       std::vector<IndexEntry> entries, std::uint32_t version) {
  // Checked here because create takes its Shape from the caller, not from a file.
  if (shape.length < 1 || shape.length > kMaxKeyLength)
    throw core::RuntimeFailure(
        "Indexschl\xFCssell\xE4nge au\xDF"
        "erhalb des Bereichs");
  if (def.expression.size() > 255) throw core::RuntimeFailure("Indexausdruck l\xE4nger als 255 Zeichen");
  // itemSize is child (u32), record (u32) and key. base is where items start, after the u16 count
  // and maxItems + 1 u16 offsets. Example: key length 10 with 50 items gives itemSize 18 and base
  // 104.
  const int maxItems = ntxMaxItems(shape.length);
  const std::size_t itemSize = static_cast<std::size_t>(shape.length) + 8;
  const std::size_t base = 2 + 2 * static_cast<std::size_t>(maxItems + 1);

  // The first 1024 bytes are the header page, filled in after the tree so that it can name the
  // root.
  std::string image(kNtxPage, '\0');
  auto encodePage = [&](const std::vector<IndexEntry>& es, const std::uint32_t* kids) {
    std::size_t at = image.size();
    image.resize(at + kNtxPage, '\0');
    char* p = image.data() + at;
    put16(p, static_cast<std::uint32_t>(es.size()));
    // Every slot of the offset table is written, used or not, pointing at items in plain order.
    for (int i = 0; i <= maxItems; ++i) put16(p + 2 + 2 * i, static_cast<std::uint32_t>(base + i * itemSize));
    // Writes es.size() + 1 items; the last holds only the right-most child. On branch levels, kids
    // holds one more child than es has keys.
    for (std::size_t i = 0; i <= es.size(); ++i) {
      char* item = p + base + i * itemSize;
      put32(item, kids ? kids[i] : 0);
      if (i < es.size()) {
        put32(item + 4, es[i].recNo);
        std::memcpy(item + 8, es[i].key.data(),
                    std::min(es[i].key.size(), static_cast<std::size_t>(shape.length)));
      }
    }
    // The page's offset is the image's length before the append, so the first tree page lies at
    // 1024.
    return static_cast<std::uint32_t>(at);
  };

  std::vector<IndexEntry> seps = std::move(entries);
  std::vector<std::uint32_t> kids;  // empty on the leaf level
  std::uint32_t root = 0;
  for (;;) {
    const std::size_t n = seps.size();
    // pages = ceil((n + 1) / (maxItems + 1)), since one key between neighbouring pages moves up a
    // level. Example: maxItems 50 and n = 120 give 3 pages and inPages 118, split 40, 39, 39. The
    // two keys between them form the next level, a root with three children.
    const std::size_t pages = std::max<std::size_t>(1, (n + 1 + maxItems) / (maxItems + 1));
    const std::size_t inPages = n - (pages - 1);
    std::vector<IndexEntry> upSeps;
    std::vector<std::uint32_t> upKids;
    std::size_t pos = 0, kidPos = 0;
    for (std::size_t p = 0; p < pages; ++p) {
      // The first inPages % pages pages take one key more, so page sizes differ by at most one.
      std::size_t cnt = inPages / pages + (p < inPages % pages ? 1 : 0);
      std::vector<IndexEntry> es(seps.begin() + static_cast<long>(pos),
                                 seps.begin() + static_cast<long>(pos + cnt));
      upKids.push_back(encodePage(es, kids.empty() ? nullptr : kids.data() + kidPos));
      pos += cnt;
      // A page with cnt keys uses cnt + 1 children of the level below; the separator between pages
      // uses none.
      kidPos += cnt + 1;
      // The key after each page but the last becomes a separator one level up; pos skips it at
      // this level.
      if (p + 1 < pages) upSeps.push_back(std::move(seps[pos++]));
    }
    // A level of one page is the root; with no entries at all it is an empty leaf.
    if (pages == 1) {
      root = upKids.front();
      break;
    }
    seps = std::move(upSeps);
    kids = std::move(upKids);
  }

  char* h = image.data();
  // Header fields as ntx.h lays them out; the free chain starts empty, since every page is in use.
  put16(h, 6);
  put16(h + 2, version & 0xFFFF);
  put16(h + kVersionHighAt, version >> 16);
  put32(h + 4, root);
  put32(h + 8, 0);
  put16(h + 12, static_cast<std::uint32_t>(itemSize));
  put16(h + 14, static_cast<std::uint32_t>(shape.length));
  put16(h + 16, static_cast<std::uint32_t>(shape.decimals));
  put16(h + 18, static_cast<std::uint32_t>(maxItems));
  put16(h + 20, static_cast<std::uint32_t>(maxItems / 2));
  // The expression is at most 255 bytes and the page is zeroed, so a NUL follows it within the
  // 256-byte field.
  std::memcpy(h + 22, def.expression.data(), def.expression.size());
  h[278] = def.unique ? 1 : 0;
  h[280] = def.descending ? 1 : 0;
  return image;
}

void sortEntries(std::vector<IndexEntry>& entries, bool unique, bool descending) {
  // std::string::compare orders chars through char_traits<char>, as unsigned char, so this sort
  // agrees with compareKeys.
  auto cmpKey = [descending](const std::string& a, const std::string& b) {
    int c = a.compare(b);  // bytes as unsigned char, as memcmp
    return descending ? -c : c;
  };
  std::sort(entries.begin(), entries.end(), [&](const IndexEntry& a, const IndexEntry& b) {
    int c = cmpKey(a.key, b.key);
    return c != 0 ? c < 0 : a.recNo < b.recNo;
  });
  // After the sort, equal keys are adjacent and in record order, so a unique index keeps the
  // lowest record number of each key.
  if (unique)
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const IndexEntry& a, const IndexEntry& b) { return a.key == b.key; }),
                  entries.end());
}

}  // namespace

void NtxIndex::create(const std::filesystem::path& path, const NtxDefinition& def, const Shape& shape,
                      std::vector<IndexEntry> entries) {
  // buildImage relies on this order to place separators between pages.
  sortEntries(entries, def.unique, def.descending);
  std::string image = buildImage(def, shape, std::move(entries), 1);
  OsFile f(path, OsFile::Mode::Create);
  // Claimed in exclusive share mode before the file is truncated and written; the truncate drops
  // the tail of any longer earlier file.
  locks::claimShareMode(f, true);
  f.truncate(0);
  f.writeAt(0, image.data(), image.size());
}

void NtxIndex::rebuild(std::vector<IndexEntry> entries) {
  // The whole file is rewritten in place, which is allowed only without other sharers.
  if (shared_) throw core::RuntimeFailure("Neuaufbau eines Index braucht ihn exklusiv: " + path().string());
  sortEntries(entries, unique_, descending_);
  NtxDefinition def{expr_.text(), unique_, descending_};
  std::string image =
      buildImage(def, Shape{keyType_, keyLength_, keyDecimals_}, std::move(entries), version_ + 1);
  file_.truncate(0);
  file_.writeAt(0, image.data(), image.size());
  // Cached pages, counts and cursor stamps refer to the old tree. readHeader(false) then takes the
  // new root, free head, size and version, and checks the shape is unchanged.
  dropCaches();
  readHeader(false);
}

// --- opening --------------------------------------------------------------------------------

NtxIndex::Layout NtxIndex::readLayout(const std::filesystem::path& path) {
  OsFile f(path, OsFile::Mode::ReadOnly);
  char h[kNtxPage];
  // Fewer bytes than a page means there is no whole header.
  if (f.readSome(0, h, kNtxPage) != kNtxPage) throw DamagedIndex(path, "Datei zu kurz");
  Layout l;
  l.keyLength = u16(h + 14);
  l.keyDecimals = u16(h + 16);
  std::size_t exprLen = 0;
  while (exprLen < 256 && h[22 + exprLen] != '\0') ++exprLen;
  // Only the signature's low byte is checked. The decimals must be fewer than the key length, and
  // the expression must be non-empty and NUL-terminated within its 256 bytes.
  if ((u16(h) & 0xFF) != 6 || l.keyLength < 1 || l.keyLength > kMaxKeyLength ||
      l.keyDecimals >= l.keyLength || exprLen == 0 || exprLen == 256)
    throw DamagedIndex(path, "der Kopf nennt keinen Schl\xFCssel");
  l.definition = NtxDefinition{std::string(h + 22, exprLen), h[278] != 0, h[280] != 0};
  return l;
}

NtxIndex::NtxIndex(const std::filesystem::path& path, const DbfHeader& table, bool writable, bool exclusive,
                   std::string_view sample)
    : file_(path, writable ? OsFile::Mode::ReadWrite : OsFile::Mode::ReadOnly), shared_(!exclusive) {
  locks::claimShareMode(file_, exclusive);
  // Held while the header, expression and tree are read, so the opening reads one state of the
  // file.
  locks::ShortLock lock(file_, shared_, false, "Index");
  // full: key length, decimals and page capacity come from this header; later reads only check
  // them.
  readHeader(true);
  char buf[kNtxPage];
  file_.readAt(0, buf, kNtxPage);
  std::size_t exprLen = 0;
  while (exprLen < 256 && buf[22 + exprLen] != '\0') ++exprLen;
  expr_ = Expression::compile(std::string_view(buf + 22, exprLen), table);
  unique_ = buf[278] != 0;
  descending_ = buf[280] != 0;
  // The type from the key's value; an empty text (TRIM of a blank field) is a text key all the
  // same, its length is the file's.
  const std::string blank = blankRecord(table);
  // Only a sample as long as a record is used; a sample whose evaluation raises is dropped and the
  // blank record decides. Example: TRIM(NAME) on a blank record gives an empty text, which typeOf
  // still calls 'C'.
  if (sample.size() == blank.size()) {
    try {
      keyType_ = typeOf(expr_.evaluate(RecordContext{&table, sample, 1, false}).value);
    } catch (const core::RuntimeFailure&) {
      sample = {};
    }
  }
  if (sample.size() != blank.size())
    keyType_ = typeOf(expr_.evaluate(RecordContext{&table, blank, 0, false}).value);
  if (keyType_ == 'D' && keyLength_ != 8) throw DamagedIndex(this->path(), "Datumsschl\xFCssel nicht 8 lang");
  verifyTree();
}

NtxIndex::~NtxIndex() {
  try {
    // Runs only when a header write is pending and the file was opened for writing.
    if (headerDirty_ && file_.writable()) writeHeader(root_, free_);
  } catch (...) {
    // The tree is whole without it; only the version counter stays behind.
  }
}

void NtxIndex::commit() {
  if (!file_.writable()) return;
  // Without a pending header this only syncs; a read-only index returns at once.
  if (headerDirty_) writeHeader(root_, free_);
  file_.sync();
}

void NtxIndex::readHeader(bool full) {
  // fileSize_ bounds every later offset check, so it is taken again on each header read.
  fileSize_ = file_.size();
  if (fileSize_ < kNtxPage) throw DamagedIndex(path(), "Datei zu kurz");
  char h[kNtxPage];
  file_.readAt(0, h, sizeof h);
  auto damaged = [&](const std::string& what) { throw DamagedIndex(path(), what); };
  if ((u16(h) & 0xFF) != 6) damaged("keine Indexkennung");
  const int keyLength = u16(h + 14);
  const int maxItems = u16(h + 18);
  if (full) {
    keyLength_ = keyLength;
    keyDecimals_ = u16(h + 16);
    maxItems_ = maxItems;
    if (keyLength_ < 1 || keyLength_ > kMaxKeyLength)
      damaged(
          "Schl\xFCssell\xE4nge au\xDF"
          "erhalb des Bereichs");
    if (u16(h + 12) != keyLength_ + 8)
      damaged(
          "Eintragsgr\xF6\xDF"
          "e passt nicht zur Schl\xFCssell\xE4nge");
    // The count, maxItems + 1 offsets and maxItems + 1 items must fit the page. Example: key
    // length 10 with 50 items needs 2 + 51 * 20 = 1022 bytes.
    if (maxItems_ < 2 || 2 + (maxItems_ + 1) * (keyLength_ + 10) > static_cast<int>(kNtxPage))
      damaged("Eintr\xE4ge passen nicht auf eine Seite");
    if (keyDecimals_ >= keyLength_)
      damaged(
          "Schl\xFCsseldezimalen au\xDF"
          "erhalb des Bereichs");
    int half = u16(h + 20);
    // Example: 50 items with a header half of 25 gives 25. A half of 0 gives 1, and a half above
    // maxItems / 2 is cut to it.
    minItems_ = std::max(1, std::min(half, maxItems_ / 2));
  } else if (keyLength != keyLength_ || maxItems != maxItems_) {
    damaged(
        "der Index wurde w\xE4hrend des \xD6"
        "ffnens in anderer Form neu aufgebaut");
  }
  version_ = u16(h + 2) | static_cast<std::uint32_t>(u16(h + kVersionHighAt)) << 16;
  root_ = diskRoot_ = u32(h + 4);
  free_ = diskFree_ = u32(h + 8);
  checkOffset(root_, "Wurzelseite");
  // A free head rejected earlier stays rejected on every later read of the same header.
  if (free_ != 0 && free_ == badFreeHead_) free_ = 0;
  // Same rule as checkOffset, but a bad free head is dropped quietly instead of raising.
  if (free_ != 0 && (free_ < kNtxPage || free_ % kNtxPage != 0 || free_ + kNtxPage > fileSize_)) {
    badFreeHead_ = free_;  // a chain that leaves the file is not used
    free_ = 0;
  }
}

void NtxIndex::writeHeader(std::uint32_t root, std::uint32_t free) {
  char h[12];
  // The bump on every write lets sync in other processes see that the file changed.
  ++version_;
  put16(h, 6);
  put16(h + 2, version_ & 0xFFFF);
  put32(h + 4, root);
  put32(h + 8, free);
  // Only signature, low version, root and free are written; the key description is left as it is.
  file_.writeAt(0, h, sizeof h);
  // Example: version 0x0000FFFF becomes 0x00010000, whose low half is 0, so the high half 1 is
  // written too; otherwise the high half on disk already matches.
  if ((version_ & 0xFFFF) == 0) {  // the counter's high half, where other programs do not look
    char high[2];
    put16(high, version_ >> 16);
    file_.writeAt(kVersionHighAt, high, sizeof high);
  }
  // sync compares against these to notice another writer.
  diskRoot_ = root;
  diskFree_ = free;
  headerDirty_ = false;
}

// Follows the free chain (at most one step per page of the file); a chain that reaches a page
// of the tree, a page that is not free, or itself again is not used at all.
void NtxIndex::walkFreeChain(const std::unordered_set<std::uint32_t>& treePages) {
  if (free_ == 0) return;
  std::unordered_set<std::uint32_t> seen;
  // A chain with more steps than the file has pages must loop.
  const std::uint64_t pages = fileSize_ / kNtxPage;
  bool ok = true;
  for (std::uint32_t at = free_; at != 0 && ok;) {
    if (seen.size() >= pages || !seen.insert(at).second || treePages.count(at) != 0 || at < kNtxPage ||
        at % kNtxPage != 0 || at + kNtxPage > fileSize_) {
      ok = false;
      break;
    }
    char buf[kNtxPage];
    file_.readAt(at, buf, kNtxPage);
    // A free page has key count 0, and its first offset slot points to item 0. That item's child
    // field links to the next free page; 0 ends the chain.
    const std::size_t o = u16(buf + 2);
    if (u16(buf) != 0 || o < 2 || o + 4 > kNtxPage) {
      ok = false;
      break;
    }
    at = u32(buf + o);
  }
  // Any fault discards the whole chain, not only its bad tail, and badFreeHead_ keeps readHeader
  // from taking it again.
  if (!ok) {
    badFreeHead_ = free_;
    free_ = 0;
  }
}

void NtxIndex::dropCaches() {
  // Bumping stamp_ makes every cursor find its path again from its entry on its next move; the
  // next descent learns leafDepth_ again.
  cache_.clear();
  counts_.clear();
  ++stamp_;
  leafDepth_ = -1;
}

void NtxIndex::sync(bool forWrite) {
  (void)forWrite;
  // The cache is dropped whole once it grows past kCachePages.
  if (cache_.size() > kCachePages) dropCaches();
  // In exclusive mode no other process writes, so the cached pages stay valid.
  if (!shared_) return;
  // The counter of a header write wraps; root, free chain and size tell a change it hides.
  const std::uint32_t version = version_, root = diskRoot_, free = diskFree_;
  const std::uint64_t size = fileSize_;
  readHeader(false);
  if (version_ != version || diskRoot_ != root || diskFree_ != free || fileSize_ != size) dropCaches();
}

void NtxIndex::checkOffset(std::uint32_t offset, const char* what) const {
  // Offset 0 is the header. A page offset must be a multiple of 1024, with the whole page inside
  // the file; e.g. in a 3072-byte file only 1024 and 2048 pass.
  if (offset < kNtxPage || offset % kNtxPage != 0 || offset + kNtxPage > fileSize_)
    throw DamagedIndex(path(), std::string(what) +
                                   " au\xDF"
                                   "erhalb der Datei");
}

// Walks a small tree whole at opening (each page once, leaves at one depth, the free chain
// clear of it). A larger one is checked page by page where it is read (each page's keys in
// order and within the keys above it, its leaves at one depth, a free page taken only when it
// is one), so that opening costs the same at every size.
void NtxIndex::verifyTree() {
  // Files of more than kOpenWalkPages pages are left to the checks in push and decode.
  if (fileSize_ / kNtxPage > kOpenWalkPages) return;
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::pair<std::uint32_t, int>> todo{{root_, 0}};
  int leafDepth = -1;
  while (!todo.empty()) {
    auto [pg, depth] = todo.back();
    todo.pop_back();
    if (depth > kMaxDepth) throw DamagedIndex(path(), "Baum zu tief");
    // A page reached twice means a shared subtree or a cycle.
    if (!seen.insert(pg).second) throw DamagedIndex(path(), "eine Seite wird zweimal erreicht");
    const Page& p = page(pg);
    if (p.leaf()) {
      if (leafDepth < 0) leafDepth = depth;
      if (leafDepth != depth) throw DamagedIndex(path(), "Bl\xE4tter in verschiedener Tiefe");
    } else {
      for (auto c : p.children) todo.emplace_back(c, depth + 1);
    }
  }
  // The set of tree pages lets walkFreeChain reject a chain that runs into the tree.
  walkFreeChain(seen);
}

// --- pages ----------------------------------------------------------------------------------

NtxIndex::Page NtxIndex::decode(std::uint32_t offset, const char* b) const {
  auto damaged = [&](const std::string& what) {
    throw DamagedIndex(path(), "Seite " + std::to_string(offset) + ": " + what);
  };
  const std::size_t count = u16(b);
  if (count > static_cast<std::size_t>(maxItems_)) damaged("enth\xE4lt zu viele Schl\xFCssel");
  const std::size_t itemSize = static_cast<std::size_t>(keyLength_) + 8;
  Page p;
  p.entries.resize(count);
  p.children.resize(count + 1);
  for (std::size_t i = 0; i <= count; ++i) {
    // Items are read through the offset table, not by position, so a page whose offsets were
    // reordered decodes by key order.
    std::size_t o = u16(b + 2 + 2 * i);
    if (o < 2 || o + itemSize > kNtxPage)
      damaged(
          "hat einen Eintrag au\xDF"
          "erhalb der Seite");
    p.children[i] = u32(b + o);
    if (i < count) {
      p.entries[i].recNo = u32(b + o + 4);
      // Keys are taken at the file's key length; trailing blanks stay part of the key.
      p.entries[i].key.assign(b + o + 8, static_cast<std::size_t>(keyLength_));
    }
  }
  for (std::size_t i = 1; i < count; ++i)
    if (compareKeys(p.entries[i - 1].key, p.entries[i].key) > 0) damaged("Schl\xFCssel nicht in Reihenfolge");
  // A page is a leaf when its first child is 0. Every other child must agree, and each non-zero
  // child must be a page within the file.
  const bool leaf = p.children[0] == 0;
  for (auto c : p.children) {
    if ((c == 0) != leaf) damaged("mischt Blatt- und Zweigeintr\xE4ge");
    if (c != 0) checkOffset(c, "Unterseite");
  }
  return p;
}

std::string NtxIndex::encode(const Page& p) const {
  std::string out(kNtxPage, '\0');
  char* b = out.data();
  const std::size_t itemSize = static_cast<std::size_t>(keyLength_) + 8;
  // Writes items in plain order with an identity offset table, so a page read with reordered
  // offsets is written back in order.
  const std::size_t base = 2 + 2 * static_cast<std::size_t>(maxItems_ + 1);
  put16(b, static_cast<std::uint32_t>(p.entries.size()));
  for (int i = 0; i <= maxItems_; ++i) put16(b + 2 + 2 * i, static_cast<std::uint32_t>(base + i * itemSize));
  for (std::size_t i = 0; i < p.children.size(); ++i) {
    char* item = b + base + i * itemSize;
    put32(item, p.children[i]);
    if (i < p.entries.size()) {
      put32(item + 4, p.entries[i].recNo);
      std::memcpy(item + 8, p.entries[i].key.data(),
                  std::min(p.entries[i].key.size(), static_cast<std::size_t>(keyLength_)));
    }
  }
  return out;
}

const NtxIndex::Page& NtxIndex::page(std::uint32_t offset) {
  // During a change, its pending contents come first, so the change reads its own pages before
  // anything reaches the disk.
  if (change_.active) {
    auto pending = change_.pages.find(offset);
    if (pending != change_.pages.end()) return pending->second;
  }
  auto it = cache_.find(offset);
  if (it != cache_.end()) return it->second;
  checkOffset(offset, "Seite");
  char buf[kNtxPage];
  file_.readAt(offset, buf, kNtxPage);
  // decode raises DamagedIndex before anything is cached, so only checked pages enter the cache.
  return cache_.emplace(offset, decode(offset, buf)).first->second;
}

void NtxIndex::store(std::uint32_t offset, const Page& p) {
  // The page must fit and must have one child more than it has keys.
  if (p.entries.size() > static_cast<std::size_t>(maxItems_) || p.children.size() != p.entries.size() + 1)
    throw core::RuntimeFailure(
        "Indexseite \xFC"
        "bergelaufen in " +
        path().string());
  if (change_.active) {
    // Buffered in change_.pages, where page() looks first.
    change_.pages[offset] = p;
    return;
  }
  std::string bytes = encode(p);
  // Outside a change the page is written at once, and the cache gets the same contents.
  file_.writeAt(offset, bytes.data(), bytes.size());
  cache_[offset] = p;
}

// --- walking ----------------------------------------------------------------------------------

// Every step down checks the page it reaches: no cycle, its keys within the keys of the pages
// above that bound it, and a leaf at the depth of the other leaves. A tree whose keys are out
// of order would answer seeks wrongly; it is a damaged file.
void NtxIndex::push(Path& path, std::uint32_t pg, int idx) {
  auto damaged = [&](const char* what) { throw DamagedIndex(this->path(), what); };
  if (path.size() >= static_cast<std::size_t>(kMaxDepth)) damaged("Baum zu tief");
  // A page already on the path means a cycle.
  for (const auto& f : path)
    if (f.page == pg) damaged("Seitenkreis");
  const Page& p = page(pg);
  if (!p.entries.empty()) {
    for (const auto& f : path) {  // the separators around the child each page above leads to
      const Page& above = page(f.page);
      const auto i = static_cast<std::size_t>(f.idx);
      // The child at slot i lies between the parent's entries i - 1 and i: its first key may not
      // be below entry i - 1, nor its last key above entry i. Slot 0 has no lower bound, and the
      // last slot has no upper one.
      if (i > 0 && i <= above.entries.size() &&
          compareKeys(p.entries.front().key, above.entries[i - 1].key) < 0)
        damaged("Schl\xFCssel nicht in Reihenfolge");
      if (i < above.entries.size() && compareKeys(p.entries.back().key, above.entries[i].key) > 0)
        damaged("Schl\xFCssel nicht in Reihenfolge");
    }
  }
  // Leaf depth is not checked during a change, whose pages are in flux. Otherwise the first leaf
  // reached fixes leafDepth_ for later descents.
  if (p.leaf() && !change_.active) {
    const int depth = static_cast<int>(path.size());
    if (leafDepth_ < 0) leafDepth_ = depth;
    if (leafDepth_ != depth) damaged("Bl\xE4tter in verschiedener Tiefe");
  }
  path.push_back({pg, idx});
}

bool NtxIndex::settle(Path& path) {
  while (!path.empty()) {
    // A frame whose slot still names an entry of its page is the next entry in order. Example: a
    // descent that ends past a leaf's last key pops that leaf. It then lands on the parent's slot
    // for the child, which is the separator right of that leaf.
    if (path.back().idx < static_cast<int>(page(path.back().page).entries.size())) return true;
    path.pop_back();
  }
  return false;
}

bool NtxIndex::descendLeftmost(Path& path, std::uint32_t pg) {
  for (;;) {
    // Each level is entered at slot 0; an empty leaf goes to settle like any other.
    push(path, pg, 0);
    const Page& p = page(pg);
    if (p.leaf()) return settle(path);
    pg = p.children.front();
  }
}

bool NtxIndex::descendRightmost(Path& path, std::uint32_t pg) {
  for (;;) {
    const Page& p = page(pg);
    const int n = static_cast<int>(p.entries.size());
    if (p.leaf()) {
      if (n > 0) {
        push(path, pg, n - 1);
        return true;
      }
      // An empty leaf: the entry before it is the parent's item left of this child.
      return climbToPrevious(path);
    }
    // A branch is entered at slot n, its right-most child; that frame stands for the child, not
    // for an entry.
    push(path, pg, n);
    pg = p.children.back();
  }
}

bool NtxIndex::climbToPrevious(Path& path) {
  while (!path.empty()) {
    // A frame at slot i > 0 moves to entry i - 1, the separator left of child i; at slot 0 nothing
    // is left of it on its page, so the climb goes up.
    if (path.back().idx > 0) {
      --path.back().idx;
      return true;
    }
    path.pop_back();
  }
  return false;
}

bool NtxIndex::advance(Path& path) {
  Frame& f = path.back();
  const Page& p = page(f.page);
  // On a branch the cursor stands on entry idx, and the next entry is the leftmost one of child
  // idx + 1.
  if (!p.leaf()) {
    ++f.idx;
    return descendLeftmost(path, p.children[static_cast<std::size_t>(f.idx)]);
  }
  ++f.idx;
  return settle(path);
}

bool NtxIndex::retreat(Path& path) {
  Frame& f = path.back();
  const Page& p = page(f.page);
  // On a branch the cursor stands on entry idx, whose predecessor is the rightmost entry of child
  // idx.
  if (!p.leaf()) return descendRightmost(path, p.children[static_cast<std::size_t>(f.idx)]);
  if (f.idx > 0) {
    --f.idx;
    return true;
  }
  // From a leaf's first key, the predecessor is the nearest separator left of it on the path
  // above.
  path.pop_back();
  return climbToPrevious(path);
}

const IndexEntry& NtxIndex::at(const Path& path) {
  return page(path.back().page).entries[static_cast<std::size_t>(path.back().idx)];
}

bool NtxIndex::findPath(Path& path, const IndexEntry& e) {
  // Ordering by key, then record number, finds the entry in one descent when equal keys are stored
  // in record order.
  if (lowerPath(path, [&](const IndexEntry& x) { return compareEntries(x, e) < 0; }) && at(path) == e)
    return true;
  // Equal keys that another program stored out of record order: look through all of them.
  bool ok = lowerPath(path, [&](const IndexEntry& x) { return compareKeys(x.key, e.key) < 0; });
  // Walks the run of equal keys until the record number matches or the run ends; this may read
  // every entry with that key.
  while (ok && compareKeys(at(path).key, e.key) == 0) {
    if (at(path).recNo == e.recNo) return true;
    ok = advance(path);
  }
  return false;
}

bool NtxIndex::take(Cursor& c, bool ok) {
  if (!ok) {
    c.path.clear();
    return false;
  }
  // The cursor keeps a copy of its entry and the stamp of the pages its path was found in.
  c.entry = at(c.path);
  c.stamp = stamp_;
  return true;
}

// Finds the cursor's path again after the index changed. When its entry is gone, the path
// goes to the nearest entry beyond it in the walking direction (landedBeyond).
bool NtxIndex::relocate(Cursor& c, bool forward, bool& landedBeyond) {
  landedBeyond = false;
  // Same stamp: no cache drop since the path was taken, so it still holds.
  if (c.stamp == stamp_ && !c.path.empty()) return true;
  if (findPath(c.path, c.entry)) {
    c.stamp = stamp_;
    return true;
  }
  landedBeyond = true;
  // Forward: the first entry above the vanished one, which is already the next entry, so next()
  // does not advance again.
  if (forward) return lowerPath(c.path, [&](const IndexEntry& x) { return compareEntries(x, c.entry) <= 0; });
  // Backward: the first entry not below the vanished one, then one step back to the last entry
  // below it.
  if (lowerPath(c.path, [&](const IndexEntry& x) { return compareEntries(x, c.entry) < 0; }))
    return retreat(c.path);
  // When no entry is at or above the lost one, its nearest predecessor is the last entry.
  c.path.clear();
  return descendRightmost(c.path, root_);
}

bool NtxIndex::first(Cursor& c) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  c.path.clear();
  // An empty tree, a root leaf with no keys, makes settle fail, and take clears the path.
  return take(c, descendLeftmost(c.path, root_));
}

bool NtxIndex::last(Cursor& c) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  c.path.clear();
  return take(c, descendRightmost(c.path, root_));
}

bool NtxIndex::next(Cursor& c) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  bool beyond = false;
  if (!relocate(c, true, beyond)) return take(c, false);
  // The entry relocate landed on is already the next one; advancing would skip it.
  if (beyond) return take(c, true);
  return take(c, advance(c.path));
}

bool NtxIndex::prev(Cursor& c) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  bool beyond = false;
  if (!relocate(c, false, beyond)) return take(c, false);
  if (beyond) return take(c, true);
  return take(c, retreat(c.path));
}

bool NtxIndex::seek(Cursor& c, std::string_view prefix) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  auto below = [&](const IndexEntry& x) {
    // Only the key's first prefix.size() bytes are compared. Example with prefix 'SM': 'SAND' is
    // below, 'SMALL' and 'SMITH' are not. The seek stops on the first key starting with SM or, if
    // none, the first key above.
    return compareKeys(std::string_view(x.key).substr(0, prefix.size()), prefix) < 0;
  };
  return take(c, lowerPath(c.path, below));
}

// --- counting ---------------------------------------------------------------------------------

std::uint64_t NtxIndex::subtreeCount(std::uint32_t pg, int depth) {
  // A child field of 0, as in a leaf, is an empty subtree.
  if (pg == 0) return 0;
  if (depth > kMaxDepth) throw DamagedIndex(path(), "Baum zu tief");
  auto it = counts_.find(pg);
  // Counts are kept per page until dropCaches.
  if (it != counts_.end()) return it->second;
  std::uint64_t n = page(pg).entries.size();
  std::vector<std::uint32_t> kids = page(pg).children;
  for (auto c : kids) n += subtreeCount(c, depth + 1);
  counts_[pg] = n;
  return n;
}

std::uint64_t NtxIndex::count() {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  return subtreeCount(root_, 0);
}

std::vector<bool> NtxIndex::holds(const std::vector<IndexEntry>& entries) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  std::vector<bool> out;
  out.reserve(entries.size());
  Path path;
  // Each lookup starts from the root again; lowerPath clears the shared path.
  for (const auto& e : entries) out.push_back(findPath(path, e));
  return out;
}

void NtxIndex::withEntries(const std::function<void(const std::vector<IndexEntry>&)>& check) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  std::vector<IndexEntry> entries;
  // Entries are gathered page by page as everyPage visits them, not in index order.
  everyPage([&](const Page& p) {
    entries.insert(entries.end(), p.entries.begin(), p.entries.end());
    return true;
  });
  check(entries);
}

bool NtxIndex::everyPage(const std::function<bool(const Page&)>& visit) {
  std::vector<std::pair<std::uint32_t, int>> todo{{root_, 0}};
  std::uint64_t pages = 0;
  while (!todo.empty()) {
    auto [pg, depth] = todo.back();
    todo.pop_back();
    // A walk that visits more pages than the file holds must repeat pages.
    if (depth > kMaxDepth || ++pages > fileSize_ / kNtxPage)
      throw DamagedIndex(path(), "Baum zu tief oder im Kreis");
    const Page& p = page(pg);
    if (!visit(p)) return false;
    if (!p.leaf())
      for (auto c : p.children) todo.emplace_back(c, depth + 1);
  }
  return true;
}

std::uint64_t NtxIndex::position(Cursor& c) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  bool beyond = false;
  // An entry no longer in the index answers 0.
  if (!relocate(c, true, beyond) || beyond) return 0;
  const Path& path = c.path;
  std::uint64_t before = 0;
  // Counts entries before the cursor's: for each frame, the subtrees of the children left of its
  // slot plus each one's separator. The last frame also adds its own slot's subtree. Example: a
  // root entry M between leaves A (3 keys) and B (4 keys); for B's second key this gives 4 + 1 =
  // 5, so position 6.
  for (std::size_t k = 0; k < path.size(); ++k) {
    const std::vector<std::uint32_t> kids = page(path[k].page).children;
    const auto idx = static_cast<std::size_t>(path[k].idx);
    for (std::size_t c = 0; c < idx; ++c) before += subtreeCount(kids[c], 0) + 1;
    if (k + 1 == path.size()) before += subtreeCount(kids[idx], 0);
  }
  return before + 1;
}

bool NtxIndex::atPosition(Cursor& cur, std::uint64_t pos) {
  locks::ShortLock lock(file_, shared_, false, "Index");
  sync(false);
  cur.path.clear();
  // Position 0, and any position past the count, has no entry.
  if (pos == 0 || pos > subtreeCount(root_, 0)) return take(cur, false);
  std::uint32_t pg = root_;
  for (int depth = 0; depth <= kMaxDepth; ++depth) {
    const Page p = page(pg);
    bool down = false;
    // A position within a child's subtree descends into it; otherwise that subtree's count is
    // subtracted, and position 1 after it is the entry after that child. Example with the tree
    // above: position 4 passes A's 3 keys, leaving 1, and lands on M.
    for (std::size_t c = 0; c < p.children.size(); ++c) {
      std::uint64_t s = subtreeCount(p.children[c], 0);
      if (pos <= s) {
        push(cur.path, pg, static_cast<int>(c));
        pg = p.children[c];
        down = true;
        break;
      }
      pos -= s;
      if (c < p.entries.size()) {
        if (pos == 1) {
          push(cur.path, pg, static_cast<int>(c));
          return take(cur, true);
        }
        --pos;
      }
    }
    if (!down) break;
  }
  // Reached when the subtree counts do not add up to the position, or the descent passes
  // kMaxDepth.
  throw DamagedIndex(path(), "Schl\xFCsselzahlen gehen nicht auf");
}

}  // namespace platform::dbf
