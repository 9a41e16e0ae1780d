#pragma once

// How a game plugs into the seven-game page. The page owns what every game shares (the
// start, pause, resume and end cycle, the generation of pending work, the main timer, the
// score records, the word list, the page's layouts); a SevenGameSection owns one game's engine
// and board. The page makes each kind's section once, when it is created, and keeps it for its
// whole life, so what a game keeps across replays stays in its section.
//
// A section's continuations (delays, worker results, its own timers) take host.runTicket()
// when they start and check it after every wait: it stops holding when the page closes and at
// every stop (a pause, an end, a restart).

#include <diro/games/game_kind.h>
#include <diro/games/game_progress_store.h>
#include <diro/games/game_random.h>
#include <diro/games/game_word_list.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/timer.h>
#include <diro/ui/color.h>

#include <gdk/gdk.h>
#include <gtkmm/widget.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::games {

// A control of the page's control row or of the arcade bar.
struct SevenGameControl {
  std::string key;
  std::string label;
  // Empty: shown disabled.
  std::function<void()> onPressed;
};

// What a start asks for: a level for the games that have levels (Vezov), else none.
struct SevenGameStart {
  std::optional<int> level;
};

// What the page offers the game being played.
class SevenGameHost {
 public:
  virtual ~SevenGameHost() = default;

  virtual GameKind kind() const = 0;
  // The page itself, for the scopes above it and for frame callbacks.
  virtual Gtk::Widget& pageWidget() = 0;
  virtual platform::Clock& clock() = 0;
  virtual GameRandom& random() = 0;
  // The word list once loaded, else null.
  virtual std::shared_ptr<const GameWords> words() const = 0;

  virtual bool started() const = 0;
  virtual bool paused() const = 0;
  virtual bool over() const = 0;
  bool running() const { return started() && !paused() && !over(); }

  // Holds while the page is open and no stop has happened since it was taken.
  virtual platform::LifetimeTicket runTicket() const = 0;
  // Starts `task` under the page's run (see runTicket); it ends quietly when its ticket fails.
  virtual void spawn(platform::Task<void> task, std::string label) = 0;
  // Abandons every pending continuation of the run without stopping the game.
  virtual void abandonPendingWork() = 0;
  // Arms the page's one main timer for the next step of the running game (see step()).
  virtual void armStepTimer(platform::Milliseconds period) = 0;

  // Shows the page's state again (summary, message, controls, board).
  virtual void rebuild() = 0;
  // Ends the game with `message` (stops first); the caller rebuilds.
  virtual void end(const std::string& message) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void setMessage(std::string message) = 0;
  virtual void showInformation() = 0;
  // Gives the keyboard to the page's "game controls" (see SevenGameSection::handleKey).
  virtual void focusControls() = 0;

  // The page's copy of the score records.
  virtual const GameRecords& records() const = 0;
  std::int64_t record(const std::string& key) const {
    auto found = records().find(key);
    return found == records().end() ? 0 : found->second;
  }
  // Offers a best value: the page's copy rises at once, the store write runs on its own.
  virtual void save(const std::string& key, std::int64_t value) = 0;
  // Records one more alphabet win in the store and takes the stored records.
  virtual void win() = 0;
  virtual GameProgressStore& progress() = 0;

  // Presentation facts the boards are sized and coloured by.
  virtual bool tablet() const = 0;
  virtual bool awake() const = 0;
  virtual double textScale() const = 0;
  // The width the board may take on the standard page.
  virtual double boardWidth() const = 0;
};

class SevenGameSection {
 public:
  virtual ~SevenGameSection() = default;

  // Makes the engine of a new game; the page has stopped the last one and reset its flags.
  virtual void start(const SevenGameStart& start) = 0;
  // Arms the next step of the running game (called only while it runs): its own playback or
  // reply, or the page's main timer through host.armStepTimer().
  virtual void schedule() = 0;
  // One firing of the main timer while the game runs; returns whether the page rebuilds.
  virtual bool step() { return true; }
  // The page stopped the run (pause, end, restart or close): drop what waits.
  virtual void stop() {}
  // The game ended (after stop()).
  virtual void ended() {}
  // The status line of the running game.
  virtual std::string summary() const = 0;
  // The board on the standard page, owned by the section; refresh() shows the state again.
  virtual Gtk::Widget& board() = 0;
  virtual void refresh() = 0;
  // A key offered while the page's "game controls" have the keyboard; true when it was taken.
  virtual bool handleKey(const GdkEventKey&) { return false; }

  // The places the page keeps for some kinds; the defaults are those of the others.
  //
  // The first step waits for the first frame after a start (the fields that size themselves).
  virtual bool schedulesAfterFirstFrame() const { return false; }
  // The keyboard goes to the "game controls" after a start and a resume.
  virtual bool usesControlsFocus() const { return false; }
  // The Start control of the standard page as this game offers it (Vezov's level choice).
  virtual std::vector<SevenGameControl> startControls(SevenGameControl standard) { return {std::move(standard)}; }
  // Controls shown before the first start (Words and Weapons' mode).
  virtual std::vector<SevenGameControl> setupControls() { return {}; }
  // What Replay and Restart game of the arcade bar start.
  virtual SevenGameStart replayStart() const { return {}; }
  // The information dialog's title and its content (null: the help text).
  virtual std::string informationTitle() const { return {}; }
  virtual std::unique_ptr<Gtk::Widget> informationContent() { return nullptr; }
  // The full-screen field of the tablet arcade (owned by the section), null for none.
  virtual Gtk::Widget* arcadeField() { return nullptr; }
  // A highlighted line of the arcade bar (Vozozev's last words).
  virtual std::string arcadeHighlight() const { return {}; }
  // Controls of the arcade bar before "Restart game" (Vezov's game details).
  virtual std::vector<SevenGameControl> arcadeControls() { return {}; }
  // The page shown instead of the standard one while a game is started (Vezov), or null.
  virtual Gtk::Widget* fullPage() { return nullptr; }
  // The application left the foreground (the page pauses a running game itself).
  virtual void leftForeground() {}
};

// The section of `kind`, or null for a game that has not been built yet: the page then shows
// that game's help text and no board.
std::unique_ptr<SevenGameSection> makeSevenGameSection(GameKind kind, SevenGameHost& host);

// Which page a game is shown on.
enum class SevenGameLayout { standard, arcade, fullPage };
// The tablet arcade for a started Caterpillar, Vozozev or Vezov on a tablet (a presentation in
// scope, at least 760 wide); Vezov's own page once started at any other width; else standard.
SevenGameLayout chooseSevenGameLayout(GameKind kind, bool started, bool tablet);

}  // namespace diro::games
