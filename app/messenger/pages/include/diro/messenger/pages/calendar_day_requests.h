#pragma once

// DiroCalendarDayRequests: the calendar messages and appointment requests that friends sent
// for one day of the member's own calendar, with their answers (accept or decline an
// appointment, acknowledge a message). The device calendar places it at the top of the day's
// agenda and gives it `onAccepted`, which reloads the calendar's online month once an
// accepted appointment landed there. Loads and answers run one at a time; a reply that
// belongs to another day, another collaboration or a previous account is dropped.
//
//   auto* panel = Gtk::make_managed<DiroCalendarDayRequests>(collaboration, day,
//       [this] { return reloadOnlineMonth(); });
//   panel->update(collaboration, otherDay, onAccepted);   // the calendar shows another day

#include <diro/messenger/social_collaboration.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::messenger {

class DiroCalendarDayRequests : public Gtk::Box {
 public:
  using OnAccepted = std::function<platform::Task<void>()>;

  DiroCalendarDayRequests(std::shared_ptr<DiroSocialCollaboration> collaboration, std::chrono::year_month_day day,
                          OnAccepted onAccepted);
  ~DiroCalendarDayRequests() override;

  // The panel shown again with these inputs: with the same collaboration and day nothing
  // happens; otherwise it starts over with a load of the new day.
  void update(std::shared_ptr<DiroSocialCollaboration> collaboration, std::chrono::year_month_day day,
              OnAccepted onAccepted);

  const std::vector<platform::Json>& requests() const { return requests_; }
  bool loading() const { return loading_; }
  bool loaded() const { return loaded_; }

 private:
  // Rebuilt at the next turn of the main loop, never inside a handler of a control it replaces.
  void rebuild() { rebuildSoon_.ask(); }
  void rebuildNow();
  Gtk::Widget& card(const platform::Json& request);
  void listen();
  void onModelChanged();

  platform::Task<void> load(bool more);
  platform::Task<void> respond(platform::Json request, std::string answer);

  std::shared_ptr<DiroSocialCollaboration> collaboration_;
  std::chrono::year_month_day day_;
  OnAccepted onAccepted_;
  std::vector<platform::Json> requests_;
  std::optional<platform::Json> cursor_;
  bool loading_ = false;
  bool loaded_ = false;
  std::optional<std::string> error_;
  platform::Subscription modelListener_;
  ui::RebuildSoon rebuildSoon_{[this] { rebuildNow(); }};
  // Each load and answer takes a new generation; so do a new day or collaboration, sign-out
  // and the panel's end.
  platform::Lifetime generation_;
};

}  // namespace diro::messenger
