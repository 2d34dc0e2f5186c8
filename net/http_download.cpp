#include "net/http_download.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/text.h"
#include "net/hooks.h"
#include "net/partial_download.h"
#include "net/server.h"
#include "platform/fs/fs.h"
#include "platform/hash/sha256.h"
#include "platform/http/request.h"
#include "platform/http/staged_file.h"
#include "platform/thread/guard.h"

using namespace core::literals;

namespace net {

namespace {

constexpr long kRequestUnderWay = 10;
constexpr std::size_t kLengthHeader = 10;  // the split file's first part starts with it

// An HTML page (a portal's log-in, a host's error page sent with status 200) answering for a
// file that is no page: never a program file or a manifest.
bool isHtmlInsteadOfFile(const platform::http::Request& answer, const std::string& url) {
  std::string type = core::lower(answer.responseHeader("Content-Type"));
  type = core::alltrim(type.substr(0, type.find(';')));
  if (type != "text/html" && type != "application/xhtml+xml") return false;
  std::string path = core::lower(url.substr(0, url.find_first_of("?#")));
  return !core::endsWith(core::rtrim(path), ".htm") && !core::endsWith(core::rtrim(path), ".html");
}

bool isNotFoundPage(const std::string& s) {
  return s.find("404") != std::string::npos && core::upper(s).find("NOT FOUND") != std::string::npos;
}

// The cause of a failed request, for support; the operator's box says what it always said.
void reportFailure(const std::string& cause) {
  std::fprintf(stderr, "zovupd: %s\n", cause.c_str());
  std::fflush(stderr);
}

std::string describe(const std::string& url, const std::string& what) {
  return "HTTP GET " + platform::http::urlForMessages(url) + ": " + what;
}

// The end of one request: the request when it was answered with a status 200-299, else
// nothing and why.
struct Answer {
  std::unique_ptr<platform::http::Request> request;
  long status = 0;
  std::string cause;
};

// One guarded GET. A status outside 200-299 is a failed request: an error page must never be
// taken for a manifest or installed as a program file. The body of a successful answer goes
// to sink when one is given.
Answer guardedGet(const std::string& url, const std::string& user, const std::string& password,
                  platform::http::BodySink sink = nullptr, platform::http::BodyStart start = nullptr,
                  const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  Answer answer;
  auto request = XHTTP();
  platform::guarded(kRequestUnderWay, [&] {
    try {
      // A component that cannot be created ends the section at its first use, as any other
      // failure of the transport does.
      if (!request) throw core::RuntimeFailure(describe(url, "the HTTP component cannot create a request"));
      request->open("GET", url, false, user, password);
      for (const auto& [name, value] : headers) request->setRequestHeader(name, value);
      if (sink) request->setBodySink(std::move(sink), std::move(start));
      request->send();
    } catch (const core::RuntimeFailure& failure) {
      answer.cause = failure.what();
      throw;
    }
    answer.status = request->status();
    if (answer.status < 200 || answer.status > 299) {
      answer.cause = describe(url, "answered " + std::to_string(answer.status) + " " + request->statusText());
      return;
    }
    answer.request = std::move(request);
  });
  platform::setErrStat(0);
  return answer;
}

// Where a file's bytes go as they arrive: memory (XHTTP_READ_FILE) or a file on disk
// (XHTTP_READ_FILE_TO). A part that turns out to be no data is taken back with truncate.
class FileBytes {
 public:
  virtual ~FileBytes() = default;
  virtual bool append(std::string_view bytes) = 0;
  virtual std::uint64_t size() const = 0;
  virtual void truncate(std::uint64_t size) = 0;
  virtual void expect(std::uint64_t) {}  // the whole file's length, when the header tells it
  bool writeFailed = false;
  // A staging download that can go on where it stopped; dropped: it stopped (a dropped
  // connection or a stall, also after the retries), and what arrived is kept for the next run.
  PartialDownload* partial = nullptr;
  bool dropped = false;
  std::string splitHeader;  // a split file's length header, kept in the state of every part
};

class MemoryBytes : public FileBytes {
 public:
  bool append(std::string_view bytes) override {
    try {
      data.append(bytes);
      return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
  }
  std::uint64_t size() const override { return data.size(); }
  void truncate(std::uint64_t size) override { data.resize(static_cast<std::size_t>(size)); }
  // Room for the whole file at once keeps the peak near one copy of it; a header that asks
  // for more than memory allows simply goes without.
  void expect(std::uint64_t length) override {
    if (length > (std::uint64_t(1) << 32)) return;
    try {
      data.reserve(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
  std::string data;
};

// The file's SHA-256 is taken as its bytes stream in, so that the download can record what it
// wrote without reading it again. With a limit, a body that grows beyond it is refused at once.
// A resumable one (resumeUrl) goes on with the partial file an earlier attempt at the same
// URL left; its digest then begins with the bytes already there.
class DiskBytes : public FileBytes {
 public:
  DiskBytes(const std::filesystem::path& target, bool executable, const std::string* resumeUrl = nullptr) {
    using Kind = platform::http::StagedFile::Kind;
    if (resumeUrl) {
      const auto partialFile = platform::http::StagedFile::partialPath(target);
      resumable.emplace(partialFile);
      const auto& state = resumable->state();
      if (!state || !core::startsWith(state->url, *resumeUrl) || !digestOfExisting(partialFile)) {
        resumable->forget();
        std::error_code ec;
        std::filesystem::remove(partialFile, ec);
        digest = std::make_unique<platform::hash::Sha256>();
      }
      partial = &*resumable;
    }
    file = std::make_unique<platform::http::StagedFile>(target, executable,
                                                        resumeUrl ? Kind::Resumable : Kind::Fresh);
  }
  bool append(std::string_view bytes) override {
    if (limit && bytes.size() > *limit - std::min(*limit, file->size())) {
      beyondLimit = true;
      return false;
    }
    if (!file->append(bytes)) return false;
    digest->update(bytes);
    return true;
  }
  std::uint64_t size() const override { return file->size(); }
  void truncate(std::uint64_t size) override {
    if (size == 0 && !writeFailed) {
      digest = std::make_unique<platform::hash::Sha256>();  // from the beginning again
      digestStale = false;
    } else if (size != file->size()) {
      digestStale = true;  // bytes taken back: read the file again
    }
    if (!file->truncate(size)) writeFailed = true;
  }
  std::unique_ptr<platform::http::StagedFile> file;
  std::unique_ptr<platform::hash::Sha256> digest = std::make_unique<platform::hash::Sha256>();
  bool digestStale = false;
  std::optional<std::uint64_t> limit;
  bool beyondLimit = false;
  std::optional<PartialDownload> resumable;

 private:
  bool digestOfExisting(const std::filesystem::path& partialFile) {
    std::error_code ec;
    if (!std::filesystem::exists(partialFile, ec)) return true;
    std::ifstream in(partialFile, std::ios::binary);
    if (!in) return false;
    std::vector<char> buffer(1 << 20);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      digest->update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    return !in.bad();
  }
};

// Watches a body for the server's not-found page: one that begins with "<!DOCTYPE" is kept
// (such pages are small) until the end tells whether it holds "404" and "NOT FOUND".
class NotFoundPageWatch {
 public:
  void see(std::string_view piece) {
    if (decided_ && !page_) return;
    kept_.append(piece);
    if (!decided_ && kept_.size() >= 9) {
      decided_ = true;
      page_ = core::startsWith(kept_, "<!DOCTYPE");
      if (!page_) std::string().swap(kept_);
    }
  }
  bool isNotFoundPage() const { return core::startsWith(kept_, "<!DOCTYPE") && net::isNotFoundPage(kept_); }

 private:
  std::string kept_;
  bool decided_ = false;
  bool page_ = false;
};

// One file (or one part of a split file) appended to out as it arrives. With header, the
// first 10 bytes are the split file's length header: they go there instead of out. False
// when nothing came (failure, empty body, not-found page); out is then as it was.
struct Fetched {
  bool got = false;
  long status = 0;
  std::string cause;
};

Fetched fetchInto(const std::string& url, const std::string& user, const std::string& password,
                  FileBytes& out, std::string* header = nullptr) {
  PartialDownload* partial = out.partial;
  std::uint64_t start = out.size();
  std::string validator;
  // An earlier attempt stopped in this resource: its bytes are there from where the state says.
  if (partial && partial->state() && partial->state()->url == url && partial->state()->start <= out.size()) {
    start = partial->state()->start;
    validator = partial->state()->validator;
    if (header) *header = partial->state()->header;
  }
  const RetryPolicy policy = retryPolicy();
  auto pause = policy.firstPause;
  int retries = 0;
  for (;;) {
    // The resource's bytes already there (its length header counted) and whether the server can
    // be asked for the rest of the same version.
    const std::uint64_t have = out.size() - start + (header ? header->size() : 0);
    const bool ranged =
        partial && have > 0 && !validator.empty() && (!header || header->size() == kLengthHeader);
    if (!ranged && have > 0) {
      out.truncate(start);
      if (header) header->clear();
    }
    NotFoundPageWatch watch;
    bool any = false;
    bool fromStart = !ranged;
    bool unusableRange = false;
    auto onStart = [&](long status, const platform::http::HeaderLookup& h) {
      // Ranges count in the bytes as sent: a body in a content coding (decoded on the way in)
      // cannot be taken up again where it stopped, so it gets no validator.
      const std::string coding = core::lower(core::alltrim(h("Content-Encoding")));
      const bool coded = !coding.empty() && coding != "identity";
      const std::string now = coded ? std::string() : validatorOf(h("ETag"), h("Last-Modified"));
      if (status == 206 && (!ranged || coded || rangeStart(h("Content-Range")) != have ||
                            (!now.empty() && now != validator))) {
        unusableRange = true;  // not the rest of the version on disk: the whole one is asked for
        return;
      }
      if (ranged && status != 206) {
        // The whole resource instead of the rest: its version changed, or ranges are not served.
        out.truncate(start);
        if (header) header->clear();
        fromStart = true;
      }
      validator = now;
      if (partial) partial->save({url, validator, start, header ? *header : out.splitHeader});
    };
    auto sink = [&](std::string_view piece) {
      if (unusableRange) return false;
      if (fromStart) watch.see(piece);
      any = any || !piece.empty();
      if (header && header->size() < kLengthHeader) {
        const std::size_t take = std::min(kLengthHeader - header->size(), piece.size());
        header->append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (header->size() == kLengthHeader) {
          out.expect(static_cast<std::uint64_t>(std::max(0.0, core::val(*header))));
          if (partial) partial->save({url, validator, start, *header});
        }
      }
      if (piece.empty()) return true;
      if (out.append(piece)) return true;
      out.writeFailed = true;
      return false;
    };
    std::vector<std::pair<std::string, std::string>> rangeHeaders;
    if (ranged)
      rangeHeaders = {{"Range", "bytes=" + std::to_string(have) + "-"},
                      {"If-Range", validator},
                      {"Accept-Encoding", "identity"}};
    Answer answer = guardedGet(url, user, password, sink, onStart, rangeHeaders);
    // Ranges the server cannot give (416, or a 206 that is not the rest): the whole resource.
    const bool startAgain = unusableRange || (ranged && answer.status == 416);
    const bool dropped = !answer.request && answer.status == 0 && !out.writeFailed && !unusableRange;
    if (partial && (startAgain || dropped) && retries < policy.retries) {
      ++retries;
      if (startAgain) {
        validator.clear();
      } else {
        reportFailure(answer.cause + " - tried again");
        std::this_thread::sleep_for(pause);
        pause *= 2;
      }
      continue;
    }
    Fetched result{answer.request != nullptr && any, answer.status, answer.cause};
    if (answer.request && !any) result.cause = describe(url, "the answer is empty");
    if (result.got && isHtmlInsteadOfFile(*answer.request, url)) {
      result.got = false;
      result.cause = describe(url, "an HTML page came instead of the file");
    }
    if (result.got && watch.isNotFoundPage()) {
      result.got = false;
      result.cause = describe(url, "the server's not-found page");
    }
    if (!result.got && dropped && partial) {
      out.dropped = true;  // what arrived stays for the next run
    } else if (!result.got) {
      out.truncate(start);
      if (header) header->clear();
    }
    return result;
  }
}

// Joins the parts of a split file into out; true when they add up to the length header and
// hold at least one byte.
bool joinParts(const std::string& url, const std::string& user, const std::string& password, FileBytes& out) {
  const std::string prefix = url + "D/part.";
  double expected = 0;
  // A download that stopped in part n goes on there: the parts before it are on disk.
  int first = 1;
  if (out.partial && out.partial->state()) {
    const PartialState& state = *out.partial->state();
    const std::string number = core::startsWith(state.url, prefix) ? state.url.substr(prefix.size()) : "";
    if (number.size() == 3 && number.find_first_not_of("0123456789") == std::string::npos &&
        number != "000" && state.header.size() == kLengthHeader && state.start <= out.size()) {
      first = std::stoi(number);
      expected = core::val(state.header);
      out.splitHeader = state.header;
    }
  }
  if (first == 1 && out.partial && out.size() > 0) out.truncate(0);
  for (int n = first; n <= 999; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", n);
    std::string header;
    const std::uint64_t before = out.size();
    const Fetched part = fetchInto(prefix + number, user, password, out, n == 1 ? &header : nullptr);
    if (out.writeFailed || out.dropped) return false;
    if (n == 1) {
      expected = core::val(header);
      out.splitHeader = header;
    }
    // The series ends at the first missing part; only an unexpected end is worth a report.
    if (!part.got && (n == 1 || part.status != 404)) reportFailure(part.cause);
    if (out.size() == before) break;
  }
  if (expected != static_cast<double>(out.size())) {
    reportFailure(describe(url, "the parts hold " + std::to_string(out.size()) +
                                    " bytes, the length header says " +
                                    std::to_string(static_cast<long long>(expected))));
    showMessage("Längenfehler beim Download der Datei "_w + url);
    return false;
  }
  return out.size() > 0;
}

bool isSplitProgramFile(const std::string& url) {
  return core::lower(core::right(core::rtrim(url), 4)) == ".exe" &&
         core::lower(url).find(updateServerHost()) != std::string::npos;
}

// The bytes of XHTTP_READ_FILE into out; false when it would give the empty string.
bool readFileInto(const std::string& url, const std::string& user, const std::string& password,
                  FileBytes& out) {
  if (isSplitProgramFile(url)) return joinParts(url, user, password, out);
  const Fetched file = fetchInto(url, user, password, out);
  if (!file.got) reportFailure(file.cause);
  return file.got;
}

}  // namespace

std::unique_ptr<platform::http::Request> XHTTP() {
  try {
    return std::make_unique<platform::http::Request>();
  } catch (const core::RuntimeFailure&) {
    return nullptr;
  }
}

std::string XHTTP_READ_TEXT(const std::string& url, std::string* bytes) {
  std::string result;
  if (bytes) bytes->clear();
  Answer answer = guardedGet(url, "", "");
  if (answer.request) {
    result = answer.request->responseText();
    if (bytes) *bytes = answer.request->responseBody();
  } else {
    reportFailure(answer.cause);
  }
  if (isNotFoundPage(result)) {
    reportFailure(describe(url, "the server's not-found page"));
    result.clear();
    if (bytes) bytes->clear();
  }
  return result;
}

std::string XHTTP_READ_FILE(const std::string& url, const std::string& user, const std::string& password) {
  MemoryBytes bytes;
  if (!readFileInto(url, user, password, bytes)) return {};
  return std::move(bytes.data);
}

std::string XHTTP_READ_EXE(const std::string& url, const std::string& user, const std::string& password) {
  MemoryBytes bytes;
  if (!joinParts(url, user, password, bytes)) return {};
  return std::move(bytes.data);
}

namespace {

// The file fetched into a staged file beside targetPath, committed when whole (and, with
// expected, when it is the expected file). sha256 receives the committed file's digest.
FileFetch fetchToDisk(const std::string& url, const std::string& targetPath, const ExpectedFile* expected,
                      std::string* sha256, const std::string& user, const std::string& password,
                      bool resumable) {
  const auto host = platform::fs::toHost(targetPath);
  if (!host) return FileFetch::NotWritten;
  // Program files get the run permission, as the file layer gives them.
  const std::string upper = core::upper(targetPath);
  DiskBytes bytes(*host, core::endsWith(upper, ".EXE") || core::endsWith(upper, ".COM"),
                  resumable ? &url : nullptr);
  if (!bytes.file->ok()) return FileFetch::NotWritten;
  // Whatever ends the download but a stop of the line leaves no partial file behind.
  auto forgetPartial = [&] {
    bytes.file->discard();
    if (bytes.resumable) bytes.resumable->forget();
  };
  if (expected) bytes.limit = expected->size;
  const bool got = readFileInto(url, user, password, bytes);
  if (bytes.beyondLimit) {
    forgetPartial();
    reportFailure(
        describe(url, "the body is longer than the " + std::to_string(expected->size) + " bytes expected"));
    return FileFetch::NotAsExpected;
  }
  if (bytes.writeFailed) {
    forgetPartial();
    return FileFetch::NotWritten;
  }
  if (!got) {
    if (!bytes.dropped) forgetPartial();
    return FileFetch::NotFetched;
  }
  if (bytes.resumable) bytes.resumable->forget();
  const std::uint64_t size = bytes.size();
  const std::string streamed = bytes.digest->hexDigest();
  auto notExpected = [&](const std::string& digest) {
    if (!expected || (size == expected->size && digest == expected->sha256)) return false;
    reportFailure(describe(url, std::to_string(size) + " bytes with SHA-256 " + digest + ", expected " +
                                    std::to_string(expected->size) + " bytes with " + expected->sha256));
    return true;
  };
  // Checked before the file takes its place, from the digest taken as it streamed in.
  if (!bytes.digestStale && notExpected(streamed)) {
    forgetPartial();
    return FileFetch::NotAsExpected;
  }
  if (!bytes.file->commit()) return FileFetch::NotWritten;
  if (!bytes.digestStale) {
    if (sha256) *sha256 = streamed;
    return FileFetch::Written;
  }
  if (!expected && !sha256) return FileFetch::Written;
  // Bytes were taken back (a part that turned out to be no data): the digest is read again.
  const auto digest = platform::hash::sha256OfFile(*host);
  if (!digest) return FileFetch::NotWritten;
  if (notExpected(*digest)) {
    platform::fs::deleteFile(targetPath);
    return FileFetch::NotAsExpected;
  }
  if (sha256) *sha256 = *digest;
  return FileFetch::Written;
}

}  // namespace

FileFetch XHTTP_READ_FILE_TO(const std::string& url, const std::string& targetPath, std::string* sha256,
                             const std::string& user, const std::string& password) {
  return fetchToDisk(url, targetPath, nullptr, sha256, user, password, false);
}

FileFetch fetchStagedFile(const std::string& url, const std::string& targetPath, const ExpectedFile* expected,
                          std::string* sha256) {
  return fetchToDisk(url, targetPath, expected, sha256, "", "", true);
}

}  // namespace net
