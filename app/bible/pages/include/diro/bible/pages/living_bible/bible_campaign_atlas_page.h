#pragma once

// BibleCampaignAtlasPage: the traveller's map of the complete campaign. It counts the chapter
// encounters the journey has explored, finds a chapter by reference or a book by name in the
// field "campaign-search", lists the books with how many of their chapters were explored, and
// opens a sheet of a book's chapters with a mark on each explored one. It changes nothing: it
// closes with the chosen chapter scene's id (a std::string), and the story page saves the
// travel; the back control closes it with nothing.

#include <diro/bible/bible_story.h>
#include <diro/bible/elvar_bible.h>
#include <diro/bible/living_bible_store.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace diro::bible {

namespace living {
class ThemedPage;
}

class BibleCampaignAtlasPage : public Gtk::Box {
 public:
  static constexpr const char* kTitle = "Your Bible journey";

  BibleCampaignAtlasPage(std::shared_ptr<const ElvarBible> bible, std::shared_ptr<const BibleStory> story,
                         BibleJourney journey);
  ~BibleCampaignAtlasPage() override;

  // The books listed for the query now (none while a reference is shown), in Bible order.
  const ui::VectorListModel<const ElvarBook*>& books() const { return books_; }
  // The chapter keys explored ("1:1"), from the journey given at opening.
  const std::set<std::string>& visited() const { return visited_; }
  // "V / C chapters explored" for a book.
  std::string bookProgress(const ElvarBook& book) const;

 private:
  void queryChanged(const std::string& text);
  void submitted();
  void showBody();
  std::unique_ptr<Gtk::Widget> bookRow(const ElvarBook& book);
  platform::Task<void> chapters(const ElvarBook& book);
  void travel(const ElvarReference& reference);
  void close(const std::string& sceneId);

  std::shared_ptr<const ElvarBible> bible_;
  std::shared_ptr<const BibleStory> story_;
  BibleJourney journey_;
  std::set<std::string> visited_;
  std::string query_;
  platform::TextEditingController search_;
  ui::VectorListModel<const ElvarBook*> books_{
      [](const ElvarBook* book) { return "campaign-book-" + std::to_string(book->bookNumber()); }};
  living::ThemedPage* page_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Box* reference_ = nullptr;
  Gtk::Widget* bookList_ = nullptr;
  Gtk::Widget* noBook_ = nullptr;
  platform::Lifetime lifetime_;
};

}  // namespace diro::bible
