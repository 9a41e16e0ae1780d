#pragma once

// The user's time-of-day format: the 24-hour or the 12-hour clock as the desktop's clock
// setting says ("clock-format" of org.gnome.desktop.interface), or, where that setting is not
// installed, as the locale's time format does; and an hour and minute written in it, as
// "13:05" or "1:05 PM" (the locale's words for before and after noon).

#include <string>

namespace diro::ui {

// Read afresh on every call, so a change of the setting shows at the next use.
bool use24HourFormat();

// `hour` 0..23, `minute` 0..59.
std::string formatTimeOfDay(int hour, int minute, bool use24Hour);

}  // namespace diro::ui
