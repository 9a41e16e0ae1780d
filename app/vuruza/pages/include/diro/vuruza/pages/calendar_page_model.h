#pragma once

// What the Calendar page shows and does, without the toolkit: the visible month, the selected
// day and slot, the displayed days and the local original, the editor's three fields, and the
// steps that change them (edit, save, back, month change). With the home's inbox and calendar
// model it also keeps the online month: the online check, month loads of which only the newest
// applies, saves guarded by each day's revision, the import of a local month, sharing, and the
// loss of the account. The page listens to it and redraws.
//
//   CalendarPageModel model({.collaboration = collaboration});
//   model.start();
//   if (model.edit(day, 0)) { model.title().setText("Dentist"); model.save(); }

#include <diro/messenger/social_collaboration.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/process.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/vuruza/device_calendar_file.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::vuruza {

inline constexpr const char* kEnterAppointmentName = "Enter an appointment name.";
inline constexpr const char* kAppointmentNotSaved = "Appointment could not be saved. Please try again.";
inline constexpr const char* kOnlineSaveBlocked =
    "This day changed or could not be saved. Your draft is kept. Go back and refresh before "
    "editing again.";
inline constexpr const char* kCheckingCalendar = "Checking your private calendar\u2026";
inline constexpr const char* kConnectionUnchecked =
    "Calendar connection could not be checked. Press Refresh to try again.";
inline constexpr const char* kMonthChangeFailed =
    "Calendar could not be refreshed. Reopen it before editing.";
inline constexpr const char* kRefreshFailed = "Calendar could not be refreshed.";
inline constexpr const char* kSeenUpdatesFailed =
    "Appointments loaded, but the Calendar update indicator could not be cleared. Press Refresh "
    "to retry.";
inline constexpr const char* kSharingNotLoaded = "Sharing could not be loaded. Sign in and try again.";
inline constexpr const char* kSharingNotSaved =
    "Sharing could not be saved. Existing appointments and permissions are preserved.";
inline constexpr const char* kImportFailed =
    "A local appointment conflicts with an online slot, or import failed. Your original is "
    "preserved.";
inline constexpr const char* kSignInAgainCalendar = "Sign in again to open your calendar.";

// The sharing dialog's state, from "settings" and "friends".
struct CalendarSharing {
  struct Friend {
    std::string name;
    std::string uid;
  };
  bool enabled = false;
  std::vector<std::string> readers;  // in the order chosen
  std::vector<Friend> friends;
};

class CalendarPageModel : public platform::ChangeNotifier {
 public:
  struct Options {
    // Present: the online month mode and sharing.
    std::shared_ptr<messenger::DiroSocialCollaboration> collaboration;
    // Today's date comes from this clock in this zone (the system's when none).
    const platform::Clock* clock = nullptr;
    const platform::DiroLocalTimeZone* zone = nullptr;
    // Finds chmod for the file's writes (the application's when none).
    const platform::ToolResolver* tools = nullptr;
  };

  explicit CalendarPageModel(Options options);
  ~CalendarPageModel() override;

  // Loads the file and, with a collaboration, starts the online check without waiting.
  void start();
  // Ends every wait: late replies change nothing. The page calls it when it goes.
  void close();

  std::chrono::year_month_day today() const;
  std::chrono::year_month_day month() const { return month_; }
  bool monthIsCurrent() const;
  const std::optional<std::chrono::year_month_day>& selectedDay() const { return selectedDay_; }
  const std::optional<int>& selectedSlot() const { return selectedSlot_; }
  const CalendarDays& days() const { return days_; }
  const CalendarDays& localDays() const { return localDays_; }
  // The slots of `date` from the displayed days; empty when there are none.
  CalendarDay appointments(std::chrono::year_month_day date) const;

  const std::optional<std::string>& message() const { return message_; }
  bool ready() const { return ready_; }
  bool online() const { return online_; }
  bool busy() const { return busy_; }
  bool loaded() const { return loaded_; }
  bool saveBlocked() const { return saveBlocked_; }
  bool hasCollaboration() const { return collaboration_ != nullptr; }
  // With a collaboration: whether it still belongs to the signed-in account.
  bool collaborationCurrent() const;

  platform::TextEditingController& title() { return title_; }
  platform::TextEditingController& time() { return time_; }
  platform::TextEditingController& contingency() { return contingency_; }

  // Shows the month `delta` months away; in online mode loads it.
  void changeMonth(int delta);
  // The day view of `date`.
  void selectDay(std::chrono::year_month_day date);
  // Opens the editor on `slot` of `date`; false when editing is refused now.
  bool edit(std::chrono::year_month_day date, int slot);
  // The lowest free slot of `date`, or none when all six are filled.
  std::optional<int> firstFreeSlot(std::chrono::year_month_day date) const;
  // Saves the editor (refused or finished through the message and the state).
  void save();
  // One view back; from the month view runs `leave`.
  void back(const std::function<void()>& leave);

  // Online operations, each shown through the message.
  void refreshCloud();
  void refreshPrivateMonth();
  bool hasLocalMonth() const;
  // Publishes the local original's visible month online; the caller asked the user first.
  void importLocalMonth();
  platform::Task<void> receivedAppointmentAccepted();
  // Sharing: what the dialog starts from, and its confirmation (which may switch modes).
  platform::Task<CalendarSharing> loadSharing();
  platform::Task<void> confirmSharing(bool enabled, std::vector<std::string> readers);
  // After the dialog closed: in online mode the month is loaded again.
  void sharingClosed();
  void sharingFailed();

  // The number of days of `month`'s month (29 in February of a leap year).
  static unsigned daysInMonth(std::chrono::year_month_day month);

  // The values the online calendar receives for a day: slot index text -> title, time,
  // contingency.
  static platform::Json slotValues(const CalendarDay& day);

 private:
  class Busy;
  platform::Task<void> initializeSharing();
  platform::Task<void> loadConnectedMonth();
  platform::Task<void> saveLocally(CalendarDays copy, std::string dayKey, int slot, Appointment fresh);
  platform::Task<void> saveOnline(CalendarDays copy, std::chrono::year_month_day day);
  platform::Task<void> runSave(CalendarDays copy, std::chrono::year_month_day day, int slot,
                               Appointment fresh);
  platform::Task<void> publishVisibleMonth(bool importLocal);
  platform::Task<void> runImport();
  platform::Task<void> loadMonthShowing(std::string failure);
  platform::Task<platform::Json> send(platform::Json request);
  void setOnline(bool online);
  void reloadFromFile();
  void accountChanged();
  void finishSave(CalendarDays days);
  // Static: work that resumes after the model is gone asks here without touching it.
  static bool stillShown(const platform::LifetimeTicket& ticket);
  void changed() { notifyListeners(); }

  std::shared_ptr<messenger::DiroSocialCollaboration> collaboration_;
  const platform::Clock* clock_;
  std::unique_ptr<platform::DiroLocalTimeZone> ownZone_;
  const platform::DiroLocalTimeZone* zone_;
  const platform::ToolResolver* tools_;

  std::chrono::year_month_day month_;
  std::optional<std::chrono::year_month_day> selectedDay_;
  std::optional<int> selectedSlot_;
  CalendarDays days_;
  CalendarDays localDays_;
  std::optional<std::filesystem::path> file_;
  // The file's bytes as the page last read or wrote them (none: no file then).
  std::optional<std::string> fileText_;
  std::optional<std::string> message_;
  bool ready_ = false;
  bool online_ = false;
  bool busy_ = false;
  bool loaded_ = true;
  bool saveBlocked_ = false;
  std::uint64_t generation_ = 0;
  std::map<std::string, std::int64_t> revisions_;

  platform::TextEditingController title_;
  platform::TextEditingController time_;
  platform::TextEditingController contingency_;
  platform::Subscription collaborationChanges_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::vuruza
