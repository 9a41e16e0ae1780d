#pragma once

#include <sys/types.h>

#include <string>

#include "playback_lease.h"

namespace diro::portal::testing {

// Stands in for the cgroup file system: a new directory gets the control files the lease
// writes, and removing it takes them away first.
class FakeCgroupDirectories : public CgroupDirectories {
 public:
  bool make(const std::string& path) override;
  int remove(const std::string& path) override;
};

// A child process whose executable is named "WebKitWebProcess" (a copy of sleep), ended on
// destruction.
class StandInWebProcess {
 public:
  // `name` other than the web process's gives a process that must be left alone.
  explicit StandInWebProcess(const std::string& directory, const std::string& name = "WebKitWebProcess");
  ~StandInWebProcess();
  pid_t pid() const { return pid_; }
  // Its cgroup below the root, as the lease reads it ("/" in a container's root cgroup).
  std::string cgroup() const;

 private:
  pid_t pid_ = -1;
};

std::string readWhole(const std::string& path);

}  // namespace diro::portal::testing
