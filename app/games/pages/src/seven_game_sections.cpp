#include <diro/games/pages/alphabet_section.h>
#include <diro/games/pages/memory_section.h>
#include <diro/games/pages/seven_game_section.h>

namespace diro::games {

std::unique_ptr<SevenGameSection> makeSevenGameSection(GameKind kind, SevenGameHost& host) {
  switch (kind) {
    case GameKind::memory: return std::make_unique<MemorySection>(host);
    case GameKind::alphabet: return std::make_unique<AlphabetSection>(host);
    // Words and Weapons, Vozozev, Royal Chess, Caterpillar and Vezov plug in here as their
    // sections are built; until then the page shows their help text and no board.
    case GameKind::weapons:
    case GameKind::vozozev:
    case GameKind::chess:
    case GameKind::caterpillar:
    case GameKind::vezov: return nullptr;
  }
  return nullptr;
}

}  // namespace diro::games
