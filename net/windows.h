// net/'s boxes, question, wait window and status captions in the program's windows, as the
// operator sees them: wired at start-up beside the program's other layers.
#pragma once

namespace net {

void showInWindows();

}  // namespace net
