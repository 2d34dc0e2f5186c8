// The HTTP request object against a real loopback server.
#include "platform/http/request.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <random>
#include <thread>

#include "core/failure.h"
#include "core/text.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_drives.h"

namespace http = platform::http;
using testing_support::base64;
using testing_support::HttpReply;
using testing_support::HttpRequestRecord;
using testing_support::HttpServer;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

std::string allByteValues() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = http::timeouts();
    http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(1)});
  }
  void TearDown() override { http::setTimeouts(saved_); }

  // A synchronous GET as the program makes it.
  http::Request get(const std::string& path, const std::string& user = {}, const std::string& password = {}) {
    http::Request r;
    r.open("GET", server.baseUrl() + path, false, user, password);
    r.send();
    return r;
  }

  // The failure message of a request that must fail, and how long it took to fail.
  std::pair<std::string, Clock::duration> failure(const std::string& method, const std::string& url) {
    http::Request r;
    auto start = Clock::now();
    try {
      r.open(method, url);
      r.send();
    } catch (const core::RuntimeFailure& f) {
      EXPECT_EQ(r.readyState(), 1);
      EXPECT_THROW(r.responseBody(), core::RuntimeFailure);
      return {f.what(), Clock::now() - start};
    }
    ADD_FAILURE() << "no failure for " << url;
    return {"", Clock::now() - start};
  }

  HttpServer server;
  http::Timeouts saved_;
};

TEST_F(HttpTest, GetsATextAndItsStatus) {
  server.setResponse("/zov/program/dir_upd.txt", 200, "zov.exe;4.3G;\r\nini.dbf;4.3A;\r\n", "text/plain");
  http::Request r;
  EXPECT_EQ(r.readyState(), 0);
  r.open("GET", server.baseUrl() + "/zov/program/dir_upd.txt");
  EXPECT_EQ(r.readyState(), 1);
  EXPECT_THROW(r.status(), core::RuntimeFailure);  // no answer before send
  r.send();
  EXPECT_EQ(r.readyState(), 4);
  EXPECT_EQ(r.status(), 200);
  EXPECT_EQ(r.statusText(), "OK");
  EXPECT_EQ(r.responseText(), "zov.exe;4.3G;\r\nini.dbf;4.3A;\r\n");
  EXPECT_EQ(r.responseHeader("content-type"), "text/plain");
  EXPECT_EQ(server.requestCount("/zov/program/dir_upd.txt"), 1);
}

TEST_F(HttpTest, BodiesArriveByteForByte) {
  testing_support::TempDrives drives;
  testing_support::writeHostFile(drives.host('C') / "program" / "bytes.bin", allByteValues());
  server.serveFiles(drives.host('C') / "program", "/zov/program/");
  http::Request r = get("/zov/program/bytes.bin");
  EXPECT_EQ(r.status(), 200);
  EXPECT_EQ(r.responseBody(), allByteValues());
  EXPECT_EQ(r.responseBody().size(), 256u);
  EXPECT_EQ(r.responseText(), allByteValues());  // not UTF-8: the bytes as they are
}

TEST_F(HttpTest, ALargeBodyArrivesWhole) {
  // The body is the point here, not stalls: a busy machine may pause the in-process server
  // for longer than the fixture's short stall time.
  http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(30)});
  const std::string big = randomBytes(20 * 1024 * 1024, 3);
  server.setResponse("/zov/program/zov.exeD/part.001", 200, big);
  http::Request r = get("/zov/program/zov.exeD/part.001");
  EXPECT_EQ(r.responseBody().size(), big.size());
  EXPECT_TRUE(r.responseBody() == big);
}

TEST_F(HttpTest, ASlowButSteadyServerIsNoStall) {
  // 12 pieces a quarter second apart: three times the stall time in all, never silent for it.
  const std::string body = randomBytes(1200, 5);
  server.setTrickle("/slow", body, 100, std::chrono::milliseconds(250));
  http::Request r = get("/slow");
  EXPECT_EQ(r.responseBody(), body);
}

TEST_F(HttpTest, UserAndPasswordReachTheServer) {
  server.requireBasicAuth("/secure/", "gast", "geheim");
  server.setResponse("/secure/file.txt", 200, "inside", "text/plain");

  EXPECT_EQ(get("/secure/file.txt").status(), 401);  // an error status is no failure
  EXPECT_EQ(get("/secure/file.txt", "gast", "falsch").status(), 401);
  http::Request r = get("/secure/file.txt", "gast", "geheim");
  EXPECT_EQ(r.status(), 200);
  EXPECT_EQ(r.responseText(), "inside");
  EXPECT_EQ(server.lastRequest("/secure/file.txt")->header("Authorization"),
            "Basic " + base64("gast:geheim"));
}

TEST_F(HttpTest, PostSendsItsBodyAndHeaders) {
  server.setHandler("/xml", [](const HttpRequestRecord& req) {
    return HttpReply{200, "<ok>" + req.body + "</ok>", "text/xml", {{"X-Version", "4.3F"}}};
  });
  const std::string body = "<gast name=\"M\xFCller\">\r\n" + allByteValues() + "</gast>";
  http::Request r;
  r.open("post", server.baseUrl() + "/xml");
  r.setRequestHeader("Content-Type", "text/xml");
  r.setRequestHeader("X-Zov-User", "Rezeption 1");
  r.send(body);
  EXPECT_EQ(r.status(), 200);
  EXPECT_EQ(r.responseBody(), "<ok>" + body + "</ok>");
  EXPECT_EQ(r.responseHeader("x-version"), "4.3F");
  auto seen = server.lastRequest("/xml");
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->method, "POST");
  EXPECT_EQ(seen->body, body);
  EXPECT_EQ(seen->header("Content-Type"), "text/xml");
  EXPECT_EQ(seen->header("X-Zov-User"), "Rezeption 1");
}

TEST_F(HttpTest, MethodsArriveAsGiven) {
  server.setResponse("/m", 200, "ok", "text/plain");
  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::string seenMethod, seenBody;
  };
  const Case cases[] = {
      {"GET", std::nullopt, "GET", ""},
      {"GET", std::string("ignored"), "GET", ""},  // GET sends no body
      {"POST", std::nullopt, "POST", ""},
      {"PUT", std::string("put body"), "PUT", "put body"},
      {"Delete", std::nullopt, "DELETE", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    http::Request r;
    r.open(c.method, server.baseUrl() + "/m");
    if (c.body)
      r.send(*c.body);
    else
      r.send();
    EXPECT_EQ(r.status(), 200);
    auto seen = server.lastRequest("/m");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->method, c.seenMethod);
    EXPECT_EQ(seen->body, c.seenBody);
  }
}

TEST_F(HttpTest, ErrorStatusesAreReadableNotFailures) {
  server.setResponse("/boom", 500, "Interner Fehler", "text/plain");
  server.setResponse("/gone", 410, "", "text/plain");
  struct Case {
    std::string path;
    long status;
    std::string statusText, body;
  };
  const Case cases[] = {
      {"/missing.txt", 404, "Not Found", HttpServer::defaultNotFoundBody()},
      {"/boom", 500, "Internal Server Error", "Interner Fehler"},
      {"/gone", 410, "Gone", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    http::Request r = get(c.path);
    EXPECT_EQ(r.readyState(), 4);
    EXPECT_EQ(r.status(), c.status);
    EXPECT_EQ(r.statusText(), c.statusText);
    EXPECT_EQ(r.responseText(), c.body);
  }
}

TEST_F(HttpTest, RedirectsAreFollowedButNotForever) {
  server.setResponse("/zov/program/dir_upd.txt", 200, "manifest", "text/plain");
  server.setRedirect("/old/dir_upd.txt", "/zov/program/dir_upd.txt", 301);
  http::Request r = get("/old/dir_upd.txt");
  EXPECT_EQ(r.status(), 200);
  EXPECT_EQ(r.responseText(), "manifest");

  server.setRedirect("/loop", "/loop");
  auto [message, took] = failure("GET", server.baseUrl() + "/loop");
  EXPECT_NE(message.find("/loop"), std::string::npos) << message;
  EXPECT_GE(server.requestCount("/loop"), 2);
}

TEST_F(HttpTest, ARefusedConnectionFailsWithinTheConnectTimeout) {
  int port;
  {
    HttpServer gone;
    port = gone.port();
  }  // stopped: nobody listens there any more
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/zov/program/dir_upd.txt";
  auto [message, took] = failure("GET", url);
  EXPECT_NE(message.find(url), std::string::npos) << message;
  EXPECT_LT(took, seconds(2) + seconds(10));  // did not hang
}

TEST_F(HttpTest, AServerThatStopsSendingFailsWithinTheStallTime) {
  server.setStall("/zov/program/zov.exeD/part.002", std::string(1000, 'x'), 1000000);
  std::string url = server.baseUrl() + "/zov/program/zov.exeD/part.002";
  auto [message, took] = failure("GET", url);
  EXPECT_NE(message.find(url), std::string::npos) << message;
  EXPECT_LT(took, seconds(1) + seconds(10));  // stall time plus margin, far below the 30 s hold
}

TEST_F(HttpTest, AServerThatNeverAnswersFailsWithinTheStallTime) {
  // A socket that takes connections (the kernel completes them) but never says a word.
#ifdef _WIN32
  using Socket = SOCKET;
  using Length = int;
  const auto closeSocket = [](Socket s) { ::closesocket(s); };
  Socket s = ::socket(AF_INET, SOCK_STREAM, 0);  // Winsock is started by the test server
  ASSERT_NE(s, INVALID_SOCKET);
#else
  using Socket = int;
  using Length = socklen_t;
  const auto closeSocket = [](Socket s) { ::close(s); };
  Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
#endif
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(s, 4), 0);
  Length len = sizeof addr;
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";
  auto [message, took] = failure("GET", url);
  closeSocket(s);
  EXPECT_NE(message.find(url), std::string::npos) << message;
  EXPECT_LT(took, seconds(1) + seconds(10));
}

TEST_F(HttpTest, AnUntrustedCertificateIsAFailure) {
  HttpServer tls(true);
  tls.setResponse("/x", 200, "secret", "text/plain");
  std::string url = tls.baseUrl() + "/x";
  auto [message, took] = failure("GET", url);
  EXPECT_NE(message.find(url), std::string::npos) << message;
  EXPECT_EQ(tls.requestCount("/x"), 0);  // nothing was asked over an untrusted line
}

TEST_F(HttpTest, MalformedRequestsAreFailuresNamingTheUrl) {
  struct Case {
    std::string method, url;
  };
  const Case cases[] = {
      {"GET", "not a url"},
      {"GET", ""},
      {"GET", "ftp://127.0.0.1/x"},
      {"GET", "file:///etc/passwd"},
      {"GET", "http://"},
      {"GET", "http://127.0.0.1/x\r\nX-Injected: 1"},
      {"FETCH", "http://127.0.0.1/x"},
      {"GE T", "http://127.0.0.1/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.url);
    http::Request r;
    try {
      r.open(c.method, c.url);
      ADD_FAILURE() << "accepted";
    } catch (const core::RuntimeFailure& f) {
      EXPECT_NE(std::string(f.what()).find(c.url), std::string::npos) << f.what();
    }
    EXPECT_EQ(r.readyState(), 0);
  }
  http::Request r;
  EXPECT_THROW(r.open("GET", server.baseUrl() + "/x", true), core::RuntimeFailure);  // asynchronous
  EXPECT_THROW(r.send(), core::RuntimeFailure);                                      // never opened
  EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(HttpTest, HeadersCannotBeSmuggledIn) {
  server.setResponse("/h", 200, "ok", "text/plain");
  http::Request r;
  EXPECT_THROW(r.setRequestHeader("X-A", "1"), core::RuntimeFailure);  // before open
  r.open("GET", server.baseUrl() + "/h");
  EXPECT_THROW(r.setRequestHeader("X-A", "1\r\nX-Injected: 1"), core::RuntimeFailure);
  EXPECT_THROW(r.setRequestHeader("X-A: 1\r\nX-B", "2"), core::RuntimeFailure);
  EXPECT_THROW(r.setRequestHeader("", "2"), core::RuntimeFailure);
  r.setRequestHeader("X-A", "fine");
  r.send();
  EXPECT_EQ(server.lastRequest("/h")->header("X-A"), "fine");
  EXPECT_EQ(server.lastRequest("/h")->header("X-Injected"), "");
}

TEST_F(HttpTest, CredentialsInTheUrlStayOutOfMessages) {
  int port;
  {
    HttpServer gone;
    port = gone.port();
  }
  auto [message, took] = failure("GET", "http://gast:geheim@127.0.0.1:" + std::to_string(port) + "/x");
  EXPECT_EQ(message.find("geheim"), std::string::npos) << message;
  EXPECT_NE(message.find("127.0.0.1:" + std::to_string(port) + "/x"), std::string::npos) << message;
}

TEST_F(HttpTest, UrlsWithBlanksAndUmlautsAreSentEncoded) {
  server.setResponse("/zov/program/Hilfe " + core::toUtf8("\xE4") + ".txt", 200, "found", "text/plain");
  http::Request r = get("/zov/program/Hilfe \xE4.txt");
  EXPECT_EQ(r.status(), 200);
  EXPECT_EQ(r.responseText(), "found");
}

TEST_F(HttpTest, ResponseTextBecomesProgramText) {
  struct Case {
    std::string contentType, body, text;
  };
  const std::string utf8 = core::toUtf8(
      "Pr\xFC"
      "fung");
  const Case cases[] = {
      {"text/plain; charset=utf-8", utf8,
       "Pr\xFC"
       "fung"},
      {"text/plain; charset=\"UTF-8\"", utf8,
       "Pr\xFC"
       "fung"},
      {"text/plain", utf8,
       "Pr\xFC"
       "fung"},  // UTF-8 without saying so
      {"text/plain", "\xEF\xBB\xBF" + utf8,
       "Pr\xFC"
       "fung"},  // byte-order mark
      {"text/plain",
       "Pr\xFC"
       "fung",
       "Pr\xFC"
       "fung"},                                        // Windows-1252 as it is
      {"text/plain; charset=iso-8859-1", utf8, utf8},  // the server said bytes
      {"text/plain", "plain ASCII", "plain ASCII"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    server.setResponse("/t", 200, c.body, c.contentType);
    http::Request r = get("/t");
    EXPECT_EQ(r.responseText(), c.text);
    EXPECT_EQ(r.responseBody(), c.body);
  }
}

TEST_F(HttpTest, RequestsFromSeveralThreadsDoNotDisturbEachOther) {
  for (int i = 0; i < 4; ++i) server.setResponse("/t" + std::to_string(i), 200, randomBytes(100000, i));
  std::vector<std::string> got(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 5; ++k) {
        http::Request r;
        r.open("GET", server.baseUrl() + "/t" + std::to_string(i));
        r.send();
        got[i] = r.responseBody();
      }
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(got[i] == randomBytes(100000, i)) << i;
  EXPECT_EQ(server.totalRequests(), 20);
}

}  // namespace
