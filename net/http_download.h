// Texts and files from the update server. Every request is a synchronous GET; a failed
// request (no answer, refused, stalled, an HTTP status outside 200-299, the server's
// not-found page) gives the empty result and the callers decide what to report. The cause of
// every failed request (the transport's error text or the status, with the URL) goes to
// standard error, so that support can ask for it; the program's boxes stay as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::http {
class Request;
}

namespace net {

// An HTML page (Content-Type text/html) answering for a file whose name does not end in .htm
// or .html is no file either: a failed request.

// A new request object (the platform's HTTP component), or nothing when it cannot be created.
std::unique_ptr<platform::http::Request> XHTTP();

// bytes, when given, receives the body exactly as it came (a signature covers those bytes,
// not the text made of them).
std::string XHTTP_READ_TEXT(const std::string& url, std::string* bytes = nullptr);
// The body as bytes. URLs on the update server ending in ".exe" are fetched as split files.
std::string XHTTP_READ_FILE(const std::string& url, const std::string& user = "",
                            const std::string& password = "");
// Joins the parts url + "D/part.001", "…002", … (part 1 starts with a 10-character length
// header) and checks the joined length against it.
std::string XHTTP_READ_EXE(const std::string& url, const std::string& user = "",
                           const std::string& password = "");

// How fetching a file into a file on disk ended.
enum class FileFetch {
  Written,        // the file holds the whole body
  NotFetched,     // what XHTTP_READ_FILE answers with the empty string
  NotWritten,     // the file could not be created, or not all bytes reached the disk
  NotAsExpected,  // the bytes are not those of the expected size and SHA-256: removed
};
// XHTTP_READ_FILE with the bytes written into the file targetPath (a program path) as they
// arrive, split program files part by part, so that memory stays small for any size. The file
// takes its place only when whole: until then an existing file there is left alone, and
// afterwards it is replaced, never written through (a link there is replaced, not followed).
// sha256, when given, receives the written file's SHA-256 (hex), taken as the bytes arrived.
FileFetch XHTTP_READ_FILE_TO(const std::string& url, const std::string& targetPath,
                             std::string* sha256 = nullptr, const std::string& user = "",
                             const std::string& password = "");

// What a file must be to take its place: the publisher's size and SHA-256 (hex) of it.
struct ExpectedFile {
  std::uint64_t size = 0;
  std::string sha256;
};
// The staging download's fetch: XHTTP_READ_FILE_TO (without user and password) that can go on
// where it stopped. A dropped connection or a stall is tried again (net/partial_download.h),
// asking for the rest only; a download that stops for good leaves its partial file beside the
// target for the next run. With expected (the publisher's size and SHA-256 of the file), the
// bytes are hashed as they arrive, the whole file's bytes the digest covers also when it was
// resumed, and the file takes its place only when size and digest are those expected; a body
// that grows beyond the size is cut off there. Otherwise the bytes are removed and the answer
// is NotAsExpected. sha256 receives the written file's digest.
FileFetch fetchStagedFile(const std::string& url, const std::string& targetPath, const ExpectedFile* expected,
                          std::string* sha256);

}  // namespace net
