// Inside the loopback test server: what it answers (routes, served folders, authentication,
// the requests it saw), apart from the sockets that carry the answers. http_server.cpp holds
// this part; http_server_httplib.cpp (Linux) and http_server_winsock.cpp (Windows) carry it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/http_server.h"

namespace testing_support {

namespace detail {

// One answer as the transport sends it.
struct Answer {
  enum class Kind { Whole, Stall, Trickle } kind = Kind::Whole;
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;                    // whole: the body; trickle: everything it sends
  std::string contentType;             // "" for none (a redirect)
  std::string first;                   // stall: the bytes sent before the silence
  std::size_t announced = 0;           // stall: the length announced
  std::chrono::milliseconds pause{0};  // stall: the silence; trickle: between pieces
  std::size_t chunk = 1;               // trickle: the piece size
};

class Routes {
 public:
  // Records the request and says how to answer it.
  Answer answer(const HttpRequestRecord& request);
  // Waits for up to d; true when the server stops meanwhile.
  bool waitForStop(std::chrono::milliseconds d);
  void setStopping();

  struct Route {
    Answer fixed;  // a fixed answer, a redirect, a stall or a trickle
    HttpHandler handler;
    std::optional<RangedFile> ranged;
  };
  void setRoute(const std::string& path, Route route);
  void addMount(std::string prefix, std::filesystem::path dir);
  void addAuth(std::string prefix, std::string expected);
  void setNotFound(std::string body);

  int requestCount(const std::string& path) const;
  std::uint64_t bodyBytesSent(const std::string& path) const;
  int totalRequests() const;
  std::optional<HttpRequestRecord> lastRequest(const std::string& path) const;
  std::optional<HttpRequestRecord> lastRequest() const;

 private:
  struct Mount {
    std::string prefix;
    std::filesystem::path dir;
  };
  struct Auth {
    std::string prefix;
    std::string expected;  // the whole Authorization header value
  };
  std::optional<Answer> fileAnswer(const Mount& mount, const std::string& path) const;
  // The answer of a ranged file (under the lock: it counts the drops and the bytes).
  Answer rangedAnswer(RangedFile& file, const HttpRequestRecord& request);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, Route> routes_;
  std::vector<Mount> mounts_;
  std::vector<Auth> auths_;
  std::string notFound_ = HttpServer::defaultNotFoundBody();
  std::map<std::string, int> counts_;
  std::map<std::string, std::uint64_t> bytesSent_;
  int total_ = 0;
  std::map<std::string, HttpRequestRecord> lastByPath_;
  std::optional<HttpRequestRecord> last_;
};

}  // namespace detail

struct HttpServer::Impl {
  Impl();  // by the transport
  ~Impl();

  detail::Routes routes;
  int port = -1;
  bool tls = false;
  std::string certificatePem;

  struct Transport;
  std::unique_ptr<Transport> transport;
};

}  // namespace testing_support
