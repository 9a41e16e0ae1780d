#pragma once

// The device calendar: at most six appointments a day in one JSON file of the home directory,
// $HOME/.local/share/diro/calendar.json, shared by every user of that home. The Calendar page
// loads the whole file once when it opens (loadDeviceCalendar) and rewrites it after every
// local save (persistDeviceCalendar); Vuruza adds its steps through VuruzaCalendar.
//
//   DeviceCalendarLoad loaded = loadDeviceCalendar();
//   if (loaded.ready) { loaded.days[keyFor(day)][0] = Appointment{...}; co_await persist... }

#include <diro/platform/process.h>
#include <diro/platform/task.h>

#include <diro/vuruza/insertion_ordered_map.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace diro::vuruza {

// One slot of a day.
struct Appointment {
  std::string title;
  std::string time;
  std::string contingency;
  // The friend's appointment request this came from; a non-blank value marks it received.
  std::optional<std::string> sourceRequestId;
  std::optional<std::string> fromName;

  bool isReceived() const;
  bool operator==(const Appointment&) const = default;
};

// Slot index (0..5) to appointment, and day key to day, both in the order they were read with
// new entries appended; a replaced entry keeps its place.
using CalendarDay = InsertionOrderedMap<int, Appointment>;
using CalendarDays = InsertionOrderedMap<std::string, CalendarDay>;

inline constexpr int kCalendarSlotsPerDay = 6;

// The day key: year, month and day unpadded, joined by "-" (2026-3-7).
std::string keyFor(std::chrono::year_month_day date);
// The month key: year to 4 digits and month to 2, joined by "-" (2026-03).
std::string monthKey(std::chrono::year_month_day date);

inline constexpr const char* kCalendarUnavailable = "Calendar storage is unavailable.";
inline constexpr const char* kCalendarUnreadable =
    "Your saved calendar could not be opened. Nothing has been overwritten.";

// What the page starts from.
struct DeviceCalendarLoad {
  // The file, when HOME is set.
  std::optional<std::filesystem::path> file;
  // The displayed days and a copy of what the file held when it was read.
  CalendarDays days;
  CalendarDays original;
  // Only a ready calendar may be saved; an unready one shows `message` alone.
  bool ready = false;
  std::optional<std::string> message;
  // The bytes read, or none when there was no file; a later save compares the file with them.
  std::optional<std::string> text;
};

// $HOME/.local/share/diro/calendar.json, or none when HOME is absent or empty.
std::optional<std::filesystem::path> deviceCalendarPath();

// Reads the calendar of HOME; never throws. A missing file (or a directory in its place) is
// an empty, ready calendar; a file that breaks any rule leaves the calendar empty and not
// ready, with kCalendarUnreadable.
DeviceCalendarLoad loadDeviceCalendar();
DeviceCalendarLoad loadDeviceCalendarAt(const std::filesystem::path& file);

// Replaces the file with `days` through "<file>.tmp" (owner-only from its first byte, then
// chmod 600, then renamed over the file). On any failure the file is as it was; a failed chmod
// is FileSystemError "Calendar permissions could not be secured". `beforeRename` runs right
// before the rename with no wait in between; it refuses by throwing.
platform::Task<void> persistDeviceCalendar(std::filesystem::path file, CalendarDays days,
                                           const platform::ToolResolver* tools = nullptr,
                                           std::function<void()> beforeRename = {});

// The calendar a file's bytes hold, or none when they break any rule of the file.
std::optional<CalendarDays> decodeDeviceCalendar(const std::string& bytes);

// The compact JSON text the page writes for `days`.
std::string encodeDeviceCalendar(const CalendarDays& days);

}  // namespace diro::vuruza
