// What a host program calls once before it uses the dialog framework: the framework's
// program-wide variables (core/framework_globals.h) with the data directory given or the
// current directory, and names that resolve to fields of the open tables.
#pragma once

#include <string>

namespace data {

// dataDir "" = the current directory.
void initFramework(const std::string& dataDir = "", bool httpLog = false);

}  // namespace data
