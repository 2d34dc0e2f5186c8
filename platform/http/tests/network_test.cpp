// How requests meet real networks: compressing servers and proxies, redirects away from https,
// proxies from the environment and their authentication, the User-Agent, kept connections,
// and bodies handed on as they arrive.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "core/failure.h"
#include "platform/http/request.h"
#include "platform/http/testing.h"
#include "tests/support/http_server.h"
#include "tests/support/random_bytes.h"

namespace http = platform::http;
using testing_support::base64;
using testing_support::gzipped;
using testing_support::HttpReply;
using testing_support::HttpRequestRecord;
using testing_support::HttpServer;
using testing_support::randomBytes;

namespace {

// Sets (or, with nullopt, clears) an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~EnvVar() { set(old_); }

 private:
  void set(const std::optional<std::string>& value) {
#ifdef _WIN32
    ::_putenv_s(name_, value ? value->c_str() : "");  // "" removes it
#else
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
#endif
  }

  const char* name_;
  std::optional<std::string> old_;
};

class Network : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = http::timeouts();
    http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(1)});
  }
  void TearDown() override { http::setTimeouts(saved_); }

  static http::Request get(const std::string& url) {
    http::Request r;
    r.open("GET", url);
    r.send();
    return r;
  }
  // The failure message of a GET that must fail.
  static std::string failure(const std::string& url) {
    try {
      get(url);
    } catch (const core::RuntimeFailure& f) {
      return f.what();
    }
    ADD_FAILURE() << "no failure for " << url;
    return {};
  }

  // Clears the proxy variables a developer's machine may have set, so that loopback
  // requests go straight to the server.
  EnvVar noHttpProxy_{"http_proxy", std::nullopt};
  EnvVar noHttpsProxy_{"https_proxy", std::nullopt};
  EnvVar noAllProxy_{"all_proxy", std::nullopt};
  EnvVar noProxyList_{"no_proxy", std::nullopt};
  EnvVar noProxyListUpper_{"NO_PROXY", std::nullopt};
  HttpServer server;
  http::Timeouts saved_;
};

// The bytes in the deflate coding: with zlib's wrapper (as the standard says), or bare (as
// some servers send it under that name).
std::string deflated(std::string_view bytes, bool wrapped) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, wrapped ? 15 : -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

HttpReply encoded(std::string body, std::string coding) {
  HttpReply reply;
  reply.body = std::move(body);
  reply.headers = {{"Content-Encoding", std::move(coding)}};
  return reply;
}

TEST_F(Network, CompressedBodiesArriveAsTheFilesOwnBytes) {
  const std::string program = randomBytes(300000, 1) + std::string(300000, 'Z');
  const std::string manifest = "zov.exe\t4.3G\r\nini.dbf\t4.3A\r\n";
  server.setHandler("/zov.exeD/part.001",
                    [&](const HttpRequestRecord&) { return encoded(gzipped(program), "gzip"); });
  server.setHandler("/dir_upd.txt", [&](const HttpRequestRecord&) {
    HttpReply reply = encoded(gzipped(manifest), "gzip");
    reply.contentType = "text/plain";
    return reply;
  });
  server.setHandler("/plain.dll", [&](const HttpRequestRecord&) { return encoded(program, "identity"); });

  http::Request file = get(server.baseUrl() + "/zov.exeD/part.001");
  EXPECT_EQ(file.responseBody().size(), program.size());
  EXPECT_TRUE(file.responseBody() == program);
  EXPECT_EQ(get(server.baseUrl() + "/dir_upd.txt").responseText(), manifest);
  EXPECT_TRUE(get(server.baseUrl() + "/plain.dll").responseBody() == program);
  // Exactly the codings this component undoes itself are offered.
  EXPECT_EQ(server.lastRequest("/dir_upd.txt")->header("Accept-Encoding"), "gzip, deflate");

  // The other codings servers send, each decoded to the file's own bytes.
  const struct {
    const char* path;
    std::string body;
    const char* coding;
  } others[] = {
      {"/deflate-wrapped", deflated(program, true), "deflate"},
      {"/deflate-bare", deflated(program, false), "deflate"},
      {"/x-gzip", gzipped(program), "x-gzip"},
      {"/two-gzip-members", gzipped(program.substr(0, 1000)) + gzipped(program.substr(1000)), "gzip"},
      {"/gzip-then-deflate", deflated(gzipped(program), true), "gzip, deflate"},
  };
  for (const auto& c : others) {
    SCOPED_TRACE(c.path);
    server.setHandler(c.path, [&c](const HttpRequestRecord&) { return encoded(c.body, c.coding); });
    EXPECT_TRUE(get(server.baseUrl() + c.path).responseBody() == program);
  }
}

TEST_F(Network, ABodyThatCannotBeDecodedIsAFailure) {
  server.setHandler("/unknown",
                    [](const HttpRequestRecord&) { return encoded("MZ\x90\x00", "x-zov-packed"); });
  // Said to be gzip, but plain bytes.
  server.setHandler("/broken",
                    [](const HttpRequestRecord&) { return encoded("MZ plain program bytes", "gzip"); });
  // Damaged: the check sum at its end does not match.
  server.setHandler("/damaged", [](const HttpRequestRecord&) {
    std::string packed = gzipped(randomBytes(100000, 4));
    packed[packed.size() - 6] ^= 0x55;
    return encoded(packed, "gzip");
  });
  // Cut off in the middle of its compressed stream, with a length that matches the cut: the
  // connection ends as announced, only the stream tells that the file is not whole.
  server.setHandler("/cut", [](const HttpRequestRecord&) {
    const std::string packed = gzipped(std::string(300000, 'r') + randomBytes(100000, 5));
    return encoded(packed.substr(0, packed.size() / 2), "gzip");
  });
  server.setHandler("/cut-deflate", [](const HttpRequestRecord&) {
    const std::string packed = deflated(randomBytes(100000, 6), true);
    return encoded(packed.substr(0, packed.size() - 3), "deflate");
  });
  for (const std::string path : {"/unknown", "/broken", "/damaged", "/cut", "/cut-deflate"}) {
    SCOPED_TRACE(path);
    const std::string message = failure(server.baseUrl() + path);
    EXPECT_NE(message.find(server.baseUrl() + path), std::string::npos) << message;
  }
}

TEST_F(Network, AnHttpsRequestFollowsOnlyHttpsRedirects) {
  HttpServer tls(true);
  http::testing::TrustedCertificate trust(tls.certificatePem());
  HttpServer plain;
  plain.setResponse("/zov/program/dir_upd.txt", 200, "over plain http", "text/plain");
  tls.setResponse("/zov/program/dir_upd.txt", 200, "over https", "text/plain");
  tls.setRedirect("/moved/dir_upd.txt", tls.baseUrl() + "/zov/program/dir_upd.txt");
  tls.setRedirect("/down/dir_upd.txt", plain.baseUrl() + "/zov/program/dir_upd.txt");

  EXPECT_EQ(get(tls.baseUrl() + "/zov/program/dir_upd.txt").responseText(), "over https");
  EXPECT_EQ(get(tls.baseUrl() + "/moved/dir_upd.txt").responseText(), "over https");
  const std::string message = failure(tls.baseUrl() + "/down/dir_upd.txt");
  EXPECT_NE(message.find("redirect"), std::string::npos) << message;
  EXPECT_NE(message.find(tls.baseUrl() + "/down/dir_upd.txt"), std::string::npos) << message;
  EXPECT_EQ(plain.requestCount("/zov/program/dir_upd.txt"), 0) << "nothing went over plain http";

  // A plain http request may still be sent on by an absolute http redirect, and up to https.
  server.setRedirect("/old/dir_upd.txt", plain.baseUrl() + "/zov/program/dir_upd.txt", 302);
  EXPECT_EQ(get(server.baseUrl() + "/old/dir_upd.txt").responseText(), "over plain http");
  server.setRedirect("/up/dir_upd.txt", tls.baseUrl() + "/zov/program/dir_upd.txt", 302);
  EXPECT_EQ(get(server.baseUrl() + "/up/dir_upd.txt").responseText(), "over https");
}

TEST_F(Network, EveryRequestNamesTheProgramAndItsVersion) {
  server.setResponse("/x", 200, "ok", "text/plain");
  get(server.baseUrl() + "/x");
  const std::string agent = server.lastRequest("/x")->header("User-Agent");
  EXPECT_EQ(agent, http::userAgent());
  ASSERT_EQ(agent.rfind("zovupd/", 0), 0u) << agent;
  EXPECT_NE(agent.find_first_of("0123456789", 7), std::string::npos) << agent;
  // A caller that names itself is sent as it says.
  http::Request r;
  r.open("GET", server.baseUrl() + "/x");
  r.setRequestHeader("User-Agent", "ZOV 4.3F");
  r.send();
  EXPECT_EQ(server.lastRequest("/x")->header("User-Agent"), "ZOV 4.3F");
}

TEST_F(Network, RequestsGoThroughTheProxyOfTheEnvironment) {
  const std::string url = "http://update.zov.invalid/zov/program/dir_upd.txt";
  server.setResponse(url, 200, "through the proxy", "text/plain");
  EnvVar proxy("http_proxy", server.baseUrl());
  EXPECT_EQ(get(url).responseText(), "through the proxy");
  auto seen = server.lastRequest(url);
  ASSERT_TRUE(seen.has_value()) << "the proxy was not asked";
  EXPECT_EQ(seen->header("Host"), "update.zov.invalid");
}

TEST_F(Network, AProxyMayAskForAnyAuthenticationMethod) {
  const std::string url = "http://update.zov.invalid/zov/program/dir_upd.txt";
  struct Case {
    std::string method;  // what the proxy asks for
    std::string answer;  // how the Proxy-Authorization it accepts begins
  };
  const Case cases[] = {
      {"Basic realm=\"proxy\"", "Basic " + base64("hotel:geheim")},
      // "NTLMSSP\0" starts every NTLM message.
      {"NTLM", "NTLM " + base64(std::string("NTLMSSP\0", 8)).substr(0, 10)},
      {"Digest realm=\"proxy\", nonce=\"c2VydmVy\", qop=\"auth\"", "Digest username=\"hotel\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    HttpServer proxy;
    proxy.setHandler(url, [&](const HttpRequestRecord& req) {
      if (req.header("Proxy-Authorization").rfind(c.answer, 0) == 0)
        return HttpReply{200, "inside", "text/plain", {}};
      return HttpReply{
          407, "Proxy Authentication Required", "text/plain", {{"Proxy-Authenticate", c.method}}};
    });
    EnvVar env("http_proxy", "http://hotel:geheim@127.0.0.1:" + std::to_string(proxy.port()));
    http::Request r = get(url);
    EXPECT_EQ(r.status(), 200) << proxy.lastRequest(url)->header("Proxy-Authorization");
    EXPECT_EQ(r.responseText(), "inside");
  }
}

TEST_F(Network, TheFilesOfARunShareOneConnection) {
  for (int i = 0; i < 4; ++i) server.setResponse("/f" + std::to_string(i), 200, randomBytes(200000, i));
  std::set<int> ports;
  for (int i = 0; i < 4; ++i) {
    http::Request r = get(server.baseUrl() + "/f" + std::to_string(i));  // a new request object each
    EXPECT_TRUE(r.responseBody() == randomBytes(200000, i));
    ports.insert(server.lastRequest("/f" + std::to_string(i))->remotePort);
  }
  EXPECT_EQ(ports.size(), 1u) << "each request opened a connection of its own";
}

// The body a sink receives, piece by piece, of a GET that must answer 200.
std::string sunk(const std::string& url, int& pieces) {
  std::string received;
  pieces = 0;
  http::Request r;
  r.open("GET", url);
  r.setBodySink([&](std::string_view piece) {
    received.append(piece);
    ++pieces;
    return true;
  });
  r.send();
  EXPECT_EQ(r.status(), 200);
  EXPECT_EQ(r.responseBody(), "");
  return received;
}

TEST_F(Network, ASinkTakesTheBodyOfASuccessfulAnswerAsItArrives) {
  // Five megabytes through a loopback server: a busy machine can pause either side for more than
  // the short stall time the other cases test, and this case is about the sink, not stalls.
  http::setTimeouts({std::chrono::seconds(10), std::chrono::seconds(60)});
  const std::string big = randomBytes(5 * 1024 * 1024, 9);
  server.setResponse("/big", 200, big);
  server.setResponse("/error", 500, "Interner Fehler", "text/plain");
  int pieces = 0;
  EXPECT_TRUE(sunk(server.baseUrl() + "/big", pieces) == big);
  EXPECT_GT(pieces, 1);

  // An error page is kept to be read; the sink never sees it.
  bool called = false;
  http::Request error;
  error.open("GET", server.baseUrl() + "/error");
  error.setBodySink([&](std::string_view) { return called = true; });
  error.send();
  EXPECT_EQ(error.status(), 500);
  EXPECT_EQ(error.responseText(), "Interner Fehler");
  EXPECT_FALSE(called);

  // A sink that cannot take the bytes ends the transfer as a failure.
  http::Request refused;
  refused.open("GET", server.baseUrl() + "/big");
  refused.setBodySink([](std::string_view) { return false; });
  EXPECT_THROW(refused.send(), core::RuntimeFailure);
}

TEST_F(Network, ASinkTakesACompressedBodyDecoded) {
  // Five megabytes through a loopback server: a busy machine can pause either side for more than
  // the short stall time the other cases test, and this case is about the sink, not stalls.
  http::setTimeouts({std::chrono::seconds(10), std::chrono::seconds(60)});
  const std::string big = randomBytes(5 * 1024 * 1024, 9);
  // Packed before the request: packing takes longer than the stall time on a busy machine,
  // and the server's thread must not read the test's variables after the test has ended.
  server.setHandler("/packed",
                    [packed = gzipped(big)](const HttpRequestRecord&) { return encoded(packed, "gzip"); });
  int pieces = 0;
  EXPECT_TRUE(sunk(server.baseUrl() + "/packed", pieces) == big);
  EXPECT_GT(pieces, 1);
}

TEST_F(Network, ARequestThatCannotBeCreatedIsAFailure) {
  {
    http::testing::RequestCreationFails fails;
    EXPECT_THROW(http::Request(), core::RuntimeFailure);
  }
  http::Request r;  // and afterwards again
  EXPECT_EQ(r.readyState(), 0);
}

}  // namespace
