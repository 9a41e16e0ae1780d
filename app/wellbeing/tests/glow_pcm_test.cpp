#include <diro/wellbeing/glow_pcm.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace diro::wellbeing {
namespace {

std::vector<std::uint8_t> samples(std::size_t count, std::int16_t even, std::int16_t odd) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t k = 0; k < count; ++k) {
    const auto value = static_cast<std::uint16_t>(k % 2 == 0 ? even : odd);
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  return bytes;
}

TEST(GlowPcm, BlocksOfAHundredMillisecondsGiveOneLevelEachAndTheRestWaits) {
  DiroGlowPcm pcm;
  const std::vector<std::uint8_t> loud = samples(1000, 32767, -32768);
  std::vector<double> levels = pcm.add(loud);  // 2000 bytes
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(pcm.buffered(), 400u);
  levels = pcm.add(samples(600, 32767, -32768));  // 1200 bytes complete the next block
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(pcm.buffered(), 0u);
  EXPECT_TRUE(pcm.add({}).empty());
}

TEST(GlowPcm, TheLevelRunsFromSilenceToFullScale) {
  struct Case {
    const char* what;
    std::int16_t even, odd;
    double level;
  };
  // rms 0.1 gives (0.1 - 0.012) x 4 = 0.352.
  for (const Case c : {Case{"silence", 0, 0, 0.0}, Case{"alternating full scale", 32767, -32768, 1.0},
                       Case{"below the floor", 393, -393, 0.0}, Case{"rms 0.1", 3277, -3277, 0.352}}) {
    DiroGlowPcm pcm;
    const std::vector<double> levels = pcm.add(samples(800, c.even, c.odd));
    ASSERT_EQ(levels.size(), 1u) << c.what;
    EXPECT_NEAR(levels[0], c.level, 1e-3) << c.what;
  }
}

TEST(GlowPcm, AFullBlockStartsTheNextOneEmpty) {
  DiroGlowPcm pcm;
  // A loud block whose last 400 bytes are followed by silence: the next level is silence's,
  // nothing of the loud block stays behind.
  ASSERT_EQ(pcm.add(samples(800, 32767, -32768)).size(), 1u);
  const std::vector<double> next = pcm.add(samples(800, 0, 0));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0], 0.0);
  // Many blocks in one chunk.
  EXPECT_EQ(pcm.add(samples(800 * 3 + 10, 0, 0)).size(), 3u);
  EXPECT_EQ(pcm.buffered(), 20u);
}

}  // namespace
}  // namespace diro::wellbeing
