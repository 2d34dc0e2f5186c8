// The table layer's boxes in the program's windows, as the operator sees them: its message box
// (hooks.h), and the notice of an index file that the table engine had to rebuild from its
// table because it was damaged. Wired at start-up beside the program's other layers; without
// that, both go to the standard error output.
#pragma once

namespace data {

void showInWindows();

}  // namespace data
