// `kt9modem serve`: the box on a pseudo-terminal or a serial port, serving
// one program after another until it is stopped.
#pragma once

#include <string>
#include <vector>

namespace kt9 {

// `args` begins with "serve". Returns the exit code.
int RunServe(const std::vector<std::string>& args);

}  // namespace kt9
