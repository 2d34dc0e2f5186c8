// What lets a staging download go on where it stopped: beside its partial file
// ("~zov~<name>.part", platform/http/staged_file.h) a small state file ("….part.txt") says which
// resource was under way (the file, or a part of a split file), which version of it the server
// had (its ETag, else its Last-Modified), and where its bytes begin in the partial file. The
// next attempt asks for the rest only (Range with If-Range); an answer that is not the rest of
// the same version starts the resource again from its beginning.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct PartialState {
  std::string url;          // the resource under way
  std::string validator;    // its ETag or Last-Modified; "" when the server gave none
  std::uint64_t start = 0;  // where its bytes begin in the partial file
  std::string header;       // a split file's length header, once read whole
};

class PartialDownload {
 public:
  explicit PartialDownload(const std::filesystem::path& partialFile);
  const std::optional<PartialState>& state() const { return state_; }
  void save(const PartialState& state);
  void forget();  // the state file goes (the download is whole, or starts anew)

 private:
  std::filesystem::path statePath_;
  std::optional<PartialState> state_;
};

// A partial download's files in a staging directory, which a new fill keeps.
bool isPartialDownloadName(std::string_view fileName);

// The validator an answer names its version by, as If-Range takes it: a strong ETag, else
// Last-Modified; "" when there is none (a weak ETag cannot be used for ranges).
std::string validatorOf(std::string_view etag, std::string_view lastModified);
// The first byte of a 206 answer's Content-Range ("bytes 100-199/200"), or nothing.
std::optional<std::uint64_t> rangeStart(std::string_view contentRange);

// A dropped connection or a stall of the staging download is tried again this many times, the
// first after firstPause, each further one after twice the pause before. HTTP error statuses
// are answers, never tried again.
struct RetryPolicy {
  int retries = 3;
  std::chrono::milliseconds firstPause{1000};
};
void setRetryPolicy(RetryPolicy policy);
RetryPolicy retryPolicy();

}  // namespace net
