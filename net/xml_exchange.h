// One exchange with a web service (XHTTP_POST): send ZOV data as an XML document, as form data
// or as the query of a GET request, and tell from the answer whether it holds the agreed
// success mark. Both directions are logged (http_log.h).
//
//   mode prefix   none: XML mode - POST of the document as UTF-8, "text/xml; charset=UTF-8";
//                 a text that is no well-formed XML document is not sent (error code 1)
//                 "#GET#...": GET mode - GET of URL + data, the answer's bytes
//                 any other text: form mode - POST of prefix + data as
//                 "application/x-www-form-urlencoded"
//   success mark  "<OK" by default: found when the answer contains it, compared in upper case;
//                 "==OK==": the whole answer, without form feeds and line feeds and blanks at
//                 both ends, is "==OK==" in upper case
//   error codes   0 none, 1 nothing to send (the other results keep their values), 3 no
//                 complete answer (success and mark found false; the answer keeps its value)
//
// Master mode (yMaster) with a file Test.xml in the current directory: after a confirmation the
// file's content is sent instead of the data.
#pragma once

#include <optional>
#include <string>

#include "core/value.h"

namespace net {

// The results, kept by the caller between exchanges as by-reference arguments are.
struct ExchangeResult {
  int errorCode = 0;
  bool success = true;
  std::string answer;
  bool markFound = true;
  bool getUsed = false;
};

struct ExchangeOptions {
  core::Value status;  // a control whose caption shows that the test file is sent
  std::string successMark = "<OK";
  std::optional<std::string> modePrefix;  // none: XML mode
  bool utf8Answer = false;                // decode the answer's bytes from UTF-8
};

void XHTTP_POST(const std::string& url, const std::string& data, ExchangeResult& result,
                const ExchangeOptions& options = {});

// Whether an answer holds the success mark, as above.
bool markIn(const std::string& answer, const std::string& mark);

}  // namespace net
