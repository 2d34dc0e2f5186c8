// The request object's rules that hold whatever transport carries it: methods, URLs, headers,
// the answer's life cycle and how its body becomes program text.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "core/failure.h"
#include "core/text.h"
#include "platform/http/request_impl.h"
#include "platform/http/testing.h"

#ifndef ZOV_PROGRAM_VERSION
// Without a version from the build, the User-Agent reads "zovupd/0".
#define ZOV_PROGRAM_VERSION "0"
#endif

namespace platform::http {

namespace {

// Milliseconds held in atomics, so setTimeouts on one thread and a request reading them on another
// see whole values. The defaults match those of Timeouts.
std::atomic<long long> gConnectMs{20000};
std::atomic<long long> gStallMs{60000};

// Test hooks (testing.h).
std::atomic<bool> gCreationFails{false};
// Guards gTrustedPem, since a std::string cannot be read and written at once from two threads.
// trustedCertificate hands out a copy, so no lock is held afterwards.
std::mutex gTrustMutex;
std::string gTrustedPem;

// Token bytes for header names: printable ASCII without space and without the listed separators.
// "Content-Type" passes; "X Y" and "A:B" fail.
bool isTokenChar(char c) {
  auto b = static_cast<unsigned char>(c);
  if (b <= 0x20 || b >= 0x7F) return false;
  return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// Checks lead bytes and continuation bytes only. multiByte reports whether any sequence is longer
// than one byte, so pure ASCII is valid with multiByte false. Windows-1252 "é" (0xE9) reads as a
// 3-byte lead and fails unless two continuation bytes follow. The UTF-8 form C3 A9 passes and sets
// multiByte.
bool validUtf8(std::string_view s, bool& multiByte) {
  multiByte = false;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80             ? 1
                      : (b & 0xE0) == 0xC0 ? 2
                      : (b & 0xF0) == 0xE0 ? 3
                      : (b & 0xF8) == 0xF0 ? 4
                                           : 0;
    // Leads 0xC0 and 0xC1 can only start overlong 2-byte forms, so they are refused here.
    if (len == 0 || i + len > s.size() || (len == 2 && b < 0xC2)) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (len > 1) multiByte = true;
    i += len;
  }
  return true;
}

}  // namespace

namespace detail {

// Only A to Z change, so bytes from 0x80 up (Windows-1252 letters) keep their case.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Strips space, tab, CR and LF at both ends; an all-blank input becomes "".
std::string trimmed(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

// The program's Windows-1252 text goes out as UTF-8, as the Windows component sends it.
std::optional<std::string> encodeUrl(std::string_view url) {
  // Only space and bytes from 0x80 up are percent-encoded. '%', '?' and '#' pass unchanged, so an
  // already encoded URL is not encoded twice. For example, "a b" becomes "a%20b", and "é" becomes
  // "%C3%A9" after the UTF-8 step.
  std::string utf8 = core::toUtf8(url);
  std::string out;
  static const char hex[] = "0123456789ABCDEF";
  for (char c : utf8) {
    auto b = static_cast<unsigned char>(c);
    // open reports this empty result as a malformed URL.
    if (b < 0x20 || b == 0x7F) return std::nullopt;  // control characters: no URL
    if (b == ' ' || b >= 0x80) {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

// Read at each send, so setTimeouts affects requests sent after it.
std::chrono::milliseconds connectTimeout() {
  return std::chrono::milliseconds(gConnectMs.load());
}

std::chrono::milliseconds stallTimeout() {
  return std::chrono::milliseconds(gStallMs.load());
}

bool creationFails() {
  return gCreationFails;
}

std::string trustedCertificate() {
  std::lock_guard lock(gTrustMutex);
  return gTrustedPem;
}

}  // namespace detail

// Built at each call from the build's version string.
std::string userAgent() {
  return std::string("zovupd/") + ZOV_PROGRAM_VERSION;
}

// Credentials stay out of messages.
std::string urlForMessages(std::string_view url) {
  std::string u(url);
  std::size_t scheme = u.find("://");
  if (scheme == std::string::npos) return u;
  std::size_t hostStart = scheme + 3;
  std::size_t end = u.find_first_of("/?#", hostStart);
  std::size_t at = u.rfind('@', end == std::string::npos ? u.size() : end);
  if (at != std::string::npos && at >= hostStart) u.replace(hostStart, at - hostStart, "***");
  return u;
}

void setTimeouts(Timeouts t) {
  // Zero or negative durations are clamped to 1 ms.
  gConnectMs = std::max<long long>(1, t.connect.count());
  gStallMs = std::max<long long>(1, t.stall.count());
}

Timeouts timeouts() {
  return Timeouts{std::chrono::milliseconds(gConnectMs.load()), std::chrono::milliseconds(gStallMs.load())};
}

namespace testing {

// Instances do not stack: the first destructor clears the flag even while another instance lives.
RequestCreationFails::RequestCreationFails() {
  gCreationFails = true;
}
RequestCreationFails::~RequestCreationFails() {
  gCreationFails = false;
}

// An empty PEM means no certificate is set; the destructor restores that state.
TrustedCertificate::TrustedCertificate(std::string pem) {
  std::lock_guard lock(gTrustMutex);
  gTrustedPem = std::move(pem);
}
TrustedCertificate::~TrustedCertificate() {
  std::lock_guard lock(gTrustMutex);
  gTrustedPem.clear();
}

}  // namespace testing

// State 4 is set only when send returns normally, so after a failed send every answer reader
// throws.
void Request::Impl::requireAnswer() const {
  if (state != 4) throw core::RuntimeFailure("the HTTP answer is not available yet");
}

void Request::Impl::clearAnswer() {
  status = 0;
  statusText.clear();
  responseHeaders.clear();
  body.clear();
  decoder.reset();
  bodyProblem.clear();
}

// Builds the decoder from the first body piece, when the head is complete. Repeated
// Content-Encoding headers are joined in arrival order, so forCodings sees the whole list.
// sinkStart runs once, just before that first piece, and only for a body bound for the sink. A
// false return leaves the reason in bodyProblem.
bool Request::Impl::receiveCoded(std::string_view coded, bool toSink) {
  if (!decoder) {
    std::string coding;
    for (const auto& [n, v] : responseHeaders)
      if (detail::lowerAscii(n) == "content-encoding") coding += (coding.empty() ? "" : ", ") + v;
    std::string unknown;
    decoder = ContentDecoder::forCodings(coding, unknown);
    if (!decoder) {
      bodyProblem = "the body came in a coding that cannot be decoded (" + unknown + ")";
      return false;
    }
    if (toSink && sinkStart) {
      try {
        sinkStart(status, [this](std::string_view name) {
          std::string value;
          for (const auto& [n, v] : responseHeaders)
            if (detail::lowerAscii(n) == detail::lowerAscii(name)) value += (value.empty() ? "" : ", ") + v;
          return value;
        });
      } catch (...) {
        bodyProblem = "the answer could not be stored";
        return false;
      }
    }
  }
  bool stored = true;
  // Exceptions from the sink or from append are caught and turned into false rather than passed
  // out through the transport's callback. stored tells a refusal by the sink apart from bytes that
  // cannot be decoded.
  const bool decoded = decoder->feed(coded, [&](std::string_view piece) {
    try {
      stored = toSink ? sink(piece) : (body.append(piece), true);
    } catch (...) {
      stored = false;
    }
    return stored;
  });
  if (decoded) return true;
  bodyProblem = stored ? decoder->problem() : "the answer could not be stored";
  return false;
}

// When no body byte arrived, no decoder exists and nothing is checked. When a coding stopped short
// of its stream's end, the partial body is dropped, so a cut-off answer is never taken for a whole
// one.
void Request::Impl::endOfBody() {
  if (decoder && !decoder->complete()) {
    body.clear();
    body.shrink_to_fit();
    fail("the compressed body ended before the end of its stream (cut off)");
  }
}

// Every failure message takes the form "HTTP GET <url without credentials>: what".
void Request::Impl::fail(const std::string& what) const {
  throw core::RuntimeFailure("HTTP " + method + " " + urlForMessages(url) + ": " + what);
}

Request::Request() : impl_(std::make_unique<Impl>()) {}
Request::~Request() = default;
Request::Request(Request&&) noexcept = default;
Request& Request::operator=(Request&&) noexcept = default;

// Every check throws before any field is written, so a rejected open leaves the request as it was.
// A successful open may follow any earlier state.
void Request::open(std::string_view method, std::string_view url, bool async, std::string_view user,
                   std::string_view password) {
  Impl& m = *impl_;
  std::string verb = core::upper(method);
  static const char* const kMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"};
  if (std::find(std::begin(kMethods), std::end(kMethods), verb) == std::end(kMethods))
    throw core::RuntimeFailure("HTTP method not supported: " + std::string(method) + " for " +
                               urlForMessages(url));
  if (async)
    throw core::RuntimeFailure("asynchronous HTTP requests are not supported: " + urlForMessages(url));

  auto encoded = detail::encodeUrl(url);
  if (!encoded || !Impl::acceptsUrl(*encoded))
    throw core::RuntimeFailure("malformed URL: " + urlForMessages(url));

  m.method = verb;
  m.url = *encoded;
  // Tested on the encoded URL without regard to case. The transport uses it to limit redirects to
  // https.
  m.secure = detail::lowerAscii(m.url.substr(0, 8)) == "https://";
  m.sink = nullptr;
  m.sinkStart = nullptr;
  m.user = std::string(user);
  m.password = std::string(password);
  m.requestHeaders.clear();
  m.clearAnswer();
  m.state = 1;
}

void Request::setRequestHeader(std::string_view name, std::string_view value) {
  Impl& m = *impl_;
  if (m.state != 1) throw core::RuntimeFailure("HTTP request header set before open or after send");
  // The name must be a non-empty token. The value may not hold CR, LF or NUL, since any of these
  // could end the header line early.
  bool ok = !name.empty() && std::all_of(name.begin(), name.end(), isTokenChar);
  for (char c : value)
    if (c == '\r' || c == '\n' || c == '\0') ok = false;  // one header must not become two
  if (!ok) throw core::RuntimeFailure("invalid HTTP request header: " + std::string(name));
  m.requestHeaders.emplace_back(std::string(name), std::string(value));
}

void Request::setBodySink(BodySink sink, BodyStart start) {
  Impl& m = *impl_;
  if (m.state != 1) throw core::RuntimeFailure("HTTP body sink set before open or after send");
  m.sink = std::move(sink);
  m.sinkStart = std::move(start);
}

// If the transport throws, state stays 1, so the answer stays unreadable and the request may be
// sent again.
void Request::send(std::optional<std::string_view> body) {
  Impl& m = *impl_;
  if (m.state != 1) throw core::RuntimeFailure("HTTP request sent without open");
  m.clearAnswer();
  m.send(body);
  m.state = 4;
}

int Request::readyState() const {
  return impl_->state;
}

long Request::status() const {
  impl_->requireAnswer();
  return impl_->status;
}

std::string Request::statusText() const {
  impl_->requireAnswer();
  return impl_->statusText;
}

// The order decides the result. A byte-order mark wins and is stripped. Next, a declared utf-8 or
// utf8 is decoded, while any other declared charset leaves the bytes unchanged. With nothing
// declared, the body is decoded only if it is valid UTF-8 holding a multi-byte sequence. For
// example, `text/html; charset="UTF-8"` lowers to `"utf-8"`, is cut at ';' or ' ', loses its
// quotes, and becomes utf-8.
std::string Request::responseText() const {
  impl_->requireAnswer();
  const std::string& b = impl_->body;
  std::string type = detail::lowerAscii(responseHeader("Content-Type"));
  std::size_t cs = type.find("charset=");
  std::string charset;
  if (cs != std::string::npos) {
    charset = type.substr(cs + 8);
    charset = charset.substr(0, charset.find_first_of("; "));
    charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
  }
  if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return core::fromUtf8(std::string_view(b).substr(3));
  if (charset == "utf-8" || charset == "utf8") return core::fromUtf8(b);
  if (!charset.empty()) return b;
  bool multiByte = false;
  // Pure ASCII reads the same either way, so it is returned as it is.
  if (validUtf8(b, multiByte) && multiByte) return core::fromUtf8(b);
  return b;
}

const std::string& Request::responseBody() const {
  impl_->requireAnswer();
  return impl_->body;
}

// Two "Vary" headers holding "a" and "b" come back as "a, b".
std::string Request::responseHeader(std::string_view name) const {
  impl_->requireAnswer();
  std::string wanted = detail::lowerAscii(name);
  std::string out;
  for (const auto& [n, v] : impl_->responseHeaders) {
    if (detail::lowerAscii(n) != wanted) continue;
    if (!out.empty()) out += ", ";
    out += v;
  }
  return out;
}

}  // namespace platform::http
