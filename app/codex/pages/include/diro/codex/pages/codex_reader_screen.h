#pragma once

// DiroCodexReaderScreen: one work of the public library, chapter by chapter. On a phone the
// current chapter is cut into pages that fit the paper exactly, turned with the page bar; inside
// a dashboard presentation the whole book scrolls, opening at the current chapter. The reader
// chooses chapters, reflows prose (with a community palette), opens an artifact's 3D model,
// shows the work's information and keeps the work on the signed-in account's bookshelf,
// following the account while it is open.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/codex/codex_library.h>
#include <diro/codex/codex_reader_rules.h>
#include <diro/codex/codex_reading_pages.h>
#include <diro/codex/pages/codex_page_dependencies.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/modelbutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/togglebutton.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
class LoadStateView;
class SubtreeTheme;
}  // namespace diro::ui

namespace diro::codex {

class CodexPaper;

class DiroCodexReaderScreen : public Gtk::Box {
 public:
  static constexpr const char* kLoadFailed = "The manuscript could not load.";
  static constexpr const char* kNoManuscript = "No manuscript is available for this work yet.";
  static constexpr const char* kSaveFailed = "Bookshelf could not be saved. Please retry.";

  // `accounts` is listened to while the screen is open; `owner` says whose shelf it is.
  DiroCodexReaderScreen(std::shared_ptr<DiroCodexLibrary> library, DiroCodexEntry entry, DiroCodexOwner owner,
                        std::shared_ptr<accounts::DiroAuthController> accounts,
                        DiroCodexPageDependencies dependencies = {});
  ~DiroCodexReaderScreen() override;

  const DiroCodexEntry& entry() const { return entry_; }
  // The book, once read.
  const std::optional<DiroCodexBook>& book() const { return book_; }
  std::size_t chapter() const { return chapter_; }
  std::size_t page() const { return page_; }
  // The current chapter's pages (paged reading; 0 until they are cut).
  std::size_t pageCount() const { return pages_.size(); }
  bool reflow() const { return reflow_; }
  bool continuous() const { return continuous_; }
  // The shelf is open for the current owner and holds the work.
  bool shelfOpen() const { return shelf_ != nullptr; }
  bool onShelf() const;
  bool saving() const { return busy_; }

 private:
  void build();
  std::unique_ptr<Gtk::Widget> buildBookshelfMenu();
  platform::Task<void> readBook(platform::LifetimeTicket ticket);
  void showBook();
  void showHeader();
  // The current chapter: a fresh list (continuous) or the pages for the paper (paged).
  void showReading();
  void showPaged();
  void showContinuous();
  // Paged: cuts the chapter again when the paper, the text size or reflow changed.
  void layOutPages();
  void fillPaper();
  void showPageBar();
  std::unique_ptr<Gtk::Widget> buildItem(int index);
  // One piece of a block, selectable, in the reading style.
  std::unique_ptr<Gtk::Widget> block(const DiroCodexBlock& piece);
  void choose(std::size_t chapter);
  void turnTo(CodexReadingPlace place);
  void toggleReflow();
  bool effectiveReflow() const;
  void chooseChapter();
  void showInformation();
  void openModel();

  void loadShelf();
  platform::Task<void> openShelf(std::string owner);
  void shelfAccountChanged();
  void bookshelfAction(const std::string& action);
  platform::Task<void> saveFavorite(std::shared_ptr<DiroCodexBookshelf> shelf);
  void showShelfState();

  std::shared_ptr<DiroCodexLibrary> library_;
  DiroCodexEntry entry_;
  DiroCodexOwner owner_;
  std::shared_ptr<accounts::DiroAuthController> accounts_;
  DiroCodexPageDependencies dependencies_;

  std::optional<DiroCodexBook> book_;
  // Grows with every read of the book: the continuous items are kept for one read.
  std::uint64_t bookRead_ = 0;
  std::size_t chapter_ = 0;
  std::size_t page_ = 0;
  bool reflow_ = true;
  bool continuous_ = false;
  std::optional<CodexLayoutKey> layoutKey_;
  std::vector<DiroCodexPage> pages_;
  struct ContinuousKey {
    std::uint64_t bookRead = 0;
    bool reflow = false;
    bool operator==(const ContinuousKey&) const = default;
  };
  std::optional<ContinuousKey> continuousKey_;
  DiroCodexContinuousItems items_;

  std::shared_ptr<DiroCodexBookshelf> shelf_;
  std::string shelfOwner_;
  bool busy_ = false;

  // The rows of continuous reading, declared before the page that shows them.
  std::unique_ptr<ui::CountListModel> itemRows_;
  ui::SubtreeTheme* themed_ = nullptr;
  Gtk::Box reading_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ui::LoadStateView> state_;
  Gtk::Label* chapterTitle_ = nullptr;
  Gtk::ToggleButton* sourceLines_ = nullptr;
  Gtk::Box* area_ = nullptr;
  CodexPaper* paper_ = nullptr;
  Gtk::Box* pieces_ = nullptr;
  Gtk::Label* counter_ = nullptr;
  Gtk::Button* previous_ = nullptr;
  Gtk::Button* next_ = nullptr;
  ui::ListView* itemsView_ = nullptr;
  Gtk::MenuButton* shelfMenu_ = nullptr;
  Gtk::ModelButton* favorite_ = nullptr;
  double areaWidth_ = 0;
  double areaHeight_ = 0;
  ui::RebuildSoon relayout_{[this] { layOutPages(); }};
  platform::Subscription anchoring_;
  platform::Subscription accountWatch_;
  platform::Subscription textSizeWatch_;
  sigc::connection areaSized_;
  // The shelf's opens: a newer one (another owner) ends the older ones.
  platform::Lifetime shelfLifetime_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::codex
