// The sample program's web service on a loopback test server, as the demo server serves it:
// the guest sync, the customer status (GET) and the arrival report (form data).
#pragma once

#include "core/text.h"
#include "platform/clock/clock.h"
#include "sample/web_service.h"
#include "tests/support/http_server.h"

namespace sample_testing {

inline void serveWebService(testing_support::HttpServer& server) {
  server.setHandler(sample::kGuestSyncPath, [](const testing_support::HttpRequestRecord& request) {
    testing_support::HttpReply reply;
    reply.body =
        core::toUtf8(sample::guestSyncAnswer(core::fromUtf8(request.body), platform::clock::today()));
    reply.contentType = "text/xml; charset=UTF-8";
    return reply;
  });
  server.setHandler(sample::kGuestStatusPath, [](const testing_support::HttpRequestRecord& request) {
    testing_support::HttpReply reply;
    reply.body = sample::guestStatusAnswer(request.query);
    reply.contentType = "text/xml";
    return reply;
  });
  server.setHandler(sample::kArrivalReportPath, [](const testing_support::HttpRequestRecord& request) {
    testing_support::HttpReply reply;
    reply.body = sample::arrivalReportAnswer(request.body);
    reply.contentType = "text/plain";
    return reply;
  });
}

}  // namespace sample_testing
