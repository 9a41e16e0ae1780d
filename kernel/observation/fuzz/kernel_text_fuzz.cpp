// Feeds arbitrary bytes to the parsers of kernel text: /proc/stat, CPU lists, boot ids, cgroup
// membership lines, /proc/meminfo and /proc/pressure/memory. The first byte picks the parser;
// each accepted answer must keep the bounds its callers rely on.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/linux_memory_budget.h"
#include "ostrel/core/linux_memory_scope.h"
#include "ostrel/core/linux_text.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  using namespace ostrel::core;
  switch (data[0] % 6) {
    case 0: {
      const ParseResult parsed = ParseProcStat(text, {0, 1, 2, 3});
      Require(!parsed.ok || parsed.ticks.size() == 4);
      break;
    }
    case 1: {
      CpuSet cpus;
      if (ParseCpuList(text, cpus)) Require(!cpus.empty() && cpus.size() <= 256 && *cpus.rbegin() <= 4095);
      break;
    }
    case 2: {
      const auto id = ParseBootId(text);
      Require(!id || id->size() == 36);
      break;
    }
    case 3: {
      std::string path;
      std::vector<std::string> components;
      if (detail::Membership(text, path, components)) {
        Require(!path.empty() && path.front() == '/' && components.size() <= 32);
        Require(ValidLinuxMemoryScopePath(path));
      }
      break;
    }
    case 4: {
      const auto available = detail::ParseMemAvailable(text);
      Require(!available || *available % 1024 == 0);
      break;
    }
    default: {
      const auto pressure = detail::ParseMemoryPressure(text);
      Require(!pressure || (pressure->some_avg10 <= 10000 && pressure->full_avg10 <= 10000));
      break;
    }
  }
  return 0;
}
