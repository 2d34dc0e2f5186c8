// The HTTP request component: the request object the program creates for every exchange,
// with the operations and properties it relies on (open, setRequestHeader, send, readyState,
// status, responseText, responseBody). Requests are synchronous.
//
// A failure (unknown host, refused connection, a server that stops sending, certificate
// problems, a malformed URL, a body in a coding that cannot be decoded) raises
// core::RuntimeFailure naming the URL and the transport's own error text. An HTTP error status
// is no failure here: status() tells it, and the caller decides.
//
// How requests meet the network: bodies arrive decoded (gzip and deflate are offered and
// undone by this component itself, the same on every transport; a body in another coding, or
// one that stops before the end of its compressed stream, is a failure); an https request
// follows redirects to https only; every request names the program and its version as User-Agent. Connections
// are kept for the whole process, so the files of one run share one connection. The transport is libcurl on
// Linux (proxies from http_proxy, https_proxy, no_proxy, with every proxy authentication method allowed) and
// WinHTTP on Windows (the system's proxy; NTLM and Negotiate proxies get the logged-on user's sign-in).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

// Process-wide time-outs of every request: connecting, and a stall (no byte for that long).
// There is no limit on a request's total time, so large files arrive however long they take.
struct Timeouts {
  std::chrono::milliseconds connect{20000};
  std::chrono::milliseconds stall{60000};
};
void setTimeouts(Timeouts t);
Timeouts timeouts();

// The User-Agent every request sends unless the caller sets its own header.
std::string userAgent();

// A URL as it may appear in messages: user and password, when the URL holds them, replaced.
std::string urlForMessages(std::string_view url);

// Receives the body of a successful answer piece by piece as it arrives; false ends the
// transfer as a failure.
using BodySink = std::function<bool(std::string_view piece)>;
// Told, just before the first piece of a body that goes to a sink, which answer it belongs to:
// its status (200, 206 …) and its headers by name ("" when absent). A download that goes on
// from where it stopped learns here whether it gets the rest or the whole file.
using HeaderLookup = std::function<std::string(std::string_view name)>;
using BodyStart = std::function<void(long status, const HeaderLookup& header)>;

class Request {
 public:
  // Raises RuntimeFailure when the component cannot create a request.
  Request();
  ~Request();
  Request(Request&&) noexcept;
  Request& operator=(Request&&) noexcept;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // Prepares a request (readyState 1). Methods GET, HEAD, POST, PUT, DELETE, PATCH, OPTIONS
  // in any letter case; URLs http:// and https://. Blanks and bytes beyond ASCII in the URL
  // are sent percent-encoded (Windows-1252 text as UTF-8). User and password, when given,
  // answer the server's authentication request. Asynchronous requests are not offered.
  void open(std::string_view method, std::string_view url, bool async = false, std::string_view user = {},
            std::string_view password = {});
  void setRequestHeader(std::string_view name, std::string_view value);
  // After open, before send: the body of an answer with a status 200-299 goes to sink as it
  // arrives instead of into memory (responseBody() stays empty); the body of any other answer
  // is kept as usual, so that its text can be read. Cleared by the next open.
  void setBodySink(BodySink sink, BodyStart start = nullptr);
  // Sends the request and waits for the whole answer (readyState 4). GET and HEAD send no
  // body, as the Windows component does.
  void send(std::optional<std::string_view> body = std::nullopt);

  int readyState() const;  // 0 created, 1 opened, 4 answered
  // The answer; reading it before it is there raises RuntimeFailure.
  long status() const;
  std::string statusText() const;
  // The body as program text: decoded from UTF-8 when the server says so (or the body starts
  // with a UTF-8 byte-order mark, or is UTF-8 without saying), otherwise the bytes as they are.
  std::string responseText() const;
  const std::string& responseBody() const;  // the bytes as they came
  // A response header by name without regard to case ("" when absent; repeated ones joined
  // with ", ").
  std::string responseHeader(std::string_view name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::http
