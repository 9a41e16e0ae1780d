#pragma once

// How the mail records read a reply member as text: a text as it is, a number or a truth
// value as written, anything else as its JSON; absent or null is empty. Trimmed.

#include <diro/platform/json.h>
#include <diro/platform/text_helpers.h>

#include <string>

namespace diro::messenger {

inline std::string mailMemberText(const platform::Json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return {};
  std::string text = found->is_string() ? found->get<std::string>() : found->dump();
  return std::string(platform::diroTrimSpaceAndMark(text));
}

}  // namespace diro::messenger
