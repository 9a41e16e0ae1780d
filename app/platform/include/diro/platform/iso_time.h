#pragma once

// ISO-8601 times as stored records write and read them.

#include <chrono>
#include <string>
#include <string_view>

namespace diro::platform {

using UtcTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// "2026-12-17T21:02:18.123Z": UTC with a trailing "Z" and three fractional digits, six when
// the microseconds are not zero.
std::string formatIsoUtc(UtcTime time);

// Where a date-time without a zone designator lies: in UTC, or on the local clock (the
// reading of records whose times are written in local time).
enum class ZoneWhenAbsent { utc, local };

// A date ("2026-12-17") or a date and time with or without fractional seconds and zone
// ("2026-12-17T21:02:18", "...Z", "...+01:00"; a time without a zone is read in `absent`).
// Throws FormatError for anything else.
UtcTime parseIsoDateTime(std::string_view text, ZoneWhenAbsent absent = ZoneWhenAbsent::utc);

}  // namespace diro::platform
