#pragma once

// DiroFriendCalendar: the calendar of one friend (a contact of the Vadov List), where the
// member asks for one of the friend's six daily appointment slots or leaves a calendar message
// for a day; the friend approves or declines in their own calendar. On a wide dashboard screen
// (a presentation and 760 px or more) the page shows the month, with each day's six slots, and
// a day's view once a day is opened; on a narrow one, the day alone, today first. Every reply
// of a load that was replaced (a month, a day, a refresh, a change of width), outlived the page
// or the account is dropped, and one request is sent at a time.
//
//   navigator.push(std::make_shared<ui::PageRoute>(
//       std::make_unique<DiroFriendCalendar>(collaboration, contact.id), ui::RouteSettings{"friend-calendar"}));

#include <diro/messenger/social_collaboration.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/timer.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace diro::ui {
class ListView;
}

namespace diro::messenger {

class DiroFriendCalendar : public Gtk::Box {
 public:
  // The first and last day the date picker offers.
  static constexpr std::chrono::year_month_day kFirstPickable{std::chrono::year{2020}, std::chrono::January,
                                                              std::chrono::day{1}};
  static constexpr std::chrono::year_month_day kLastPickable{std::chrono::year{2100}, std::chrono::January,
                                                             std::chrono::day{1}};

  // `ownerUid` is the friend's uid. Today comes from `clock` in `zone`.
  DiroFriendCalendar(std::shared_ptr<DiroSocialCollaboration> collaboration, std::string ownerUid,
                     platform::Clock& clock = platform::systemClock(),
                     platform::DiroLocalTimeZone zone = platform::DiroLocalTimeZone());
  ~DiroFriendCalendar() override;

  std::chrono::year_month_day shownDate() const { return date_; }
  bool wide() const { return wide_; }
  bool dayOpen() const { return dayOpen_; }
  bool loading() const { return loading_; }
  bool sending() const { return sending_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void checkWidth();
  void placeBody();
  // Rebuilt at the next turn of the main loop, never inside a handler of a control it replaces.
  void rebuild() { rebuildSoon_.ask(); }
  void rebuildNow();
  void rebuildOverviewHeader();
  void rebuildDayView();
  std::unique_ptr<Gtk::Widget> buildDayRow(int index);
  Gtk::Widget& monthSlot(std::chrono::year_month_day date, int slot);
  void onModelChanged();
  void startLoad(bool month);

  platform::Task<void> load(bool month);
  platform::Task<void> request(std::optional<int> slot);
  platform::Task<void> pickDate();
  void changeMonth(int delta);
  void openDay(std::chrono::year_month_day date);

  std::shared_ptr<DiroSocialCollaboration> collaboration_;
  std::string ownerUid_;
  std::chrono::year_month_day date_;
  bool wide_ = false;
  bool widthKnown_ = false;
  bool dayOpen_ = false;
  bool loading_ = false;
  bool sending_ = false;
  std::optional<platform::Json> days_;
  std::optional<platform::Json> slots_;
  bool allowed_ = false;
  bool private_ = false;
  std::optional<std::string> error_;

  Gtk::Button* refresh_ = nullptr;
  Gtk::Box bodySlot_{Gtk::ORIENTATION_VERTICAL};
  // The month overview: its header above one row per day.
  ui::CountListModel dayRows_;
  ui::ListView* overview_ = nullptr;
  Gtk::Box* overviewHeader_ = nullptr;
  Gtk::Box* dayColumn_ = nullptr;
  Gtk::Widget* dayView_ = nullptr;
  bool built_ = false;
  ui::RebuildSoon widthCheck_{[this] { checkWidth(); }};
  ui::RebuildSoon rebuildSoon_{[this] { rebuildNow(); }};
  platform::Subscription modelListener_;
  platform::Subscription anchoring_;

  // Each load takes a new generation; sign-out and the page's end move it too.
  platform::Lifetime loads_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
