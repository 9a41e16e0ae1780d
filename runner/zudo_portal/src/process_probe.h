#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace diro::portal {

// Reads what the lease needs to know about processes from a proc tree ("/proc", or a fixture
// tree in tests).
class ProcessProbe {
 public:
  explicit ProcessProbe(std::string procRoot = "/proc") : root_(std::move(procRoot)) {}

  // Whether this program is the parent or a further ancestor (at most 31 generations up) of
  // `pid`. A process is not its own descendant.
  bool is_owned_descendant(pid_t pid) const;
  // The start time in clock ticks after boot (field 22 of the stat line); 0 when unknown.
  uint64_t process_start_ticks(pid_t pid) const;
  // The name of the running executable (after the last "/" of the exe link); empty when the
  // link cannot be read.
  std::string executable_name(pid_t pid) const;
  // The real user id (first number of the "Uid:" line); nothing when unreadable.
  std::optional<uid_t> realUser(pid_t pid) const;
  // "/proc/<pid>/<name>" under the root.
  std::string path(pid_t pid, const std::string& name) const;

 private:
  std::optional<uint64_t> statusNumber(pid_t pid, const char* field, uint64_t high) const;
  std::string root_;
};

// The whole file when it opens and holds at most 4,096 bytes; empty otherwise.
std::string read_small_file(const std::string& path);

// Opens an existing file (never creating it, never following a link), writes the text in
// one write and closes it; true only when every byte went out and the close succeeded.
bool write_fixed_file(const std::string& path, const std::string& text);

// The decimal number that is the whole of `text`, within `low` .. `high`.
std::optional<uint64_t> parseDecimal(const std::string& text, uint64_t low, uint64_t high);

}  // namespace diro::portal
