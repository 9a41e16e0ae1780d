/*
 * Builds the section for a game kind, bound to the host passed in, and gives the caller ownership
 * of it through the common base type.
 */
#include <diro/games/pages/alphabet_section.h>
#include <diro/games/pages/caterpillar_section.h>
#include <diro/games/pages/chess_section.h>
#include <diro/games/pages/memory_section.h>
#include <diro/games/pages/vozozev_section.h>
#include <diro/games/pages/weapons_section.h>
#include <diro/games/pages/seven_game_section.h>
#include <diro/games/pages/vezov_section.h>

namespace diro::games {

std::unique_ptr<SevenGameSection> makeSevenGameSection(GameKind kind, SevenGameHost& host) {
  switch (kind) {
    case GameKind::memory: return std::make_unique<MemorySection>(host);
    case GameKind::alphabet: return std::make_unique<AlphabetSection>(host);
    case GameKind::chess: return std::make_unique<ChessSection>(host);
    case GameKind::vozozev: return std::make_unique<VozozevSection>(host);
    case GameKind::weapons: return std::make_unique<WeaponsSection>(host);
    case GameKind::vezov: return std::make_unique<VezovSection>(host);
    case GameKind::caterpillar: return std::make_unique<CaterpillarSection>(host);
  }
  // Reached only when the kind holds a value that no case names, so callers have to be ready for
  // null. A new kind needs its own case above.
  return nullptr;
}

}  // namespace diro::games
