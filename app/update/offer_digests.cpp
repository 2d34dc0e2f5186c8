/*
 * Reads, builds and writes the dir_upd.sha list. parse walks the text line by line, checks the
 * three columns and hands each line to add. add keeps the rows in file order in rows_ and an index
 * by upper-case name in byUpperName_. find goes through that index, and text writes the rows back
 * in the same form.
 */
#include "app/update/offer_digests.h"

#include <cstdio>

#include "core/text.h"

namespace app {

namespace {

bool isDigest(std::string_view s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// Up to 20 decimal digits that fit 64 bits.
std::optional<std::uint64_t> sizeOf(std::string_view s) {
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying so the value never wraps. For 18446744073709551616 the last step
    // has value 1844674407370955161, which is above (UINT64_MAX - 6) / 10 = 1844674407370955160,
    // so the size is refused. A final 5 passes and gives UINT64_MAX.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A name that a manifest row can hold: not empty, no control characters, no blanks around it.
bool isName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

std::optional<OfferDigests> OfferDigests::parse(std::string_view text, std::size_t* badLine) {
  OfferDigests digests;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find("\r\n");
    // The last line may go without its line break; a line break of another kind is no line's end.
    const std::string_view line = text.substr(0, end);
    // Empty text gives an empty list. A final CR LF empties the text and adds no line. A bare CR
    // or LF stays inside the line, where the name, size or digest check refuses it. An empty line
    // between others has no tab and is refused.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    // Exactly two tabs: name, size and digest, with no further tab after the digest.
    const bool threeColumns =
        tab2 != std::string_view::npos && line.find('\t', tab2 + 1) == std::string_view::npos;
    const auto size = threeColumns ? sizeOf(line.substr(tab1 + 1, tab2 - tab1 - 1)) : std::nullopt;
    const std::string_view digest = threeColumns ? line.substr(tab2 + 1) : std::string_view();
    if (!size || !isDigest(digest) ||
        !digests.add(std::string(line.substr(0, tab1)), {*size, core::lower(digest)})) {
      if (badLine) *badLine = number;
      return std::nullopt;
    }
  }
  return digests;
}

bool OfferDigests::add(const std::string& name, const FileDigest& digest) {
  // The index entry is made with rows_.size() as the new row's position before the row is
  // appended. A bad or duplicate name returns before rows_ changes, so the two containers stay in
  // step.
  if (!isName(name) || !byUpperName_.emplace(core::upper(name), rows_.size()).second) return false;
  rows_.emplace_back(name, digest);
  return true;
}

const FileDigest* OfferDigests::find(std::string_view name) const {
  auto it = byUpperName_.find(core::upper(name));
  // The pointer points into rows_ and holds only until the next add, which may grow the vector.
  return it == byUpperName_.end() ? nullptr : &rows_[it->second].second;
}

std::string OfferDigests::text() const {
  std::string out;
  for (const auto& [name, digest] : rows_)
    out += name + "\t" + std::to_string(digest.size) + "\t" + digest.sha256 + "\r\n";
  return out;
}

std::string splitPartName(const std::string& manifestName, int part) {
  char number[8];
  // At least three digits: part 7 gives 007, part 1000 gives 1000.
  std::snprintf(number, sizeof number, "%03d", part);
  return manifestName + "D\\part." + number;
}

}  // namespace app
