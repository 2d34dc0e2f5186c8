// Starting another program, as the updater starts ZOV.EXE at its end.
#pragma once

#include <string>
#include <vector>

namespace platform::proc {

// Starts the program file winExePath (a program path, found without regard to case) in the
// working directory winWorkDir (the current directory when empty) and does not wait for it.
// The parameter string reaches the program as it is given, as one argument (none when
// empty); on Windows a program gets one command line: its quoted name, then, when there are
// parameters, one blank and the parameter string. False when the program cannot be started. The started
// program lives on alone: nothing is left behind when it ends, and it keeps running after this program ends.
bool startProgram(const std::string& winExePath, const std::string& params, const std::string& winWorkDir);

// The running program's own arguments (after its name) as program texts (Windows-1252). On
// Windows they come from the system's wide command line: the runtime's argv is in the PC's
// ANSI code page, which need not be 1252. Elsewhere from argv (UTF-8).
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace platform::proc
