/*
 * Declares the framework globals with the data directory (the current one for "") and installs
 * field access for the work areas.
 */
#include "data/framework.h"

#include "core/framework_globals.h"
#include "data/work_areas.h"
#include "platform/fs/fs.h"

namespace data {

void initFramework(const std::string& dataDir, bool httpLog) {
  core::declareFrameworkGlobals({dataDir.empty() ? platform::fs::currentDir() : dataDir, httpLog});
  core::setFieldAccess(workAreaFields());
}

}  // namespace data
