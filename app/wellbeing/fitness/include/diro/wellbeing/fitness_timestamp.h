#pragma once

// DiroTimestamp: a moment of the fitness records, to the microsecond, that remembers whether it
// was taken as a UTC time or as a local time. A recipe keeps the zone it was prepared in and is
// written back as held; the other records are written in UTC.

#include <diro/platform/iso_time.h>

#include <string>
#include <string_view>

namespace diro::wellbeing {

struct DiroTimestamp {
  platform::UtcTime instant{};
  bool utc = true;

  static DiroTimestamp utcAt(platform::UtcTime instant) { return {instant, true}; }
  static DiroTimestamp localAt(platform::UtcTime instant) { return {instant, false}; }

  DiroTimestamp toUtc() const { return {instant, true}; }

  // YYYY-MM-DDTHH:MM:SS.mmm, three more digits when the microseconds are not zero, and "Z" for a
  // UTC time; a local time is written as the local wall clock shows it, without a zone.
  std::string toIso8601() const;

  // An ISO-8601 date, or date and time ("T" or a space between them), with or without fractional
  // seconds. A text with "Z" or an offset is a UTC time; one without a zone is local time.
  // Throws FormatError for anything else.
  static DiroTimestamp parse(std::string_view text);

  // Same instant and same zone flag: a local and a UTC reading of one moment differ.
  bool operator==(const DiroTimestamp&) const = default;
};

}  // namespace diro::wellbeing
