#pragma once

// LivingBiblePage: the screen of the Raruro Zovid story game (the home opens it for
// "games/living-bible", the games catalogue for its entry "The Raruro Zovid"). It loads the Elvar
// Bible, the complete story and the traveller's saved journey, shows the journey menu, and
// plays the encounters one by one: every choice, return and travel is written to journey.json
// by the journey store before the next scene shows. From here the campaign atlas, the journal
// of the journey and the Bible reader open.

#include <diro/bible/bible_story.h>
#include <diro/bible/elvar_bible.h>
#include <diro/bible/living_bible_store.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/timer.h>

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class LoadStateView;
}

namespace diro::bible {

class BibleSceneArt;
namespace living {
class ThemedPage;
}

class LivingBiblePage : public Gtk::Box {
 public:
  static constexpr const char* kTitle = "The Raruro Zovid";

  // With the device user's store (LivingBibleStore::local()).
  LivingBiblePage();
  // With `store`; the reader it opens writes positions on `readerClock`.
  explicit LivingBiblePage(std::shared_ptr<LivingBibleStore> store,
                           platform::Clock& readerClock = platform::systemClock());
  ~LivingBiblePage() override;

  const std::optional<BibleJourney>& journey() const { return journey_; }
  const std::optional<std::string>& notice() const { return notice_; }
  bool playing() const { return playing_; }
  bool busy() const { return busy_; }

  // A journal row's label (`_historyLabel`): "Travelled to " and the title where a travel led,
  // else the choice's text with the traveller's name in place of "{playerName}".
  static std::string historyLabel(const BibleStory& story, const BibleJourney& journey, const JourneyStep& step);
  // Whether a scene offers "Return to" its chapter: a hand-written scene of the complete
  // campaign other than the start, "journey_ending" and "invitation".
  static bool offersReturn(const BibleStory& story, const BibleScene& scene);

 private:
  platform::Task<void> load(const platform::LifetimeTicket& ticket);
  platform::Task<void> newJourney();
  platform::Task<void> choose(BibleChoice choice);
  platform::Task<void> returnToChapter(BibleScene scene);
  platform::Task<void> atlas();
  platform::Task<void> journal();
  platform::Task<void> reader(std::optional<ElvarReference> position);

  void setBusy(bool busy);
  void setPlaying(bool playing);
  void refresh();
  void rebuildBar();
  void showMenu();
  void showScene();
  void followBusy();
  // Remembers `control` as one that starts an action (disabled while busy).
  Gtk::Widget& action(Gtk::Widget& control);
  void message(const std::string& text);
  std::size_t exploredChapters() const;

  std::shared_ptr<LivingBibleStore> store_;
  platform::Clock& readerClock_;
  std::shared_ptr<const ElvarBible> bible_;
  std::shared_ptr<const BibleStory> story_;
  std::optional<BibleJourney> journey_;
  std::optional<std::string> notice_;
  bool busy_ = false;
  bool playing_ = false;

  living::ThemedPage* page_ = nullptr;
  Gtk::Box* barSlot_ = nullptr;
  Gtk::Widget* busyBar_ = nullptr;
  Gtk::Box data_{Gtk::ORIENTATION_VERTICAL};
  ui::LoadStateView* state_ = nullptr;
  // The menu and the scene view, each with its banner kept across rebuilds.
  Gtk::ScrolledWindow menu_;
  Gtk::Box menuRest_{Gtk::ORIENTATION_VERTICAL, 14};
  BibleSceneArt* menuArt_ = nullptr;
  Gtk::ScrolledWindow scene_;
  Gtk::Box sceneRest_{Gtk::ORIENTATION_VERTICAL, 14};
  BibleSceneArt* sceneArt_ = nullptr;
  std::string shownSceneId_;
  std::vector<Gtk::Widget*> barActions_;
  std::vector<Gtk::Widget*> bodyActions_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::bible
