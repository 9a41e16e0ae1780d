/*
 * Builds observations of the machine from a few kernel files, each fetched through a replaceable
 * reader and checked before it is parsed. Observe holds the mutex while it reads the context (boot
 * id, online CPUs, allowed CPUs), then the CPU counters, then the context again, so that counters
 * are reported only when the context around them held still. A failure ends in Lose, which drops
 * the remembered context and moves the generation on; a context that differs from the last good
 * one moves it too. Samples with the same generation therefore belong to one unbroken run. The
 * topology functions at the end use the same read checks but keep no state.
 */
#include "ostrel/core/linux_observer.h"

#include <chrono>
#include <limits>
#include <utility>

#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/identifier_rules.h"
#include "ostrel/core/linux_lifecycle.h"
#include "ostrel/core/linux_text.h"

namespace ostrel::core {
namespace {

// A boot id is 36 characters, 37 with its newline, so this bound leaves room to spare.
constexpr std::uint64_t kBootIdLimit = 64;
constexpr std::uint64_t kOnlineLimit = 4096;
constexpr std::uint64_t kStatusLimit = 65536;
constexpr std::uint64_t kProcStatLimit = 65536;
constexpr std::string_view kAllowedPrefix = "Cpus_allowed_list:";
// The prefix at the start of a line that is not the first.
constexpr std::string_view kAllowedLine = "\nCpus_allowed_list:";
constexpr std::string_view kUnavailableOnHost = "linux_observation_unavailable_on_host";

using PlainReader = LinuxReadResult (*)(LinuxObservationFile, std::uint64_t);

// Recognises only a reader that holds the plain function pointer itself. A lambda that forwards to
// the same function has another target type, so target() yields null and the reader counts as
// foreign.
bool IsLocalReader(const LinuxObservationReader& reader) {
  const PlainReader* target = reader.target<PlainReader>();
  return target != nullptr && *target == &ReadLocalLinuxObservation;
}

// The check every kernel file passes before it is parsed.
bool CheckedRead(const LinuxObservationReader& reader, LinuxObservationFile file, std::uint64_t limit,
                 std::string& text, std::string& reason) {
  // Calling an empty std::function would throw, so it gets its own reason here.
  if (!reader) {
    reason = "missing_reader";
    return false;
  }
  LinuxReadResult read = reader(file, limit);
  if (!read.ok) {
    // Only the "unavailable on host" reason passes through unchanged; other reader reasons are
    // folded into one fixed text.
    reason = read.reason == kUnavailableOnHost ? std::string(kUnavailableOnHost) : "observation_read_failed";
    return false;
  }
  // The reader can be any callable, so the limit it was given is checked again on what it
  // returned. An empty file counts as a failure.
  if (read.text.empty() || read.text.size() > limit) {
    reason = "observation_read_size";
    return false;
  }
  // A thread's status may hold its name in UTF-8; the other files are ASCII.
  const unsigned char highest = file == LinuxObservationFile::ThreadStatus ? 0xFF : 0x7F;
  if (!PlainTextBytes(read.text, highest)) {
    reason = "observation_read_encoding";
    return false;
  }
  // The output is assigned only after every check, so a refused read leaves the caller's text as
  // it was.
  text = std::move(read.text);
  return true;
}

// The "Cpus_allowed_list:" line of a thread's status: the list after the colon and its
// blanks, and whether another such line follows.
struct AllowedLine {
  bool found = false;
  bool repeated = false;
  // Points into the status text that was searched, which must outlive this struct.
  std::string_view list;
};

// The start of the first line at or after `from` that begins with the allowed-CPU prefix.
std::size_t AllowedLineStart(std::string_view status, std::size_t from) {
  if (from == 0 && status.starts_with(kAllowedPrefix)) return 0;
  // The search starts one character early, on the newline that ends the previous line, because the
  // pattern includes that newline. In "Name:\tx\nCpus_allowed_list:\t0-3\n" the newline is at 7,
  // so the line starts at 8.
  const std::size_t newline = status.find(kAllowedLine, from == 0 ? 0 : from - 1);
  return newline == std::string_view::npos ? newline : newline + 1;
}

AllowedLine FindAllowedLine(std::string_view status) {
  AllowedLine allowed;
  const std::size_t start = AllowedLineStart(status, 0);
  if (start == std::string_view::npos) return allowed;
  allowed.found = true;
  std::size_t end = status.find('\n', start);
  if (end == std::string_view::npos) end = status.size();
  // In that example the line ends at 30 and the prefix takes 18 characters, so rest covers 26 to
  // 29, a tab and "0-3"; the blank is then stripped.
  std::string_view rest = status.substr(start + kAllowedPrefix.size(), end - start - kAllowedPrefix.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  allowed.list = rest;
  allowed.repeated = end < status.size() && AllowedLineStart(status, end + 1) != std::string_view::npos;
  return allowed;
}

}  // namespace

// Compares raw text as a shortcut around parsing. Only the allowed list of the status is compared,
// since its other lines may change between two reads of the same thread. A missing or repeated
// line gives false, which sends the caller to the full parse and its error reasons.
bool LinuxObserver::SameContext(const ContextText& first, const ContextText& second) {
  if (first.boot_id != second.boot_id || first.online != second.online) return false;
  const AllowedLine a = FindAllowedLine(first.status);
  const AllowedLine b = FindAllowedLine(second.status);
  return a.found && b.found && !a.repeated && !b.repeated && a.list == b.list;
}

LinuxObserver::LinuxObserver(LinuxObservationReader reader, LinuxMonotonicClock clock,
                             LinuxLifecycleReader lifecycle)
    : reader_(std::move(reader)) {
  // Noted before clock is moved from, because the choice of the fence below still depends on it.
  const bool clock_given = static_cast<bool>(clock);
  clock_ = clock_given ? std::move(clock) : LinuxMonotonicClock(&MemoryBudgetMonotonicNs);
  if (lifecycle) {
    // A lifecycle reader that was passed in is used with any reader and clock. Without one, the
    // local lifecycle is used only when both the files and the clock are the machine's own; a
    // custom clock or a fixture reader then runs without a fence.
    fence_.emplace(std::move(lifecycle));
  } else if (!clock_given && IsLocalReader(reader_)) {
    fence_.emplace(&ReadLocalLinuxLifecycle);
  }
}

bool LinuxObserver::Read(LinuxObservationFile file, std::uint64_t limit, std::string& text,
                         std::string& reason) const {
  return CheckedRead(reader_, file, limit, text, reason);
}

bool LinuxObserver::ReadContextText(ContextText& text, std::string& reason) const {
  if (!Read(LinuxObservationFile::BootId, kBootIdLimit, text.boot_id, reason)) return false;
  if (!Read(LinuxObservationFile::OnlineCpus, kOnlineLimit, text.online, reason)) return false;
  return Read(LinuxObservationFile::ThreadStatus, kStatusLimit, text.status, reason);
}

bool LinuxObserver::ParseContext(const ContextText& text, Context& context, std::string& reason) {
  auto boot_id = ParseBootId(text.boot_id);
  if (!boot_id) {
    reason = "invalid_boot_id";
    return false;
  }
  context.boot_id = std::move(*boot_id);
  // ParseCpuList adds to the set and refuses a number already in it, so leftovers would make a
  // good list fail.
  context.online.clear();
  if (!ParseCpuList(text.online, context.online)) {
    reason = "invalid_online_cpus";
    return false;
  }

  context.allowed.clear();
  const AllowedLine allowed = FindAllowedLine(text.status);
  // The first list is parsed before repetition is tested, so a status with a malformed first list
  // and a second line reports "invalid_allowed_cpus".
  if (allowed.found && !ParseCpuList(allowed.list, context.allowed)) {
    reason = "invalid_allowed_cpus";
    return false;
  }
  if (allowed.repeated) {
    reason = "duplicate_allowed_cpus";
    return false;
  }
  // With 0-3 online, an allowed list of 0-7 is refused because 4 to 7 are not online.
  if (!allowed.found || !Subset(context.allowed, context.online)) {
    reason = "allowed_cpus_unavailable";
    return false;
  }
  return true;
}

bool LinuxObserver::ReadContext(Context& context, std::string& reason) const {
  ContextText text;
  return ReadContextText(text, reason) && ParseContext(text, context, reason);
}

// Forgetting the context and the last time lets the next observation start afresh with any nonzero
// time. If the generation was 4, the failure carries 5, and the next good sample also carries 5
// because there is no context left to differ from. At the maximum the generation stays put and
// exhausted_ makes later calls fail instead of wrapping to a number already used.
LinuxObservation LinuxObserver::Lose(const std::string& reason) {
  context_.reset();
  last_monotonic_ns_ = 0;
  if (fence_) fence_->Reset();
  if (generation_ == std::numeric_limits<std::uint64_t>::max()) {
    exhausted_ = true;
  } else {
    ++generation_;
  }
  LinuxObservation failed;
  failed.sample.generation = generation_;
  failed.reason = reason;
  return failed;
}

LinuxObservation LinuxObserver::Observe() {
  std::lock_guard lock(mutex_);
  if (exhausted_) return Lose("generation_exhausted");
  try {
    // The reader, clock and lifecycle are supplied callables that may throw; an exception counts
    // as a lost observation like any other failure.
    return ObserveLocked();
  } catch (...) {
    return Lose("observation_provider_exception");
  }
}

LinuxObservation LinuxObserver::ObserveLocked() {
  if (fence_ && !fence_->Current()) return Lose("lifecycle_context_lost");

  ContextText first_text;
  ContextText second_text;
  Context first;
  std::string stat_text;
  std::string reason;
  if (!ReadContextText(first_text, reason) || !ParseContext(first_text, first, reason)) return Lose(reason);
  // The counters are read between the two context reads; moving this line outside them would lose
  // the proof that they belong to that context.
  if (!Read(LinuxObservationFile::ProcStat, kProcStatLimit, stat_text, reason)) return Lose(reason);
  if (!ReadContextText(second_text, reason)) return Lose(reason);
  // Texts that say the same as the first reading parse to the same context; only a change
  // needs the second context parsed, with every check, and compared.
  if (!SameContext(first_text, second_text)) {
    Context second;
    if (!ParseContext(second_text, second, reason)) return Lose(reason);
    if (!(first == second)) return Lose("observation_context_changed");
  }

  ParseResult parsed = ParseProcStat(stat_text, first.online);
  if (!parsed.ok) return Lose("invalid_proc_stat");

  const std::uint64_t now = clock_();
  // Asked again after the last read and the clock, so a lifecycle change during the observation is
  // caught too.
  if (fence_ && !fence_->Current()) return Lose("lifecycle_context_lost");
  // Times must rise strictly between good observations: after 500, a reading of 500 is refused as
  // well as 499.
  if (now == 0 || now <= last_monotonic_ns_) return Lose("invalid_monotonic_time");

  // Both readings agreed with each other but not with the previous observation. The sample is
  // still good; it only opens a new generation.
  if (context_ && !(*context_ == first)) {
    if (generation_ == std::numeric_limits<std::uint64_t>::max()) return Lose("generation_exhausted");
    ++generation_;
  }
  // Must be copied before the moves below empty the parts of first.
  context_ = first;
  last_monotonic_ns_ = now;

  LinuxObservation observation;
  observation.ok = true;
  observation.reason = "valid";
  observation.sample.boot_id = std::move(first.boot_id);
  observation.sample.generation = generation_;
  observation.sample.monotonic_ns = now;
  observation.sample.online_cpus = std::move(first.online);
  observation.sample.allowed_cpus = std::move(first.allowed);
  observation.sample.ticks = std::move(parsed.ticks);
  return observation;
}

// Reads both files twice in alternation and accepts them only if the parsed values match, so a CPU
// set is not paired with the wrong boot id. The reason for a failure is dropped.
std::optional<LinuxCpuTopology> ReadLinuxCpuTopology(const LinuxObservationReader& reader) {
  try {
    std::string boot_a, online_a, boot_b, online_b, reason;
    if (!CheckedRead(reader, LinuxObservationFile::BootId, kBootIdLimit, boot_a, reason)) return std::nullopt;
    if (!CheckedRead(reader, LinuxObservationFile::OnlineCpus, kOnlineLimit, online_a, reason)) return std::nullopt;
    if (!CheckedRead(reader, LinuxObservationFile::BootId, kBootIdLimit, boot_b, reason)) return std::nullopt;
    if (!CheckedRead(reader, LinuxObservationFile::OnlineCpus, kOnlineLimit, online_b, reason)) return std::nullopt;
    auto id_a = ParseBootId(boot_a);
    auto id_b = ParseBootId(boot_b);
    if (!id_a || !id_b || *id_a != *id_b) return std::nullopt;
    CpuSet set_a, set_b;
    if (!ParseCpuList(online_a, set_a) || !ParseCpuList(online_b, set_b) || set_a != set_b) return std::nullopt;
    return LinuxCpuTopology{std::move(*id_a), std::move(set_a)};
  } catch (...) {
    return std::nullopt;
  }
}

bool ValidLinuxCpuTopology(const LinuxCpuTopology& topology) {
  // ParseBootId tolerates a trailing newline, so the length test is what insists on the bare 36
  // characters.
  if (topology.boot_id.size() != 36 || !ParseBootId(topology.boot_id)) return false;
  return ValidCpuSet(topology.online_cpus);
}

}  // namespace ostrel::core
