// The demo server of the sample program: the web service and the help texts of web_service.h
// on 127.0.0.1, and a folder served byte for byte when one is given.
// Usage: zov_sample_server <port> [folder]   (port 0 picks a free one; the port is printed)
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/text.h"
#include "sample/web_service.h"

namespace {

core::Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return core::Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <port> [folder]\n", argv[0]);
    return 2;
  }
  httplib::Server server;
  server.Post(sample::kGuestSyncPath, [](const httplib::Request& request, httplib::Response& response) {
    const std::string answer = sample::guestSyncAnswer(core::fromUtf8(request.body), today());
    response.set_content(core::toUtf8(answer), "text/xml; charset=UTF-8");
  });
  server.Get(sample::kHelpPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content(sample::guestListHelpText(), "text/plain; charset=windows-1252");
  });
  if (argc == 3 && !server.set_mount_point("/", argv[2])) {
    std::fprintf(stderr, "no such folder: %s\n", argv[2]);
    return 2;
  }
  int port = std::atoi(argv[1]);
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("%d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
