#include <diro/devices/diro_native_media_policy.h>

#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace diro::devices {
namespace {

constexpr std::array<std::string_view, 8> kAudio{"mp3", "m4a", "aac", "aif", "aiff", "ogg", "flac", "wav"};
constexpr std::array<std::string_view, 4> kVideo{"mp4", "m4v", "mov", "webm"};
constexpr int kLongestName = 255;

// The lower-cased text after the last dot of the base name; none for a hidden file, a name
// ending in a dot, a name without a dot, an empty or over-long name, or one holding NUL.
std::optional<std::string> extension(std::string_view name) {
  if (name.empty() || platform::utf16Length(name) > kLongestName || name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == base.size()) return std::nullopt;
  std::string lower(base.substr(dot + 1));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool DiroNativeMediaPolicy::accepts(std::string_view name) {
  const std::optional<std::string> found = extension(name);
  return found && (listed(kAudio, *found) || listed(kVideo, *found));
}

DiroMediaKind DiroNativeMediaPolicy::kind(std::string_view name) {
  const std::optional<std::string> found = extension(name);
  if (found && listed(kAudio, *found)) return DiroMediaKind::audio;
  if (found && listed(kVideo, *found)) return DiroMediaKind::video;
  throw FormatError("Unsupported media file.");
}

}  // namespace diro::devices
