// A file that a function needs and that is missing in the current directory, fetched from the
// program directory of the update server and stored under its own name.
#pragma once

#include <string>

namespace net {

// True when the file exists afterwards. A file that exists is taken as it is, without a
// request. Otherwise it is fetched from base URL + "/zov/program/" + subPath + the name in
// lower case behind a wait window, and written whole or not at all. A failure sets
// *errorText and, unless silent, is shown in a box "Abbruch".
bool XHTTP_MAKE_FILE(const std::string& fileName, const std::string& subPath = "", bool silent = false,
                     std::string* errorText = nullptr);

}  // namespace net
