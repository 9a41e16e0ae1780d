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

bool Separator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Separator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !Separator(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// Printable ASCII and the three separators; DEL is a control byte like the ones below 0x20.
bool AllowedByte(unsigned char c) {
  if (c == '\t' || c == '\n' || c == '\r') return true;
  return c >= 0x20 && c < 0x7F;
}

}  // namespace

ParseResult ParseProcStat(std::string_view text, const std::set<std::uint32_t>& cpus) {
  ParseResult refused;
  if (text.empty() || text.size() > kMaxProcStatBytes) return refused;
  if (cpus.empty() || cpus.size() > kMaxCpuLines || *cpus.rbegin() > kMaxCpuNumber) return refused;
  for (const char c : text) {
    if (!AllowedByte(static_cast<unsigned char>(c))) return refused;
  }

  ParseResult result;
  std::bitset<kMaxCpuNumber + 1> seen;
  std::size_t cpu_lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;

    const auto tokens = Tokens(line);
    if (tokens.empty()) continue;
    const std::string_view first = tokens.front();
    if (first.size() <= 2 || first == "cpu" || first.substr(0, 3) != "cpu") continue;

    const auto cpu = ParseDecimal(first.substr(3));
    if (!cpu || *cpu > kMaxCpuNumber || seen.test(*cpu) || cpu_lines >= kMaxCpuLines) return refused;
    seen.set(*cpu);
    ++cpu_lines;

    const std::size_t counters = tokens.size() - 1;
    if (counters < 4 || counters > 10) return refused;
    std::uint64_t values[10] = {};
    for (std::size_t i = 0; i < counters; ++i) {
      const auto value = ParseDecimal(tokens[i + 1]);
      if (!value) return refused;
      values[i] = *value;
    }
    const CpuTicks ticks{values[0], values[1], values[2], values[3], values[4],
                         values[5], values[6], values[7], values[8], values[9]};
    if (!detail::ValidTicks(ticks)) return refused;
    if (cpus.count(static_cast<std::uint32_t>(*cpu)) != 0) {
      result.ticks.emplace(static_cast<std::uint32_t>(*cpu), ticks);
    }
  }
  if (result.ticks.size() != cpus.size()) return refused;
  result.ok = true;
  result.reason = "valid";
  return result;
}

}  // namespace ostrel::core
