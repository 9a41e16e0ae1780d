// One CPU observation of this machine through the kernel library (bounded reads of the boot
// id, online and allowed CPUs twice around /proc/stat, strict parse, per-core accounting),
// beside the same accounting from a plain read of /proc/stat alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/linux_observer.h"

namespace {

using ostrel::core::ActivitySnapshot;
using ostrel::core::CpuSampler;
using ostrel::core::LinuxObservation;
using ostrel::core::LinuxObserver;

void BM_KernelObservation(benchmark::State& state) {
  LinuxObserver observer(&ostrel::core::ReadLocalLinuxObservation, {}, {});
  const LinuxObservation baseline = observer.Observe();
  if (!baseline.ok) {
    state.SkipWithError(baseline.reason.c_str());
    return;
  }
  // Let every counter move so each accounted interval covers all CPUs.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  CpuSampler sampler;
  for (auto _ : state) {
    const LinuxObservation observation = observer.Observe();
    sampler.Reset();
    sampler.Observe(baseline.sample);
    const ActivitySnapshot snapshot = sampler.Observe(observation.sample);
    if (!snapshot.valid) {
      state.SkipWithError(snapshot.reason.c_str());
      return;
    }
    benchmark::DoNotOptimize(snapshot.cores.data());
  }
}
BENCHMARK(BM_KernelObservation);

struct PlainTicks {
  unsigned long long v[8];
};

std::vector<PlainTicks> ReadPlain() {
  std::vector<PlainTicks> cpus;
  FILE* file = std::fopen("/proc/stat", "r");
  if (file == nullptr) return cpus;
  char line[512];
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    if (std::strncmp(line, "cpu", 3) != 0 || line[3] < '0' || line[3] > '9') continue;
    PlainTicks t{};
    char* cursor = std::strchr(line, ' ');
    for (unsigned long long& value : t.v) value = std::strtoull(cursor, &cursor, 10);
    cpus.push_back(t);
  }
  std::fclose(file);
  return cpus;
}

void BM_PlainProcStatLoop(benchmark::State& state) {
  const std::vector<PlainTicks> baseline = ReadPlain();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<double> useful;
  for (auto _ : state) {
    const std::vector<PlainTicks> now = ReadPlain();
    useful.clear();
    for (std::size_t i = 0; i < now.size() && i < baseline.size(); ++i) {
      unsigned long long total = 0;
      for (int k = 0; k < 8; ++k) total += now[i].v[k] - baseline[i].v[k];
      const unsigned long long busy = (now[i].v[0] - baseline[i].v[0]) + (now[i].v[1] - baseline[i].v[1]) +
                                      (now[i].v[2] - baseline[i].v[2]);
      useful.push_back(total == 0 ? 0.0 : static_cast<double>(busy) / static_cast<double>(total) * 100.0);
    }
    benchmark::DoNotOptimize(useful.data());
  }
}
BENCHMARK(BM_PlainProcStatLoop);

}  // namespace

// By default 12 repetitions of each, in random interleaving, reported as aggregates: the two
// are compared with each other, so the machine's load must weigh on both alike. Flags given
// on the command line come after these and win.
int main(int argc, char** argv) {
  std::vector<char*> arguments{argv[0]};
  char repetitions[] = "--benchmark_repetitions=12";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  arguments.insert(arguments.end(), {repetitions, interleaving, aggregates});
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
