// The demo server of the sample program: the web service and the help texts of web_service.h
// on 127.0.0.1, and a folder served byte for byte when one is given.
// Usage: zov_sample_server <port> [folder]   (port 0 picks a free one; the port is printed)
#include <httplib.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "core/text.h"
#include "sample/web_service.h"
#include "tools/demo_listen.h"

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
  server.Get(sample::kGuestStatusPath, [](const httplib::Request& request, httplib::Response& response) {
    const std::string nr = request.has_param("nr") ? request.get_param_value("nr") : "";
    response.set_content(sample::guestStatusAnswer("nr=" + nr), "text/xml");
  });
  server.Post(sample::kArrivalReportPath, [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(sample::arrivalReportAnswer(request.body), "text/plain");
  });
  server.Get(sample::kHelpPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content(sample::guestListHelpText(), "text/plain; charset=windows-1252");
  });
  if (argc == 3 && !server.set_mount_point("/", argv[2])) {
    std::fprintf(stderr, "no such folder: %s\n", argv[2]);
    return 2;
  }
  return tools::listenOnLoopback(server, argv[1]);
}
