/*
 * Turns successive raw tick samples into percentages of accounted time per CPU. Observe checks a
 * sample on its own, then against the one kept before it, and only then hands each online CPU to
 * Account. The kept sample and its flag are the shared state: most outcomes store the new sample
 * as the next baseline, while an invalid or non-advancing one leaves no baseline. Figures
 * therefore need two good samples in a row from the same context.
 */
#include <limits>
#include <utility>

#include "cpu_ticks_rules.h"
#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/identifier_rules.h"

namespace ostrel::core {
namespace {

bool ValidSample(const RawSample& sample) {
  if (!ValidIdentifier(sample.boot_id)) return false;
  if (!ValidCpuSet(sample.online_cpus) || !ValidCpuSet(sample.allowed_cpus)) return false;
  if (!Subset(sample.allowed_cpus, sample.online_cpus)) return false;
  // Equal sizes plus the lookup of every online CPU below mean the ticks cover exactly the online
  // set, so Observe can call at() on them without a miss.
  if (sample.ticks.size() != sample.online_cpus.size()) return false;
  for (const std::uint32_t cpu : sample.online_cpus) {
    if (sample.ticks.count(cpu) == 0) return false;
  }
  for (const auto& [cpu, ticks] : sample.ticks) {
    if (!detail::ValidTicks(ticks)) return false;
  }
  return true;
}

// Tick differences mean something only within one boot, generation and pair of CPU sets; any
// change starts a new baseline.
bool SameContext(const RawSample& a, const RawSample& b) {
  return a.boot_id == b.boot_id && a.generation == b.generation && a.online_cpus == b.online_cpus &&
         a.allowed_cpus == b.allowed_cpus;
}

// The interval of one CPU, or the reason word that refuses it.
struct CoreDelta {
  const char* refusal = nullptr;
  CoreInterval row;
};

// Subtracts the counters of p (earlier) from those of c (later). Deltas of user 30, system 10 and
// idle 60 total 100, giving 40 percent useful and 60 percent idle.
CoreDelta Account(std::uint32_t cpu, const CpuTicks& c, const CpuTicks& p) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  CoreDelta out;
  std::uint64_t total = 0;
  std::uint64_t deltas[8] = {};
  // The order of this table fixes the indexes used below: 0 to 2 are useful time, 3 idle, 4
  // iowait, 5 and 6 interrupts, 7 steal.
  const std::uint64_t CpuTicks::*fields[8] = {&CpuTicks::user,   &CpuTicks::nice,    &CpuTicks::system,
                                              &CpuTicks::idle,   &CpuTicks::iowait,  &CpuTicks::irq,
                                              &CpuTicks::softirq, &CpuTicks::steal};
  for (int i = 0; i < 8; ++i) {
    if (c.*fields[i] < p.*fields[i]) {
      out.refusal = "counter_reset";
      return out;
    }
    deltas[i] = c.*fields[i] - p.*fields[i];
    if (deltas[i] > kMax - total) {
      out.refusal = "overflow";
      return out;
    }
    total += deltas[i];
  }
  // Guest time is already contained in user and nice, so it is checked but never added to the
  // total, which would count it twice.
  if (c.guest < p.guest || c.guest_nice < p.guest_nice) {
    out.refusal = "counter_reset";
    return out;
  }
  const std::uint64_t guest = c.guest - p.guest;
  const std::uint64_t guest_nice = c.guest_nice - p.guest_nice;
  if (guest > deltas[0] || guest_nice > deltas[1]) {
    out.refusal = "invalid_guest_delta";
    return out;
  }
  // Stops a division by zero when no counter moved between the samples.
  if (total == 0) {
    out.refusal = "no_accounting_ticks";
    return out;
  }
  const double whole = static_cast<double>(total);
  const auto share = [whole](std::uint64_t ticks) { return static_cast<double>(ticks) / whole * 100.0; };
  out.row.cpu = cpu;
  out.row.useful_percent = share(deltas[0] + deltas[1] + deltas[2]);
  out.row.interrupt_percent = share(deltas[5] + deltas[6]);
  out.row.iowait_percent = share(deltas[4]);
  out.row.idle_percent = share(deltas[3]);
  out.row.steal_percent = share(deltas[7]);
  return out;
}

}  // namespace

ActivitySnapshot CpuSampler::Observe(const RawSample& sample) {
  // Refused samples use up a sequence number too.
  ++sequence_;
  ActivitySnapshot snapshot;
  snapshot.generation = sample.generation;
  snapshot.sequence = sequence_;
  snapshot.monotonic_ns = sample.monotonic_ns;
  snapshot.boot_id = sample.boot_id;
  snapshot.online_cpus = sample.online_cpus;
  snapshot.allowed_cpus = sample.allowed_cpus;

  if (!ValidSample(sample)) {
    has_previous_ = false;
    snapshot.reason = "invalid_sample";
    return snapshot;
  }
  if (!has_previous_) {
    KeepAsPrevious(sample);
    return snapshot;
  }
  // This is a reference to the kept sample, so it must not be read after KeepAsPrevious has
  // overwritten it.
  const RawSample& previous = previous_;
  if (!SameContext(previous, sample)) {
    KeepAsPrevious(sample);
    snapshot.reason = "rebaseline";
    return snapshot;
  }
  if (sample.monotonic_ns <= previous.monotonic_ns) {
    // With times 100, 90, 110 and 120, the 90 is refused and not kept, 110 becomes the baseline
    // and 120 yields an interval of 10.
    has_previous_ = false;
    snapshot.reason = "rebaseline";
    return snapshot;
  }
  snapshot.interval_ns = sample.monotonic_ns - previous.monotonic_ns;

  snapshot.cores.reserve(sample.online_cpus.size());
  for (const std::uint32_t cpu : sample.online_cpus) {
    const CoreDelta delta = Account(cpu, sample.ticks.at(cpu), previous.ticks.at(cpu));
    if (delta.refusal != nullptr) {
      // One refused CPU discards the rows already built, so a snapshot never carries a partial set
      // of cores.
      snapshot.cores.clear();
      snapshot.reason = delta.refusal;
      KeepAsPrevious(sample);
      return snapshot;
    }
    snapshot.cores.push_back(delta.row);
  }
  KeepAsPrevious(sample);
  snapshot.valid = true;
  snapshot.reason = "valid";
  return snapshot;
}

void CpuSampler::KeepAsPrevious(const RawSample& sample) {
  // Assigning over the kept sample reuses its storage instead of allocating anew; a copy
  // that fails half-way leaves no previous sample rather than a mixed one.
  has_previous_ = false;
  previous_ = sample;
  has_previous_ = true;
}

// The kept sample's storage stays for the next one to be assigned over.
void CpuSampler::Reset() { has_previous_ = false; }

}  // namespace ostrel::core
