#pragma once

// Vozozev on the seven-game page. A game starts on the compact 10 x 18 board, stepped by the
// page's main timer at the level's gravity interval. In the tablet arcade the first layout
// after a start replaces those rules by rules sized to the field, with timed growth on; that
// field is driven by a 50 ms growth timer that feeds active time to the rules and spends it on
// gravity steps. Swipes and taps on the board, the control buttons and the keys (arrows and
// WASD move, Up, W, R and X rotate, Space drops) play; "vozozev_best" is offered after every
// step, drop and growth step; a board that cannot take a new piece ends the game with
// "The letter board is full".

#include <diro/games/pages/game_controls.h>
#include <diro/games/pages/seven_game_section.h>
#include <diro/games/pages/vozozev_playfield.h>
#include <diro/games/vozozev_rules.h>
#include <diro/platform/periodic_timer.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/progressbar.h>

#include <memory>

namespace diro::ui {
class DecoratedBox;
}

namespace diro::games {

class VozozevBoard;

class VozozevSection : public SevenGameSection {
 public:
  static constexpr platform::Milliseconds kGrowthTick{50};
  static constexpr const char* kBoardFull = "The letter board is full";

  explicit VozozevSection(SevenGameHost& host);
  ~VozozevSection() override;

  void start(const SevenGameStart& start) override;
  void schedule() override;
  bool step() override;
  void stop() override { growth_.cancel(); }
  std::string summary() const override;
  Gtk::Widget& board() override { return compact_; }
  void refresh() override;
  bool handleKey(const GdkEventKey& event) override;
  bool schedulesAfterFirstFrame() const override { return true; }
  bool usesControlsFocus() const override { return true; }
  Gtk::Widget* arcadeField() override { return &field_; }
  std::string arcadeHighlight() const override { return rules_ ? rules_->lastWords() : std::string(); }

  const VozozevRules* rules() const { return rules_.get(); }
  // Active milliseconds not yet spent on gravity steps (the full-screen field).
  int gravityMs() const { return gravityMs_; }

 private:
  struct Pad;
  void act(VozozevAction action);
  void move(int dRow, int dColumn);
  void rotate();
  void drop();
  // After a step or a drop: the best score offered, the end of a full board.
  void settle();
  void growthTick(const platform::LifetimeTicket& ticket, std::int64_t ticks);
  // Sizes the field's rules from the board area once per game.
  void sizeField(int width, int height);
  std::unique_ptr<VozozevRules> makeRules(int columns, int rows, bool growth);
  void buildCompact();
  void buildField();

  SevenGameHost& host_;
  std::unique_ptr<VozozevRules> rules_;
  std::shared_ptr<const GameWords> shortWords_;
  const GameWords* shortWordsOf_ = nullptr;
  bool sized_ = false;
  int gravityMs_ = 0;
  std::int64_t seenTicks_ = 0;
  platform::PeriodicTimer growth_;

  // The compact layout.
  Gtk::Box compact_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label hint_;
  VozozevPlayfield* compactField_ = nullptr;
  VozozevBoard* compactBoard_ = nullptr;
  Gtk::Label words_;
  std::unique_ptr<Pad> compactPad_;

  // The full-screen field of the arcade.
  Gtk::Box field_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Overlay area_;
  VozozevPlayfield* fullField_ = nullptr;
  VozozevBoard* fullBoard_ = nullptr;
  ui::DecoratedBox* bonus_ = nullptr;
  Gtk::Label bonusText_;
  Gtk::ProgressBar levelBar_;
  Gtk::Label fieldHint_;
  std::unique_ptr<Pad> fieldPad_;
};

}  // namespace diro::games
