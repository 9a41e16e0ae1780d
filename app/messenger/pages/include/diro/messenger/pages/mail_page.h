#pragma once

// DiroMailPage: the DIRO Mail program. The signed-in user's mailbox in three folders (Inbox,
// Sent, Drafts), the mail name to claim while the user holds none, a message view for reading
// and a full-screen composer that sends or saves a draft. Every remote step goes through the
// DiroMailService it is given; the page keeps only what it last loaded, and the newest load
// alone may change it. It has no listener on the account: after a change of user it shows
// what it loaded until its next load.
//
//   navigator.push(std::make_shared<ui::PageRoute>(
//       std::make_unique<DiroMailPage>(DiroMailService::forSession(auth)), ui::RouteSettings{"mail"}));

#include <diro/messenger/mail_records.h>
#include <diro/messenger/mail_service.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::ui {
class ListView;
}

namespace diro::messenger {

// One row of the mail list: an item and the folder it is listed in.
struct DiroMailRow {
  DiroMailboxItem item;
  DiroMailFolder folder = DiroMailFolder::inbox;
  friend bool operator==(const DiroMailRow&, const DiroMailRow&) = default;
};

class ClaimMailName;

class DiroMailPage : public Gtk::Box {
 public:
  explicit DiroMailPage(DiroMailService service);
  ~DiroMailPage() override;

  DiroMailFolder selectedFolder() const { return selected_; }
  bool loading() const { return loading_; }

 private:
  void build();
  void rebuild();
  void rebuildPanel();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  void startLoad(DiroMailFolder folder);

  platform::Task<void> load(DiroMailFolder folder);
  platform::Task<void> claimName();
  platform::Task<void> compose(std::optional<DiroMailboxItem> draft);
  platform::Task<void> openItem(DiroMailboxItem item);

  DiroMailService service_;
  DiroMailFolder selected_ = DiroMailFolder::inbox;
  std::optional<DiroMailbox> mailbox_;
  std::optional<std::string> error_;
  bool loading_ = true;
  bool claiming_ = false;
  // What the panel shows now, so a rebuild keeps the claim field while it stays.
  enum class Panel { none, address, claim };
  Panel panel_ = Panel::none;
  platform::TextEditingController mailName_;

  ui::VectorListModel<DiroMailRow> rows_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button* refresh_ = nullptr;
  Gtk::Button* folderButtons_[3] = {nullptr, nullptr, nullptr};
  Gtk::Box* loaderStrip_ = nullptr;
  Gtk::Box panelSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label* addressLabel_ = nullptr;
  ClaimMailName* claimPanel_ = nullptr;
  Gtk::Label errorLine_;
  Gtk::Label emptyText_;
  ui::ListView* list_ = nullptr;
  Gtk::Button* compose_ = nullptr;
  bool built_ = false;
  platform::Subscription anchoring_;

  // The load counter: each load takes a new generation, and only a load whose generation is
  // still current may change the page. It ends with the page.
  platform::Lifetime loads_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
