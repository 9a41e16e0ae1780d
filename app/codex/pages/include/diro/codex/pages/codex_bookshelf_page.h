#pragma once

// CodexBookshelfPage: the works on the current account's bookshelf, newest first, narrowed by
// what is typed in its search field (as typed: title and authors only). A work opens in the
// reader and comes off the shelf with its own button. The page follows the account while it is
// open, showing the other account's shelf (or the signed-out one) at once. On a tablet the works
// are book cards under a heading panel on the dashboard backdrop.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/codex/codex_bookshelf.h>
#include <diro/codex/codex_library.h>
#include <diro/codex/pages/codex_page_dependencies.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
class LoadStateView;
class SubtreeTheme;
class TextField;
}  // namespace diro::ui

namespace diro::codex {

class CodexTabletBookGrid;

class CodexBookshelfPage : public Gtk::Box {
 public:
  static constexpr const char* kOpenFailed = "Bookshelf could not be opened.";
  static constexpr const char* kRemoveFailed = "Book could not be removed.";

  CodexBookshelfPage(std::shared_ptr<DiroCodexLibrary> library, DiroCodexOwner owner,
                     std::shared_ptr<accounts::DiroAuthController> accounts,
                     DiroCodexPageDependencies dependencies = {});
  ~CodexBookshelfPage() override;

  // The works shown now (the shelf's, newest first, that the search keeps).
  const std::vector<DiroCodexEntry>& shown() const { return shown_; }
  // The owner the open shelf belongs to.
  const std::string& shelfOwner() const { return shelfOwner_; }
  bool open() const { return shelf_ != nullptr; }

 private:
  void build();
  void buildPhone(Gtk::Box& body);
  void buildTablet(Gtk::Box& body);
  void placeField();
  void changeForm();
  // Opens the current owner's shelf again (an account change, Retry, a reader that closed).
  void reload();
  platform::Task<void> openShelf(platform::LifetimeTicket ticket);
  void showShelf();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  void openWork(const DiroCodexEntry& entry);
  void removeWork(const DiroCodexEntry& entry);
  platform::Task<void> removeFromShelf(std::shared_ptr<DiroCodexBookshelf> shelf, DiroCodexEntry entry);

  std::shared_ptr<DiroCodexLibrary> library_;
  DiroCodexOwner owner_;
  std::shared_ptr<accounts::DiroAuthController> accounts_;
  DiroCodexPageDependencies dependencies_;

  std::shared_ptr<DiroCodexBookshelf> shelf_;
  std::string shelfOwner_;
  std::vector<DiroCodexEntry> shown_;
  // The keys of the shown works' rows, declared before the list that shows them.
  ui::VectorListModel<std::string> rows_{[](const std::string& key) { return key; }};
  platform::TextEditingController query_;

  ui::SubtreeTheme* themed_ = nullptr;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ui::LoadStateView> state_;
  Gtk::Box* fieldSlot_ = nullptr;
  ui::TextField* field_ = nullptr;
  ui::ListView* list_ = nullptr;
  CodexTabletBookGrid* grid_ = nullptr;
  Gtk::Label* empty_ = nullptr;
  bool tablet_ = false;
  platform::Subscription anchoring_;
  platform::Subscription accountWatch_;
  platform::Subscription queryWatch_;
  sigc::connection resized_;
  ui::RebuildSoon changeForm_{[this] { changeForm(); }};
  platform::Lifetime lifetime_;
};

}  // namespace diro::codex
