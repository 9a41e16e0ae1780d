#include <bitset>
#include <limits>

#include "cpu_ticks_rules.h"
#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/linux_text.h"

namespace ostrel::core {
namespace {

constexpr std::size_t kMaxProcStatBytes = 65536;
constexpr std::uint64_t kMaxCpuNumber = 4095;
constexpr std::size_t kMaxCpuLines = 256;
constexpr std::size_t kMaxCounters = 10;

bool Separator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next token of `line` at or after `at` (empty at the line's end); `at` moves past it.
inline std::string_view NextToken(std::string_view line, std::size_t& at) {
  while (at < line.size() && Separator(line[at])) ++at;
  const std::size_t start = at;
  while (at < line.size() && !Separator(line[at])) ++at;
  return line.substr(start, at - start);
}

}  // namespace

ParseResult ParseProcStat(std::string_view text, const CpuSet& cpus) {
  // A refusal is made only when one happens: its reason word is longer than a string holds
  // without allocating.
  const auto refused = [] { return ParseResult{}; };
  if (text.empty() || text.size() > kMaxProcStatBytes) return refused();
  if (cpus.empty() || cpus.size() > kMaxCpuLines || *cpus.rbegin() > kMaxCpuNumber) return refused();
  // Printable ASCII and the three separators; DEL is a control byte like the ones below 0x20.
  if (!PlainTextBytes(text, 0x7E)) return refused();

  ParseResult result{false, {}, "valid"};
  result.ticks.reserve(cpus.size());
  std::bitset<kMaxCpuNumber + 1> seen;
  std::size_t cpu_lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;

    std::size_t at = 0;
    const std::string_view first = NextToken(line, at);
    if (first.size() <= 2 || first == "cpu" || first.substr(0, 3) != "cpu") continue;

    const auto cpu = ParseDecimal(first.substr(3));
    if (!cpu || *cpu > kMaxCpuNumber || seen.test(*cpu) || cpu_lines >= kMaxCpuLines) return refused();
    seen.set(*cpu);
    ++cpu_lines;

    std::uint64_t values[kMaxCounters] = {};
    std::size_t counters = 0;
    for (std::string_view token = NextToken(line, at); !token.empty(); token = NextToken(line, at)) {
      if (counters == kMaxCounters) return refused();
      const auto value = ParseDecimal(token);
      if (!value) return refused();
      values[counters++] = *value;
    }
    if (counters < 4) return refused();
    const CpuTicks ticks{values[0], values[1], values[2], values[3], values[4],
                         values[5], values[6], values[7], values[8], values[9]};
    if (!detail::ValidTicks(ticks)) return refused();
    if (cpus.count(static_cast<std::uint32_t>(*cpu)) != 0) {
      result.ticks.emplace(static_cast<std::uint32_t>(*cpu), ticks);
    }
  }
  if (result.ticks.size() != cpus.size()) return refused();
  result.ok = true;
  return result;
}

}  // namespace ostrel::core
