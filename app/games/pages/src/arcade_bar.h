#pragma once

// The header bar of the tablet arcade: back, the game's icon tile, the title with the summary
// (and a highlighted line and the page's message, both announced as live regions), the game's
// own controls, "Restart game", the Pause / Resume / Replay button and "Information".

#include <diro/games/pages/seven_game_section.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/color.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace diro::ui {
class ColoredBox;
class DecoratedBox;
}  // namespace diro::ui

namespace diro::games::detail {

struct ArcadeBarState {
  enum class Action { pause, resume, replay };

  std::string title;
  std::string summary;
  std::string highlight;
  std::string message;
  std::vector<SevenGameControl> gameControls;
  Action action = Action::pause;
  std::function<void()> onAction;
  std::function<void()> restart;
  std::function<void()> information;
  std::function<void()> back;
  double textScale = 1;
  ui::Argb panel = 0, softAccent = 0, accent = 0, ink = 0, muted = 0;
};

class ArcadeBar : public Gtk::Box {
 public:
  // `iconName` is the game's icon in the tile.
  explicit ArcadeBar(const std::string& iconName);
  ~ArcadeBar() override;

  void update(ArcadeBarState state);

 private:
  ui::FinishedButton& iconButton(const char* key, const char* icon, const char* tooltip);

  ArcadeBarState state_;
  ui::ColoredBox* panel_ = nullptr;
  ui::DecoratedBox* tile_ = nullptr;
  Gtk::Image tileIcon_;
  Gtk::Label title_, summary_, highlight_, message_;
  Gtk::Box gameControls_{Gtk::ORIENTATION_HORIZONTAL, 4};
  std::map<std::string, std::pair<ui::FinishedButton*, Gtk::Label*>> gameButtons_;
  ui::FinishedButton* restart_ = nullptr;
  ui::FinishedButton action_{{}};
  Gtk::Label actionLabel_;
  Gtk::Image actionIcon_;
  ui::FinishedButton* information_ = nullptr;
  ui::FinishedButton* back_ = nullptr;
};

}  // namespace diro::games::detail
