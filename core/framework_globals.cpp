/*
 * Writes each framework global into the shared variable table, overwriting earlier values, after
 * stripping trailing backslashes from the data directory.
 */
#include "core/framework_globals.h"

#include "core/globals.h"

namespace core {

void declareFrameworkGlobals(const FrameworkSettings& settings) {
  std::string dir = settings.dataDir;
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();  // "C:\ZOV\" -> "C:\ZOV", "C:\" -> "C:"
  auto& g = globals();
  g.declare("yDate0", Date());
  g.declare("yFocus", Value());
  g.declare("yFixKey", Value::array());
  g.declare("oStatus", Value());
  g.declare("oHelp", Value());
  g.declare("yTmBusy", 0);
  g.declare("yBusy", 0);
  g.declare("p2HTTPlog", settings.httpLog);
  g.declare("yDir_Sv", dir);
  // The trace is filled completely before declare, so yTrace never appears half built.
  Value trace = Value::arrayOf(50);
  for (auto& line : trace.elements()) line = Value("");
  g.declare("yTrace", trace);
}

}  // namespace core
