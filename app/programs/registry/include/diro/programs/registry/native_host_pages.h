#pragma once

// The hosts that offer the calendar and the journal among the personal programs. Each holds
// only the back action and shows the hosted page with it as the page's close action; the hosted
// pages bring their own chrome, storage and back steps. The calendar is the device's own
// calendar (no collaboration: no online month, no sharing, no friends' appointments); the
// journal is the user's own PIN journal with nothing to file and nothing told on saving.

#include <gtkmm/box.h>

#include <functional>
#include <memory>

namespace diro::vuruza {
class DiroSimpleCalendar;
}
namespace diro::wellbeing {
class DiroSimpleJournal;
}

namespace diro::programs {

class DiroNativeCalendarPage : public Gtk::Box {
 public:
  explicit DiroNativeCalendarPage(std::function<void()> onBack);
  ~DiroNativeCalendarPage() override;

  vuruza::DiroSimpleCalendar& calendar() { return *calendar_; }

 private:
  std::unique_ptr<vuruza::DiroSimpleCalendar> calendar_;
};

class DiroNativeJournalPage : public Gtk::Box {
 public:
  explicit DiroNativeJournalPage(std::function<void()> onBack);
  ~DiroNativeJournalPage() override;

  wellbeing::DiroSimpleJournal& journal() { return *journal_; }

 private:
  // Owned here, not by the box: the journal's own children must go before it does.
  std::unique_ptr<wellbeing::DiroSimpleJournal> journal_;
};

}  // namespace diro::programs
