// The exchange log's files: their names and bytes with a fixed clock.
#include "net/http_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/globals.h"
#include "platform/fs/fs.h"
#include "tests/support/temp_drives.h"

namespace {

class HttpLog : public ::testing::Test {
 protected:
  void SetUp() override {
    core::globals().clear();
    core::globals().declare("p2HTTPlog", true);
    platform::fs::makeDir("C:\\ZOV\\");
    platform::fs::setCurrentDir("C:\\ZOV\\");
    net::setLogClock([] { return net::LogTime{core::Date::fromYmd(2018, 5, 2), "15:29:31"}; });
  }
  void TearDown() override {
    // Resetting the clock to an empty function keeps the fixed time from reaching later tests.
    net::setLogClock({});
    core::globals().clear();
  }
  // Reads a log through the host path that the temp drives give for C:\ZOV\HTTP_LOG\.
  std::string logFile(const std::string& name) const {
    return testing_support::readHostFile(drives.host("C:\\ZOV\\HTTP_LOG\\" + name));
  }
  std::vector<std::string> logNames() const {
    std::vector<std::string> names;
    for (const auto& e : platform::fs::listDir("C:\\ZOV\\HTTP_LOG\\*.*", false)) names.push_back(e.name);
    return names;
  }
  testing_support::TempDrives drives;
};

TEST_F(HttpLog, RequestAndResponseFiles) {
  net::XHTTP_LOG("S", "http://h/x", "<a>1</a>\r\nzwei");
  net::XHTTP_LOG("R", "http://h/x", "<OK/>");
  // Ret sorts before Send, so the expected list follows name order, not call order.
  EXPECT_EQ(logNames(),
            (std::vector<std::string>{"Log_20180502_152931_Ret.txt", "Log_20180502_152931_Send.txt"}));
  // A file holds "URL =", the URL, a line of ten '=', then "String =" for a send or "Response ="
  // for a return, and finally the body unchanged with no closing line break.
  EXPECT_EQ(logFile("Log_20180502_152931_Send.txt"),
            "URL =\r\nhttp://h/x\r\n==========\r\nString =\r\n<a>1</a>\r\nzwei");
  EXPECT_EQ(logFile("Log_20180502_152931_Ret.txt"),
            "URL =\r\nhttp://h/x\r\n==========\r\nResponse =\r\n<OK/>");
}

// Both calls fall in the same second, so the second send replaces the first file. With an empty
// URL the '=' line is dropped as well, which leaves two empty lines after the header.
TEST_F(HttpLog, TheSameSecondOverwritesAndAnEmptyUrl) {
  net::XHTTP_LOG("S", "http://h/1", "erste");
  net::XHTTP_LOG("Send", "", "zweite");  // the kind counts by its first letter
  EXPECT_EQ(logNames(), std::vector<std::string>{"Log_20180502_152931_Send.txt"});
  EXPECT_EQ(logFile("Log_20180502_152931_Send.txt"), "URL =\r\n\r\n\r\nString =\r\nzweite");
  net::setLogClock([] { return net::LogTime{core::Date::fromYmd(2018, 12, 31), "00:00:05"}; });
  // Called with the kind only: the URL and the body are both empty, so the file ends right after
  // "Response =".
  net::XHTTP_LOG("R");
  EXPECT_EQ(logFile("Log_20181231_000005_Ret.txt"), "URL =\r\n\r\n\r\nResponse =\r\n");
}

TEST_F(HttpLog, SwitchedOffOrUnwritable) {
  // With p2HTTPlog off nothing is written, not even the HTTP_LOG folder.
  core::globals().set("p2HTTPlog", false);
  net::XHTTP_LOG("S", "http://h/x", "a");
  EXPECT_FALSE(std::filesystem::exists(drives.host("C:\\ZOV\\HTTP_LOG")));
  core::globals().set("p2HTTPlog", true);
  // A plain file named HTTP_LOG blocks the folder; the call must neither throw nor change that
  // file.
  testing_support::writeHostFile(drives.host("C:\\ZOV\\HTTP_LOG"), "a file in the way");
  net::XHTTP_LOG("S", "http://h/x", "a");  // nothing written, nothing raised
  EXPECT_EQ(testing_support::readHostFile(drives.host("C:\\ZOV\\HTTP_LOG")), "a file in the way");
}

}  // namespace
