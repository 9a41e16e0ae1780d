/*
 * Turns the calendar file into days and back, and replaces it on disk. Loading finds the path
 * under HOME, reads the bytes and decodes them all or not at all; trouble is reported in the
 * result's message. Saving encodes the days, writes a temporary file beside the target, secures it
 * and renames it over the target, reporting its own trouble as FileSystemError. What encoding
 * writes, decoding must accept, so the two change together.
 */
#include <diro/vuruza/device_calendar_file.h>

#include "calendar_slots.h"
#include "file_steps.h"
#include "vuruza_json.h"
#include "vuruza_text.h"

#include <diro/platform/json.h>
#include <diro/vuruza/vuruza_errors.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace diro::vuruza {
namespace {

using platform::OrderedJson;

// A value of another type counts as absent, so it does not cost the whole file as a bad required
// member does.
std::optional<std::string> optionalText(const OrderedJson& slot, const char* key) {
  const OrderedJson* value = detail::member(slot, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

// One bad day or slot refuses the whole calendar, so a caller does not get part of it and save
// that over the rest.
std::optional<CalendarDays> decodeDeviceCalendar(const std::string& bytes) {
  if (!detail::isUtf8(bytes)) return std::nullopt;
  OrderedJson root = platform::parseOrderedJsonOrDiscarded(bytes);
  if (!root.is_object()) return std::nullopt;
  const OrderedJson* version = detail::member(root, "version");
  const OrderedJson* days = detail::member(root, "days");
  if (version == nullptr || !version->is_number() || *version != 1 || days == nullptr ||
      !days->is_object()) {
    return std::nullopt;
  }
  CalendarDays calendar;
  for (const auto& [dayKey, dayValue] : days->items()) {
    if (!dayValue.is_object()) return std::nullopt;
    CalendarDay day;
    for (const auto& [slotKey, slot] : dayValue.items()) {
      std::optional<int> index = detail::slotIndex(slotKey);
      if (!index || !detail::isAppointment(slot)) return std::nullopt;
      // "5" and "05" both give index 5; the later one then replaces the earlier.
      day[*index] = Appointment{slot.at("title").get<std::string>(),
                                slot.at("time").get<std::string>(),
                                slot.at("contingency").get<std::string>(),
                                optionalText(slot, "sourceRequestId"),
                                optionalText(slot, "fromName")};
    }
    calendar[dayKey] = std::move(day);
  }
  return calendar;
}

bool Appointment::isReceived() const {
  return sourceRequestId && !detail::isBlank(*sourceRequestId);
}

// No zero padding: 9 March 2026 gives "2026-3-9", while monthKey() gives "2026-03". Days are kept
// under their exact text, so a padded key would be another day.
std::string keyFor(std::chrono::year_month_day date) {
  return std::to_string(static_cast<int>(date.year())) + "-" +
         std::to_string(static_cast<unsigned>(date.month())) + "-" +
         std::to_string(static_cast<unsigned>(date.day()));
}

std::string monthKey(std::chrono::year_month_day date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()));
  return text;
}

std::optional<std::filesystem::path> deviceCalendarPath() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(std::string(home) + "/.local/share/diro/calendar.json");
}

DeviceCalendarLoad loadDeviceCalendar() {
  std::optional<std::filesystem::path> file = deviceCalendarPath();
  if (!file) {
    DeviceCalendarLoad unavailable;
    unavailable.message = kCalendarUnavailable;
    return unavailable;
  }
  return loadDeviceCalendarAt(*file);
}

DeviceCalendarLoad loadDeviceCalendarAt(const std::filesystem::path& file) {
  DeviceCalendarLoad loaded;
  loaded.file = file;
  struct stat info {};
  // No file yet is an ordinary start: the result is ready with no days, and no text is set. A
  // directory of that name is treated the same way.
  if (::stat(file.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    loaded.ready = true;
    return loaded;
  }
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  std::optional<CalendarDays> days;
  // A file that could not be opened fails this test, so days stays empty and the load ends as
  // unreadable. The text is kept even when decoding fails.
  if (stream.good() || stream.eof()) {
    loaded.text = bytes.str();
    days = decodeDeviceCalendar(*loaded.text);
  }
  if (days) {
    loaded.days = std::move(*days);
    loaded.ready = true;
  } else {
    loaded.message = kCalendarUnreadable;
  }
  // A second copy of the days as read, which later edits to days leave alone.
  loaded.original = loaded.days;
  return loaded;
}

// The index is not checked here; outside 0 to 5 it would make a file that decodeDeviceCalendar()
// refuses.
std::string encodeDeviceCalendar(const CalendarDays& days) {
  OrderedJson encodedDays = OrderedJson::object();
  for (const auto& [dayKey, day] : days) {
    OrderedJson slots = OrderedJson::object();
    for (const auto& [index, appointment] : day) {
      OrderedJson slot = OrderedJson::object();
      slot["title"] = appointment.title;
      slot["time"] = appointment.time;
      slot["contingency"] = appointment.contingency;
      // Absent values are left out, not written as null, and decode to absent again.
      if (appointment.sourceRequestId) slot["sourceRequestId"] = *appointment.sourceRequestId;
      if (appointment.fromName) slot["fromName"] = *appointment.fromName;
      slots[std::to_string(index)] = std::move(slot);
    }
    encodedDays[dayKey] = std::move(slots);
  }
  OrderedJson root = OrderedJson::object();
  root["version"] = 1;
  root["days"] = std::move(encodedDays);
  return detail::compact(root);
}

platform::Task<void> persistDeviceCalendar(std::filesystem::path file, CalendarDays days,
                                           const platform::ToolResolver* tools,
                                           std::function<void()> beforeRename) {
  const std::string failure = "Calendar could not be saved.";
  const std::string text = encodeDeviceCalendar(days);
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw FileSystemError(failure);
  std::filesystem::path temporary = file;
  // calendar.json becomes calendar.json.tmp in the same directory, so the rename does not have to
  // cross file systems.
  temporary += ".tmp";
  // A leftover from an earlier failed save is replaced; the new one is owner-only from its
  // first byte, so a failed chmod never leaves the appointments readable by others.
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) throw FileSystemError(failure);
  detail::writeNewOwnerOnlyFile(temporary, text, failure);
  platform::Task<bool> securing = detail::secureWithChmod(temporary, detail::toolsOrShared(tools));
  const bool secured = co_await std::move(securing);
  if (!secured) throw FileSystemError("Calendar permissions could not be secured");
  // The caller's last chance to stop the save: if this throws, the temporary file goes, the old
  // calendar stays and the exception passes on.
  if (beforeRename) {
    try {
      beforeRename();
    } catch (...) {
      ::unlink(temporary.c_str());
      throw;
    }
  }
  detail::renameOver(temporary, file, failure);
}

}  // namespace diro::vuruza
