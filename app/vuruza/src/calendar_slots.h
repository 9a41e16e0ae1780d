#pragma once

// The rules of the calendar file that both of its writers check.

#include <diro/platform/json.h>

#include <optional>
#include <string_view>

namespace diro::vuruza::detail {

// The slot index 0..5 that a slot key names ("0" ... "5", read as a decimal integer).
std::optional<int> slotIndex(std::string_view key);
// A slot object whose "title", "time" and "contingency" are strings.
bool isAppointment(const platform::OrderedJson& slot);
// "^\d{4,}-\d{1,2}-\d{1,2}$"
bool isDayKey(std::string_view key);

}  // namespace diro::vuruza::detail
