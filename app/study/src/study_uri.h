#pragma once

// The parts of an absolute URI that the study clients check before they send anything.

#include <optional>
#include <string>

namespace diro::study::detail {

struct StudyUri {
  // Lower-case.
  std::string scheme;
  // Lower-case, without the brackets of an IPv6 literal.
  std::string host;
  bool hasUserInfo = false;
  bool hasQuery = false;
  bool hasFragment = false;
};

// None for text that is not an absolute URI.
std::optional<StudyUri> parseStudyUri(const std::string& text);

// `path` resolved against `base` (an absolute path replaces the base's path); ArgumentError
// naming "path" when it cannot be.
std::string resolveStudyUri(const std::string& base, const std::string& path);

}  // namespace diro::study::detail
