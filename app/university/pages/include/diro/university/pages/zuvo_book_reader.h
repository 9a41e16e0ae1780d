#pragma once

// ZuvoBookReader: a book as one continuous, measured scroll. Every block is laid out at the
// reader's width and type size before the list builds any row, so the list knows each row's
// height, the reading place is a block index, and a jump to a block (from the table of
// contents, a bookmark or the stored place) lands exactly on it. The block at the top of the
// view is stored 500 ms after it last changed ("zuvo_scroll_" + reading id) and at once when
// the reader goes; bookmarks are block indices ("zuvo_scroll_marks_" + reading id). The type
// size starts at 20 on every new reader, steps by 2 within 16 to 30 and is never stored. The
// last item of the scroll is the completion button.
//
//   auto reader = std::make_unique<ZuvoBookReader>(book, [this] { confirm(); }, "Complete this book");
//
// Keys: "zuvo-contents", "zuvo-bookmark", "zuvo-bookmarks", "zuvo-smaller", "zuvo-larger", the
// list "zuvo-blocks" with rows "zuvo-block-<index>" (the last, the completion row, one past the
// blocks) and the button "zuvo-finish"; in the dialogs "zuvo-section-<index>",
// "zuvo-saved-<block>" and "zuvo-remove-<block>".

#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/scheduling.h>
#include <diro/university/zuvo_book.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::university {

struct ZuvoBookReaderOptions {
  // Null: the application's store.
  platform::PreferenceStore* preferences = nullptr;
  // Times the delayed store of the place; null: the system clock.
  platform::Clock* clock = nullptr;
};

class ZuvoBookReader : public Gtk::Box {
 public:
  static constexpr double kStartFontSize = 20;
  static constexpr double kSmallestFontSize = 16;
  static constexpr double kLargestFontSize = 30;
  static constexpr int kFontStep = 2;
  static constexpr int kCompletionRowHeight = 80;
  static constexpr platform::Milliseconds kPlaceDelay{500};
  static constexpr std::size_t kBookmarkLabelLength = 85;

  ZuvoBookReader(ZuvoBook book, std::function<void()> onComplete, std::string completeLabel,
                 ZuvoBookReaderOptions options = {});
  ~ZuvoBookReader() override;

  const ZuvoBook& book() const { return book_; }
  double fontSize() const { return fontSize_; }
  // The block at the top of the view.
  int currentBlock() const { return currentBlock_; }
  // Sorted, distinct block indices.
  const std::vector<int>& bookmarks() const { return bookmarks_; }
  // The measured top of every block and the end of the last; empty until the first layout.
  const std::vector<int>& blockOffsets() const { return offsets_; }
  ui::ListView& list() { return *list_; }

  // Shows block `block` at the top of the view, as far as the end of the book allows, and
  // stores it as the place at once. Nothing before the book was measured.
  void jumpToBlock(int block);

  static std::string placeKey(const std::string& readingId) { return "zuvo_scroll_" + readingId; }
  static std::string marksKey(const std::string& readingId) { return "zuvo_scroll_marks_" + readingId; }
  // The block's text when it has at most 85 characters, else its first 85 and "…".
  static std::string bookmarkLabel(const std::string& text);

 private:
  void restore();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  int rowHeight(int index) const;
  void measureSoon(int width);
  void measure();
  void followScroll();
  void storePlace();
  void changeFontSize(int steps);
  void saveBookmark();
  void removeBookmark(int block);
  void storeBookmarks();
  void showContents();
  void showBookmarks();
  void fillBookmarks(Gtk::Box& rows);
  double textScale() const;
  platform::PreferenceStore& preferences();

  ZuvoBook book_;
  std::function<void()> onComplete_;
  std::string completeLabel_;
  ZuvoBookReaderOptions options_;
  double fontSize_ = kStartFontSize;
  int currentBlock_ = 0;
  std::vector<int> offsets_;
  std::vector<int> bookmarks_;
  int measuredWidth_ = -1;
  double measuredFontSize_ = -1;
  int pendingWidth_ = -1;
  // Where the last jump put the view: the scroll change it causes moves no place.
  double jumpedTo_ = -1;
  platform::TimerHandle saveTimer_;
  ui::ScheduledStep pendingMeasure_;
  ui::ScheduledStep pendingJump_;
  Gtk::Button* smaller_ = nullptr;
  Gtk::Button* larger_ = nullptr;
  ui::CountListModel rows_;
  std::unique_ptr<ui::ListView> list_;
  sigc::connection scrolled_;
  sigc::connection allocated_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::university
