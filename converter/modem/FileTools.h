#pragma once
// The file side of kt9modem: `encode`, `decode` and `modes`.

#include <string>
#include <vector>

namespace kt9 {

// args[0] is the subcommand ("encode", "decode" or "modes"). Prints one-line errors
// to stderr; returns the process exit code.
int RunFileTool(const std::vector<std::string>& args);

// The usage lines of the file tools, for the program's --help.
std::string FileToolUsage();

}  // namespace kt9
