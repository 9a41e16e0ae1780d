#pragma once

// DiroCodexScreen: the entry to the public library. Four collections: the library's own search,
// 20 works a page with a bar of five pages on a phone (more as the list nears its end inside a
// presentation); the restored and artifact catalogues, filtered on the device by the words of
// the search field; and the artifacts with a model, which open in the 3D model screen. Works
// open in the reader; the top bar reaches the bookshelf. A newer load always wins over an older
// one. On a tablet the works are book cards under a heading panel.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/codex/codex_catalog.h>
#include <diro/codex/codex_library.h>
#include <diro/codex/pages/codex_model_screen.h>
#include <diro/codex/pages/codex_page_dependencies.h>
#include <diro/codex/pages/codex_tablet_parts.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
class SubtreeTheme;
class TextField;
}  // namespace diro::ui

namespace diro::codex {

struct DiroCodexScreenDependencies {
  // None: a client with the library's own HTTPS fetcher, made on first use.
  std::shared_ptr<DiroCodexLibrary> library;
  // What the 3D model screens it opens use.
  DiroCodexModelScreenDependencies models;
  // Where the readers and the bookshelf pages it opens keep the shelves.
  DiroCodexBookshelfDependencies bookshelf;
};

class DiroCodexScreen : public Gtk::Box {
 public:
  static constexpr const char* kLoadFailed = "The catalog could not load. Please retry.";

  // `owner` and `accounts` go to every reader and bookshelf page it opens.
  DiroCodexScreen(DiroCodexOwner owner, std::shared_ptr<accounts::DiroAuthController> accounts,
                  DiroCodexScreenDependencies dependencies = {});
  ~DiroCodexScreen() override;

  int collection() const { return collection_; }
  bool loading() const { return loading_; }
  const std::vector<DiroCodexEntry>& shown() const { return shown_; }

 private:
  void build();
  void rebuild();
  void showPageBar();
  void showEntries(std::vector<DiroCodexEntry> entries);
  // A fresh load of the collection; one page of the search; or (append) its next results.
  void load(std::optional<int> pageIndex = std::nullopt, bool append = false);
  platform::Task<void> loadCollection(std::uint64_t generation, std::string query, std::optional<int> pageIndex,
                                      bool append);
  void followScroll(Gtk::ScrolledWindow& scroll);
  void filter();
  void submit();
  void selectCollection(int index);
  void openEntry(const DiroCodexEntry& entry);
  void showInformation();
  void openBookshelf();
  DiroCodexPageDependencies pageDependencies() const;
  void placeField();
  // Builds the page again in the other form when the width crossed the tablet's.
  void changeForm();
  std::unique_ptr<Gtk::Widget> buildCard(int index);
  DiroCodexLibrary& library();

  DiroCodexOwner owner_;
  std::shared_ptr<accounts::DiroAuthController> accounts_;
  DiroCodexScreenDependencies dependencies_;
  int collection_ = 0;
  std::uint64_t generation_ = 0;
  bool loading_ = true;
  int pageIndex_ = 0;
  std::int64_t totalMatches_ = 0;
  bool hasMore_ = false;
  std::int64_t nextOffset_ = 0;
  bool appendFailed_ = false;
  std::string lastQuery_;
  std::optional<std::string> error_;
  std::vector<DiroCodexEntry> catalogue_;
  std::vector<CodexCatalogSearchText> searchTexts_;
  std::vector<DiroCodexEntry> shown_;
  // The keys of the shown works' cards, one per work.
  ui::VectorListModel<std::string> cards_{[](const std::string& key) { return key; }};

  platform::TextEditingController query_;
  ui::SubtreeTheme* themed_ = nullptr;
  std::vector<Gtk::Button*> chips_;
  Gtk::Box* searchRow_ = nullptr;
  ui::TextField* field_ = nullptr;
  Gtk::Box* results_ = nullptr;
  Gtk::Widget* loader_ = nullptr;
  Gtk::Box* failure_ = nullptr;
  Gtk::Label* empty_ = nullptr;
  ui::ListView* list_ = nullptr;
  Gtk::Box* pageBar_ = nullptr;
  Gtk::Box* footer_ = nullptr;
  Gtk::Widget* moreLoader_ = nullptr;
  Gtk::Button* moreRetry_ = nullptr;
  std::vector<sigc::connection> scrollWatch_;
  // The tablet form (a presentation above and a screen of 760 or more).
  bool tablet_ = false;
  CodexTabletHeading* heading_ = nullptr;
  CodexTabletBookGrid* grid_ = nullptr;
  platform::Subscription anchoring_;
  sigc::connection resized_;
  ui::RebuildSoon changeForm_{[this] { changeForm(); }};
  platform::Lifetime lifetime_;
};

}  // namespace diro::codex
