// The request component's transport on Linux: libcurl.
//
// Connections, name look-ups and TLS sessions are kept for the whole process, so the files of
// one run share one connection. Proxies come from the environment (http_proxy, https_proxy,
// no_proxy) and whatever authentication they ask for is answered with the proxy URL's user.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "core/failure.h"
#include "platform/http/request_impl.h"

namespace platform::http {

using detail::lowerAscii;
using detail::trimmed;

namespace {

// What all requests of the process share: open connections (so that the files of one run go
// over one connection instead of a new one each), name look-ups and TLS sessions. Requests
// may run on several threads; libcurl asks for a lock around every use.
struct SharedState {
  CURLSH* share = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<SharedState*>(self)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<SharedState*>(self)->locks[data].unlock();
  }
};

// Lives as long as the process: connections may be in use until its very end.
SharedState* gShared = nullptr;

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw core::RuntimeFailure("the HTTP component cannot be started");
    auto* shared = new SharedState;
    shared->share = curl_share_init();
    if (shared->share) {
      curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, &SharedState::lock);
      curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, &SharedState::unlock);
      curl_share_setopt(shared->share, CURLSHOPT_USERDATA, shared);
      curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
      curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    gShared = shared;  // without a share each request simply opens its own connection
  });
}

struct CurlSlist {
  curl_slist* list = nullptr;
  ~CurlSlist() { curl_slist_free_all(list); }
  void add(const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) throw core::RuntimeFailure("out of memory for HTTP headers");
    list = next;
  }
};

}  // namespace

struct Request::Impl::Transport {
  CURL* curl = nullptr;
  Request::Impl* request = nullptr;
  bool receiveFailed = false;  // the answer's head could not be kept
  bool bodyFailed = false;     // the body could not be decoded or stored (bodyProblem says why)
  bool stalled = false;
  char errorText[CURL_ERROR_SIZE] = {};

  // Stall watch: the time of the last byte moved in either direction.
  std::chrono::steady_clock::time_point lastProgress;
  curl_off_t lastDown = 0, lastUp = 0;
  std::chrono::milliseconds stallLimit{60000};

  ~Transport() { curl_easy_cleanup(curl); }

  // Also tells the request the status of the answer whose body arrives.
  bool sinkTakesBody() const {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    request->status = code;
    return request->sink && code >= 200 && code <= 299;
  }

  // The body arrives as the server coded it; the request object decodes it.
  static std::size_t onBody(char* data, std::size_t size, std::size_t n, void* self) {
    auto* t = static_cast<Transport*>(self);
    if (!t->request->receiveCoded(std::string_view(data, size * n), t->sinkTakesBody())) {
      t->bodyFailed = true;
      return 0;  // ends the transfer with an error
    }
    return size * n;
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* self) {
    auto* t = static_cast<Transport*>(self);
    Request::Impl& r = *t->request;
    std::string_view line(data, size * n);
    try {
      if (line.substr(0, 5) == "HTTP/") {
        // A new answer (after a redirect or "100 Continue"): only the last one counts.
        r.responseHeaders.clear();
        r.decoder.reset();
        std::string status = trimmed(line);
        std::size_t sp1 = status.find(' ');
        std::size_t sp2 = sp1 == std::string::npos ? std::string::npos : status.find(' ', sp1 + 1);
        r.statusText = sp2 == std::string::npos ? std::string() : status.substr(sp2 + 1);
      } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        std::string name = trimmed(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        if (lowerAscii(name) == "content-length") {
          char* end = nullptr;
          unsigned long long len = std::strtoull(value.c_str(), &end, 10);
          // A body that goes to a sink needs no room here.
          if (end && *end == '\0' && len <= detail::kMaxReserve && !r.sink)
            r.body.reserve(static_cast<std::size_t>(len));
        }
        r.responseHeaders.emplace_back(std::move(name), std::move(value));
      }
    } catch (...) {
      t->receiveFailed = true;
      return 0;
    }
    return size * n;
  }

  // Ends the transfer when no byte moved for the stall time; libcurl calls this at least
  // about once a second, also while nothing arrives.
  static int onProgress(void* self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transport*>(self);
    auto now = std::chrono::steady_clock::now();
    if (dlnow != t->lastDown || ulnow != t->lastUp) {
      t->lastDown = dlnow;
      t->lastUp = ulnow;
      t->lastProgress = now;
      return 0;
    }
    if (now - t->lastProgress >= t->stallLimit) {
      t->stalled = true;
      return 1;
    }
    return 0;
  }
};

Request::Impl::Impl() {
  globalInit();
  if (detail::creationFails()) throw core::RuntimeFailure("the HTTP component cannot create a request");
  transport = std::make_unique<Transport>();
  transport->request = this;
  transport->curl = curl_easy_init();
  if (!transport->curl) throw core::RuntimeFailure("the HTTP component cannot create a request");
}

Request::Impl::~Impl() = default;

bool Request::Impl::acceptsUrl(const std::string& encoded) {
  CURLU* u = curl_url();
  bool ok = u && curl_url_set(u, CURLUPART_URL, encoded.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  if (ok) ok = curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  if (ok) ok = curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  if (ok) ok = lowerAscii(scheme) == "http" || lowerAscii(scheme) == "https";
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  return ok;
}

void Request::Impl::send(std::optional<std::string_view> requestBody) {
  Transport& t = *transport;
  t.request = this;  // the request object may have moved since it was made
  CURL* c = t.curl;
  curl_easy_reset(c);
  t.receiveFailed = false;
  t.bodyFailed = false;
  t.stalled = false;
  t.errorText[0] = '\0';
  t.stallLimit = detail::stallTimeout();
  t.lastProgress = std::chrono::steady_clock::now();
  t.lastDown = t.lastUp = 0;

  std::string payload;
  bool hasBody = requestBody.has_value() && method != "GET" && method != "HEAD";
  if (hasBody) payload = std::string(*requestBody);

  CurlSlist headers;
  bool hasContentType = false;
  for (const auto& [name, value] : requestHeaders) {
    if (lowerAscii(name) == "content-type") hasContentType = true;
    // "Name;" is libcurl's way of sending a header with an empty value.
    headers.add(value.empty() ? name + ";" : name + ": " + value);
  }
  headers.add("Expect:");  // no waiting for "100 Continue" before large bodies
  if (hasBody && !hasContentType) headers.add("Content-Type: text/plain; charset=windows-1252");

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t.errorText);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  if (gShared && gShared->share) curl_easy_setopt(c, CURLOPT_SHARE, gShared->share);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // What came over https must not be handed on over plain http.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent().c_str());
  // Large pieces: a file written as it arrives takes one write per piece.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024);
  // Content codings are offered and undone by the request object, not by libcurl: libcurl
  // takes a compressed body that stops short of its stream's end for a whole one.
  if (std::none_of(requestHeaders.begin(), requestHeaders.end(),
                   [](const auto& h) { return lowerAscii(h.first) == "accept-encoding"; }))
    headers.add(std::string("Accept-Encoding: ") + kAcceptedCodings);
  // Proxies from the environment; whatever authentication they ask for (Basic, Digest, NTLM,
  // Negotiate) is answered with the user and password of the proxy URL.
  curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(detail::connectTimeout().count()));
  // A stall, not a slow line, ends the request: no byte for the stall time (watched by
  // onProgress; libcurl's own low-speed check is the backstop). There is deliberately no
  // limit on the total time, so large files arrive however long they take.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transport::onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  long stallSeconds = static_cast<long>((t.stallLimit.count() + 999) / 1000);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  std::string trusted = detail::trustedCertificate();
  if (!trusted.empty()) {
    curl_blob blob{trusted.data(), trusted.size(), CURL_BLOB_COPY};
    curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transport::onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transport::onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  if (!user.empty() || !password.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
  }

  if (method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
  } else if (method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (method != "GET" && method != "HEAD") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, payload.data());
  }

  CURLcode rc = curl_easy_perform(c);
  // The header list and the body live on this stack frame; libcurl must not keep them.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
  if (rc != CURLE_OK) {
    std::string why = t.bodyFailed      ? bodyProblem
                      : t.receiveFailed ? std::string("the answer could not be stored")
                      : t.stalled       ? "the server stopped sending (nothing for " +
                                        std::to_string(t.stallLimit.count()) + " ms)"
                      : rc == CURLE_UNSUPPORTED_PROTOCOL && secure
                          ? "a redirect away from https was refused (" + std::string(t.errorText) + ")"
                      : t.errorText[0] ? std::string(t.errorText)
                                       : std::string(curl_easy_strerror(rc));
    body.clear();
    body.shrink_to_fit();
    fail(why);
  }
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  status = code;
  endOfBody();
}

}  // namespace platform::http
