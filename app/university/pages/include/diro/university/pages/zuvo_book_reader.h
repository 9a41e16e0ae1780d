#pragma once

// ZuvoBookReader: the paged book reader. The book's blocks scroll in one list (headings in
// the large title style), with a table of contents and bookmarks, smaller and larger text and
// the reading place kept per book ("zuvo_scroll_" + reading id and its siblings in the
// preference store). After the last block a button with the finish label runs the finishing
// action with the OS press sound.

#include <diro/platform/preferences.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/university/zuvo_book.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/revealer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::university {

class ZuvoBookReader : public Gtk::Box {
 public:
  static constexpr double kSmallestScale = 0.8;
  static constexpr double kLargestScale = 1.6;

  // `preferences` null: the application's store.
  ZuvoBookReader(ZuvoBook book, std::function<void()> onFinish, std::string finishLabel,
                 platform::PreferenceStore* preferences = nullptr);
  ~ZuvoBookReader() override;

  const ZuvoBook& book() const { return book_; }
  double textScale() const { return scale_; }
  const std::vector<double>& bookmarks() const { return bookmarks_; }

  // The preference keys of this book.
  static std::string scrollKey(const std::string& readingId) { return "zuvo_scroll_" + readingId; }
  static std::string scaleKey(const std::string& readingId) { return "zuvo_text_scale_" + readingId; }
  static std::string bookmarksKey(const std::string& readingId) { return "zuvo_bookmarks_" + readingId; }

 protected:
  void on_unmap() override;

 private:
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  void rebuildContents();
  void changeScale(double step);
  void addBookmark();
  void savePlace();
  platform::PreferenceStore& preferences();

  ZuvoBook book_;
  std::function<void()> onFinish_;
  std::string finishLabel_;
  platform::PreferenceStore* preferences_;
  double scale_ = 1.0;
  std::vector<double> bookmarks_;
  bool placeRestored_ = false;
  Gtk::Revealer contents_;
  Gtk::Box contentsList_{Gtk::ORIENTATION_VERTICAL};
  ui::CountListModel rows_;
  std::unique_ptr<ui::ListView> list_;
};

}  // namespace diro::university
