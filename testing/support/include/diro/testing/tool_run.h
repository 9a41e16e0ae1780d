#pragma once

// Running a program from a test and waiting for it, without the main loop.

#include <string>
#include <vector>

namespace diro::testing {

struct ToolRun {
  int exitCode = -1;   // -1 when it ended by a signal
  std::string output;  // standard output, bytes as written
  std::string errors;  // standard error
};

// Runs a program by absolute path with the given arguments and waits for it. Throws
// std::runtime_error when it cannot be started.
ToolRun runTool(const std::vector<std::string>& argv);

}  // namespace diro::testing
