/*
 * Checks how ForEachChunk cuts an audio fragment into pieces for its callback. The walk helper
 * records each piece's length and its offset in the fragment, which shows both the sizes and that
 * no bytes are skipped or repeated between pieces. The other cases cover a null fragment and a
 * listening flag cleared midway.
 */
#include "fragment_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using dictavox::ForEachChunk;

struct Walk {
  std::vector<std::size_t> lengths;
  std::vector<std::size_t> offsets;  // from the fragment's start
};

Walk walk(const std::string& fragment, std::size_t size, const std::atomic<bool>& listening) {
  Walk seen;
  ForEachChunk(fragment.data(), size, listening, [&](const char* bytes, std::size_t length) {
    seen.offsets.push_back(static_cast<std::size_t>(bytes - fragment.data()));
    seen.lengths.push_back(length);
  });
  return seen;
}

TEST(FragmentChunksTest, WalksWholeSamplesInChunksOfAtMost3200Bytes) {
  const struct {
    std::size_t size;
    std::vector<std::size_t> lengths;
  } cases[] = {
      {3200, {3200}},
      {6400, {3200, 3200}},
      {7000, {3200, 3200, 600}},
      {2, {2}},
      // An odd fragment leaves its last byte unprocessed.
      {3201, {3200}},
      {6401, {3200, 3200}},
      {3, {2}},
      {1, {}},
      {0, {}},
  };
  // Longer than the largest case, 6401 bytes, because the size is passed separately from the data.
  const std::string fragment(8000, '\x11');
  const std::atomic<bool> listening{true};
  for (const auto& c : cases) {
    const Walk seen = walk(fragment, c.size, listening);
    EXPECT_EQ(seen.lengths, c.lengths) << c.size;
    for (std::size_t i = 0; i < seen.offsets.size(); ++i) EXPECT_EQ(seen.offsets[i], i * 3200) << c.size;
  }
}

TEST(FragmentChunksTest, AHoleReadsAsSilence) {
  const std::atomic<bool> listening{true};
  std::vector<std::size_t> lengths;
  ForEachChunk(nullptr, 5000, listening, [&](const char* bytes, std::size_t length) {
    lengths.push_back(length);
    EXPECT_TRUE(std::all_of(bytes, bytes + length, [](char b) { return b == 0; }));
  });
  // 5000 bytes split as 3200 + 1800, and the callback gets readable zeros although the data
  // pointer is null.
  EXPECT_EQ(lengths, (std::vector<std::size_t>{3200, 1800}));
}

TEST(FragmentChunksTest, StopsAsSoonAsListeningEnds) {
  const std::string fragment(9600, '\x22');
  std::atomic<bool> listening{true};
  int chunks = 0;
  ForEachChunk(fragment.data(), fragment.size(), listening, [&](const char*, std::size_t) {
    ++chunks;
    listening = false;
  });
  // 9600 bytes would make three chunks; clearing the flag inside the first callback prevents the
  // other two.
  EXPECT_EQ(chunks, 1);
  // The flag is still false here, so it must be tested before the first chunk as well.
  EXPECT_TRUE(walk(fragment, fragment.size(), listening).lengths.empty());
}

}  // namespace
