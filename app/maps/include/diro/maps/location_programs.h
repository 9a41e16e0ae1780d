#pragma once

// The outside programs that know the phone's position, and the runner that starts them. The
// default runner starts a program directly (no shell) with the application's environment and
// kills it (with everything it started) once its wait has passed, so a polled read can never
// pile up overrunning programs.

#include <diro/platform/iso_time.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace diro::maps {

struct DiroProgramResult {
  int exitCode = 0;
  std::string standardOutput;
};

// Runs `program` with `arguments`, waiting at most `wait`; throws when the program cannot be
// started, is killed by a signal or overruns its wait.
using DiroProgramRunner = std::function<platform::Task<DiroProgramResult>(
    std::filesystem::path program, std::vector<std::string> arguments, platform::Milliseconds wait)>;

// The runner the system uses; `clock` times the wait (the system clock when null).
DiroProgramRunner defaultProgramRunner(platform::Clock* clock = nullptr);

inline constexpr const char* kDiroGpsFixProgram = "/usr/local/libexec/diro-gps-fix";
inline constexpr const char* kDiroCellPython = "/usr/bin/python3";
inline constexpr const char* kDiroCellScriptBelowHome = "/.local/libexec/diro-cell-location.py";

// Reads an ISO 8601 date-time as these programs write it; a time without a zone designator is
// the phone's local time. Throws FormatError.
platform::UtcTime parseProgramTimestamp(const std::string& text);

}  // namespace diro::maps
