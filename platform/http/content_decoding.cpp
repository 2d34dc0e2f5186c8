#include "platform/http/content_decoding.h"

#include <zlib.h>

#include <algorithm>

#include "platform/http/request_impl.h"

namespace platform::http {

// One coding: a zlib inflate stream (gzip: its wrapper; deflate: the zlib wrapper, or the bare
// stream some servers send under that name).
struct ContentDecoder::Stage {
  enum class Kind { Gzip, Deflate } kind;
  z_stream z{};
  bool started = false;  // inflateInit2 done
  bool ended = false;    // the stream reached its end
  std::string head;      // deflate: the first bytes, until the wrapper can be told

  explicit Stage(Kind k) : kind(k) {}
  ~Stage() {
    if (started) inflateEnd(&z);
  }

  bool start(int windowBits) {
    started = inflateInit2(&z, windowBits) == Z_OK;
    return started;
  }
};

ContentDecoder::ContentDecoder() = default;
ContentDecoder::~ContentDecoder() = default;

std::unique_ptr<ContentDecoder> ContentDecoder::forCodings(std::string_view header, std::string& unknown) {
  std::unique_ptr<ContentDecoder> decoder(new ContentDecoder());
  std::vector<std::unique_ptr<Stage>> applied;
  std::size_t start = 0;
  while (start <= header.size()) {
    std::size_t comma = header.find(',', start);
    if (comma == std::string_view::npos) comma = header.size();
    const std::string coding = detail::lowerAscii(detail::trimmed(header.substr(start, comma - start)));
    start = comma + 1;
    if (coding.empty() || coding == "identity") continue;
    if (coding == "gzip" || coding == "x-gzip") {
      applied.push_back(std::make_unique<Stage>(Stage::Kind::Gzip));
    } else if (coding == "deflate") {
      applied.push_back(std::make_unique<Stage>(Stage::Kind::Deflate));
    } else {
      unknown = coding;
      return nullptr;
    }
  }
  // The coding applied last is undone first.
  for (auto it = applied.rbegin(); it != applied.rend(); ++it) decoder->stages_.push_back(std::move(*it));
  return decoder;
}

bool ContentDecoder::complete() const {
  return std::all_of(stages_.begin(), stages_.end(), [](const auto& s) { return s->ended; });
}

bool ContentDecoder::feed(std::string_view coded, const Output& out) {
  if (stages_.empty()) return coded.empty() || out(coded);
  return feedStage(0, coded, out);
}

bool ContentDecoder::feedStage(std::size_t index, std::string_view coded, const Output& out) {
  if (index == stages_.size()) return coded.empty() || out(coded);
  Stage& s = *stages_[index];
  if (coded.empty()) return true;
  if (!s.started) {
    if (s.kind == Stage::Kind::Gzip) {
      if (!s.start(15 + 16)) {
        problem_ = "the gzip decoder cannot be started";
        return false;
      }
    } else {
      // The zlib wrapper begins with a method byte and a check: two bytes tell.
      s.head.append(coded);
      if (s.head.size() < 2) return true;
      const auto b0 = static_cast<unsigned char>(s.head[0]), b1 = static_cast<unsigned char>(s.head[1]);
      const bool wrapped = (b0 & 0x0F) == 8 && (b0 * 256 + b1) % 31 == 0;
      if (!s.start(wrapped ? 15 : -15)) {
        problem_ = "the deflate decoder cannot be started";
        return false;
      }
      std::string head;
      head.swap(s.head);
      return feedStage(index, head, out);
    }
  }
  if (s.ended) {
    problem_ = "the body goes on after the end of its compressed stream";
    return false;
  }
  char buffer[64 * 1024];
  s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
  s.z.avail_in = static_cast<uInt>(coded.size());
  for (;;) {
    s.z.next_out = reinterpret_cast<Bytef*>(buffer);
    s.z.avail_out = sizeof buffer;
    const int rc = inflate(&s.z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      problem_ = std::string("the compressed body is damaged (") + (s.z.msg ? s.z.msg : "zlib") + ")";
      return false;
    }
    const std::size_t made = sizeof buffer - s.z.avail_out;
    if (made > 0 && !feedStage(index + 1, std::string_view(buffer, made), out)) return false;
    if (rc == Z_STREAM_END) {
      s.ended = true;
      const std::size_t rest = s.z.avail_in;
      if (rest == 0) break;
      // gzip allows members one after the other; anything else after the end is not the body.
      if (s.kind != Stage::Kind::Gzip) {
        problem_ = "the body goes on after the end of its compressed stream";
        return false;
      }
      const std::string_view more(reinterpret_cast<const char*>(s.z.next_in), rest);
      inflateEnd(&s.z);
      s.z = z_stream{};
      s.started = false;
      s.ended = false;
      return feedStage(index, more, out);
    }
    // All input taken and nothing more waiting to come out: the next piece goes on from here.
    if (rc == Z_BUF_ERROR || (s.z.avail_in == 0 && s.z.avail_out != 0)) break;
  }
  return true;
}

}  // namespace platform::http
