// libFuzzer target: the update manifest as it comes from the server or from a file the
// operator picks - split into rows, extended, the version read, the rows selected and the
// target names checked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/update/manifest.h"
#include "fuzz/text_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  app::Rows rows = app::XTEXTTOARRAY(text);
  for (const auto& row : rows)
    for (const auto& column : row) ZOV_FUZZ_REQUIRE(column.find('\t') == std::string::npos);
  app::extendRows(rows);
  for (const auto& row : rows) ZOV_FUZZ_REQUIRE(row.empty() || row.size() >= 3);
  std::string message;
  const std::string offered = app::XNEWVERS(text, message);
  ZOV_FUZZ_REQUIRE(offered.empty() != message.empty());
  auto program = app::findProgramRow(rows);
  if (program) ZOV_FUZZ_REQUIRE(app::isProgramRow(rows[*program]));
  const std::string installed = rows.empty() || rows[0].empty() ? "4.3F" : rows[0][0];
  const app::Rows kept = app::selectRows(rows, installed);
  ZOV_FUZZ_REQUIRE(kept.size() <= rows.size());
  for (const auto& row : kept) app::UPD_FNAME(row);
  if (auto bad = app::unsafeName(rows)) app::unsafeNameMessage(*bad);
  app::withoutDots(text);
  return 0;
}
