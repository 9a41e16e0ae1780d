#pragma once

// DiroLiteThreeGames: the games page of the temple suite. It shows the released games as tiles
// (a list on a phone, a grid of at most three columns on a tablet, its tiles as tall as the text
// scale needs) and opens the chosen one above itself through the nearest navigator, which inside
// a tab of the shell opens it as a new tab: each game of the seven-game page by its kind,
// Zezozor's shell page (with the auth controller, which may be absent) and the Raruro Zovid
// story page.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/games/game_kind.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/list_model.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroAppBar;
}
namespace diro::ui {
class ColoredBox;
class ListView;
}

namespace diro::games {

struct GameCatalogEntry {
  std::string title;
  std::string description;
  // An icon of the icon theme.
  std::string icon;
  // The seven-game page's kind; none for the two pages of their own (Zezozor, the story game).
  std::optional<GameKind> kind;
  // The last part of the tile's key: "games-catalog-<slug>".
  std::string slug;
  bool operator==(const GameCatalogEntry&) const = default;
};

// The released games, in the order they are shown.
const std::vector<GameCatalogEntry>& releasedGameCatalog();

// The tablet grid for an available width at text scale `textScale`: 1 to 3 columns of at least
// 360 x scale points, each tile 160 + 170 x scale points tall.
struct GameCatalogGrid {
  int columns;
  int tileHeight;
  bool operator==(const GameCatalogGrid&) const = default;
  static GameCatalogGrid forWidth(double width, double textScale);
};

class DiroLiteThreeGames : public Gtk::Box {
 public:
  explicit DiroLiteThreeGames(std::shared_ptr<accounts::DiroAuthController> authController);
  ~DiroLiteThreeGames() override;

  // Whether the tablet grid is shown.
  bool tabletForm() const { return tablet_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void rebuild();
  void open(const GameCatalogEntry& entry);
  std::unique_ptr<Gtk::Widget> phoneTile(const GameCatalogEntry& entry);
  std::unique_ptr<Gtk::Widget> tabletTile(const GameCatalogEntry& entry);
  std::unique_ptr<Gtk::Widget> tabletHeader();
  std::unique_ptr<Gtk::Widget> phoneHeader();

  std::shared_ptr<accounts::DiroAuthController> authController_;
  ui::VectorListModel<GameCatalogEntry> entries_{[](const GameCatalogEntry& entry) { return "games-catalog-" + entry.slug; }};
  std::unique_ptr<ui::ColoredBox> background_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box* barSlot_ = nullptr;
  Gtk::Box* bodySlot_ = nullptr;
  std::unique_ptr<dashboard::DiroAppBar> bar_;
  std::unique_ptr<Gtk::Widget> body_;
  // What the page was last built for.
  bool tablet_ = false;
  double textScale_ = 0;
  double barWidth_ = -1;
  std::string look_;
  bool built_ = false;
  ui::ScheduledStep relayout_;
  platform::Subscription anchoring_;
  platform::Subscription presentation_;
  platform::Subscription textSize_;
  platform::Subscription appearance_;
};

}  // namespace diro::games
