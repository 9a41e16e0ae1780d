#pragma once

// Small reads of decoded documents that several community operations share.

#include <diro/accounts/online/online_values.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>

#include <algorithm>

namespace diro::accounts::detail {

// True when `value` is a list that holds `member`.
inline bool listContains(const platform::Json& value, const platform::Json& member) {
  return value.is_array() && std::find(value.begin(), value.end(), member) != value.end();
}

// The time of a stored date-and-time text; a missing or unreadable one counts as the start of
// 1970 (UTC), so undated records sort first.
inline platform::UtcTime timeOrEpoch(const platform::Json& value) {
  if (!OnlineValues::isTimestamp(value)) return platform::UtcTime();
  return platform::parseIsoDateTime(value.get<std::string>());
}

}  // namespace diro::accounts::detail
