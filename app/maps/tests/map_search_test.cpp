/*
 * Looks places up by name through a cache that also normalises the query text, then checks what
 * the cache drops when it is full.
 */
#include <diro/maps/map_search.h>

#include <gtest/gtest.h>

namespace diro::maps {
namespace {

TEST(MapSearch, NamesAreFoundByTheirNormalisedWordsTheEarlierPlaceFirst) {
  DiroMapsRuntimeCache cache;
  // Harbour View holds "Old Church St" only in its address, so finding it by church st would show
  // that addresses are read. Order matters: the earlier matching place wins.
  const DiroMapPlaceIndex index({{"Harbour View", "1 Old Church St", {21.3, -157.8}},
                                 {"Old Church St", "", {21.31, -157.81}},
                                 {"OLD CHURCH STATION", "", {21.32, -157.82}},
                                 {"Café Élan", "", {21.33, -157.83}}});
  struct Case {
    const char* query;
    std::optional<std::string> found;
  };
  // CAFÉ matches Café, so case is folded beyond the ASCII letters too.
  const Case cases[] = {
      {"  CHURCH   st ", "Old Church St"},
      {"church\t\nst", "Old Church St"},
      {"station", "OLD CHURCH STATION"},
      {"CAFÉ élan", "Café Élan"},
      {"main", std::nullopt},  // addresses are not searched
      {"church  station", "OLD CHURCH STATION"},
      {"church st x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const auto place = index.find(cache.normalizeQuery(c.query));
    EXPECT_EQ(place ? std::optional(place->name) : std::nullopt, c.found);
  }
}

TEST(MapSearch, TheQueryCacheKeepsTheSixtyFourMostRecentlyUsed) {
  DiroMapsRuntimeCache cache;
  // Fills the cache to its limit, with Query 0 the least recently used.
  for (int i = 0; i < 64; ++i) cache.normalizeQuery("Query " + std::to_string(i));
  EXPECT_EQ(cache.size(), 64u);
  // Using the oldest makes it the newest; the next one in then drops the second oldest.
  EXPECT_EQ(cache.normalizeQuery("Query 0"), "query 0");
  cache.normalizeQuery("Query 64");
  EXPECT_EQ(cache.size(), 64u);
  EXPECT_TRUE(cache.holds("Query 0"));
  EXPECT_FALSE(cache.holds("Query 1"));
  EXPECT_TRUE(cache.holds("Query 2"));
  EXPECT_TRUE(cache.holds("Query 64"));
}

}  // namespace
}  // namespace diro::maps
