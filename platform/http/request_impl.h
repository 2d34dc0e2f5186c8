// Inside the HTTP request component: what every transport shares (the request as opened, the
// answer as received, the rules on URLs, headers and texts) and the two things a transport
// does itself (check that it can reach a URL, and send). request.cpp holds the shared part;
// request_curl.cpp (Linux) and request_winhttp.cpp (Windows) are the transports.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/content_decoding.h"
#include "platform/http/request.h"

namespace platform::http {

namespace detail {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

std::string lowerAscii(std::string_view s);
std::string trimmed(std::string_view s);
// Blanks and bytes beyond ASCII percent-encoded (Windows-1252 text as UTF-8); nothing for a
// URL with control characters.
std::optional<std::string> encodeUrl(std::string_view url);
// The process-wide settings, as a request starts.
std::chrono::milliseconds connectTimeout();
std::chrono::milliseconds stallTimeout();
bool creationFails();              // testing::RequestCreationFails
std::string trustedCertificate();  // testing::TrustedCertificate: PEM, or ""
// Bodies announced larger than this are not reserved up front; they still arrive whole.
constexpr std::size_t kMaxReserve = std::size_t(512) << 20;

}  // namespace detail

struct Request::Impl {
  Impl();  // by the transport: raises RuntimeFailure when it cannot make a request
  ~Impl();

  int state = 0;  // 0 created, 1 opened, 4 answered
  std::string method;
  std::string url;      // encoded, as sent
  bool secure = false;  // https
  std::string user, password;
  BodySink sink;
  BodyStart sinkStart;
  detail::HeaderList requestHeaders;

  long status = 0;
  std::string statusText;
  detail::HeaderList responseHeaders;
  std::string body;

  // The body as the transport receives it, still in the server's content coding; decoded
  // here (Content-Encoding of responseHeaders, which hold the answer's head by then) and
  // handed to the sink (toSink) or kept in body. The transport sets status before the first
  // piece, so that the sink's start can be told it. False when it cannot be decoded or stored;
  // bodyProblem then says why.
  bool receiveCoded(std::string_view coded, bool toSink);
  // After the last piece of the body: raises the failure when a coded body stopped before the
  // end of its stream (cut off), whatever length the connection announced.
  void endOfBody();
  std::unique_ptr<ContentDecoder> decoder;  // for the answer under way; made at its first piece
  std::string bodyProblem;

  void requireAnswer() const;
  void clearAnswer();
  [[noreturn]] void fail(const std::string& what) const;

  // By the transport: whether it takes this encoded URL (absolute http or https with a host).
  static bool acceptsUrl(const std::string& encoded);
  // By the transport: sends the opened request and fills in the answer, or raises the failure.
  void send(std::optional<std::string_view> body);

  struct Transport;
  std::unique_ptr<Transport> transport;
};

}  // namespace platform::http
