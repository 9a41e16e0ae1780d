/*
 * Answers questions about processes from the text files and links of a proc tree. Numbers from the
 * status file pass through statusNumber and parseDecimal, and the ancestor walk repeats that
 * lookup from parent to parent. A process can end between two reads, so a missing or malformed
 * file is an ordinary case and gives false, zero, empty text or no value instead of an error.
 */
#include "process_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <set>
#include <sstream>

namespace diro::portal {

namespace {
constexpr std::size_t kSmallFileLimit = 4096;
constexpr int kMaximumGenerations = 31;
}  // namespace

// O_NOFOLLOW refuses a link as the last part of the path, not in the directories before it. A
// failed read discards what was already collected, so callers never see a partial file.
std::string read_small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  std::string content;
  char buffer[1024];
  bool failed = false;
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      failed = true;
      break;
    }
    if (count == 0) break;
    content.append(buffer, static_cast<std::size_t>(count));
    // Tested after the append: exactly 4096 bytes pass, and one more discards the content.
    if (content.size() > kSmallFileLimit) {
      failed = true;
      break;
    }
  }
  ::close(fd);
  return failed ? std::string() : content;
}

bool write_fixed_file(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const ssize_t written = ::write(fd, text.data(), text.size());
  // Closed before the result is worked out, so a short write does not leak the descriptor. There
  // is no retry.
  const bool closed = ::close(fd) == 0;
  return written == static_cast<ssize_t>(text.size()) && closed;
}

std::optional<uint64_t> parseDecimal(const std::string& text, uint64_t low, uint64_t high) {
  // Leading zeros are allowed: only the value counts, and the overflow check bounds it.
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, because unsigned overflow would wrap silently. After
    // 1844674407370955161 a digit 5 still fits and gives the largest value; a digit 6 is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string ProcessProbe::path(pid_t pid, const std::string& name) const {
  return root_ + "/" + std::to_string(pid) + "/" + name;
}

std::optional<uint64_t> ProcessProbe::statusNumber(pid_t pid, const char* field, uint64_t high) const {
  std::istringstream lines(read_small_file(path(pid, "status")));
  // The colon makes the field name match whole. Of several numbers on the line, the first counts.
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream words(line.substr(prefix.size()));
    std::string first;
    if (!(words >> first)) return std::nullopt;
    return parseDecimal(first, 0, high);
  }
  return std::nullopt;
}

// Climbs from `pid` through the parents. If 50 has parent 40 and 40 has this program as parent,
// the second step returns true.
bool ProcessProbe::is_owned_descendant(pid_t pid) const {
  if (pid < 2) return false;
  const pid_t self = ::getpid();
  std::set<pid_t> seen{pid};
  pid_t current = pid;
  for (int generation = 0; generation < kMaximumGenerations; ++generation) {
    const std::optional<uint64_t> parent = statusNumber(current, "PPid", std::numeric_limits<int32_t>::max());
    if (!parent || *parent < 1) return false;
    // Tested before the check for process 1, so the walk also works when this program is itself
    // process 1.
    if (static_cast<pid_t>(*parent) == self) return true;
    // Process 1 ends the walk. A number seen before means a loop, possible when numbers are reused
    // between reads.
    if (*parent < 2 || !seen.insert(static_cast<pid_t>(*parent)).second) return false;
    current = static_cast<pid_t>(*parent);
  }
  return false;
}

uint64_t ProcessProbe::process_start_ticks(pid_t pid) const {
  const std::string stat = read_small_file(path(pid, "stat"));
  // The command name stands in parentheses and may itself contain spaces and parentheses, so the
  // last ")" is the one that ends it.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 > stat.size()) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // The text after ") " starts at field 3, so the 20th word is field 22.
  for (int index = 1; index <= 20; ++index) {
    if (!(fields >> field)) return 0;
  }
  return parseDecimal(field, 0, std::numeric_limits<uint64_t>::max()).value_or(0);
}

std::string ProcessProbe::executable_name(pid_t pid) const {
  char target[4097];
  // readlink adds no terminating zero, so the text is built from the returned length. For a
  // deleted executable, Linux appends " (deleted)", which stays in the name.
  const ssize_t length = ::readlink(path(pid, "exe").c_str(), target, 4096);
  if (length <= 0) return {};
  const std::string text(target, static_cast<std::size_t>(length));
  const std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::optional<uid_t> ProcessProbe::realUser(pid_t pid) const {
  const std::optional<uint64_t> uid = statusNumber(pid, "Uid", std::numeric_limits<uint32_t>::max());
  if (!uid) return std::nullopt;
  return static_cast<uid_t>(*uid);
}

}  // namespace diro::portal
