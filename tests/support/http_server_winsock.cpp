// The loopback test server's transport on Windows: plain HTTP/1.1 over Winsock, one thread per
// connection, connections kept open between requests as a real server keeps them. (The
// distribution's cpp-httplib is built for Linux only, and no TLS library comes with MinGW here:
// the Windows build has no TLS test server.)
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/support/http_server.h"
#include "tests/support/http_server_routes.h"

namespace testing_support {

namespace {

// WSAStartup runs once per process, however many servers start. If it throws, call_once leaves the
// flag unset, so the next server tries again.
void startWinsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("Winsock cannot be started");
  });
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Drops spaces and tabs at both ends, and a carriage return at the end.
std::string trimmed(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

// Decodes "%XX" only when both following characters are hex digits; a lone "%" or a short escape
// stays literal. Example: "a%20b" becomes "a b". A "+" is kept as it is.
std::string percentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Supplies only the reason phrase; an unlisted status still goes out with its own number and the
// generic text.
const char* reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 407:
      return "Proxy Authentication Required";
    case 410:
      return "Gone";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Sends in slices of at most 1 MiB so that each length fits an int. Returns false at the first
// error or zero-length send.
bool sendAll(SOCKET s, std::string_view bytes) {
  while (!bytes.empty()) {
    int n = ::send(s, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Waits until the socket has something to read; false when the server stops first. (Under
// Wine a blocking call on a socket is not woken by closing or shutting it down from another
// thread, so the waits look at the server's state every tenth of a second.)
bool readable(SOCKET s, const std::atomic<bool>& stopping) {
  // Polls in steps of 100 ms. Returns true when the socket is readable, false on a select error or
  // once stopping is set. Winsock ignores select's first argument.
  while (!stopping) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tenth{0, 100000};
    int n = ::select(0, &set, nullptr, nullptr, &tenth);
    if (n != 0) return n > 0;
  }
  return false;
}

// Returns -1 when the server stops, which readRequest treats like a closed connection.
int receive(SOCKET s, char* into, int size, const std::atomic<bool>& stopping) {
  return readable(s, stopping) ? ::recv(s, into, size, 0) : -1;
}

// Reads one request from the connection (buffer keeps what came after it); false at the end.
bool readRequest(SOCKET s, std::string& buffer, HttpRequestRecord& rec, const std::atomic<bool>& stopping) {
  // Reads until the blank line that ends the headers. Bytes past it stay in buffer, for the body
  // or for the next request on a kept connection.
  std::size_t headerEnd;
  char chunk[65536];
  while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    int n = receive(s, chunk, sizeof chunk, stopping);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  std::string head = buffer.substr(0, headerEnd);
  buffer.erase(0, headerEnd + 4);
  std::size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  std::size_t sp1 = requestLine.find(' ');
  std::size_t sp2 = requestLine.rfind(' ');
  // The method runs up to the first space and the target lies between the first and last spaces. A
  // request line with fewer than two spaces ends the connection.
  if (sp1 == std::string::npos || sp2 <= sp1) return false;
  rec.method = requestLine.substr(0, sp1);
  std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t q = target.find('?');
  if (q != std::string::npos) rec.query = target.substr(q + 1);
  // The query stays encoded and only the path is decoded. Without a "?", q is npos and the whole
  // target becomes the path.
  rec.path = percentDecoded(target.substr(0, q));
  std::size_t contentLength = 0;
  while (lineEnd != std::string::npos) {
    std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = trimmed(line.substr(0, colon));
    std::string value = trimmed(line.substr(colon + 1));
    if (lowerAscii(name) == "content-length") contentLength = std::strtoull(value.c_str(), nullptr, 10);
    rec.headers.emplace_back(std::move(name), std::move(value));
  }
  // The body length comes from Content-Length alone; without that header it is 0, and the body is
  // empty.
  while (buffer.size() < contentLength) {
    int n = receive(s, chunk, sizeof chunk, stopping);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  rec.body = buffer.substr(0, contentLength);
  buffer.erase(0, contentLength);
  sockaddr_in peer{};
  int peerLen = sizeof peer;
  // Tests compare this port to see whether two requests shared one connection.
  if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0)
    rec.remotePort = ntohs(peer.sin_port);
  return true;
}

// Content-Length is always sent so the client knows where a body ends on a kept connection; a
// stall announces more than it sends. The route's own headers follow the built-in ones.
std::string headOf(const detail::Answer& answer, std::size_t length, std::string_view contentType) {
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonOf(answer.status) + "\r\n";
  if (!contentType.empty()) head += "Content-Type: " + std::string(contentType) + "\r\n";
  head += "Content-Length: " + std::to_string(length) + "\r\n";
  for (const auto& [n, v] : answer.headers) head += n + ": " + v + "\r\n";
  return head + "\r\n";
}

// Answers the requests of one connection until the client or the server ends it.
void serveConnection(detail::Routes& routes, SOCKET s, const std::atomic<bool>& stopping) {
  using Kind = detail::Answer::Kind;
  // buffer lives across requests so that bytes already read for the next request carry over; rec
  // is cleared after each answer.
  std::string buffer;
  HttpRequestRecord rec;
  while (readRequest(s, buffer, rec, stopping)) {
    detail::Answer answer = routes.answer(rec);
    // A HEAD request gets the same head, with the full body's Content-Length, but no body bytes.
    const bool head = rec.method == "HEAD";
    // A stall always ends the connection after its silence, whether hold ran out or the server
    // stopped.
    if (answer.kind == Kind::Stall) {
      sendAll(s, headOf(answer, answer.announced, "application/octet-stream"));
      if (!head) sendAll(s, answer.first);
      routes.waitForStop(answer.pause);  // silence, bounded so that stopping ends it
      return;                            // drops the connection
    }
    if (answer.kind == Kind::Trickle) {
      if (!sendAll(s, headOf(answer, answer.body.size(), "application/octet-stream"))) return;
      // Sends pieces of chunk bytes with a pause before each piece but the first, and a stop ends
      // the connection in the middle of the body. Example: 10 bytes in chunks of 4 go out at 0, 4
      // and 8, with two pauses.
      for (std::size_t at = 0; !head && at < answer.body.size(); at += answer.chunk) {
        if (at > 0 && routes.waitForStop(answer.pause)) return;
        if (!sendAll(s, std::string_view(answer.body).substr(at, answer.chunk))) return;
      }
    } else if (!sendAll(s,
                        headOf(answer, answer.body.size(), answer.contentType) + (head ? "" : answer.body))) {
      return;
    }
    // Only an explicit "Connection: close" ends the loop; otherwise it waits for the next request.
    if (lowerAscii(rec.header("Connection")) == "close") return;
    rec = HttpRequestRecord{};
  }
}

}  // namespace

// The bytes as a gzip stream of stored (uncompressed) deflate blocks: a valid gzip body with
// its check sum, made without a compression library.
std::string gzipped(std::string_view bytes) {
  // Builds the byte-wise check-sum table, then runs the input through it. The sum and the length
  // close the stream, each written low byte first.
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char b : bytes) crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
  crc ^= 0xFFFFFFFFu;
  auto le32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  std::size_t at = 0;
  // The do-while writes one final stored block of length 0 even for empty input. Each block holds
  // at most 65535 bytes and starts with a last-block flag, then its length and the length's
  // complement, low byte first. Example: 70000 bytes become blocks of 65535 and 4465, and the
  // second is marked last.
  do {
    std::size_t n = std::min<std::size_t>(bytes.size() - at, 65535);
    bool last = at + n == bytes.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(bytes.substr(at, n));
    at += n;
  } while (at < bytes.size());
  le32(out, crc);
  // The length is cast to 32 bits, so it is the size modulo 2^32.
  le32(out, static_cast<std::uint32_t>(bytes.size()));
  return out;
}

// Connections live in a std::list so that the reference each thread holds to its entry stays valid
// while others are added.
struct HttpServer::Impl::Transport {
  struct Connection {
    SOCKET socket = INVALID_SOCKET;  // INVALID_SOCKET once its thread closed it
    std::thread thread;
  };
  SOCKET listener = INVALID_SOCKET;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  std::mutex mutex;
  std::list<Connection> connections;
};

HttpServer::Impl::Impl() : transport(std::make_unique<Transport>()) {}
HttpServer::Impl::~Impl() = default;

void HttpServer::start() {
  Impl& m = *impl_;
  // Throws before any socket is made.
  if (m.tls) throw std::runtime_error("the Windows build's test server has no TLS");
  startWinsock();
  Impl::Transport& t = *m.transport;
  t.listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  // The port stays 0 from zero-initialisation, so the system picks a free port, and getsockname
  // then reads which one.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  if (t.listener == INVALID_SOCKET ||
      ::bind(t.listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(t.listener, SOMAXCONN) != 0 ||
      ::getsockname(t.listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (t.listener != INVALID_SOCKET) ::closesocket(t.listener);
    throw std::runtime_error("test HTTP server cannot bind to a loopback port");
  }
  m.port = ntohs(addr.sin_port);
  // Accepts until stopping is set and gives each accepted socket its own thread. The lock guards
  // the list against the closing threads and against stop().
  t.acceptor = std::thread([&m, &t] {
    while (readable(t.listener, t.stopping)) {
      SOCKET s = ::accept(t.listener, nullptr, nullptr);
      if (s == INVALID_SOCKET) continue;
      std::lock_guard lock(t.mutex);
      auto& c = t.connections.emplace_back();
      c.socket = s;
      // Each thread closes its own socket under the same lock and marks it INVALID_SOCKET, so
      // stop() never shuts down a handle that is already closed.
      c.thread = std::thread([&m, &t, &c] {
        serveConnection(m.routes, c.socket, t.stopping);
        std::lock_guard closing(t.mutex);
        ::closesocket(c.socket);
        c.socket = INVALID_SOCKET;
      });
    }
  });
}

void HttpServer::stop() {
  Impl& m = *impl_;
  Impl::Transport& t = *m.transport;
  // The routes flag wakes the stall and trickle waits. The transport flag ends the accept loop and
  // every readable() poll within a tenth of a second.
  m.routes.setStopping();
  // With no acceptor thread, because stop already ran or start threw, nothing is left to end; this
  // makes the destructor's call after an explicit stop() harmless.
  if (!t.acceptor.joinable()) return;
  t.stopping = true;
  t.acceptor.join();
  ::closesocket(t.listener);
  // A kept connection waits for its client's next request; a server that goes away ends it.
  {
    std::lock_guard lock(t.mutex);
    for (auto& c : t.connections)
      if (c.socket != INVALID_SOCKET) ::shutdown(c.socket, SD_BOTH);
  }
  // The joins happen outside the lock, because each thread takes the lock to close its socket.
  for (auto& c : t.connections) c.thread.join();
  t.connections.clear();
}

}  // namespace testing_support
