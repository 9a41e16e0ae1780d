/*
 * Holds what a calendar page shows and moves appointments between it and either the device's
 * calendar file or an online calendar. start() reads the file and, when a collaboration is given,
 * asks online whether the account shares its calendar; online_ then decides whether a save goes to
 * the file or out as a request. Long work runs as coroutines spawned on lifetime_, which take a
 * ticket and test it after an await before they touch the model again. generation_ lets the newest
 * month load win over older ones, and ready_, loaded_ and busy_ together decide whether edits are
 * accepted. changed() tells the page to redraw.
 */
#include <diro/vuruza/pages/calendar_page_model.h>

#include <diro/platform/text_helpers.h>
#include <diro/platform/errors.h>
#include <diro/vuruza/vuruza_calendar.h>

#include <cmath>
#include <utility>

namespace diro::vuruza {
namespace {

using platform::Json;
using std::chrono::year_month_day;

// month_ is kept as the first day of its month, so two months can be compared as plain dates.
year_month_day firstOfMonth(year_month_day day) {
  return year_month_day(day.year(), day.month(), std::chrono::day(1));
}

// The pointer leads into `days` and is good only until that map is changed or moved; null means
// that the day or the slot is absent.
const Appointment* slotOf(const CalendarDays& days, const std::string& dayKey, int slot) {
  auto day = days.find(dayKey);
  if (day == days.end()) return nullptr;
  auto found = day->second.find(slot);
  return found == day->second.end() ? nullptr : &found->second;
}

// Two empty slots count as the same, an empty and a filled one as different; otherwise
// Appointment's own comparison decides.
bool sameSlot(const Appointment* a, const Appointment* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return *a == *b;
}

// A text member, "" for null; FormatError for anything else when required.
std::string textMember(const Json& slot, const char* key, bool nullIsEmpty) {
  // A missing member is handled like null: "" for time and contingency, an error for the title,
  // which decodeOnlineDay() reads with nullIsEmpty false.
  auto found = slot.find(key);
  if (found == slot.end() || found->is_null()) {
    if (nullIsEmpty) return {};
    throw FormatError("The online calendar returned an invalid appointment.");
  }
  if (!found->is_string()) throw FormatError("The online calendar returned an invalid appointment.");
  return found->get<std::string>();
}

// Unlike textMember(), a member of the wrong type is taken as absent here, so a bad sender field
// does not make the whole month unreadable.
std::optional<std::string> optionalText(const Json& slot, const char* key) {
  auto found = slot.find(key);
  if (found == slot.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Reads a whole decimal number with an optional sign: "7" and "+7" give 7, while "", "-" and "7a"
// give none. hasLocalMonth() also uses it for the year and month within a day key.
std::optional<int> slotIndexOf(const std::string& key) {
  // At most nine characters keep the value at or below 999999999, which fits an int, so std::stoi
  // cannot overflow.
  if (key.empty() || key.size() > 9) return std::nullopt;
  std::size_t start = key[0] == '-' || key[0] == '+' ? 1 : 0;
  if (start == key.size()) return std::nullopt;
  for (std::size_t i = start; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return std::nullopt;
  }
  return std::stoi(key);
}

// One day of a "month" reply: its revision and its slots; FormatError when malformed.
std::pair<std::int64_t, CalendarDay> decodeOnlineDay(const Json* value) {
  // A day the reply leaves out is an empty day at revision 0, not an error.
  if (value == nullptr || value->is_null()) return {0, {}};
  if (!value->is_object()) throw FormatError("The online calendar returned an invalid day.");
  std::int64_t revision = 0;
  if (auto found = value->find("revision"); found != value->end() && !found->is_null()) {
    if (!found->is_number()) throw FormatError("The online calendar returned an invalid day.");
    // The revision may arrive as an integer or as a floating number; 3.0 and 3 both become 3.
    revision = static_cast<std::int64_t>(std::trunc(found->get<double>()));
  }
  CalendarDay day;
  auto slots = value->find("slots");
  if (slots == value->end() || slots->is_null()) return {revision, day};
  if (!slots->is_object()) throw FormatError("The online calendar returned an invalid day.");
  for (const auto& [key, slot] : slots->items()) {
    std::optional<int> index = slotIndexOf(key);
    if (!index || !slot.is_object()) {
      throw FormatError("The online calendar returned an invalid appointment.");
    }
    day[*index] = Appointment{textMember(slot, "title", false), textMember(slot, "time", true),
                              textMember(slot, "contingency", true), optionalText(slot, "sourceRequestId"),
                              optionalText(slot, "fromName")};
  }
  return {revision, day};
}

}  // namespace

// Marks the page busy for one operation while it stays the page's.
class CalendarPageModel::Busy {
 public:
  // The ticket is taken together with the flag, because the coroutine holding this object can end
  // after the model's lifetime has.
  explicit Busy(CalendarPageModel& model) : model_(model), ticket_(model.lifetime_.ticket()) {
    model_.busy_ = true;
    model_.changed();
  }
  ~Busy() {
    // Without a ticket that holds, the model may be gone, so model_ must not be touched.
    if (!ticket_.holds()) return;
    model_.busy_ = false;
    model_.changed();
  }

 private:
  CalendarPageModel& model_;
  platform::LifetimeTicket ticket_;
};

// ownZone_ is made only when no zone is passed in, and zone_ then points to it. month_ is computed
// by today(), which reads clock_ and zone_, so the members must be declared in the order
// collaboration_, clock_, ownZone_, zone_, month_.
CalendarPageModel::CalendarPageModel(Options options)
    : collaboration_(std::move(options.collaboration)),
      clock_(options.clock ? options.clock : &platform::systemClock()),
      ownZone_(options.zone ? nullptr : std::make_unique<platform::DiroLocalTimeZone>()),
      zone_(options.zone ? options.zone : ownZone_.get()),
      tools_(options.tools),
      month_(firstOfMonth(today())) {}

CalendarPageModel::~CalendarPageModel() { close(); }

// Raising generation_ makes a running month load stale, dropping the subscription stops account
// callbacks, and ending the lifetime makes the tickets held by coroutines fail.
void CalendarPageModel::close() {
  ++generation_;
  collaborationChanges_ = {};
  lifetime_.end();
}

// The day is taken in zone_, not in UTC: with a zone two hours ahead, 23:00 UTC on the 4th is
// already the 5th.
year_month_day CalendarPageModel::today() const {
  const platform::UtcTime now =
      std::chrono::time_point_cast<std::chrono::microseconds>(clock_->now());
  const platform::LocalDate date = zone_->dateOf(now);
  return year_month_day(std::chrono::year(date.year), std::chrono::month(date.month),
                        std::chrono::day(date.day));
}

bool CalendarPageModel::monthIsCurrent() const { return firstOfMonth(today()) == month_; }

// Returns a copy, so the caller can keep it while a load replaces days_.
CalendarDay CalendarPageModel::appointments(year_month_day date) const {
  auto found = days_.find(keyFor(date));
  return found == days_.end() ? CalendarDay() : found->second;
}

bool CalendarPageModel::collaborationCurrent() const {
  return collaboration_ != nullptr && collaboration_->isCurrent();
}

// The device file comes first, so its appointments can be shown while the online check is still
// running. localDays_ keeps the loaded original apart from days_, because online months overwrite
// days_ and importing needs the device's own entries.
void CalendarPageModel::start() {
  month_ = firstOfMonth(today());
  DeviceCalendarLoad load = loadDeviceCalendar();
  file_ = load.file;
  days_ = std::move(load.days);
  localDays_ = std::move(load.original);
  ready_ = load.ready;
  message_ = load.message;
  fileText_ = std::move(load.text);
  // Without a file the online check is not started either; the page only shows what the load
  // reported.
  if (!file_) {
    changed();
    return;
  }
  if (collaboration_) {
    // Until initializeSharing() knows which calendar applies, loaded_ stays false, and edit() and
    // save() refuse.
    loaded_ = false;
    collaborationChanges_ = collaboration_->listen([this] { accountChanged(); });
    lifetime_.spawn(initializeSharing(), "Checking the online calendar");
  }
  changed();
}

bool CalendarPageModel::stillShown(const platform::LifetimeTicket& ticket) { return ticket.holds(); }

// Callers must have made sure that collaboration_ is set; it is not tested here.
platform::Task<Json> CalendarPageModel::send(Json request) {
  platform::Task<Json> reply = collaboration_->calendar(std::move(request));
  Json answer = co_await std::move(reply);
  co_return answer;
}

// The file's text is kept along with its days, since saveLocally() compares it with the disk to
// notice a foreign write.
void CalendarPageModel::reloadFromFile() {
  if (!file_) return;
  DeviceCalendarLoad load = loadDeviceCalendarAt(*file_);
  days_ = std::move(load.days);
  fileText_ = std::move(load.text);
  ready_ = load.ready;
  if (!load.ready) message_ = load.message;
}

void CalendarPageModel::setOnline(bool online) {
  // Online months never reach the device file: device mode starts again from the file.
  if (online_ && !online) reloadFromFile();
  online_ = online;
}

// Settles between device and online mode, then opens the page for edits by setting loaded_. Only a
// boolean true in "initialized" means online; a missing member or another type means device mode.
platform::Task<void> CalendarPageModel::initializeSharing() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    Json request = {{"operation", "settings"}};
    platform::Task<Json> sending = send(std::move(request));
    Json reply = co_await std::move(sending);
    if (!stillShown(ticket)) co_return;
    auto initialized = reply.find("initialized");
    setOnline(initialized != reply.end() && initialized->is_boolean() && initialized->get<bool>());
    if (online_) {
      platform::Task<void> loading = loadConnectedMonth();
      co_await std::move(loading);
    }
    if (!stillShown(ticket)) co_return;
    loaded_ = true;
    changed();
  } catch (const platform::GuardLost&) {
    // A lost guard is passed on and not reported as a connection problem.
    throw;
  } catch (...) {
    // After an account loss ready_ is false, and the request to sign in again must not be replaced
    // by this message.
    if (!stillShown(ticket) || !ready_) co_return;
    message_ = kConnectionUnchecked;
    loaded_ = false;
    changed();
  }
}

// Fetches month_ and replaces all of its days in days_ and revisions_. A failure is thrown on, so
// that each caller can choose its own message.
platform::Task<void> CalendarPageModel::loadConnectedMonth() {
  if (!online_ || !collaboration_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Each load takes a new number; a load whose number is no longer the latest drops its reply. If
  // load 5 is waiting when changeMonth() starts load 6, only 6 is applied.
  const std::uint64_t generation = ++generation_;
  // month_ can change while the reply is awaited, so the request and the decoding both use this
  // copy.
  const year_month_day month = month_;
  busy_ = true;
  loaded_ = false;
  changed();
  auto current = [&] { return stillShown(ticket) && generation_ == generation; };
  try {
    Json request = {{"operation", "month"},
                    {"ownerUid", collaboration_->ownerUid().value_or("")},
                    {"month", monthKey(month)}};
    platform::Task<Json> sending = send(std::move(request));
    Json reply = co_await std::move(sending);
    if (!current()) co_return;
    auto days = reply.find("days");
    if (days == reply.end() || !days->is_object()) {
      throw FormatError("The online calendar returned no days.");
    }
    // The whole month is read before any day is applied, so a malformed day changes nothing.
    std::vector<std::tuple<std::string, std::string, std::int64_t, CalendarDay>> decoded;
    for (unsigned d = 1; d <= daysInMonth(month); ++d) {
      const year_month_day date(month.year(), month.month(), std::chrono::day(d));
      const std::string onlineKey = messenger::DiroSocialCollaboration::dateKey(date);
      // Two keys stand for one day: onlineKey in requests, replies and revisions_, and keyFor() in
      // days_ and the device file.
      auto found = days->find(onlineKey);
      auto [revision, day] = decodeOnlineDay(found == days->end() ? nullptr : &*found);
      decoded.emplace_back(onlineKey, keyFor(date), revision, std::move(day));
    }
    loaded_ = true;
    // Days missing from the reply are written too, as empty ones, so appointments removed online
    // or left over from the device do not stay visible.
    for (auto& [onlineKey, dayKey, revision, day] : decoded) {
      revisions_[onlineKey] = revision;
      days_[dayKey] = std::move(day);
    }
    changed();
    auto version = reply.find("updateVersion");
    if (version != reply.end() && version->is_number_integer() && current()) {
      // The month is already applied at this point, so failing to mark its updates as seen gives
      // only a message and does not fail the load.
      try {
        Json seen = {{"operation", "seenUpdates"}, {"month", monthKey(month)}, {"version", *version}};
        platform::Task<Json> clearing = send(std::move(seen));
        co_await std::move(clearing);
      } catch (const platform::GuardLost&) {
        throw;
      } catch (...) {
        if (stillShown(ticket)) message_ = kSeenUpdatesFailed;
      }
    }
    // A load that was overtaken leaves busy_ alone, because by then the flag belongs to the newer
    // load.
    if (current()) {
      busy_ = false;
      changed();
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    if (current()) {
      busy_ = false;
      changed();
    }
    throw;
  }
}

// Runs a month load and shows `failure` if it fails. The text is taken by value, because the
// coroutine outlives the call that started it.
platform::Task<void> CalendarPageModel::loadMonthShowing(std::string failure) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The load raises generation_ by exactly one. From 4 it becomes 5; if it reads 6 when the
  // failure arrives, something newer has taken over and the message is dropped.
  const std::uint64_t before = generation_;
  try {
    platform::Task<void> loading = loadConnectedMonth();
    co_await std::move(loading);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    // A failure of a load that a newer one or the account's loss overtook is not shown.
    if (!stillShown(ticket) || !ready_ || generation_ != before + 1) co_return;
    message_ = failure;
    changed();
  }
}

// Adding months to a year_month carries into the year: December 2024 plus 1 is January 2025. busy_
// is not tested, so paging on during a load is allowed and the new load overtakes the old one.
void CalendarPageModel::changeMonth(int delta) {
  std::chrono::year_month next = std::chrono::year_month(month_.year(), month_.month()) + std::chrono::months(delta);
  month_ = year_month_day(next.year(), next.month(), std::chrono::day(1));
  changed();
  if (online_) lifetime_.spawn(loadMonthShowing(kMonthChangeFailed), "Loading an online month");
}

void CalendarPageModel::selectDay(year_month_day date) {
  if (busy_) return;
  selectedDay_ = date;
  selectedSlot_.reset();
  changed();
}

// Opens a slot for editing and fills the three texts from it, or empties them for a free slot.
// False means refused, with nothing changed; valid slots run from 0 to kCalendarSlotsPerDay - 1.
bool CalendarPageModel::edit(year_month_day date, int slot) {
  if (busy_ || !loaded_ || !ready_) return false;
  if (collaboration_ && !collaboration_->isCurrent()) return false;
  if (slot < 0 || slot >= kCalendarSlotsPerDay) return false;
  saveBlocked_ = false;
  CalendarDay day = appointments(date);
  auto found = day.find(slot);
  title_.setText(found == day.end() ? "" : found->second.title);
  time_.setText(found == day.end() ? "" : found->second.time);
  contingency_.setText(found == day.end() ? "" : found->second.contingency);
  selectedDay_ = date;
  selectedSlot_ = slot;
  message_.reset();
  changed();
  return true;
}

// Gives the lowest slot without an appointment: with 0, 1 and 3 taken it is 2. None means that the
// day is full.
std::optional<int> CalendarPageModel::firstFreeSlot(year_month_day date) const {
  CalendarDay day = appointments(date);
  for (int slot = 0; slot < kCalendarSlotsPerDay; ++slot) {
    if (!day.contains(slot)) return slot;
  }
  return std::nullopt;
}

// Checks the edit and hands a changed copy of the calendar to runSave(). days_ itself stays as it
// was until the save succeeds, so a failure needs no undoing.
void CalendarPageModel::save() {
  if (!ready_ || busy_ || !loaded_ || saveBlocked_ || !selectedDay_ || !selectedSlot_) return;
  if (collaboration_ && !collaboration_->isCurrent()) return;
  const std::string title = platform::diroTrimmedText(title_.text());
  if (title.empty()) {
    message_ = kEnterAppointmentName;
    changed();
    return;
  }
  const std::string dayKey = keyFor(*selectedDay_);
  Appointment fresh{title, platform::diroTrimmedText(time_.text()), platform::diroTrimmedText(contingency_.text()), std::nullopt, std::nullopt};
  // The form has no fields for the request and sender an appointment came from, so they are
  // carried over from the one being replaced.
  if (const Appointment* held = slotOf(days_, dayKey, *selectedSlot_)) {
    fresh.sourceRequestId = held->sourceRequestId;
    fresh.fromName = held->fromName;
  }
  CalendarDays copy = days_;
  copy[dayKey][*selectedSlot_] = fresh;
  lifetime_.spawn(runSave(std::move(copy), *selectedDay_, *selectedSlot_, std::move(fresh)),
                  "Saving an appointment");
}

platform::Task<void> CalendarPageModel::runSave(CalendarDays copy, year_month_day day, int slot,
                                                Appointment fresh) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  Busy busy(*this);
  // The mode is fixed for the whole save, so the message and the block below match the path that
  // was actually taken.
  const bool online = online_;
  try {
    if (online) {
      platform::Task<void> saving = saveOnline(std::move(copy), day);
      co_await std::move(saving);
    } else {
      platform::Task<void> saving = saveLocally(std::move(copy), keyFor(day), slot, std::move(fresh));
      co_await std::move(saving);
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    if (!stillShown(ticket) || !ready_) co_return;
    // After a failed online save, save() refuses until back() or edit() clears the block, and
    // back() also reloads the month with its revisions. A failed device save can be tried again at
    // once.
    saveBlocked_ = online;
    message_ = online ? kOnlineSaveBlocked : kAppointmentNotSaved;
    changed();
  }
}

// Shared end of both save paths: only here do the saved days become the shown ones and the editor
// close.
void CalendarPageModel::finishSave(CalendarDays days) {
  days_ = std::move(days);
  selectedSlot_.reset();
  selectedDay_.reset();
  message_.reset();
  changed();
}

platform::Task<void> CalendarPageModel::saveLocally(CalendarDays copy, std::string dayKey, int slot,
                                                    Appointment fresh) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::filesystem::path file = *file_;
  // Vuruza may have written the file since the page read it: what it added is kept, and an
  // edit of a slot that changed there is refused in favour of what the file holds now.
  std::optional<std::string> onDisk = vuruzaReadFile(file);
  CalendarDays toWrite = std::move(copy);
  if (onDisk != fileText_) {
    // A file that has disappeared counts as an empty calendar; one that exists but cannot be
    // decoded stops the save, so it is not overwritten.
    std::optional<CalendarDays> fileDays = onDisk ? decodeDeviceCalendar(*onDisk) : CalendarDays();
    if (!fileDays) throw FormatError(kCalendarUnreadable);
    // Only the edited slot has to be unchanged. If the file gained slot 2 while slot 5 was edited,
    // both are kept; if slot 5 itself differs, the save is refused.
    if (!sameSlot(slotOf(*fileDays, dayKey, slot), slotOf(days_, dayKey, slot))) {
      // The page takes over the file's days before it fails, so the next save() builds its copy
      // from them.
      days_ = std::move(*fileDays);
      fileText_ = onDisk;
      throw StateError("The appointment changed on this device.");
    }
    (*fileDays)[dayKey][slot] = std::move(fresh);
    toWrite = std::move(*fileDays);
  }
  // Handed to the writer to test the file again: it throws when the text is no longer the one this
  // save was based on.
  std::function<void()> unchanged = [file, onDisk] {
    if (vuruzaReadFile(file) != onDisk) throw StateError("The calendar changed while it was saved.");
  };
  platform::Task<void> writing = persistDeviceCalendar(file, toWrite, tools_, std::move(unchanged));
  co_await std::move(writing);
  // The file may already be written when the page is gone; only the model's own state is skipped
  // then.
  if (!stillShown(ticket)) co_return;
  // This must happen before toWrite is moved away. The next save compares the disk with this text,
  // and equal texts skip the merge.
  fileText_ = encodeDeviceCalendar(toWrite);
  finishSave(std::move(toWrite));
}

// The calendar's own last day covers leap years: February has 29 days in 2024 and 28 in 2023.
unsigned CalendarPageModel::daysInMonth(year_month_day month) {
  return static_cast<unsigned>(
      std::chrono::year_month_day_last(month.year(), std::chrono::month_day_last(month.month())).day());
}

// Builds the online form of a day, an object keyed by the slot number as text, such as "3". Only
// title, time and contingency are included; the request id and sender name are not sent.
Json CalendarPageModel::slotValues(const CalendarDay& day) {
  Json values = Json::object();
  for (const auto& [index, appointment] : day) {
    values[std::to_string(index)] = {
        {"title", appointment.title}, {"time", appointment.time}, {"contingency", appointment.contingency}};
  }
  return values;
}

// Sends the whole day, not just the edited slot, with the revision last seen for it, or 0 if none
// is known.
platform::Task<void> CalendarPageModel::saveOnline(CalendarDays copy, year_month_day day) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::string onlineKey = messenger::DiroSocialCollaboration::dateKey(day);
  auto revision = revisions_.find(onlineKey);
  Json request = {{"operation", "save"},
                  {"day", onlineKey},
                  {"revision", revision == revisions_.end() ? 0 : revision->second},
                  {"slots", slotValues(copy[keyFor(day)])}};
  platform::Task<Json> sending = send(std::move(request));
  Json reply = co_await std::move(sending);
  // If the account was lost while waiting, days_ has been cleared, and the copy must not bring the
  // appointments back.
  if (!stillShown(ticket) || !ready_) co_return;
  auto saved = reply.find("revision");
  if (saved == reply.end() || !saved->is_number()) {
    throw FormatError("The online calendar did not confirm the save.");
  }
  // The next save of this day has to send the new revision, so a reply without one is treated as a
  // failure above.
  revisions_[onlineKey] = static_cast<std::int64_t>(std::trunc(saved->get<double>()));
  finishSave(std::move(copy));
}

// Goes back one level per call: from the slot to its day, from the day to the month, and from the
// month out through `leave`.
void CalendarPageModel::back(const std::function<void()>& leave) {
  if (selectedSlot_) {
    const bool wasBlocked = saveBlocked_;
    selectedSlot_.reset();
    message_.reset();
    saveBlocked_ = false;
    changed();
    // The failed save left it open what the online day holds, so the month is fetched again.
    if (wasBlocked) lifetime_.spawn(loadMonthShowing(kRefreshFailed), "Reloading the online month");
    return;
  }
  if (selectedDay_) {
    selectedDay_.reset();
    changed();
    return;
  }
  if (leave) leave();
}

// Asks for the settings again, which can also switch between online and device mode. It is refused
// while a slot is open, as a reload would change the days under the editor.
void CalendarPageModel::refreshCloud() {
  if (!collaboration_ || busy_ || selectedSlot_) return;
  // The model is passed as a parameter and not captured: the lambda object is gone after this
  // statement, while parameters live on in the coroutine's frame.
  lifetime_.spawn(
      [](CalendarPageModel& model) -> platform::Task<void> {
        Busy busy(model);
        model.message_.reset();
        platform::Task<void> checking = model.initializeSharing();
        co_await std::move(checking);
      }(*this),
      "Refreshing the calendar");
}

void CalendarPageModel::refreshPrivateMonth() {
  if (!online_ || busy_) return;
  lifetime_.spawn(loadMonthShowing(kRefreshFailed), "Refreshing the online month");
}

// True when the device holds an appointment for the shown month that days_ lacks or shows with
// another title, time or contingency.
bool CalendarPageModel::hasLocalMonth() const {
  const int year = static_cast<int>(month_.year());
  const int month = static_cast<int>(static_cast<unsigned>(month_.month()));
  for (const auto& [key, day] : localDays_) {
    const std::size_t first = key.find('-');
    const std::size_t second = first == std::string::npos ? first : key.find('-', first + 1);
    // A key needs exactly two hyphens. In "2024-3-5" they are at 4 and 6, which gives the year
    // "2024" and the month "3"; keys of another shape are skipped.
    if (second == std::string::npos || key.find('-', second + 1) != std::string::npos) continue;
    std::optional<int> keyYear = slotIndexOf(key.substr(0, first));
    std::optional<int> keyMonth = slotIndexOf(key.substr(first + 1, second - first - 1));
    if (!keyYear || !keyMonth || *keyYear != year || *keyMonth != month) continue;
    for (const auto& [slot, appointment] : day) {
      const Appointment* online = slotOf(days_, key, slot);
      if (online == nullptr || online->title != appointment.title || online->time != appointment.time ||
          online->contingency != appointment.contingency) {
        return true;
      }
    }
  }
  return false;
}

// Copies the month's appointments online day by day, from localDays_ for an import and from days_
// when sharing is first switched on. Each day is read, merged and saved before the next, so a
// failure leaves the earlier days published.
platform::Task<void> CalendarPageModel::publishVisibleMonth(bool importLocal) {
  // Each day's read and write ends on its own, possibly after the model is gone.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const year_month_day month = month_;
  for (unsigned d = 1; d <= daysInMonth(month); ++d) {
    const year_month_day date(month.year(), month.month(), std::chrono::day(d));
    const CalendarDays& source = importLocal ? localDays_ : days_;
    auto found = source.find(keyFor(date));
    if (found == source.end() || found->second.empty()) continue;
    // A copy is needed, because the map can change while the replies below are awaited.
    const CalendarDay day = found->second;
    const std::string onlineKey = messenger::DiroSocialCollaboration::dateKey(date);
    Json read = {{"operation", "read"}, {"ownerUid", collaboration_->ownerUid().value_or("")}, {"day", onlineKey}};
    platform::Task<Json> reading = send(std::move(read));
    Json current = co_await std::move(reading);
    ticket.check();
    auto slots = current.find("slots");
    if (slots == current.end() || !slots->is_object()) {
      throw FormatError("The online calendar returned no slots.");
    }
    Json merged = *slots;
    Json values = slotValues(day);
    for (const auto& [key, value] : values.items()) {
      auto held = merged.find(key);
      // An occupied slot is accepted only if its three texts equal ours, so a repeated run gets
      // past days it has already published. A different appointment there stops the run and is not
      // overwritten.
      if (held != merged.end() && held->is_object()) {
        for (const char* member : {"title", "time", "contingency"}) {
          auto mine = held->find(member);
          if (mine == held->end() || *mine != value[member]) throw StateError("A slot is already occupied.");
        }
      }
      merged[key] = value;
    }
    // The revision just read goes back with the save, tying the merged slots to the state they
    // were merged from.
    Json revision = current.contains("revision") ? current["revision"] : Json();
    Json save = {{"operation", "save"}, {"day", onlineKey}, {"revision", revision}, {"slots", merged}};
    platform::Task<Json> saving = send(std::move(save));
    co_await std::move(saving);
    ticket.check();
  }
}

void CalendarPageModel::importLocalMonth() {
  if (busy_ || !online_) return;
  lifetime_.spawn(runImport(), "Importing a local month");
}

// Publishes first and reloads afterwards, so the page shows the merged month with its new
// revisions.
platform::Task<void> CalendarPageModel::runImport() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  Busy busy(*this);
  try {
    platform::Task<void> publishing = publishVisibleMonth(true);
    co_await std::move(publishing);
    platform::Task<void> loading = loadConnectedMonth();
    co_await std::move(loading);
    if (!stillShown(ticket)) co_return;
    message_.reset();
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    if (!stillShown(ticket) || !ready_) co_return;
    // No changed() is needed here: busy's destructor runs after this and notifies the page.
    message_ = kImportFailed;
  }
}

// Switches to online mode without asking for the settings and loads the month. A failure reaches
// the caller.
platform::Task<void> CalendarPageModel::receivedAppointmentAccepted() {
  if (lifetime_.ended() || !collaborationCurrent()) co_return;
  online_ = true;
  platform::Task<void> loading = loadConnectedMonth();
  co_await std::move(loading);
}

// Collects the state for the sharing dialog. busy_ is set by hand and released on success and on
// failure; the error is then thrown on, and sharingFailed() can show it.
platform::Task<CalendarSharing> CalendarPageModel::loadSharing() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  changed();
  try {
    Json settingsRequest = {{"operation", "settings"}};
    Json friendsRequest = {{"operation", "friends"}};
    // Both requests leave before either reply is awaited.
    platform::Task<Json> settingsReply = send(std::move(settingsRequest));
    platform::Task<Json> friendsReply = send(std::move(friendsRequest));
    Json settings = co_await std::move(settingsReply);
    Json friends = co_await std::move(friendsReply);
    ticket.check();
    CalendarSharing sharing;
    // Only a JSON true counts; a missing member, 1 or "true" leaves sharing off.
    sharing.enabled = settings.value("enabled", Json()) == Json(true);
    if (auto readers = settings.find("readers"); readers != settings.end() && readers->is_array()) {
      for (const Json& reader : *readers) {
        if (reader.is_string()) sharing.readers.push_back(reader.get<std::string>());
      }
    }
    if (auto list = friends.find("friends"); list != friends.end() && list->is_array()) {
      for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        sharing.friends.push_back({entry.value("name", ""), entry.value("uid", "")});
      }
    }
    busy_ = false;
    changed();
    co_return sharing;
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    if (stillShown(ticket)) {
      busy_ = false;
      changed();
    }
    throw;
  }
}

platform::Task<void> CalendarPageModel::confirmSharing(bool enabled, std::vector<std::string> readers) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The device's appointments must be online before the mode changes, because online months
  // replace days_. If publishing fails, the share request is not sent.
  if (enabled && !online_) {
    platform::Task<void> publishing = publishVisibleMonth(false);
    co_await std::move(publishing);
  }
  Json request = {{"operation", "share"}, {"enabled", enabled}, {"readers", readers}};
  platform::Task<Json> sending = send(std::move(request));
  Json reply = co_await std::move(sending);
  ticket.check();
  // The reply decides the mode, not `enabled`; going from online to device mode reads the file
  // again.
  setOnline(reply.value("initialized", Json()) == Json(true));
  changed();
}

void CalendarPageModel::sharingClosed() {
  if (online_) lifetime_.spawn(loadMonthShowing(kSharingNotLoaded), "Reloading after sharing");
}

void CalendarPageModel::sharingFailed() {
  busy_ = false;
  message_ = kSharingNotLoaded;
  changed();
}

// Acts only when the account is no longer current; other notifications are ignored. Raising
// generation_ keeps a month load still on its way from putting appointments back.
void CalendarPageModel::accountChanged() {
  if (lifetime_.ended() || !collaboration_ || collaboration_->isCurrent()) return;
  ++generation_;
  days_ = CalendarDays();
  // With ready_ false, edit() and save() refuse, and late failures elsewhere do not replace the
  // message set below.
  ready_ = false;
  busy_ = false;
  message_ = kSignInAgainCalendar;
  changed();
}

}  // namespace diro::vuruza
