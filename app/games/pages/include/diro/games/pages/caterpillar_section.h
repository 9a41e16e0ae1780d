#pragma once

// The Caterpillar garden on the seven-game page. Each start makes new rules of the default
// 18 x 24 garden; in the tablet arcade the garden's first layout in a game replaces them by
// rules sized to it, at the quicker pace of the large garden. The page's main timer steps the
// rules at their interval; a meal offers "caterpillar_best" and places the next food, and a
// crash (or a garden without a free cell) ends the game with "Your butterfly is flying free"
// while the caterpillar turns into a butterfly and flies away. The pad, swipes over the garden
// and the keys (arrows and W A S D; a held key's repeats change nothing) steer.

#include <diro/games/caterpillar_rules.h>
#include <diro/games/pages/caterpillar_board.h>
#include <diro/games/pages/seven_game_section.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <memory>
#include <set>

namespace diro::games {

class CaterpillarSection : public SevenGameSection {
 public:
  static constexpr const char* kFlyingFree = "Your butterfly is flying free";
  static constexpr const char* kBestKey = "caterpillar_best";

  explicit CaterpillarSection(SevenGameHost& host, ui::FrameSource& frames = ui::frameClockSource());
  ~CaterpillarSection() override;

  void start(const SevenGameStart& start) override;
  void schedule() override;
  bool step() override;
  std::string summary() const override;
  Gtk::Widget& board() override;
  void refresh() override;
  bool handleKey(const GdkEventKey& event) override;
  bool schedulesAfterFirstFrame() const override { return true; }
  bool usesControlsFocus() const override { return true; }
  Gtk::Widget* arcadeField() override;

  const CaterpillarRules& rules() const { return *rules_; }
  CaterpillarRules& rulesForTesting() { return *rules_; }
  int meals() const { return meals_; }
  // Whether the garden was sized in this game, and for the large garden.
  bool sized() const { return sized_; }
  bool fullscreen() const { return fullscreen_; }
  CaterpillarDominionGarden& fullGarden();
  CaterpillarFlightAnimation& phoneGarden();

  // Steers the running game (the keyboard's requests are buffered).
  void turn(CaterpillarDirection direction, bool buffered = false);

 private:
  // Builds both forms the first time either is asked for: a page that shows the game's help
  // before a start shows neither.
  void build();
  void buildCompact();
  void buildField();
  // Fixes the garden at its first layout in a game: a full-screen one sized to its space.
  void sizeGarden(bool fullscreenForm, int width, int height);

  SevenGameHost& host_;
  ui::FrameSource& frames_;
  std::unique_ptr<CaterpillarRules> rules_;
  int meals_ = 0;
  bool sized_ = false;
  bool fullscreen_ = false;
  // Keys held down: a press of one of them again is the keyboard's repeat.
  std::set<guint16> heldKeys_;

  // The phone form.
  Gtk::Box compact_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label hint_;
  CaterpillarPlayfield* compactField_ = nullptr;
  Gtk::Stack compactPictures_;
  CaterpillarFlightAnimation* compactGarden_ = nullptr;
  CaterpillarDominionGarden* compactDominion_ = nullptr;
  CaterpillarDirectionPad* compactPad_ = nullptr;

  // The full-screen form of the arcade.
  Gtk::Box field_{Gtk::ORIENTATION_VERTICAL};
  CaterpillarPlayfield* fullField_ = nullptr;
  CaterpillarDominionGarden* fullGarden_ = nullptr;
  Gtk::Box* bar_ = nullptr;
  Gtk::Label gardenLabel_;
  Gtk::Label tapLabel_;
  Gtk::Label keysLabel_;
  CaterpillarDirectionPad* fieldPad_ = nullptr;
};

}  // namespace diro::games
