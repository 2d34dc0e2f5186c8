// Hooks for tests: conditions that a working machine does not bring about on its own. Each
// holds for the life of its object, process-wide; tests that use them run one at a time.
#pragma once

#include <string>

namespace platform::http::testing {

// Creating a request fails, as it does where the component is missing.
class RequestCreationFails {
 public:
  RequestCreationFails();
  ~RequestCreationFails();
  RequestCreationFails(const RequestCreationFails&) = delete;
  RequestCreationFails& operator=(const RequestCreationFails&) = delete;
};

// Requests trust this certificate (PEM) instead of the system's, so that a test server's own
// certificate can stand for a real one.
class TrustedCertificate {
 public:
  explicit TrustedCertificate(std::string pem);
  ~TrustedCertificate();
  TrustedCertificate(const TrustedCertificate&) = delete;
  TrustedCertificate& operator=(const TrustedCertificate&) = delete;
};

}  // namespace platform::http::testing
