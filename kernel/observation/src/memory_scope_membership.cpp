/*
 * Parses the one-line cgroup v2 membership text, such as "0::/a/b", into a path and its
 * components. Membership does the checking, and ValidLinuxMemoryScopePath puts the prefix in front
 * of a bare path to hold it to the same rules.
 */
#include "ostrel/core/linux_memory_scope.h"
#include "ostrel/core/linux_text.h"

namespace ostrel::core {
namespace {

constexpr std::size_t kMaxLineBytes = 4096;
constexpr std::size_t kMaxComponentBytes = 255;
constexpr std::size_t kMaxComponents = 32;
constexpr std::string_view kPrefix = "0::";

}  // namespace

namespace detail {

bool Membership(std::string_view line, std::string& path, std::vector<std::string>& components) {
  if (line.empty() || line.size() > kMaxLineBytes) return false;
  if (line.back() == '\n') line.remove_suffix(1);
  if (!line.starts_with(kPrefix)) return false;
  const std::string_view rest = line.substr(kPrefix.size());
  if (rest.empty() || rest.front() != '/') return false;
  for (const char c : rest.substr(1)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '\\') return false;
  }
  std::vector<std::string> parsed;
  if (rest != "/") {
    for (const std::string_view piece : Split(rest.substr(1), '/')) {
      if (piece.empty() || piece.size() > kMaxComponentBytes || piece == "." || piece == "..") return false;
      if (parsed.size() == kMaxComponents) return false;
      parsed.emplace_back(piece);
    }
  }
  // The outputs are written only after every check has passed, so a refusal leaves the caller's
  // values alone. The path "/" gives no components.
  path = std::string(rest);
  components = std::move(parsed);
  return true;
}

}  // namespace detail

bool ValidLinuxMemoryScopePath(std::string_view path) {
  std::string line(kPrefix);
  line.append(path);
  std::string parsed;
  std::vector<std::string> components;
  // Membership drops one trailing line feed, so "/a\n" would parse as "/a". Comparing with the
  // input refuses it.
  return detail::Membership(line, parsed, components) && parsed == path;
}

}  // namespace ostrel::core
