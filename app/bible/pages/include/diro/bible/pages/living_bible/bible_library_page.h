#pragma once

// BibleLibraryPage: the whole Elvar Bible for the Raruro Zovid reader. Its list names every
// book with its chapters (and, given the story, how much of it can be played); a book opens a
// sheet of its chapter numbers. The field "bible-reader-search" finds a verse by reference or
// the verses holding a phrase, on a background worker. The page closes with the chosen
// ElvarReference (a chapter's verse 1 or a found verse), or with nothing by its back control.

#include <diro/bible/bible_story.h>
#include <diro/bible/elvar_bible.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
class TextField;
}  // namespace diro::ui

namespace diro::bible {

class BibleLibraryPage : public Gtk::Box {
 public:
  static constexpr const char* kTitle = "The whole Bible";

  // Finds the verses for a query; by default the Bible's own search on a background worker.
  using Search = std::function<platform::Task<std::vector<ElvarVerse>>(std::string query)>;

  // `story` may be null.
  BibleLibraryPage(std::shared_ptr<const ElvarBible> bible, std::shared_ptr<const BibleStory> story,
                   Search search = {});
  ~BibleLibraryPage() override;

  // The subtitle of a book's row.
  static std::string bookSubtitle(const ElvarBook& book, const BibleStory* story);

  bool searching() const { return searching_; }
  // The verses shown, or nothing while the book list shows.
  const std::optional<std::vector<ElvarVerse>>& results() const { return results_; }

 private:
  // A row of the list: the two lines above the books, a book (by its place), the count of
  // results, or a result (by its place).
  struct Row {
    enum class Kind { intro, book, count, verse } kind;
    std::size_t index = 0;
    std::string key;
    bool operator==(const Row&) const = default;
  };

  void search();
  platform::Task<void> runSearch(std::string query, platform::LifetimeTicket ticket);
  void showRows();
  void setMessage(std::optional<std::string> message);
  void setSearching(bool searching);
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  platform::Task<void> chapters(const ElvarBook& book);
  void close(const ElvarReference& reference);

  std::shared_ptr<const ElvarBible> bible_;
  std::shared_ptr<const BibleStory> story_;
  Search search_;
  std::optional<std::vector<ElvarVerse>> results_;
  bool searching_ = false;
  platform::TextEditingController query_;
  ui::VectorListModel<Row> rows_{[](const Row& row) { return row.key; }};
  ui::TextField* field_ = nullptr;
  Gtk::Widget* busy_ = nullptr;
  Gtk::Label message_;
  Gtk::Label nothingFound_;
  ui::ListView* list_ = nullptr;
  // Each search starts a generation; a search whose generation has passed shows nothing.
  platform::Lifetime searches_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::bible
