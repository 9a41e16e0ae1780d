/*
 * Ties destination texts, enum values and the order of kGameKinds together, and checks some titles
 * and help and which kinds need words.
 */
#include <diro/games/game_kind.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

TEST(GameKindTest, DestinationsNameTheSevenKindsInIndexOrder) {
  const std::pair<const char*, GameKind> named[] = {
      {"games/memory", GameKind::memory},   {"games/alphabet", GameKind::alphabet},
      {"games/weapons", GameKind::weapons}, {"games/vozozev", GameKind::vozozev},
      {"games/chess", GameKind::chess},     {"games/caterpillar", GameKind::caterpillar},
      {"games/vezov", GameKind::vezov}};
  int index = 0;
  for (const auto& [destination, kind] : named) {
    SCOPED_TRACE(destination);
    // The enum value doubles as the index into kGameKinds, so reordering one without the other
    // fails here.
    EXPECT_EQ(static_cast<int>(kind), index);
    EXPECT_EQ(kGameKinds[static_cast<std::size_t>(index)], kind);
    EXPECT_EQ(gameKindOfDestination(destination), kind);
    ++index;
  }
  // The match is exact: other capitals, a trailing slash or a missing prefix give no kind at all.
  for (const char* other : {"games/", "games/Memory", "games/memory/", "memory", "game/memory", "games/zezozor"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(gameKindOfDestination(other), std::nullopt);
  }
}

TEST(GameKindTest, TitlesAndTheWordGames) {
  EXPECT_EQ(gameKindTitle(GameKind::weapons), "Words and Weapons");
  EXPECT_EQ(gameKindTitle(GameKind::chess), "Royal Chess");
  EXPECT_EQ(gameKindHelp(GameKind::memory),
            "Watch the five lights, then repeat their order. Each completed round adds one light.");
  // Running over kGameKinds means that a kind added there is expected to need no words until it is
  // named below.
  for (GameKind kind : kGameKinds) {
    const bool word = kind == GameKind::alphabet || kind == GameKind::weapons || kind == GameKind::vozozev;
    EXPECT_EQ(gameKindNeedsWords(kind), word) << gameKindName(kind);
  }
}

}  // namespace
}  // namespace diro::games
