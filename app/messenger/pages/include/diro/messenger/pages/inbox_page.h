#pragma once

// DiroSocialInboxPage: the member's community notice board, titled "Dropbox": prayers and
// messages sent to the member, calendar messages and appointment requests from friends and
// their answers to the member's own requests. Older pages are appended below; an entry that
// comes again keeps its place and takes the newer content. Everything shown is reported seen
// once. Calendar requests are answered here; prayer and chat entries open their
// conversation. While the page is shown (mapped, its route on top and the application
// resumed) it polls the collaboration every 20 s and at once when the application resumes;
// a covered page sends nothing.
//
//   navigator.push(std::make_shared<ui::PageRoute>(
//       std::make_unique<DiroSocialInboxPage>(collaboration), ui::RouteSettings{"dropbox"}));

#include <diro/messenger/social_collaboration.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
}

namespace diro::messenger {

// One row of the Dropbox list: its header, an entry, or its footer, with what the row shows.
struct DiroInboxRow {
  enum class Part { header, entry, footer };
  Part part = Part::entry;
  std::string key;
  platform::Json entry;
  std::optional<std::string> error;
  bool busy = false;
  bool empty = false;
  bool canOpen = false;
  bool older = false;
  friend bool operator==(const DiroInboxRow&, const DiroInboxRow&) = default;
};

class DiroSocialInboxPage : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kPollPeriod{20000};

  explicit DiroSocialInboxPage(std::shared_ptr<DiroSocialCollaboration> collaboration,
                               platform::Clock& clock = platform::systemClock());
  ~DiroSocialInboxPage() override;

  bool busy() const { return busy_; }
  // The entries shown, newest first; none before the first load and after sign-out.
  const std::optional<std::vector<platform::Json>>& shownItems() const { return shown_; }

 private:
  void build();
  void refreshRows();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> buildEntry(const DiroInboxRow& row);
  bool visible() const;
  void onModelChanged();
  void showSnapshot(std::vector<platform::Json> entries, bool merge, bool append);

  platform::Task<void> load(bool more);
  platform::Task<void> poll();
  platform::Task<void> reportSeen(std::vector<std::string> ids);
  platform::Task<void> respond(platform::Json entry, std::string answer);
  platform::Task<void> openConversation(std::string chatId);

  std::shared_ptr<DiroSocialCollaboration> collaboration_;
  platform::Clock& clock_;
  std::optional<std::vector<platform::Json>> shown_;
  std::optional<std::string> error_;
  bool busy_ = false;
  bool paged_ = false;
  std::optional<platform::Json> pageCursor_;
  std::set<std::string> reported_;

  ui::VectorListModel<DiroInboxRow> rows_;
  ui::ListView* list_ = nullptr;
  Gtk::Button* refresh_ = nullptr;
  bool built_ = false;
  platform::PeriodicTimer pollTimer_;
  ui::AppLifecycle lifecycle_{*this};
  std::optional<ui::AppLifecycleState> lastLifecycle_;
  platform::Subscription lifecycleListener_;
  platform::Subscription modelListener_;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
