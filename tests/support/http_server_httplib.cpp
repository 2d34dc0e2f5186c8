// The loopback test server's transport on Linux: cpp-httplib, with OpenSSL for the TLS server
// and zlib for gzip bodies.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/http_server.h"
#include "tests/support/http_server_routes.h"

namespace testing_support {

namespace {

// A self-signed certificate for 127.0.0.1, made fresh for each server.
struct SelfSigned {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  SelfSigned() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    if (X509_sign(cert, key, EVP_sha256()) == 0) throw std::runtime_error("cannot sign a test certificate");
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  std::string pem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio || PEM_write_bio_X509(bio, cert) != 1)
      throw std::runtime_error("cannot write a test certificate");
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(len));
    BIO_free(bio);
    return out;
  }
};

// Ends the connections this process accepted on port. The server waits on an idle kept
// connection until its keep-alive time runs out; a client that keeps its connections (as ours
// does) would hold every stop up for that long. A server that goes away closes them.
void shutDownAcceptedConnections(int port) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (...) {
      continue;
    }
    sockaddr_storage local{}, peer{};
    socklen_t localLen = sizeof local, peerLen = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 || local.ss_family != AF_INET)
      continue;
    if (ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port) != port) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;  // not connected
    ::shutdown(fd, SHUT_RDWR);
  }
}

void respond(detail::Routes& routes, const detail::Answer& answer, httplib::Response& res) {
  using Kind = detail::Answer::Kind;
  res.status = answer.status;
  for (const auto& [n, v] : answer.headers) res.set_header(n, v);
  if (answer.kind == Kind::Stall) {
    std::string first = answer.first;
    auto hold = answer.pause;
    res.set_content_provider(
        answer.announced, "application/octet-stream",
        [&routes, first, hold](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset == 0 && !first.empty()) sink.write(first.data(), first.size());
          routes.waitForStop(hold);  // silence, bounded so that stopping ends it
          return false;              // drops the connection
        });
  } else if (answer.kind == Kind::Trickle) {
    auto body = std::make_shared<std::string>(answer.body);
    std::size_t chunk = answer.chunk;
    auto pause = answer.pause;
    res.set_content_provider(
        body->size(), "application/octet-stream",
        [&routes, body, chunk, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset > 0 && routes.waitForStop(pause)) return false;
          std::size_t n = std::min(chunk, body->size() - offset);
          return sink.write(body->data() + offset, n);
        });
  } else if (!answer.contentType.empty()) {
    res.set_content(answer.body, answer.contentType);
  }
}

}  // namespace

std::string gzipped(std::string_view bytes) {
  z_stream z{};
  // 15 window bits + 16: the gzip wrapper rather than zlib's own.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("cannot start gzip");
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("gzip did not finish");
  return out;
}

struct HttpServer::Impl::Transport {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
};

HttpServer::Impl::Impl() : transport(std::make_unique<Transport>()) {}
HttpServer::Impl::~Impl() = default;

void HttpServer::start() {
  Impl& m = *impl_;
  Impl::Transport& t = *m.transport;
  if (m.tls) {
    SelfSigned cert;
    t.server = std::make_unique<httplib::SSLServer>(cert.cert, cert.key);
    m.certificatePem = cert.pem();
  } else {
    t.server = std::make_unique<httplib::Server>();
  }
  if (!t.server->is_valid()) throw std::runtime_error("test HTTP server cannot be set up");
  httplib::Server::Handler handler = [&m](const httplib::Request& req, httplib::Response& res) {
    // Ranges are answered by the routes (setRangedFile), or not at all: the library would cut
    // every answer to the range asked for, also one that says 200 and means the whole file.
    // The request is the library's own object, handed over as const.
    const_cast<httplib::Request&>(req).ranges.clear();
    HttpRequestRecord rec;
    rec.method = req.method;
    rec.path = req.path;
    if (auto q = req.target.find('?'); q != std::string::npos) rec.query = req.target.substr(q + 1);
    for (const auto& [n, v] : req.headers) rec.headers.emplace_back(n, v);
    rec.body = req.body;
    rec.remotePort = req.remote_port;
    respond(m.routes, m.routes.answer(rec), res);
  };
  t.server->Get(".*", handler);
  t.server->Post(".*", handler);
  t.server->Put(".*", handler);
  t.server->Patch(".*", handler);
  t.server->Delete(".*", handler);
  t.server->Options(".*", handler);
  // Short waits for idle connections, so that stopping never waits long.
  t.server->set_keep_alive_timeout(1);
  // As many requests on one connection as a client makes, as a real server allows.
  t.server->set_keep_alive_max_count(10000);
  m.port = t.server->bind_to_any_port("127.0.0.1");
  if (m.port <= 0) throw std::runtime_error("test HTTP server cannot bind to a loopback port");
  t.thread = std::thread([&t] { t.server->listen_after_bind(); });
  // Stopping works only once the server runs; wait for it (bounded: a broken start must fail).
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!t.server->is_running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!t.server->is_running()) {
    // The thread cannot be joined nor left running on a dying object: end the test run.
    std::fprintf(stderr, "test HTTP server did not start\n");
    std::abort();
  }
}

void HttpServer::stop() {
  Impl& m = *impl_;
  m.routes.setStopping();
  if (m.transport->thread.joinable()) {
    m.transport->server->stop();
    shutDownAcceptedConnections(m.port);
    m.transport->thread.join();
  }
}

}  // namespace testing_support
