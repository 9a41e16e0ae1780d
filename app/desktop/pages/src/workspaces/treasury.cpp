/*
 * Builds the Treasury Games page from a fixed table of eight games, and the page behind each tile.
 * A tile's handler carries a pointer to its table entry, builds a TreasuryGamePage from it when
 * tapped and pushes that through openPage. The game page shows as plain text where the game would
 * launch, and its button writes a status sentence instead of opening something. The static table
 * is what the pages here have in common; each game page has a status line of its own.
 */
#include <diro/desktop/pages/throne_workspaces.h>

#include "workspace_blocks.h"

#include <diro/ui/column_parts.h>

namespace diro::desktop {
namespace {

using namespace workspaces;

constexpr const char* kGames = "applications-games-symbolic";

// The id must be unique, as keys and route names are made from it: quivern gives
// treasury-open-quivern, treasury-game-quivern, treasury-launch-quivern, treasury-status-quivern
// and the route treasury-quivern.
struct TreasuryGame {
  std::string id;
  std::string title;
  std::string tagline;
  std::string launchBoundary;
};

// Filled on the first call and constant afterwards, so the pointers kept by the tiles stay valid.
// Tiles appear in this order.
const std::vector<TreasuryGame>& treasuryGames() {
  static const std::vector<TreasuryGame> games = {
      {"brimolo", "Brimolo", "Bounce through bright worlds.", "External deep link: brimolo://play"},
      {"quivern", "Quivern", "Aim true, one arrow at a time.", "Hosted GameWebView route"},
      {"alphabet", "Alphabet", "Build words. Find rhythm.", "Native AlphaBetGame route"},
      {"words-weapons", "Words & Weapons", "Turn language into power", "Native WordArsenalScreen route"},
      {"splanvo", "Splanvo", "Paint the board before time runs out.", "Hosted SplanvoWebView route"},
      {"tovanti", "Tovanti", "Stack, balance and build upward.", "Hosted TovantiWebView route"},
      {"tessaluna", "Tessaluna", "Piece the moonlit mosaic together.", "Hosted TessalunaWebView route"},
      {"verelle", "Verelle", "Follow the garden's hidden paths.", "Hosted VerelleWebView route"},
  };
  return games;
}

// One game's launch boundary: what it would open, and a launch that says it opened nothing.
class TreasuryGamePage : public Gtk::Box {
 public:
  explicit TreasuryGamePage(const TreasuryGame& game)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), status_("treasury-status-" + game.id) {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->pack_start(*Gtk::make_managed<GraceCard>("ORIGINAL GAME", game.title, game.tagline), Gtk::PACK_SHRINK);
    // The column's spacing of 8 also applies on both sides of this gap, so the card and the first
    // row stand 8 + 6 + 8 = 22 apart.
    column->pack_start(ui::verticalGap(6), Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<DiagnosticRow>("Launch boundary", game.launchBoundary), Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<DiagnosticRow>("Rewards", "Original account authority only"),
                       Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<DiagnosticRow>("Native Vuduvavion", "No simulated completion"),
                       Gtk::PACK_SHRINK);
    // Captured by value below, since the press comes after the constructor has returned.
    const std::string sentence = game.title + " launch adapter is not connected. Nothing was opened.";
    column->pack_start(workspaceButton("OPEN GAME", "media-playback-start-symbolic", "treasury-launch-" + game.id,
                                       [this, sentence] { status_.set(sentence); }),
                       Gtk::PACK_SHRINK);
    column->pack_start(status_, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<WorkspaceScaffold>("treasury-game-" + game.id, game.title, "TREASURY GAMES", kGames,
                                                     std::move(column)),
               Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
  }

 private:
  StatusSlot status_;
};

}  // namespace

DiroLiteTreasury::DiroLiteTreasury() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // Without spacing here, the gaps are packed by hand: 14 under the card and 10 under each tile,
  // the last one included.
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*Gtk::make_managed<GraceCard>(
                         "TREASURY GAMES", "Choose an original game",
                         "All eight original library identities remain in order. Native Vuduvavion opens a clear "
                         "launch boundary and never claims a game, reward, or hosted page started when it did not."),
                     Gtk::PACK_SHRINK);
  column->pack_start(ui::verticalGap(14), Gtk::PACK_SHRINK);
  for (const TreasuryGame& game : treasuryGames()) {
    // Points into the static table, so it stays good after the loop and for later taps.
    const TreasuryGame* chosen = &game;
    column->pack_start(*Gtk::make_managed<DizododavTile>(
                           "treasury-open-" + game.id, game.title, game.tagline, kGames,
                           [this, chosen] {
                             openPage(*this, std::make_unique<TreasuryGamePage>(*chosen), "treasury-" + chosen->id);
                           }),
                       Gtk::PACK_SHRINK);
    column->pack_start(ui::verticalGap(10), Gtk::PACK_SHRINK);
  }
  pack_start(*Gtk::make_managed<WorkspaceScaffold>("treasury-screen", "Treasury Games", "DREAM CONSOLE", kGames,
                                                   std::move(column)),
             Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

}  // namespace diro::desktop
