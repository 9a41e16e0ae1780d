/*
 * Adds the steps of an experience to a JSON calendar file on disk, as one read, change and write
 * that is undone when the caller's follow-up work fails. VuruzaCalendar::add queues the work under
 * a key made from the file path. Inside the queue addNow reads the text, checks the whole
 * calendar, places the steps in free slots and replaces the file through a temporary one. The text
 * first read is kept throughout: it shows whether another writer came between, and it is the copy
 * to restore.
 */
#include <diro/vuruza/vuruza_calendar.h>

#include "calendar_slots.h"
#include "file_chain_key.h"
#include "file_steps.h"
#include "vuruza_json.h"
#include "vuruza_text.h"

#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/vuruza/device_calendar_file.h>
#include <diro/vuruza/vuruza_errors.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <set>

namespace diro::vuruza {
namespace {

using platform::OrderedJson;
using platform::Task;

const char* const kNotWritten = "Vuruza storage could not be written.";
const char* const kCalendarChanged = "Calendar changed. Please retry.";

// The suffix is added to the full file name, so the temporary lies in the same directory. A rename
// can replace the target in one step only within one file system.
std::filesystem::path temporaryFor(const std::filesystem::path& file) {
  std::filesystem::path temporary = file;
  temporary += ".vuruza.tmp";
  return temporary;
}

// Uses lstat, so a symbolic link counts even when its target is gone. Errors other than ENOENT
// count as well: a path that cannot be examined is treated as occupied.
bool somethingAt(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

void removeIfPresent(const std::filesystem::path& path) { ::unlink(path.c_str()); }

// Every day and slot of the calendar must follow the file's rules, whatever its date.
void requireCalendar(const OrderedJson& root) {
  // Must run before placeSteps, which dereferences slotIndex for each slot key without testing it.
  // One bad day or slot refuses the whole file.
  if (!root.is_object()) throw FormatError("The calendar is not a JSON object.");
  const OrderedJson* version = detail::member(root, "version");
  const OrderedJson* days = detail::member(root, "days");
  if (version == nullptr || !version->is_number() || *version != 1 || days == nullptr ||
      !days->is_object()) {
    throw FormatError("Your calendar cannot be opened. Nothing was overwritten.");
  }
  for (const auto& [dayKey, day] : days->items()) {
    if (!detail::isDayKey(dayKey) || !day.is_object()) throw FormatError("Invalid calendar day.");
    for (const auto& [slotKey, slot] : day.items()) {
      if (!detail::slotIndex(slotKey) || !detail::isAppointment(slot)) {
        throw FormatError("Invalid calendar appointment.");
      }
    }
  }
}

// The day is not part of the text: a step from 23:30 that lasts 60 minutes reads 23:30–00:30.
std::string clockText(const CalendarFields& start, const CalendarFields& end) {
  char text[32];
  // The en dash (U+2013) joins start and end.
  std::snprintf(text, sizeof text, "%02d:%02d\u2013%02d:%02d", start.hour, start.minute, end.hour,
                end.minute);
  return text;
}

// A missing key or a value that is not a string counts as different, so slots without a vuruzaId
// can be compared too.
bool sameString(const OrderedJson& slot, const char* key, const std::string& value) {
  auto found = slot.find(key);
  return found != slot.end() && found->is_string() && found->get_ref<const std::string&>() == value;
}

// The steps as written: an experience without steps is one step made of itself.
std::vector<VuruzaStep> calendarSteps(const VuruzaExperience& experience) {
  if (!experience.steps().empty()) return experience.steps();
  return {VuruzaStep({.title = experience.title(),
                      .location = experience.location(),
                      .sourceUrl = experience.sourceUrl(),
                      .cost = experience.cost(),
                      .offsetMinutes = 0,
                      .durationMinutes = experience.durationMinutes()})};
}

// Places the steps into `days`; returns whether any was added.
bool placeSteps(OrderedJson& days, const VuruzaExperience& experience, const VuruzaDateTime& date) {
  const std::vector<VuruzaStep> steps = calendarSteps(experience);
  bool added = false;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const VuruzaStep& step = steps[i];
    // Offsets count from the start of the experience, not from the step before. With a start at
    // 22:00 UTC and an offset of 180, the step begins at 01:00 and is filed under the next day.
    const VuruzaDateTime start = date.plusMinutes(step.offsetMinutes());
    const CalendarFields startFields = start.fields();
    const CalendarFields endFields = start.plusMinutes(step.durationMinutes()).fields();
    const std::string dayKey = keyFor(std::chrono::year(startFields.year) /
                                      std::chrono::month(static_cast<unsigned>(startFields.month)) /
                                      std::chrono::day(static_cast<unsigned>(startFields.day)));
    const std::string title =
        steps.size() == 1 ? experience.title() : experience.title() + ": " + step.title();
    const std::string time = clockText(startFields, endFields);
    // Experience, step index and start together make the id, so adding the same experience again
    // at the same start finds its own slots.
    const std::string vuruzaId =
        experience.id() + ":" + std::to_string(i) + ":" + start.toIso();

    // Steps placed earlier in this loop are already in days, so two steps on one day see each
    // other and take different slots.
    OrderedJson day = days.contains(dayKey) ? days[dayKey] : OrderedJson::object();
    bool present = false;
    std::set<int> held;
    for (const auto& [slotKey, slot] : day.items()) {
      held.insert(*detail::slotIndex(slotKey));
      // Equal title and time are enough, so an appointment that has no vuruzaId is not doubled
      // either.
      present = present || sameString(slot, "vuruzaId", vuruzaId) ||
                (sameString(slot, "title", title) && sameString(slot, "time", time));
    }
    if (present) continue;
    // Takes the lowest free index: with slots 0, 1 and 3 held, the appointment goes to 2.
    int free = 0;
    while (free < kCalendarSlotsPerDay && held.count(free) != 0) ++free;
    if (free == kCalendarSlotsPerDay) {
      // Days filled so far exist only in memory, and addNow writes nothing after this throw.
      // Either every missing step is added or none.
      throw StateError("Calendar day " + dayKey + " has all six appointments filled.");
    }
    OrderedJson appointment = OrderedJson::object();
    appointment["title"] = title;
    appointment["time"] = time;
    appointment["contingency"] = step.location() + "\n" + step.cost() + "\n" + step.sourceUrl();
    appointment["vuruzaId"] = vuruzaId;
    day[std::to_string(free)] = std::move(appointment);
    days[dayKey] = std::move(day);
    added = true;
  }
  return added;
}

Task<void> addNow(std::filesystem::path file, const platform::ToolResolver* tools,
                  VuruzaExperience experience, VuruzaDateTime date,
                  std::function<Task<void>()> onCommitted) {
  const std::optional<std::string> first = vuruzaReadFile(file);
  // Only an absent file starts a new calendar; an empty file goes to the parser like any other
  // text.
  OrderedJson root = first ? platform::parseOrderedJson(*first, "The calendar")
                           : OrderedJson({{"version", 1}, {"days", OrderedJson::object()}});
  requireCalendar(root);
  // When all steps are already there the file stays untouched, but onCommitted still runs, so a
  // repeated add can complete the caller's part.
  if (!placeSteps(root["days"], experience, date)) {
    Task<void> committing = onCommitted();
    co_await std::move(committing);
    co_return;
  }
  // Compares the optional as a whole, so a file that appeared or vanished since the read counts as
  // changed too. It runs once now, to spare a useless write, and again right before the rename.
  auto unchangedSinceRead = [file, first] {
    if (vuruzaReadFile(file) != first) throw StateError(kCalendarChanged);
  };
  unchangedSinceRead();
  const std::string written = detail::compact(root);
  Task<void> writing = vuruzaAtomicWrite(file, written, tools, unchangedSinceRead);
  co_await std::move(writing);

  std::exception_ptr failure;
  try {
    Task<void> committing = onCommitted();
    co_await std::move(committing);
  } catch (...) {
    // A handler cannot contain co_await, so the exception is stored and the restore, which has to
    // wait, follows after the handler.
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // The caller's change failed: the calendar goes back to what it was, unless someone else
  // wrote it since.
  try {
    if (vuruzaReadFile(file) == written) {
      // Without an earlier file, going back means deleting the new one.
      if (!first) {
        removeIfPresent(file);
      } else {
        Task<void> restoring = vuruzaAtomicWrite(file, *first, tools, [file, written] {
          if (vuruzaReadFile(file) != written) throw StateError(kCalendarChanged);
        });
        co_await std::move(restoring);
      }
    }
  } catch (const std::exception& restoreError) {
    // A failed restore is only reported here, so the caller receives the exception of onCommitted
    // and not that of the restore.
    std::fprintf(stderr, "The calendar could not be restored: %s\n", restoreError.what());
  }
  std::rethrow_exception(failure);
}

}  // namespace

// None means that nothing exists at the path; other problems throw, so a caller can take none as
// leave to start a new file.
std::optional<std::string> vuruzaReadFile(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileSystemError("Vuruza storage is not a regular file.");
  }
  if (!S_ISREG(info.st_mode)) throw FileSystemError("Vuruza storage is not a regular file.");
  // O_NOFOLLOW makes the open fail if a symbolic link has taken the file's place since lstat.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw FileSystemError("Vuruza storage could not be read.");
  std::string text;
  char buffer[65536];
  while (true) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(fd);
      throw FileSystemError("Vuruza storage could not be read.");
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  // Checked on the whole text, because one character may be split between two reads.
  if (!detail::isUtf8(text)) throw FormatError("Vuruza storage is not UTF-8 text.");
  return text;
}

// Fills a temporary file and renames it over the target, so a reader finds the old text or the new
// one, not a part. An exception from beforeRename leaves the target as it was.
Task<void> vuruzaAtomicWrite(std::filesystem::path file, std::string text,
                             const platform::ToolResolver* tools,
                             std::function<void()> beforeRename) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw FileSystemError(kNotWritten);
  // Called only for its exceptions: a target that is a link, a directory or not UTF-8 stops the
  // write.
  vuruzaReadFile(file);
  const std::filesystem::path temporary = temporaryFor(file);
  // Thrown outside the try block, so the cleanup below does not remove a temporary that this call
  // did not create.
  if (somethingAt(temporary)) throw FileSystemError("Vuruza temporary storage is occupied.");
  // Created empty and filled only after the chmod step succeeds, so the text does not lie in a
  // file that is not yet secured.
  detail::writeNewOwnerOnlyFile(temporary, "", kNotWritten);

  std::exception_ptr failure;
  try {
    Task<bool> securing = detail::secureWithChmod(temporary, detail::toolsOrShared(tools));
    const bool secured = co_await std::move(securing);
    if (!secured) throw FileSystemError("Unable to secure Vuruza storage.");
    detail::rewriteFile(temporary, text, kNotWritten);
    // Belongs directly before the rename, since the file may have changed during the wait above.
    if (beforeRename) beforeRename();
    detail::renameOver(temporary, file, kNotWritten);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure || somethingAt(temporary)) removeIfPresent(temporary);
  if (failure) std::rethrow_exception(failure);
}

VuruzaCalendar::VuruzaCalendar(std::filesystem::path file, const platform::ToolResolver* tools)
    : file_(std::move(file)), tools_(tools) {}

Task<void> VuruzaCalendar::add(VuruzaExperience experience, VuruzaDateTime date,
                               std::function<Task<void>()> onCommitted) const {
  return platform::KeyedSerialQueues::shared().run(
      detail::fileChainKey(file_),
      [file = file_, tools = tools_, experience = std::move(experience), date,
       onCommitted = std::move(onCommitted)]() mutable {
        return addNow(file, tools, std::move(experience), date, std::move(onCommitted));
      });
}

}  // namespace diro::vuruza
