// The loopback test server's answers and records, whichever transport carries them.
#include "tests/support/http_server.h"

#include <fstream>
#include <sstream>

#include "tests/support/http_server_routes.h"

namespace testing_support {

namespace {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Scans the headers in order and returns the first one whose lowered name equals the lowered
// wanted name, so with duplicate names only the first counts. Example: header("content-length")
// finds a stored "Content-Length".
std::string HttpRequestRecord::header(std::string_view name) const {
  std::string wanted = lowerAscii(name);
  for (const auto& [n, v] : headers)
    if (lowerAscii(n) == wanted) return v;
  return {};
}

// Turns each group of three input bytes into four characters of the table, six bits at a time, and
// pads the last group with "=".
std::string base64(std::string_view bytes) {
  static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Runs only while a full group of three remains, leaving i at the first leftover byte. Example:
  // 5 bytes give one group and i = 3, with two bytes left.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += table[v & 63];
  }
  // One leftover byte gives two characters and "=="; two leftover bytes give three characters and
  // "=". Example: "ab" skips the loop, i = 0, and yields three characters plus "=".
  if (i + 1 == bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v =
        (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string HttpServer::defaultNotFoundBody() {
  return "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head>\n<title>404 Not Found</title>\n"
         "</head><body>\n<h1>Not Found</h1>\n<p>The requested URL was not found on this server.</p>\n"
         "</body></html>\n";
}

namespace detail {

// All reads and writes of shared state happen inside this block, and the results are copied out.
// The handler and the file reading then run without the lock, so a handler that calls the server's
// counters does not block on the same non-recursive mutex.
Answer Routes::answer(const HttpRequestRecord& rec) {
  std::optional<Route> route;
  std::optional<Mount> mount;
  std::string expectedAuth, notFoundBody;
  {
    std::lock_guard lock(mutex_);
    // The request is counted and recorded before any answer is chosen, so 401 and 404 requests
    // count too.
    ++counts_[rec.path];
    ++total_;
    last_ = rec;
    lastByPath_[rec.path] = rec;
    // The longest matching prefix wins, and with ">=" a later rule of equal length replaces an
    // earlier one. Example: with rules for "/a/" and "/a/b/", the path "/a/b/c" uses "/a/b/".
    std::size_t best = 0;
    for (const auto& a : auths_)
      if (startsWith(rec.path, a.prefix) && a.prefix.size() >= best) {
        best = a.prefix.size();
        expectedAuth = a.expected;
      }
    // Only an exact path matches. A ranged route is answered here under the lock because
    // rangedAnswer changes drops and bytesSent_, and it returns before the authentication check
    // below.
    if (auto it = routes_.find(rec.path); it != routes_.end()) {
      if (it->second.ranged) return rangedAnswer(*it->second.ranged, rec);
      route = it->second;
    }
    best = 0;
    // Mounts follow the same longest-prefix rule, but a route found above still takes precedence
    // over any mount.
    for (const auto& m : mounts_)
      if (startsWith(rec.path, m.prefix) && m.prefix.size() >= best) {
        best = m.prefix.size();
        mount = m;
      }
    notFoundBody = notFound_;
  }

  Answer answer;
  // An empty expected value means that no authentication rule matched. Otherwise the whole
  // Authorization value must be equal, byte for byte.
  if (!expectedAuth.empty() && rec.header("Authorization") != expectedAuth) {
    answer.status = 401;
    answer.headers = {{"WWW-Authenticate", "Basic realm=\"zov\""}};
    answer.body = "401 Unauthorized";
    answer.contentType = "text/plain";
    return answer;
  }
  if (route) {
    // A route without a handler returns its stored Answer unchanged, which is how redirects,
    // stalls and trickles reach the transport.
    if (!route->handler) return route->fixed;
    HttpReply reply = route->handler(rec);
    answer.status = reply.status;
    answer.headers = std::move(reply.headers);
    answer.body = std::move(reply.body);
    answer.contentType = std::move(reply.contentType);
    return answer;
  }
  // A mount without the file falls through to 404; no shorter mount is tried.
  if (mount)
    if (auto served = fileAnswer(*mount, rec.path)) return *served;
  answer.status = 404;
  answer.body = notFoundBody;
  answer.contentType = "text/html";
  return answer;
}

// Rebuilds the path one component at a time under mount.dir. The "<=" lets the loop end only once
// i passes the end. Example: prefix "/p/" and path "/p/a//./b" give rest "a//./b", which becomes
// dir/a/b.
std::optional<Answer> Routes::fileAnswer(const Mount& mount, const std::string& path) const {
  std::filesystem::path file = mount.dir;
  std::string rest = path.substr(mount.prefix.size());
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    std::string comp = rest.substr(i, j - i);
    if (comp == "..") return std::nullopt;  // never above the served folder
    if (!comp.empty() && comp != ".") file /= comp;
    i = j + 1;
  }
  std::error_code ec;
  // Directories and missing files answer not found, and the error_code keeps filesystem errors
  // from throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Answer answer;
  answer.body = bytes.str();
  // Only ".txt" is served as text/plain; every other extension is served as octet-stream.
  answer.contentType = file.extension() == ".txt" ? "text/plain" : "application/octet-stream";
  return answer;
}

// Returns the predicate: true when stopping_ was set before d ran out, false on timeout. The
// predicate form also handles spurious wakeups.
bool Routes::waitForStop(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, d, [this] { return stopping_; });
}

// The flag is set under the lock before notifying, so a waiter cannot miss it between its check
// and its sleep.
void Routes::setStopping() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
}

void Routes::setRoute(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier route for this path, whatever kind it was.
  routes_[path] = std::move(route);
}

void Routes::addMount(std::string prefix, std::filesystem::path dir) {
  std::lock_guard lock(mutex_);
  mounts_.push_back(Mount{std::move(prefix), std::move(dir)});
}

void Routes::addAuth(std::string prefix, std::string expected) {
  std::lock_guard lock(mutex_);
  auths_.push_back(Auth{std::move(prefix), std::move(expected)});
}

void Routes::setNotFound(std::string body) {
  std::lock_guard lock(mutex_);
  notFound_ = std::move(body);
}

// Runs with mutex_ held, called from answer(). file is the stored route's own RangedFile, so the
// drop count it lowers stays lowered for later requests.
Answer Routes::rangedAnswer(RangedFile& file, const HttpRequestRecord& rec) {
  Answer answer;
  answer.contentType = "application/octet-stream";
  answer.headers = {{"ETag", file.etag}, {"Accept-Ranges", file.ignoreRanges ? "none" : "bytes"}};
  const std::string range = rec.header("Range");
  const std::string ifRange = rec.header("If-Range");
  std::size_t from = 0;
  bool partial = false;
  // Only the open-ended form "bytes=N-" is honoured. Any other Range, or an If-Range naming
  // another ETag, gets the whole file with status 200.
  if (!file.ignoreRanges && startsWith(range, "bytes=") && range.back() == '-' &&
      (ifRange.empty() || ifRange == file.etag)) {
    // stoull reads the digits after "bytes=" and stops at the "-". Example: for a 10-byte body,
    // "bytes=4-" gives 206 with "bytes 4-9/10", and "bytes=10-" gives 416.
    from = static_cast<std::size_t>(std::stoull(range.substr(6)));
    if (from >= file.body.size()) {
      answer.status = 416;
      answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(file.body.size()));
      answer.body = "416 Range Not Satisfiable";
      answer.contentType = "text/plain";
      return answer;
    }
    partial = true;
  }
  answer.body = file.body.substr(from);
  if (partial) {
    answer.status = 206;
    answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                     std::to_string(file.body.size() - 1) + "/" +
                                                     std::to_string(file.body.size()));
  }
  // While drops remain, the answer turns into a stall that announces the full length but sends
  // only cutAfter bytes. Example: a 100-byte body with cutAfter 30 sends 30 of 100. Only the bytes
  // actually sent are added to bytesSent_.
  if (file.drops > 0) {
    --file.drops;
    answer.kind = Answer::Kind::Stall;
    answer.first = answer.body.substr(0, std::min(file.cutAfter, answer.body.size()));
    answer.announced = answer.body.size();
    answer.pause = file.hold;
    bytesSent_[rec.path] += answer.first.size();
  } else {
    bytesSent_[rec.path] += answer.body.size();
  }
  return answer;
}

std::uint64_t Routes::bodyBytesSent(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = bytesSent_.find(path);
  return it == bytesSent_.end() ? 0 : it->second;
}

int Routes::requestCount(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

int Routes::totalRequests() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::optional<HttpRequestRecord> Routes::lastRequest(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = lastByPath_.find(path);
  if (it == lastByPath_.end()) return std::nullopt;
  return it->second;
}

std::optional<HttpRequestRecord> Routes::lastRequest() const {
  std::lock_guard lock(mutex_);
  return last_;
}

}  // namespace detail

// start() throws when the server cannot be set up, so a server that is constructed is already
// listening.
HttpServer::HttpServer(bool tls) : impl_(std::make_unique<Impl>()) {
  impl_->tls = tls;
  start();
}

HttpServer::~HttpServer() {
  stop();
}

int HttpServer::port() const {
  return impl_->port;
}

std::string HttpServer::certificatePem() const {
  return impl_->certificatePem;
}

std::string HttpServer::baseUrl() const {
  // Built from the port that start() stored.
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

void HttpServer::serveFiles(const std::filesystem::path& hostDir, const std::string& urlPrefix) {
  impl_->routes.addMount(urlPrefix, hostDir);
}

void HttpServer::setResponse(const std::string& path, int status, std::string body, std::string contentType) {
  detail::Routes::Route r;
  r.fixed.status = status;
  r.fixed.body = std::move(body);
  r.fixed.contentType = std::move(contentType);
  impl_->routes.setRoute(path, std::move(r));
}

void HttpServer::setHandler(const std::string& path, HttpHandler handler) {
  detail::Routes::Route r;
  r.handler = std::move(handler);
  impl_->routes.setRoute(path, std::move(r));
}

void HttpServer::setRedirect(const std::string& path, const std::string& location, int status) {
  detail::Routes::Route r;
  // A status outside 300–399 falls back to 302; for example, 200 becomes 302.
  r.fixed.status = status >= 300 && status < 400 ? status : 302;
  r.fixed.headers = {{"Location", location}};
  impl_->routes.setRoute(path, std::move(r));
}

void HttpServer::requireBasicAuth(const std::string& pathPrefix, const std::string& user,
                                  const std::string& password) {
  // The whole expected header value is built once here, and answer() compares it against each
  // request.
  impl_->routes.addAuth(pathPrefix, "Basic " + base64(user + ":" + password));
}

void HttpServer::setRangedFile(const std::string& path, RangedFile file) {
  detail::Routes::Route r;
  r.ranged = std::move(file);
  impl_->routes.setRoute(path, std::move(r));
}

std::uint64_t HttpServer::bodyBytesSent(const std::string& path) const {
  return impl_->routes.bodyBytesSent(path);
}

void HttpServer::setStall(const std::string& path, std::string firstBytes, std::size_t announcedLength,
                          std::chrono::milliseconds hold) {
  detail::Routes::Route r;
  r.fixed.kind = detail::Answer::Kind::Stall;
  r.fixed.first = std::move(firstBytes);
  r.fixed.announced = announcedLength;
  r.fixed.pause = hold;
  impl_->routes.setRoute(path, std::move(r));
}

void HttpServer::setTrickle(const std::string& path, std::string body, std::size_t chunkSize,
                            std::chrono::milliseconds interval) {
  detail::Routes::Route r;
  r.fixed.kind = detail::Answer::Kind::Trickle;
  r.fixed.body = std::move(body);
  // A chunk size of 0 becomes 1, so the transport's sending loop always moves forward.
  r.fixed.chunk = std::max<std::size_t>(1, chunkSize);
  r.fixed.pause = interval;
  impl_->routes.setRoute(path, std::move(r));
}

void HttpServer::setNotFoundBody(std::string body) {
  impl_->routes.setNotFound(std::move(body));
}

int HttpServer::requestCount(const std::string& path) const {
  return impl_->routes.requestCount(path);
}

int HttpServer::totalRequests() const {
  return impl_->routes.totalRequests();
}

std::optional<HttpRequestRecord> HttpServer::lastRequest(const std::string& path) const {
  return impl_->routes.lastRequest(path);
}

std::optional<HttpRequestRecord> HttpServer::lastRequest() const {
  return impl_->routes.lastRequest();
}

}  // namespace testing_support
