// Changing an .ntx index: inserting and removing entries, splitting and merging pages, and
// writing each change in the order that keeps a whole tree on disk (see ntx.h).
#include <algorithm>
#include <cstring>

#include "core/failure.h"
#include "platform/dbf/locks.h"
#include "platform/dbf/ntx.h"
#include "platform/dbf/ntx_detail.h"

namespace platform::dbf {

using namespace ntx_detail;

void NtxIndex::insert(const IndexEntry& e) {
  if (!file_.writable()) throw core::RuntimeFailure("Index ist schreibgesch\xFCtzt: " + path().string());
  locks::ShortLock lock(file_, shared_, true, "Index");
  sync(true);
  change([&] { insertLocked(e); });
}

// Runs one change of the tree: its pages are collected and written by commitChange(); a
// failure before that leaves the file and the state as they were.
template <class Op>
void NtxIndex::change(Op&& op) {
  change_ = Change{};
  change_.active = true;
  change_.root = root_;
  change_.free = free_;
  change_.fileSize = fileSize_;
  try {
    op();
  } catch (...) {
    root_ = change_.root;
    free_ = change_.free;
    fileSize_ = change_.fileSize;
    change_ = Change{};
    counts_.clear();
    ++stamp_;
    throw;
  }
  try {
    commitChange();
  } catch (...) {
    change_ = Change{};
    dropCaches();
    readHeader(false);  // the file holds the old tree or the new one; take what it says
    throw;
  }
  change_ = Change{};
  counts_.clear();
  ++stamp_;
  leafDepth_ = -1;  // a root split or merge moves every leaf
}

// The write order that keeps a whole tree on disk at every moment:
//   1. the header, when the change took pages from the free chain (the chain must not list a
//      page that the tree is about to use);
//   2. every page that is new or moved, to places nothing points to yet;
//   3. the switch: the one old page nearest the root that changed, in place, or the header
//      when the root changed;
//   4. the old pages to the free chain, then the header with the chain's new head.
void NtxIndex::commitChange() {
  Change& ch = change_;
  if (ch.pages.empty() && ch.freed.empty() && root_ == ch.root) return;
  const std::set<std::uint32_t> freed(ch.freed.begin(), ch.freed.end());
  auto isOld = [&](std::uint32_t at) { return ch.fresh.count(at) == 0 && freed.count(at) == 0; };
  auto holder = [&](std::uint32_t child) -> Page* {
    for (auto& [at, pg] : ch.pages) {
      if (freed.count(at) != 0) continue;
      for (auto c : pg.children)
        if (c == child) return &pg;
    }
    return nullptr;
  };
  auto depthOf = [&](std::uint32_t at) {
    for (std::size_t i = 0; i < ch.path.size(); ++i)
      if (ch.path[i].page == at) return static_cast<int>(i);
    return -1;
  };
  const bool rootMoved = root_ != ch.root;

  // Which old page is rewritten in place: the one that nothing else of the change points to.
  // Where there are several, their parents join the change until one is left.
  std::set<std::uint32_t> inPlace;
  for (int round = 0; !rootMoved; ++round) {
    std::vector<std::uint32_t> tops;
    for (auto& [at, pg] : ch.pages)
      if (isOld(at) && holder(at) == nullptr) tops.push_back(at);
    if (tops.size() <= 1) {
      inPlace.insert(tops.begin(), tops.end());
      break;
    }
    int shallowest = 1 << 30;
    for (auto t : tops) shallowest = std::min(shallowest, std::max(depthOf(t), 0));
    bool grew = false;
    for (auto t : tops) {
      const int d = depthOf(t);
      if (d > shallowest && d >= 1 && round < kMaxDepth) {
        const std::uint32_t parent = ch.path[static_cast<std::size_t>(d - 1)].page;
        if (ch.pages.count(parent) == 0) {
          Page copy = page(parent);
          ch.pages.emplace(parent, std::move(copy));
        }
        grew = true;
      }
    }
    if (!grew) {  // a tree of another shape: these pages are written in place
      inPlace.insert(tops.begin(), tops.end());
      break;
    }
  }

  // Every other old page moves to a new place; its parent (or the root) points there.
  std::map<std::uint32_t, std::uint32_t> moved;
  for (auto& [at, pg] : ch.pages)
    if (isOld(at) && inPlace.count(at) == 0) moved.emplace(at, 0);
  for (auto& [from, to] : moved) to = allocate();
  for (auto& [from, to] : moved) {
    if (Page* h = holder(from))
      for (auto& c : h->children)
        if (c == from) c = to;
    if (root_ == from) root_ = to;
  }

  auto write = [&](std::uint32_t at, const Page& p) {
    if (p.entries.size() > static_cast<std::size_t>(maxItems_) || p.children.size() != p.entries.size() + 1)
      throw core::RuntimeFailure(
          "Indexseite \xFC"
          "bergelaufen in " +
          path().string());
    std::string bytes = encode(p);
    file_.writeAt(at, bytes.data(), bytes.size());
  };
  // Safe writing: the disk may write in any order what it was not made to write in order, so
  // each step goes to the disk before the next one rests on it.
  auto barrier = [&] {
    if (safeWrites_) file_.sync();
  };
  if (free_ != ch.free) {
    writeHeader(diskRoot_, free_);
    barrier();
  }
  for (auto& [at, pg] : ch.pages)
    if (ch.fresh.count(at) != 0 && freed.count(at) == 0) write(at, pg);
  for (auto& [from, to] : moved) write(to, ch.pages.at(from));
  if (!ch.fresh.empty()) barrier();
  for (auto at : inPlace) write(at, ch.pages.at(at));
  if (root_ != diskRoot_) writeHeader(root_, free_);

  std::vector<std::uint32_t> giveUp = ch.freed;
  for (auto& [from, to] : moved) giveUp.push_back(from);
  if (!giveUp.empty()) barrier();
  for (auto at : giveUp) {
    writeFreePage(at, free_);
    free_ = at;
  }
  if (free_ != diskFree_ || (shared_ && diskRoot_ == root_ && giveUp.empty()))
    writeHeader(root_, free_);  // shared: the version tells the others to drop their pages
  else if (!shared_)
    headerDirty_ = true;

  for (auto at : giveUp) cache_.erase(at);
  for (auto& [at, pg] : ch.pages) {
    if (freed.count(at) != 0 || moved.count(at) != 0) continue;
    cache_[at] = pg;
  }
  for (auto& [from, to] : moved) cache_[to] = ch.pages.at(from);
}

void NtxIndex::insertLocked(const IndexEntry& e) {
  Path path;
  // An entry that is there already: a write repeated after a failure.
  if (lowerPath(path, [&](const IndexEntry& x) { return compareEntries(x, e) < 0; }) && at(path) == e) return;
  path.clear();
  if (unique_ && lowerPath(path, [&](const IndexEntry& x) { return compareKeys(x.key, e.key) < 0; }) &&
      compareKeys(at(path).key, e.key) == 0)
    return;
  path.clear();
  std::uint32_t pg = root_;
  for (;;) {
    const Page& p = page(pg);
    auto it = std::partition_point(p.entries.begin(), p.entries.end(),
                                   [&](const IndexEntry& x) { return compareEntries(x, e) <= 0; });
    int i = static_cast<int>(it - p.entries.begin());
    push(path, pg, i);
    if (p.leaf()) break;
    pg = p.children[static_cast<std::size_t>(i)];
  }
  Page cur = page(path.back().page);
  cur.entries.insert(cur.entries.begin() + path.back().idx, e);
  cur.children.push_back(0);
  for (std::size_t level = path.size() - 1;; --level) {
    if (cur.entries.size() <= static_cast<std::size_t>(maxItems_)) {
      store(path[level].page, cur);
      change_.path = path;
      return;
    }
    const auto mid = static_cast<std::size_t>(maxItems_ / 2);
    Page left, right;
    left.entries.assign(cur.entries.begin(), cur.entries.begin() + static_cast<long>(mid));
    left.children.assign(cur.children.begin(), cur.children.begin() + static_cast<long>(mid) + 1);
    IndexEntry median = cur.entries[mid];
    right.entries.assign(cur.entries.begin() + static_cast<long>(mid) + 1, cur.entries.end());
    right.children.assign(cur.children.begin() + static_cast<long>(mid) + 1, cur.children.end());
    std::uint32_t rightAt = allocate();
    store(path[level].page, left);
    store(rightAt, right);
    if (level == 0) {
      Page top;
      top.entries.push_back(std::move(median));
      top.children = {path[0].page, rightAt};
      std::uint32_t topAt = allocate();
      store(topAt, top);
      root_ = topAt;
      change_.path = path;
      return;
    }
    cur = page(path[level - 1].page);
    auto j = static_cast<std::size_t>(path[level - 1].idx);
    cur.entries.insert(cur.entries.begin() + static_cast<long>(j), std::move(median));
    cur.children.insert(cur.children.begin() + static_cast<long>(j) + 1, rightAt);
  }
}

bool NtxIndex::remove(const IndexEntry& e) {
  if (!file_.writable()) throw core::RuntimeFailure("Index ist schreibgesch\xFCtzt: " + path().string());
  locks::ShortLock lock(file_, shared_, true, "Index");
  sync(true);
  bool removed = false;
  change([&] { removed = removeLocked(e); });
  return removed;
}

bool NtxIndex::removeLocked(const IndexEntry& e) {
  Path path;
  if (!findPath(path, e)) {
    // Not where its key says: removed already (a write repeated after a failure), or the tree
    // holds it out of order, which leaves it in the index for good: that is a damaged file.
    if (heldAnywhere(e))
      throw DamagedIndex(this->path(),
                         "Schl\xFCssel von Satz " + std::to_string(e.recNo) + " nicht in Reihenfolge");
    return false;
  }
  const Frame f = path.back();
  Page p = page(f.page);
  if (p.leaf()) {
    p.entries.erase(p.entries.begin() + f.idx);
    p.children.pop_back();
    store(f.page, p);
  } else {
    // An entry of a branch page gives way to its predecessor, the last key of its left subtree.
    std::uint32_t pg = p.children[static_cast<std::size_t>(f.idx)];
    for (;;) {
      const Page& q = page(pg);
      const int n = static_cast<int>(q.entries.size());
      if (q.leaf()) {
        if (n == 0) throw DamagedIndex(this->path(), "leeres Blatt");
        push(path, pg, n - 1);
        break;
      }
      push(path, pg, n);
      pg = q.children.back();
    }
    Page leaf = page(path.back().page);
    p.entries[static_cast<std::size_t>(f.idx)] = leaf.entries.back();
    leaf.entries.pop_back();
    leaf.children.pop_back();
    store(f.page, p);
    store(path.back().page, leaf);
  }
  change_.path = path;
  rebalance(path);
  return true;
}

bool NtxIndex::heldAnywhere(const IndexEntry& e) {
  return !everyPage(
      [&](const Page& p) { return std::find(p.entries.begin(), p.entries.end(), e) == p.entries.end(); });
}

void NtxIndex::rebalance(Path& path) {
  for (std::size_t level = path.size() - 1; level > 0; --level) {
    const std::uint32_t pAt = path[level].page;
    Page p = page(pAt);
    if (static_cast<int>(p.entries.size()) >= minItems_) return;
    const std::uint32_t qAt = path[level - 1].page;
    Page q = page(qAt);
    auto j = static_cast<std::size_t>(path[level - 1].idx);
    if (j >= q.children.size() || q.children[j] != pAt) {
      auto it = std::find(q.children.begin(), q.children.end(), pAt);
      if (it == q.children.end()) throw DamagedIndex(this->path(), "Verweis auf die Oberseite fehlt");
      j = static_cast<std::size_t>(it - q.children.begin());
    }
    if (j > 0) {
      const std::uint32_t lAt = q.children[j - 1];
      Page l = page(lAt);
      if (static_cast<int>(l.entries.size()) > minItems_) {  // borrow through the parent from the left
        p.entries.insert(p.entries.begin(), q.entries[j - 1]);
        p.children.insert(p.children.begin(), l.children.back());
        q.entries[j - 1] = l.entries.back();
        l.entries.pop_back();
        l.children.pop_back();
        store(lAt, l);
        store(pAt, p);
        store(qAt, q);
        return;
      }
    }
    if (j < q.entries.size()) {
      const std::uint32_t rAt = q.children[j + 1];
      Page r = page(rAt);
      if (static_cast<int>(r.entries.size()) > minItems_) {  // borrow through the parent from the right
        p.entries.push_back(q.entries[j]);
        p.children.push_back(r.children.front());
        q.entries[j] = r.entries.front();
        r.entries.erase(r.entries.begin());
        r.children.erase(r.children.begin());
        store(rAt, r);
        store(pAt, p);
        store(qAt, q);
        return;
      }
    }
    if (j > 0) {  // merge into the left sibling
      const std::uint32_t lAt = q.children[j - 1];
      Page l = page(lAt);
      l.entries.push_back(q.entries[j - 1]);
      l.entries.insert(l.entries.end(), p.entries.begin(), p.entries.end());
      l.children.insert(l.children.end(), p.children.begin(), p.children.end());
      q.entries.erase(q.entries.begin() + static_cast<long>(j) - 1);
      q.children.erase(q.children.begin() + static_cast<long>(j));
      store(lAt, l);
      store(qAt, q);
      release(pAt);
    } else if (!q.entries.empty()) {  // merge the right sibling into this page
      const std::uint32_t rAt = q.children[1];
      Page r = page(rAt);
      p.entries.push_back(q.entries[0]);
      p.entries.insert(p.entries.end(), r.entries.begin(), r.entries.end());
      p.children.insert(p.children.end(), r.children.begin(), r.children.end());
      q.entries.erase(q.entries.begin());
      q.children.erase(q.children.begin() + 1);
      store(pAt, p);
      store(qAt, q);
      release(rAt);
    } else {
      return;  // a parent without keys (another program's tree): nothing to merge with
    }
  }
  const Page& top = page(root_);
  if (top.entries.empty() && !top.leaf()) {
    std::uint32_t old = root_;
    root_ = top.children.front();
    release(old);
  }
}

// --- pages of a change ---------------------------------------------------------------------------

// A page for the change in the making: the head of the free chain when it is a free page that
// neither the tree nor the change uses, else a new one at the end of the file.
std::uint32_t NtxIndex::allocate() {
  if (free_ != 0) {
    std::uint32_t got = free_;
    bool usable = got >= kNtxPage && got % kNtxPage == 0 && got + kNtxPage <= fileSize_ && got != root_ &&
                  change_.pages.count(got) == 0 && change_.fresh.count(got) == 0 &&
                  std::none_of(change_.path.begin(), change_.path.end(),
                               [got](const Frame& f) { return f.page == got; });
    std::uint32_t next = 0;
    if (usable) {
      char buf[kNtxPage];
      file_.readAt(got, buf, kNtxPage);
      const std::size_t o = u16(buf + 2);
      usable = u16(buf) == 0 && o >= 2 && o + 4 <= kNtxPage;
      if (usable) next = u32(buf + o);
      usable = usable && next != got;
    }
    if (usable) {
      free_ = next;
      cache_.erase(got);
      change_.fresh.insert(got);
      return got;
    }
    badFreeHead_ = diskFree_;  // not a free page: the chain is not used any more
    free_ = 0;
  }
  std::uint64_t at = (fileSize_ + kNtxPage - 1) / kNtxPage * kNtxPage;
  if (at + kNtxPage > 0xFFFFFFFFULL) throw core::RuntimeFailure("Indexdatei voll: " + path().string());
  fileSize_ = at + kNtxPage;
  change_.fresh.insert(static_cast<std::uint32_t>(at));
  return static_cast<std::uint32_t>(at);
}

void NtxIndex::release(std::uint32_t offset) {
  change_.freed.push_back(offset);  // given to the free chain once nothing points to it
}

void NtxIndex::writeFreePage(std::uint32_t offset, std::uint32_t next) {
  Page p;
  p.children.push_back(next);  // item 0's child field carries the free chain
  std::string bytes = encode(p);
  file_.writeAt(offset, bytes.data(), bytes.size());
  cache_.erase(offset);
}

}  // namespace platform::dbf
