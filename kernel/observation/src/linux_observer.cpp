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

constexpr std::uint64_t kBootIdLimit = 64;
constexpr std::uint64_t kOnlineLimit = 4096;
constexpr std::uint64_t kStatusLimit = 65536;
constexpr std::uint64_t kProcStatLimit = 65536;
constexpr std::string_view kAllowedPrefix = "Cpus_allowed_list:";
constexpr std::string_view kUnavailableOnHost = "linux_observation_unavailable_on_host";

using PlainReader = LinuxReadResult (*)(LinuxObservationFile, std::uint64_t);

bool IsLocalReader(const LinuxObservationReader& reader) {
  const PlainReader* target = reader.target<PlainReader>();
  return target != nullptr && *target == &ReadLocalLinuxObservation;
}

bool AcceptedByte(unsigned char c, bool high_bytes_allowed) {
  if (c == '\t' || c == '\n' || c == '\r') return true;
  if (c < 0x20) return false;
  return c < 0x80 || high_bytes_allowed;
}

// The check every kernel file passes before it is parsed.
bool CheckedRead(const LinuxObservationReader& reader, LinuxObservationFile file, std::uint64_t limit,
                 std::string& text, std::string& reason) {
  if (!reader) {
    reason = "missing_reader";
    return false;
  }
  LinuxReadResult read = reader(file, limit);
  if (!read.ok) {
    reason = read.reason == kUnavailableOnHost ? std::string(kUnavailableOnHost) : "observation_read_failed";
    return false;
  }
  if (read.text.empty() || read.text.size() > limit) {
    reason = "observation_read_size";
    return false;
  }
  const bool high_bytes_allowed = file == LinuxObservationFile::ThreadStatus;
  for (const char c : read.text) {
    if (!AcceptedByte(static_cast<unsigned char>(c), high_bytes_allowed)) {
      reason = "observation_read_encoding";
      return false;
    }
  }
  text = std::move(read.text);
  return true;
}

}  // namespace

LinuxObserver::LinuxObserver(LinuxObservationReader reader, LinuxMonotonicClock clock,
                             LinuxLifecycleReader lifecycle)
    : reader_(std::move(reader)) {
  const bool clock_given = static_cast<bool>(clock);
  clock_ = clock_given ? std::move(clock) : LinuxMonotonicClock(&MemoryBudgetMonotonicNs);
  if (lifecycle) {
    fence_.emplace(std::move(lifecycle));
  } else if (!clock_given && IsLocalReader(reader_)) {
    fence_.emplace(&ReadLocalLinuxLifecycle);
  }
}

bool LinuxObserver::Read(LinuxObservationFile file, std::uint64_t limit, std::string& text,
                         std::string& reason) const {
  return CheckedRead(reader_, file, limit, text, reason);
}

bool LinuxObserver::ReadContext(Context& context, std::string& reason) const {
  std::string boot_text;
  std::string online_text;
  std::string status_text;
  if (!Read(LinuxObservationFile::BootId, kBootIdLimit, boot_text, reason)) return false;
  if (!Read(LinuxObservationFile::OnlineCpus, kOnlineLimit, online_text, reason)) return false;
  if (!Read(LinuxObservationFile::ThreadStatus, kStatusLimit, status_text, reason)) return false;

  auto boot_id = ParseBootId(boot_text);
  if (!boot_id) {
    reason = "invalid_boot_id";
    return false;
  }
  context.boot_id = std::move(*boot_id);
  context.online.clear();
  if (!ParseCpuList(online_text, context.online)) {
    reason = "invalid_online_cpus";
    return false;
  }

  context.allowed.clear();
  bool found = false;
  for (const std::string_view line : Split(status_text, '\n')) {
    if (!line.starts_with(kAllowedPrefix)) continue;
    if (found) {
      reason = "duplicate_allowed_cpus";
      return false;
    }
    found = true;
    std::string_view rest = line.substr(kAllowedPrefix.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!ParseCpuList(rest, context.allowed)) {
      reason = "invalid_allowed_cpus";
      return false;
    }
  }
  if (!found || !Subset(context.allowed, context.online)) {
    reason = "allowed_cpus_unavailable";
    return false;
  }
  return true;
}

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
    return ObserveLocked();
  } catch (...) {
    return Lose("observation_provider_exception");
  }
}

LinuxObservation LinuxObserver::ObserveLocked() {
  if (fence_ && !fence_->Current()) return Lose("lifecycle_context_lost");

  Context first;
  Context second;
  std::string stat_text;
  std::string reason;
  if (!ReadContext(first, reason)) return Lose(reason);
  if (!Read(LinuxObservationFile::ProcStat, kProcStatLimit, stat_text, reason)) return Lose(reason);
  if (!ReadContext(second, reason)) return Lose(reason);
  if (!(first == second)) return Lose("observation_context_changed");

  ParseResult parsed = ParseProcStat(stat_text, first.online);
  if (!parsed.ok) return Lose("invalid_proc_stat");

  const std::uint64_t now = clock_();
  if (fence_ && !fence_->Current()) return Lose("lifecycle_context_lost");
  if (now == 0 || now <= last_monotonic_ns_) return Lose("invalid_monotonic_time");

  if (context_ && !(*context_ == first)) {
    if (generation_ == std::numeric_limits<std::uint64_t>::max()) return Lose("generation_exhausted");
    ++generation_;
  }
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
    std::set<std::uint32_t> set_a, set_b;
    if (!ParseCpuList(online_a, set_a) || !ParseCpuList(online_b, set_b) || set_a != set_b) return std::nullopt;
    return LinuxCpuTopology{std::move(*id_a), std::move(set_a)};
  } catch (...) {
    return std::nullopt;
  }
}

bool ValidLinuxCpuTopology(const LinuxCpuTopology& topology) {
  if (topology.boot_id.size() != 36 || !ParseBootId(topology.boot_id)) return false;
  return ValidCpuSet(topology.online_cpus);
}

}  // namespace ostrel::core
