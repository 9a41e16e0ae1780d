#include <diro/platform/text_helpers.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace diro::platform {

std::string diroTrimmedText(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && g_unichar_isspace(g_utf8_get_char_validated(begin, end - begin))) {
    begin = g_utf8_next_char(begin);
  }
  while (end > begin) {
    const char* last = g_utf8_find_prev_char(begin, end);
    if (!last || !g_unichar_isspace(g_utf8_get_char_validated(last, end - last))) break;
    end = last;
  }
  return std::string(begin, end);
}
namespace {

std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

}  // namespace

std::string diroFirstSegment(std::string_view text) {
  return std::string(text.substr(0, text.find('#')));
}

std::string diroLastSegment(std::string_view text, std::string_view delimiter) {
  if (delimiter.empty()) return std::string(text);
  const auto at = text.rfind(delimiter);
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(at + delimiter.size()));
}

bool diroCanRenderVideo(std::string_view name) {
  static constexpr std::array<std::string_view, 10> extensions = {
      "mp4", "webm", "mkv", "mov", "m4v", "avi", "mpeg", "mpg", "3gp", "wmv"};
  std::string extension = diroLastSegment(name, ".");
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::string normalizeUsAreaCode(std::string_view text) {
  std::string digits = digitsOf(text);
  if (digits.size() == 4 && digits.front() == '1') digits.erase(0, 1);
  if (digits.size() != 3 || digits[0] < '2') {
    throw FormatError("Enter a three-digit U.S. area code (optional leading 1).");
  }
  return digits;
}

std::string normalizeUsCallNumber(std::string_view text) {
  if (text == "*86") return std::string(text);
  const std::string digits = digitsOf(text);
  if (digits.size() == 10) return "+1" + digits;
  if (digits.size() == 11 && digits.front() == '1') return "+" + digits;
  throw FormatError("Enter a valid 10-digit U.S. phone number.");
}

}  // namespace diro::platform
