#pragma once

// VezovBoard: the view of a Vezov game in progress. The square arena where Vezov and the
// spheres are painted (the still background and the world in two layers) and tapped, with the
// opening cue, Vezov's live response and the veil of a paused or ended game over it; around it
// the rank, chapter and status read-outs, the coach card of the first level and the result of
// a finished level. The phone form is a column; the tablet form (fill-viewport) gives the arena
// all the room above one line. The board only reads the game: taps, keys (Space and Enter
// deflect the nearest sphere, P pauses or resumes, F1 opens the information) and its buttons
// become calls of its callbacks. It follows the shell's appearance, reduce motion and high
// contrast.
//
//   VezovBoard board(false);
//   board.update({.rules = &rules, .field = &field, .controller = &controller, .running = true,
//                 .onTap = [&](VezovPoint p) { tap(p); }, ...});

#include <diro/games/pages/vezov_painters.h>
#include <diro/games/vezov_presentation.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/animation_controller.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/scheduling.h>

#include <gdk/gdk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::ui {
class ActionableBox;
class DecoratedBox;
}

namespace diro::games {
class GameButton;

namespace vezov {
class RankPill;
class StatusChip;
class TargetProgress;
class ResultCard;
class StillLayer;
class ActionLayer;
}  // namespace vezov

struct VezovBoardState {
  const VezovRules* rules = nullptr;
  const VezovField* field = nullptr;
  // The board listens to it and dismisses the greeting through it.
  VezovBoardController* controller = nullptr;
  // Started, not paused and not ended.
  bool running = false;
  bool paused = false;
  bool ended = false;
  // The stored best level score.
  int vezovBest = 0;
  // Level 1 with fewer than 3 deflections.
  bool showCoach = false;
  std::function<void(VezovPoint)> onTap;
  std::function<void()> onTogglePause;
  std::function<void()> onInformation;
  std::function<void()> onNextLevel;
};

class VezovBoard : public Gtk::Box {
 public:
  explicit VezovBoard(bool fillViewport, ui::FrameSource& frames = ui::frameClockSource());
  ~VezovBoard() override;

  // Shows the game as it is now; the board also follows the controller by itself.
  void update(VezovBoardState state);
  // A key while the page's game controls have the keyboard; true when the board took it.
  bool handleKey(const GdkEventKey& event);

  bool fillViewport() const { return fillViewport_; }
  // The end effect, 0 to 1 over 900 ms from the end of a game.
  double endEffectProgress() const;
  // How often the still background was painted into its picture.
  int stillPaints() const;
  // The arena's side in the phone form.
  int arenaSide() const { return arenaSide_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void build();
  void buildPhone();
  void buildTablet();
  Gtk::Widget& buildArena();
  void refresh();
  void refreshArena(bool awake, bool reduceMotion, bool highContrast);
  void refreshFocusFrame();
  void followEndEffect();
  void deflectNearest();
  bool onRelease(GdkEventButton* event);
  std::string dangerGuidance() const;
  int phoneArenaSide() const;
  void sizeArena();

  bool fillViewport_;
  ui::FrameSource& frames_;
  VezovBoardState state_;
  bool built_ = false;
  bool wasEnded_ = false;
  bool focused_ = false;
  int arenaSide_ = 0;

  // The column of the phone form.
  Gtk::Box* rankStack_ = nullptr;
  vezov::RankPill* rank_ = nullptr;
  Gtk::Label* chapter_ = nullptr;
  Gtk::Label* chapterProgress_ = nullptr;
  Gtk::FlowBox* chips_ = nullptr;
  vezov::StatusChip* levelChip_ = nullptr;
  vezov::StatusChip* livesChip_ = nullptr;
  vezov::StatusChip* scoreChip_ = nullptr;
  vezov::StatusChip* progressChip_ = nullptr;
  vezov::StatusChip* multiplierChip_ = nullptr;
  vezov::StatusChip* incomingChip_ = nullptr;
  vezov::TargetProgress* progress_ = nullptr;
  Gtk::Label* nextMultiplier_ = nullptr;
  Gtk::Label* bestCombo_ = nullptr;
  Gtk::Label* bestScore_ = nullptr;
  Gtk::Box* coachSlot_ = nullptr;
  std::string coachLook_;
  Gtk::Label* preview_ = nullptr;
  vezov::ResultCard* result_ = nullptr;
  // The line of the tablet form.
  Gtk::Label* tabletRank_ = nullptr;
  // Both forms.
  Gtk::Label* guidance_ = nullptr;
  GameButton* nextLevel_ = nullptr;

  // The arena.
  ui::DecoratedBox* focusFrame_ = nullptr;
  ui::ActionableBox* playfield_ = nullptr;
  Gtk::Overlay* arena_ = nullptr;
  vezov::StillLayer* still_ = nullptr;
  vezov::ActionLayer* action_ = nullptr;
  Gtk::Label* openingCue_ = nullptr;
  Gtk::Box* liveResponse_ = nullptr;
  ui::DecoratedBox* liveCard_ = nullptr;
  Gtk::Label* liveText_ = nullptr;
  Gtk::Button* dismiss_ = nullptr;
  ui::DecoratedBox* veil_ = nullptr;
  Gtk::Label* veilText_ = nullptr;

  std::optional<ui::AnimationController> endEffect_;
  ui::ScheduledStep endEffectStart_;
  ui::ScheduledStep resize_;
  platform::Subscription controllerChanges_;
  VezovBoardController* followed_ = nullptr;
  platform::Subscription motionSetting_;
  platform::Subscription contrastSetting_;
  platform::Subscription anchoring_;
  platform::Subscription media_;
  sigc::connection focusChanges_;
};

}  // namespace diro::games
