#pragma once

// LivingBibleReaderPage: the Elvar Bible reader of the Raruro Zovid. One chapter at a time as a
// list of verses; the verse at the top of the list is the reading position, written to
// reader.json 400 ms after the scroll settles (and on closing). Verses can be bookmarked,
// highlighted and annotated; text size, line spacing and a parchment theme are the reader's
// comfort settings. Everything it keeps is the BibleReaderRecord of the journey store.
//
// A record that cannot be read (or names verses the Bible lacks) is never touched: the page
// says so and offers "Retry" and a temporary session that writes nothing at all.

#include <diro/bible/bible_story.h>
#include <diro/bible/elvar_bible.h>
#include <diro/bible/living_bible_store.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/timer.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
}

namespace diro::bible {

namespace living {
class ThemedPage;
class LivingBibleTabletBody;
}  // namespace living

class LivingBibleReaderPage : public Gtk::Box {
 public:
  static constexpr const char* kLoadFailed = "Saved reading data could not be opened. Its file has been preserved.";

  // Opens at `position` when given, else at the saved position. `story` (may be null) goes on
  // to the library page. Position writes wait on `clock`.
  LivingBibleReaderPage(std::shared_ptr<const ElvarBible> bible, std::shared_ptr<LivingBibleStore> store,
                        std::optional<ElvarReference> position, std::shared_ptr<const BibleStory> story,
                        platform::Clock& clock = platform::systemClock());
  ~LivingBibleReaderPage() override;

  // The record shown, or none while loading or after a failed load.
  const std::optional<BibleReaderRecord>& record() const { return record_; }
  const std::optional<std::string>& errorSentence() const { return error_; }
  bool busy() const { return busy_; }
  bool temporary() const { return temporary_; }
  // The top of each verse of the shown chapter in the list, and the end (empty until measured).
  const std::vector<double>& offsets() const { return offsets_; }
  ui::ListView* chapterList() const { return list_; }

 private:
  platform::Task<void> load();
  // Shows `next` once it is written (or at once in a temporary session); false when it is not
  // shown.
  platform::Task<bool> save(BibleReaderRecord next);
  platform::Task<void> go(ElvarReference reference);
  void measure();
  void alignPosition();
  void moved();
  void writePosition();
  platform::Task<void> actions(ElvarVerse verse);
  platform::Task<void> settings();
  platform::Task<void> bookmarks();
  platform::Task<void> library();
  void notice(const std::string& text);
  void readWithoutSavedData();

  void show(BibleReaderRecord record);
  void rebuild();
  void rebuildBar();
  void rebuildBody();
  void restyle();
  void setBusy(bool busy);
  const std::vector<ElvarVerse>& verses() const;
  std::unique_ptr<Gtk::Widget> verseRow(int index);
  Gtk::Button& optionsButton(const ElvarVerse& verse, bool bookmarked);
  const std::string* noteOf(const ElvarReference& reference) const;

  std::shared_ptr<const ElvarBible> bible_;
  std::shared_ptr<LivingBibleStore> store_;
  std::optional<ElvarReference> opening_;
  std::shared_ptr<const BibleStory> story_;
  platform::Clock& clock_;

  std::optional<BibleReaderRecord> record_;
  // Counts the records shown: each replacement is a record of its own (measurement key).
  std::uint64_t recordIdentity_ = 0;
  std::optional<std::string> error_;
  bool loading_ = true;
  bool busy_ = false;
  bool temporary_ = false;
  bool jumpPending_ = true;
  bool jumping_ = false;
  std::string measurementKey_;
  std::vector<double> offsets_;
  platform::TimerHandle positionWrite_;

  living::ThemedPage* page_ = nullptr;
  Gtk::Box* barSlot_ = nullptr;
  Gtk::Box* body_ = nullptr;
  std::string listChapter_;
  // The parts of the reading view, while it is shown.
  Gtk::Widget* busyBar_ = nullptr;
  Gtk::Widget* temporaryBanner_ = nullptr;
  Gtk::Widget* previous_ = nullptr;
  Gtk::Widget* next_ = nullptr;
  // An options button never shown: the size the theme gives the verses' own.
  Gtk::Widget* optionsProbe_ = nullptr;
  bool firstChapter_ = false;
  bool lastChapter_ = false;
  bool rowsBusy_ = false;  // the busy flag the built rows show
  // The rows of the chapter list, owned by the list (it may outlive its removal for a while).
  ui::CountListModel* verseRows_ = nullptr;
  ui::ListView* list_ = nullptr;
  int measuredWidth_ = 0;
  ui::RebuildSoon measureSoon_{[this] { measure(); }};
  sigc::connection scrolled_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::bible
