// dir_upd.sha: the publisher's statement of what an offer holds, written by zovsign beside
// dir_upd.txt and signed together with it. One line per offered file as the manifest names it
// (column 1), and one per part of a split program file as the server holds it
// ("zov.exeD\part.001"):
//
//   name TAB size in bytes TAB SHA-256 in hex CR LF
//
// A file counts as the publisher's only when its bytes give the size and digest of its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr const char* kDigestsFile = "dir_upd.sha";

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
  bool operator==(const FileDigest&) const = default;
};

class OfferDigests {
 public:
  // The list in a file's bytes, or nothing when a line is not of the form above, a digest is
  // not 64 hex digits, or a name comes twice (without regard to case); badLine then receives
  // the line's number, counted from 1.
  static std::optional<OfferDigests> parse(std::string_view text, std::size_t* badLine = nullptr);

  // False when the name is there already (without regard to case) or is no name for a line.
  bool add(const std::string& name, const FileDigest& digest);
  // The line of a name, found without regard to case as the file layer finds names.
  const FileDigest* find(std::string_view name) const;
  const std::vector<std::pair<std::string, FileDigest>>& rows() const { return rows_; }
  // The file's bytes, lines in the order they were added.
  std::string text() const;

 private:
  std::vector<std::pair<std::string, FileDigest>> rows_;
  std::map<std::string, std::size_t> byUpperName_;
};

// The name of part n of a split program file in dir_upd.sha: "zov.exe" -> "zov.exeD\part.001".
std::string splitPartName(const std::string& manifestName, int part);

}  // namespace app
