/*
 * Holds the name, title and help text of each game in one table and looks them up by GameKind.
 * Names also work in reverse: a destination loses its prefix, and the rest is matched against the
 * names in turn.
 */
#include <diro/games/game_kind.h>

namespace diro::games {
namespace {

struct KindText {
  std::string_view name;
  std::string title;
  // Plain text, so figures quoted here, such as meal counts, have to be changed by hand along with
  // the rules.
  std::string help;
};

// Built on the first call and kept for the rest of the program, so the references handed out stay
// valid.
const std::array<KindText, 7>& kindTexts() {
  static const std::array<KindText, 7> texts = {{
      {"memory", "Memory",
       "Watch the five lights, then repeat their order. Each completed round adds one light."},
      {"alphabet", "Alphabet",
       "You are Alpha. Each side uses each A\u2013Z letter once. Place beside an existing letter; the "
       "first four-letter word wins."},
      {"weapons", "Words and Weapons",
       "Shatter words into pieces. Place them on the board to form dictionary words, then confirm. "
       "Hammer places across, Voidblade down, and Axe diagonally. Hold a letter to return it to your "
       "pool."},
      {"vozozev", "Vozozev",
       "Guide falling letter blocks. Complete rows or form short words across or down. Up, W, R or X "
       "rotates; Space drops. On the full-screen field, new shapes double every 30 seconds of active "
       "play. One word earns a triple-size bonus shape; multiple words earn quadruple size, capped to "
       "fit the field."},
      {"chess", "Royal Chess",
       "You are White, playing Black. Select a piece, then a highlighted legal square. Castling, en "
       "passant, and promotion use standard chess rules. Undo takes back your whole turn."},
      {"caterpillar", "Caterpillar",
       "Guide your Caterpillar to the glowing leaf. Grow wider at 10, 30, 60, 100, 150, 210, 280, 360 "
       "and 450 meals, up to ten boxes. Glass wings develop into a butterfly by stage five, and each "
       "stage moves a little quicker. Length growth levels off to leave room to steer; meals still "
       "count. Steer by the gold head. Reaching an edge or your body turns you into a butterfly: your "
       "tail fades, glass wings flap and you fly free. Wings are decorative; you cannot reverse "
       "direction."},
      {"vezov", "Vezov",
       "Vezov rests at the center while you, his Guardian, turn danger away. Protect him through 100 "
       "levels. Five consecutive deflections strengthen the Love shield."},
  }};
  return texts;
}

// The enum value is the index, without a range check, so the rows must stand in the order of
// GameKind.
const KindText& textOf(GameKind kind) { return kindTexts()[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view gameKindName(GameKind kind) { return textOf(kind).name; }

// The match is exact and case-sensitive; an unknown name gives nothing.
std::optional<GameKind> gameKindNamed(std::string_view name) {
  for (GameKind kind : kGameKinds) {
    if (gameKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

std::optional<GameKind> gameKindOfDestination(std::string_view destination) {
  constexpr std::string_view kPrefix = "games/";
  if (!destination.starts_with(kPrefix)) return std::nullopt;
  // "games/chess" leaves "chess", while "games/" or "games/chess/x" matches no name and gives
  // nothing.
  return gameKindNamed(destination.substr(kPrefix.size()));
}

const std::string& gameKindTitle(GameKind kind) { return textOf(kind).title; }
const std::string& gameKindHelp(GameKind kind) { return textOf(kind).help; }

// A kind not listed here counts as needing no words, so a new word game has to be added.
bool gameKindNeedsWords(GameKind kind) {
  return kind == GameKind::alphabet || kind == GameKind::weapons || kind == GameKind::vozozev;
}

}  // namespace diro::games
