#include "net/http_log.h"

#include <mutex>

#include "core/globals.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"

namespace net {

namespace {

std::mutex clockMutex;
std::function<LogTime()> installedClock;

LogTime logTime() {
  std::function<LogTime()> clock;
  {
    std::lock_guard lock(clockMutex);
    clock = installedClock;
  }
  if (clock) return clock();
  return {platform::clock::today(), platform::clock::timeOfDay()};
}

}  // namespace

void setLogClock(std::function<LogTime()> clock) {
  std::lock_guard lock(clockMutex);
  installedClock = std::move(clock);
}

void XHTTP_LOG(const std::string& kind, const std::string& url, const std::string& text) {
  const LogTime t = logTime();
  std::string stem = "HTTP_LOG\\Log_" + t.today.dtos() + "_" + core::replaceAll(t.time, ":", "");
  if (!core::globals().getOr("p2HTTPlog", false).logicalOr(false)) return;
  if (!platform::fs::dirExists("HTTP_LOG") && !platform::fs::makeDir("HTTP_LOG")) return;
  const std::string ycr = "\r\n";
  std::string label;
  char first = kind.empty() ? ' ' : core::upperChar(kind[0]);
  if (first == 'S') {
    stem += "_Send";
    label = "String =";
  } else if (first == 'R') {
    stem += "_Ret";
    label = "Response =";
  }
  platform::fs::writeFile(
      stem + ".txt", "URL =" + ycr + url + ycr + std::string(url.size(), '=') + ycr + label + ycr + text);
}

}  // namespace net
