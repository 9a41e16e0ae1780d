#pragma once

// The seven games of the seven-game page, in their fixed index order. A member's name is the
// last segment of the shell's destination id ("games/memory"), and each game has a title and
// a help text that the page shows.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace diro::games {

enum class GameKind { memory, alphabet, weapons, vozozev, chess, caterpillar, vezov };

inline constexpr std::array<GameKind, 7> kGameKinds = {
    GameKind::memory, GameKind::alphabet, GameKind::weapons, GameKind::vozozev,
    GameKind::chess,  GameKind::caterpillar, GameKind::vezov};

// "memory", "alphabet", ...
std::string_view gameKindName(GameKind kind);
// The kind whose name is `name`, tried in index order; nothing for any other text.
std::optional<GameKind> gameKindNamed(std::string_view name);
// The kind of a destination id "games/<name>"; nothing when the id is not one of the seven.
std::optional<GameKind> gameKindOfDestination(std::string_view destination);

const std::string& gameKindTitle(GameKind kind);
const std::string& gameKindHelp(GameKind kind);

// Alphabet, Words and Weapons and Vozozev: they cannot start before the word list is loaded.
bool gameKindNeedsWords(GameKind kind);

}  // namespace diro::games
