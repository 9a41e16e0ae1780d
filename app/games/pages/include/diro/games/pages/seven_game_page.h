#pragma once

// SevenGamePage: one screen that holds any one of the seven small games, chosen by its kind
// (the shell opens it for "games/<kind>", the games catalog for a game of its list). The page
// owns what the games share: one random generator, the start, pause, resume and end cycle,
// the main timer, pausing when the application leaves the foreground, the score records and
// their store, the word list of the word games, the help texts and the information dialog,
// and the standard phone page, the tablet arcade and Vezov's own page. Each game plugs in as a
// SevenGameSection; a game that has not been built yet shows its help text and no board.

#include <diro/games/game_progress_store.h>
#include <diro/games/pages/game_controls.h>
#include <diro/games/pages/seven_game_section.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include <functional>
#include <map>
#include <memory>

namespace diro::dashboard {
class DiroAppBar;
class DiroDashResponsiveChrome;
}
namespace diro::ui {
class ColoredBox;
}

namespace diro::games {
namespace detail {
class ArcadeBar;
}

struct SevenGamePageDependencies {
  // The clock of every timer and delay of the page and its games.
  platform::Clock* clock = &platform::systemClock();
  // The score store; the process's own (GameProgressStore::defaultProgress) when null.
  GameProgressStore* progress = nullptr;
  // Makes the section of a kind; makeSevenGameSection when empty.
  std::function<std::unique_ptr<SevenGameSection>(GameKind, SevenGameHost&)> sections;
};

class SevenGamePage : public Gtk::Box, private SevenGameHost {
 public:
  using Dependencies = SevenGamePageDependencies;

  explicit SevenGamePage(GameKind kind, Dependencies dependencies = {});
  ~SevenGamePage() override;

  GameKind kind() const override { return kind_; }
  bool started() const override { return started_; }
  bool paused() const override { return paused_; }
  bool over() const override { return over_; }
  const std::string& message() const { return message_; }
  const GameRecords& records() const override { return records_; }
  SevenGameLayout layout() const { return layout_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  // SevenGameHost
  Gtk::Widget& pageWidget() override { return *this; }
  platform::Clock& clock() override { return clock_; }
  GameRandom& random() override { return random_; }
  std::shared_ptr<const GameWords> words() const override { return words_; }
  platform::LifetimeTicket runTicket() const override { return run_.ticket(); }
  void spawn(platform::Task<void> task, std::string label) override;
  void abandonPendingWork() override;
  void armStepTimer(platform::Milliseconds period) override;
  void rebuild() override;
  void end(const std::string& message) override;
  void pause() override;
  void resume() override;
  void setMessage(std::string message) override;
  void showInformation() override;
  void focusControls() override;
  void save(const std::string& key, std::int64_t value) override;
  void win() override;
  GameProgressStore& progress() override { return progress_; }
  bool tablet() const override;
  bool awake() const override;
  double textScale() const override;
  double boardWidth() const override;

  // The game cycle.
  void startGame(const SevenGameStart& start = {});
  void stop();
  void schedule();
  void stepTimerFired();
  void loadWords(bool retry);
  platform::Task<void> loadWordsTask(bool retry);
  platform::Task<void> readRecords();
  platform::Task<void> saveTask(std::string key, std::int64_t value);
  platform::Task<void> winTask();
  platform::Task<void> informationTask();
  void afterNextFrame(std::function<void()> step);
  void onLifecycle(ui::AppLifecycleState state);

  // Building and showing.
  void buildStandard();
  void refreshStandard();
  void refreshControls();
  Gtk::Widget* wideForm(Gtk::Container& slot);
  std::vector<SevenGameControl> controls();
  void showLayout(SevenGameLayout layout);
  void refreshArcade();
  void refreshAppBar();
  void followScopes();
  bool wordsMissing() const { return gameKindNeedsWords(kind_) && !words_; }

  GameKind kind_;
  platform::Clock& clock_;
  GameProgressStore& progress_;
  GameRandom random_;
  std::unique_ptr<SevenGameSection> section_;

  std::shared_ptr<const GameWords> words_;
  std::optional<std::string> wordsError_;
  GameRecords records_;
  bool started_ = false;
  bool paused_ = false;
  bool over_ = false;
  std::string message_;
  platform::TimerHandle timer_;
  SevenGameLayout layout_ = SevenGameLayout::standard;
  // The form and width the page was last shown for.
  bool tabletShown_ = false;
  double shownWidth_ = -1;

  // The widgets.
  std::unique_ptr<ui::ColoredBox> background_;
  Gtk::EventBox controlsFocus_;
  Gtk::Stack forms_;
  Gtk::Box standard_{Gtk::ORIENTATION_VERTICAL};
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  Gtk::Box* list_ = nullptr;
  Gtk::FlowBox* controlRow_ = nullptr;
  std::map<std::string, GameButton*> controlButtons_;
  std::map<const Gtk::Widget*, int> controlOrder_;
  Gtk::Label* help_ = nullptr;
  Gtk::Label* wordsStatus_ = nullptr;
  GameButton* retry_ = nullptr;
  Gtk::Box* playing_ = nullptr;
  Gtk::Label* summary_ = nullptr;
  Gtk::Label* pausedLine_ = nullptr;
  Gtk::Label* messageLine_ = nullptr;
  Gtk::Box* boardSlot_ = nullptr;
  Gtk::Box* appBarSlot_ = nullptr;
  detail::ArcadeBar* arcadeBar_ = nullptr;
  // Declared after the slot it stands in, so it leaves the slot before the slot goes.
  std::unique_ptr<dashboard::DiroAppBar> appBar_;
  std::string appBarLook_;
  Gtk::Box* arcade_ = nullptr;
  Gtk::Box* arcadeFieldSlot_ = nullptr;
  Gtk::Box* fullPageSlot_ = nullptr;

  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleSubscription_;
  platform::Subscription keys_;
  platform::Subscription presentation_;
  platform::Subscription appearance_;
  ui::ScheduledStep relayout_;
  platform::Subscription anchoring_;
  // The page's open life (store results, the word list) and its runs (every stop ends them).
  platform::Lifetime page_;
  platform::Lifetime run_;
};

}  // namespace diro::games
