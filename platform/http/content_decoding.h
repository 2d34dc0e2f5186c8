// Undoing the content codings of an HTTP body (gzip, deflate) in our own code, the same on
// every transport: a transport that decodes by itself may take a body cut short in the middle
// of its compressed stream for a whole one, and some decode nothing at all.
//
// The coded bytes are fed as they arrive and come out decoded piece by piece; complete() tells
// whether every coding reached the end of its stream. A body that stops before that end was
// cut off, whatever the connection's length said.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

// The codings offered in Accept-Encoding: those ContentDecoder undoes.
inline constexpr const char* kAcceptedCodings = "gzip, deflate";

class ContentDecoder {
 public:
  using Output = std::function<bool(std::string_view decoded)>;

  // For the value of a Content-Encoding header: codings in the order the server applied them
  // ("gzip", "deflate", "x-gzip", "identity", a list separated by commas; "" for none). Nothing
  // when a coding is not one of those; unknown then names it.
  static std::unique_ptr<ContentDecoder> forCodings(std::string_view header, std::string& unknown);
  ~ContentDecoder();
  ContentDecoder(const ContentDecoder&) = delete;
  ContentDecoder& operator=(const ContentDecoder&) = delete;

  // Decodes the next coded bytes and hands what comes out to out. False when the bytes are not
  // in the coding (or follow the end of the stream), or out refused them.
  bool feed(std::string_view coded, const Output& out);
  // Every coding has reached the end of its stream (true at once when nothing is coded).
  bool complete() const;
  // Why feed failed or the body is incomplete, for messages.
  const std::string& problem() const { return problem_; }

 private:
  struct Stage;
  ContentDecoder();
  bool feedStage(std::size_t index, std::string_view coded, const Output& out);

  std::vector<std::unique_ptr<Stage>> stages_;  // in the order they are undone
  std::string problem_;
};

}  // namespace platform::http
