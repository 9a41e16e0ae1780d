#pragma once

// What the runner's benchmarks share: starting a program the way a session starts it (its own
// HOME, the first-frame marker it writes after its first frame, its errors silenced) and
// reading numbers from the files /proc keeps about it.

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "../support/proc_figures.h"

// Starts `program` with HOME and DIRO_FIRST_FRAME_FILE set; its process id.
inline pid_t startWithMarker(const char* program, const std::string& marker, const std::string& home) {
  unlink(marker.c_str());
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DIRO_FIRST_FRAME_FILE", marker.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    if (!freopen("/dev/null", "w", stderr)) _exit(126);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}
