#include "net/partial_download.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/text.h"

namespace net {

namespace {

std::atomic<int> gRetries{3};
std::atomic<long long> gFirstPauseMs{1000};

bool isDigits(std::string_view s) {
  return !s.empty() && s.size() < 20 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

PartialDownload::PartialDownload(const std::filesystem::path& partialFile) : statePath_(partialFile) {
  statePath_ += ".txt";
  std::ifstream in(statePath_, std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PartialState s;
  int fields = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "url") s.url = value, ++fields;
    if (key == "validator") s.validator = value, ++fields;
    if (key == "start" && isDigits(value)) s.start = std::stoull(value), ++fields;
    if (key == "header") s.header = value, ++fields;
  }
  // A state file that is not whole (cut off, written by hand) names nothing to go on from.
  if (fields == 4 && !s.url.empty()) state_ = s;
}

void PartialDownload::save(const PartialState& state) {
  state_ = state;
  std::ofstream out(statePath_, std::ios::binary | std::ios::trunc);
  out << "url=" << state.url << "\nvalidator=" << state.validator << "\nstart=" << state.start
      << "\nheader=" << state.header << "\n";
}

void PartialDownload::forget() {
  state_.reset();
  std::error_code ec;
  std::filesystem::remove(statePath_, ec);
}

bool isPartialDownloadName(std::string_view fileName) {
  const std::string name = core::lower(fileName);
  return core::startsWith(name, "~zov~") &&
         (core::endsWith(name, ".part") || core::endsWith(name, ".part.txt"));
}

std::string validatorOf(std::string_view etag, std::string_view lastModified) {
  const std::string e = core::alltrim(etag);
  if (e.size() >= 2 && e.front() == '"' && e.back() == '"' && e.find_first_of("\r\n") == std::string::npos)
    return e;
  const std::string m = core::alltrim(lastModified);
  if (m.find_first_of("\r\n") != std::string::npos) return {};
  return m;
}

std::optional<std::uint64_t> rangeStart(std::string_view contentRange) {
  const std::string r = core::lower(core::alltrim(contentRange));
  if (!core::startsWith(r, "bytes ")) return std::nullopt;
  const std::size_t dash = r.find('-', 6);
  if (dash == std::string::npos) return std::nullopt;
  const std::string first = r.substr(6, dash - 6);
  if (!isDigits(first)) return std::nullopt;
  return std::stoull(first);
}

void setRetryPolicy(RetryPolicy policy) {
  gRetries = policy.retries;
  gFirstPauseMs = policy.firstPause.count();
}

RetryPolicy retryPolicy() {
  return {gRetries.load(), std::chrono::milliseconds(gFirstPauseMs.load())};
}

}  // namespace net
