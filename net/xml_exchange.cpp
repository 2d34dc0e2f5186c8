/*
 * Sends data to a web service and fills an ExchangeResult. The mode follows modePrefix: none posts
 * the data as UTF-8 XML, "#GET#" appends the data to the URL, and any other prefix posts it as
 * form data. XHTTP_POST first lets master mode swap in Test.xml, logs the data, and rejects empty
 * or badly formed XML with error code 1. It then sends one synchronous request under
 * platform::guarded. Finally it logs the answer, clears errStat and sets markFound through markIn.
 */
#include "net/xml_exchange.h"

#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "net/hooks.h"
#include "net/http_download.h"
#include "net/http_log.h"
#include "net/utf8_answer.h"
#include "platform/fs/fs.h"
#include "platform/http/request.h"
#include "platform/thread/guard.h"
#include "platform/xml/well_formed.h"

namespace net {

namespace {

constexpr long kExchangeUnderWay = 10;
const std::string kTestFile = "Test.xml";

// Master mode may send the test file instead of the data, after asking.
void offerTestFile(std::string& data, const core::Value& status) {
  // Both conditions are needed: Test.xml in the current folder and yMaster true. A missing yMaster
  // counts as false.
  if (!platform::fs::fileExists(kTestFile) || !core::globals().getOr("yMaster", false).logicalOr(false))
    return;
  if (!askYesNo("Datei TEST.xml versenden ?\r\nNein => es werden die Daten aus ZOV versandt",
                "TEST.xml senden ?"))
    return;
  // If the file cannot be read, the caller's data is kept and the status caption is left alone.
  try {
    data = platform::fs::readFile(kTestFile);
  } catch (const core::RuntimeFailure&) {
    return;
  }
  if (status.isObject()) showStatus(status, "Versand der Testdatei c:\\Test.xml");
}

// The document as it goes out: UTF-8, and a declaration that says so.
std::string utf8Document(const std::string& data) {
  std::string doc = core::toUtf8(data);
  if (!core::startsWith(doc, "<?xml")) return doc;
  // For example, encoding="ISO-8859-1" becomes encoding="UTF-8". The text between the quotes after
  // "encoding" is replaced only when both quotes lie before the first "?>". Otherwise the document
  // goes out as converted.
  const auto declEnd = doc.find("?>");
  const auto enc = doc.find("encoding", 0);
  if (declEnd == std::string::npos || enc == std::string::npos || enc > declEnd) return doc;
  const auto open = doc.find_first_of("\"'", enc);
  if (open == std::string::npos || open > declEnd) return doc;
  const auto close = doc.find(doc[open], open + 1);
  if (close == std::string::npos || close > declEnd) return doc;
  return doc.replace(open + 1, close - open - 1, "UTF-8");
}

}  // namespace

bool markIn(const std::string& answer, const std::string& mark) {
  // This mark must be the whole answer once form feeds and line feeds are dropped. Carriage
  // returns stay and make it fail.
  if (mark == "==OK==") {
    std::string bare;
    for (char c : answer)
      if (c != '\f' && c != '\n') bare += c;
    return core::upper(core::alltrim(bare)) == "==OK==";
  }
  return core::upper(answer).find(core::upper(mark)) != std::string::npos;
}

void XHTTP_POST(const std::string& url, const std::string& givenData, ExchangeResult& result,
                const ExchangeOptions& options) {
  std::string data = givenData;
  offerTestFile(data, options.status);
  XHTTP_LOG("S", url, data);
  if (data.empty()) {
    result.errorCode = 1;
    return;
  }
  // Only the start of the prefix is checked. The rest of a "#GET#" prefix is not sent.
  const bool getMode = options.modePrefix && core::startsWith(*options.modePrefix, "#GET#");
  const bool xmlMode = !options.modePrefix;
  std::string document;
  if (xmlMode) {
    document = utf8Document(data);
    if (!platform::xml::isWellFormed(document)) {
      result.errorCode = 1;  // a server could not read it: nothing is sent
      return;
    }
  }

  auto request = XHTTP();
  // A null request is checked again below, so a missing component ends with error code 3 like an
  // exchange that got no answer.
  bool answered = platform::guarded(kExchangeUnderWay, [&] {
    // No HTTP component: the exchange fails like one that got no answer.
    if (!request) throw core::RuntimeFailure("the HTTP component cannot create a request");
    if (xmlMode) {
      request->open("POST", url, false);
      request->setRequestHeader("Content-Type", "text/xml; charset=UTF-8");
      request->send(document);
    } else if (getMode) {
      request->open("GET", url + data, false);
      request->send();
      result.getUsed = true;
    } else {
      const std::string body = *options.modePrefix + data;
      request->open("POST", url, false);
      request->setRequestHeader("Content-Length", std::to_string(body.size()));
      request->setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
      request->send(body);
    }
  });

  // Only a request in ready state 4 counts. Otherwise result.answer keeps the previous exchange's
  // text.
  const bool complete = answered && request && request->readyState() == 4;
  if (!complete) {
    result.errorCode = 3;
    result.success = false;
  } else if (options.utf8Answer) {
    result.answer = decodeUtf8Answer(request->responseBody());
  } else if (getMode) {
    result.answer = request->responseBody();
  } else {
    result.answer = request->responseText();
  }
  XHTTP_LOG("R", url, result.answer);
  // errStat is cleared on success and failure alike, so the outcome is reported only through
  // result.
  platform::setErrStat(0);
  // A failed exchange has no answer of its own: the one still held is the previous exchange's
  // and must not count as found.
  result.markFound = complete && markIn(result.answer, options.successMark);
}

}  // namespace net
