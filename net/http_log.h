// The HTTP exchange log. While the setting p2HTTPlog is on, every XML exchange leaves two text
// files in HTTP_LOG below the current directory, one with what was sent and one with what came
// back, named by date and time:
//
//   HTTP_LOG\Log_20180502_152931_Send.txt     HTTP_LOG\Log_20180502_152931_Ret.txt
//
//   URL =<CR LF>http://host/path<CR LF>=================<CR LF>String =<CR LF><the text as it is>
//
// (the third line has as many "=" as the URL has characters; "Response =" for an answer; no
// line break after the text). Two exchanges in one second overwrite each other's files.
// Nothing is reported: a log that cannot be written does not disturb the exchange.
#pragma once

#include <functional>
#include <string>

#include "core/date.h"

namespace net {

// kind "S" (sent) or "R" (response), by its first letter.
void XHTTP_LOG(const std::string& kind, const std::string& url = "", const std::string& text = "");

// The clock of the log's file names: today and the time "HH:MM:SS". Settable so that tests
// fix it; {} returns to the platform's clock.
struct LogTime {
  core::Date today;
  std::string time;
};
void setLogClock(std::function<LogTime()> clock);

}  // namespace net
