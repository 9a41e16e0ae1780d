/*
 * Works out how many more bytes the calling thread's cgroup can take before it or an ancestor
 * reaches a memory limit. Observe reads the membership line, has the binding open the matching
 * directories, and captures every level twice. It then checks the hierarchy, the membership and
 * the thread list again, so that a move or a replaced directory during the reads gives no answer.
 * The smallest room over all levels becomes the headroom. The reader built at the end keeps one
 * binding between calls and stops for good after its first failure.
 */
#include <algorithm>
#include <limits>
#include <utility>

#include "ostrel/core/linux_memory_scope.h"
#include "ostrel/core/linux_text.h"

namespace ostrel::core {
namespace {

using detail::LinuxMemoryScopeBinding;
using detail::LinuxMemoryScopeFile;
using detail::LinuxMemoryScopeFileRead;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kMaxThreadListBytes = 16384;
constexpr std::size_t kMaxThreadIdDigits = 64;
constexpr std::size_t kMaxMemoryFileBytes = 64;

// One cgroup's figures. A false has_high or has_max means the file said "max", and the number
// beside it then has no meaning. The raw texts are kept so that two captures can be compared
// exactly.
struct Level {
  bool root = false;
  std::uint64_t current = 0;
  std::uint64_t high = 0;
  bool has_high = false;
  std::uint64_t max = 0;
  bool has_max = false;
  std::string high_text;
  std::string max_text;
};

bool OwnerInLeaf(LinuxMemoryScopeBinding& binding) {
  const std::uint64_t tid = binding.OwnerThreadId();
  if (tid == 0) return false;
  const LinuxMemoryScopeFileRead list = binding.ReadLeafThreads();
  if (list.status != LinuxMemoryScopeFileRead::Read) return false;
  std::string_view text = list.text;
  if (text.empty() || text.size() > kMaxThreadListBytes) return false;
  if (text.back() == '\n') text.remove_suffix(1);
  if (text.empty()) return false;
  bool found = false;
  for (const std::string_view line : Split(text, '\n')) {
    if (line.empty() || line.size() > kMaxThreadIdDigits) return false;
    const auto id = ParseDecimal(line);
    if (!id || *id == 0) return false;
    // The loop goes on after a match, so a malformed entry further down still refuses the list.
    if (*id == tid) found = true;
  }
  return found;
}

// One memory file's text without its line feed, or nothing when it is malformed.
std::optional<std::string_view> Trimmed(const LinuxMemoryScopeFileRead& read) {
  if (read.status != LinuxMemoryScopeFileRead::Read) return std::nullopt;
  std::string_view text = read.text;
  if (text.empty() || text.size() > kMaxMemoryFileBytes) return std::nullopt;
  if (text.back() == '\n') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  return text;
}

bool Limit(std::string_view text, std::uint64_t& value, bool& has) {
  if (text == "max") {
    value = 0;
    has = false;
    return true;
  }
  const auto parsed = ParseDecimal(text);
  if (!parsed) return false;
  value = *parsed;
  has = true;
  return true;
}

bool CaptureLevel(LinuxMemoryScopeBinding& binding, std::uint64_t level, Level& out) {
  const LinuxMemoryScopeFileRead current = binding.ReadLevel(level, LinuxMemoryScopeFile::Current);
  const LinuxMemoryScopeFileRead high = binding.ReadLevel(level, LinuxMemoryScopeFile::High);
  const LinuxMemoryScopeFileRead max = binding.ReadLevel(level, LinuxMemoryScopeFile::Max);
  const auto missing = [](const LinuxMemoryScopeFileRead& r) {
    return r.status == LinuxMemoryScopeFileRead::Missing && r.text.empty();
  };
  // The root cgroup has none of these three files. Only level 0 with all three missing counts as
  // root. One missing file, or a gap at a deeper level, fails in Trimmed below.
  if (level == 0 && missing(current) && missing(high) && missing(max)) {
    out = Level{};
    out.root = true;
    return true;
  }
  const auto current_text = Trimmed(current);
  const auto high_text = Trimmed(high);
  const auto max_text = Trimmed(max);
  if (!current_text || !high_text || !max_text) return false;
  const auto used = ParseDecimal(*current_text);
  if (!used) return false;
  Level captured;
  captured.current = *used;
  if (!Limit(*high_text, captured.high, captured.has_high)) return false;
  if (!Limit(*max_text, captured.max, captured.has_max)) return false;
  captured.high_text = high.text;
  captured.max_text = max.text;
  out = std::move(captured);
  return true;
}

bool CaptureAll(LinuxMemoryScopeBinding& binding, std::uint64_t count, std::vector<Level>& levels) {
  levels.assign(count, Level{});
  for (std::uint64_t level = 0; level < count; ++level) {
    if (!CaptureLevel(binding, level, levels[level])) return false;
  }
  return true;
}

std::uint64_t Room(std::uint64_t limit, bool has_limit, std::uint64_t used) {
  if (!has_limit) return kNoLimit;
  // Usage can stand above a limit, and the unsigned subtraction would then wrap to a huge room.
  return limit < used ? 0 : limit - used;
}

LinuxMemoryScopeObservation Observe(LinuxMemoryScopeBinding& binding) {
  LinuxMemoryScopeObservation answer;
  std::string line;
  std::vector<std::string> components;
  if (!binding.ReadMembership(line) || !detail::Membership(line, answer.path, components)) return answer;
  if (!binding.OpenCanonicalHierarchy(components) || !binding.RevalidateHierarchy() || !OwnerInLeaf(binding)) {
    return answer;
  }

  // Level 0 is the hierarchy root and each component adds one, so "/a/b" has three levels.
  const std::uint64_t count = components.size() + 1;
  std::vector<Level> first;
  std::vector<Level> second;
  if (!CaptureAll(binding, count, first) || !CaptureAll(binding, count, second)) return answer;

  if (!binding.RevalidateHierarchy()) return answer;
  std::string confirm_line;
  std::vector<std::string> confirm_components;
  if (!binding.ReadMembership(confirm_line) ||
      !detail::Membership(confirm_line, answer.confirmed_path, confirm_components) ||
      answer.confirmed_path != answer.path || !OwnerInLeaf(binding)) {
    return answer;
  }

  std::uint64_t headroom = kNoLimit;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Level& a = first[i];
    const Level& b = second[i];
    // Usage may move between the captures, but a changed limit means the two do not describe one
    // state.
    if (a.root != b.root || a.high_text != b.high_text || a.max_text != b.max_text) return answer;
    if (a.root) continue;
    const std::uint64_t used = std::max(a.current, b.current);
    // The higher usage gives the more cautious room. With high 800, max 1000 and usages of 600 and
    // 650, the rooms are 150 and 350, and this level allows 150.
    const std::uint64_t room = std::min(Room(a.high, a.has_high, used), Room(a.max, a.has_max, used));
    headroom = std::min(headroom, room);
  }
  // The value stays at kNoLimit when no level sets a limit, and the observation still counts as
  // available.
  answer.headroom_bytes = headroom;
  answer.available = true;
  return answer;
}

}  // namespace

namespace detail {

LinuxMemoryScopeObservation ObserveLinuxMemoryScope(LinuxMemoryScopeBinding& binding) {
  try {
    return Observe(binding);
  } catch (...) {
    // A fresh observation drops whatever path Observe had already filled in.
    return LinuxMemoryScopeObservation{};
  }
}

LinuxMemoryScopeReader MakeLinuxMemoryScopeReader(std::shared_ptr<LinuxMemoryScopeBinding> binding) {
  // The state is shared, so copies of the returned reader see the same binding and the same broken
  // flag.
  struct State {
    std::shared_ptr<LinuxMemoryScopeBinding> binding;
    bool broken = false;
  };
  auto state = std::make_shared<State>(State{std::move(binding), false});
  return [state]() {
    if (state->broken || !state->binding) return LinuxMemoryScopeObservation{};
    LinuxMemoryScopeObservation observation = ObserveLinuxMemoryScope(*state->binding);
    if (!observation.available) state->broken = true;
    return observation;
  };
}

}  // namespace detail
}  // namespace ostrel::core
