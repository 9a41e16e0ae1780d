#pragma once

// Vezov on the seven-game page: the page's rules (kept for the page's whole life, so a replay
// keeps its level), the field of the current start, the presentation controller and the page
// handlers: starting a level, the 33 ms tick that steps the world by 1/30 s, taps with their
// scoring, the "vezov_best" and "vezov_level" records, pause, the next level and replay, the
// full-screen page shown while a game is started, the tablet field, and the game details
// dialog, which pauses a running game and resumes it when it closes.

#include <diro/games/pages/seven_game_section.h>
#include <diro/games/pages/vezov_board.h>
#include <diro/games/vezov_presentation.h>
#include <diro/games/vezov_rules.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/frame_source.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

namespace diro::ui {
class ColoredBox;
}

namespace diro::games {
class GameButton;

class VezovSection : public SevenGameSection {
 public:
  static constexpr platform::Milliseconds kTick{33};
  static constexpr double kStep = 1.0 / 30;

  explicit VezovSection(SevenGameHost& host, ui::FrameSource& frames = ui::frameClockSource());
  ~VezovSection() override;

  void start(const SevenGameStart& start) override;
  void schedule() override { host_.armStepTimer(kTick); }
  bool step() override;
  std::string summary() const override;
  Gtk::Widget& board() override { return unused_; }
  void refresh() override;
  bool handleKey(const GdkEventKey& event) override;
  bool usesControlsFocus() const override { return true; }
  std::vector<SevenGameControl> startControls(SevenGameControl standard) override;
  SevenGameStart replayStart() const override { return {rules_.level}; }
  std::string informationTitle() const override { return "About Vezov"; }
  std::unique_ptr<Gtk::Widget> informationContent() override;
  Gtk::Widget* arcadeField() override;
  std::vector<SevenGameControl> arcadeControls() override;
  Gtk::Widget* fullPage() override;
  void leftForeground() override { resumeAfterDetails_ = false; }

  // The page's handlers, as the board and the controls call them.
  void tap(VezovPoint point);
  void togglePause();
  void nextLevel();
  void showDetails();
  // "vezov_level" of the records, 1 when absent, clamped to 1..100.
  int savedLevel() const;

  const VezovRules& rules() const { return rules_; }
  const VezovField* field() const { return field_.get(); }
  const VezovBoardController& controller() const { return controller_; }
  bool detailsOpen() const { return detailsOpen_; }

 private:
  platform::Task<void> unlock(int level);
  platform::Task<void> details();
  VezovBoardState boardState();
  void buildFullPage();
  void refreshFullPage();

  SevenGameHost& host_;
  ui::FrameSource& frames_;
  VezovRules rules_;
  std::unique_ptr<VezovField> field_;
  VezovBoardController controller_;
  bool detailsOpen_ = false;
  bool resumeAfterDetails_ = false;

  Gtk::Box unused_;
  std::unique_ptr<Gtk::Box> fullPage_;
  ui::ColoredBox* fullBackground_ = nullptr;
  ui::ColoredBox* topBar_ = nullptr;
  Gtk::Label* fullSummary_ = nullptr;
  Gtk::Button* fullAction_ = nullptr;
  Gtk::Label* fullActionLabel_ = nullptr;
  Gtk::Image* fullActionIcon_ = nullptr;
  std::vector<Gtk::Widget*> barButtons_;
  Gtk::Label* fullMessage_ = nullptr;
  VezovBoard* phoneBoard_ = nullptr;
  std::unique_ptr<VezovBoard> tabletBoard_;
  // The page's life, for what outlives a run (the level write, the details dialog).
  platform::Lifetime life_;
};

}  // namespace diro::games
