#include <diro/sound/radio_audio_clock.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::sound {
namespace {

struct ClockCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<bool> advancedAfter;
};

TEST(RadioAudioClockTest, TheClockAdvancesOnlyWhenTheReportedPositionMovedATenthOfASecond) {
  const std::vector<ClockCase> cases = {
      {"a tenth is needed", {"  12.34 M-A:  0.000\r", "  12.43 M-A: 0.000\r", "  12.44 M-A: 0.000\r"},
       {false, false, true}},
      {"buffering repeats its value", {"   0.00 M-A: 0.000\r", "   0.00 M-A: 0.000\r   0.00 M-A: 0.000\r"},
       {false, false}},
      {"a line split across chunks", {"   1.00 M-A: 0.0\r   1", ".50 M-A: 0.0", "\n"}, {false, false, true}},
      {"a line ended by a new line", {"   1.00 M-A: x\n   1.20 M-A: x\n"}, {true}},
      {"other lines are no clock", {"Input #0, wav\n", "  1.00 A-V: 0\r", "  9.00 M-A: 0\r", "1 M-A:\r9.5 M-A:\r"},
       {false, false, false, true}},
      {"the unfinished line waits", {"   1.00 M-A: 0\r   2.00 M-A: 0"}, {false}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiroRadioAudioClock clock;
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      EXPECT_EQ(clock.addBytes(c.chunks[i]), c.advancedAfter[i]) << "after chunk " << i;
    }
  }
}

TEST(RadioAudioClockTest, ACharacterSplitAcrossChunksIsReadWholeAndBadBytesStartAfresh) {
  // "é" (C3 A9) split between two chunks, on the line that sets the baseline.
  DiroRadioAudioClock split;
  EXPECT_FALSE(split.addBytes("   1.00 M-A: \xC3"));
  EXPECT_FALSE(split.addBytes("\xA9\r"));
  EXPECT_TRUE(split.addBytes("   1.10 M-A: 0\r"));

  // Bytes that are no UTF-8 throw away the unfinished line, not the baseline.
  DiroRadioAudioClock bad;
  EXPECT_FALSE(bad.addBytes("   1.00 M-A: 0\r   5."));
  EXPECT_FALSE(bad.addBytes("\xFF\xFE"));
  EXPECT_FALSE(bad.addBytes("00 M-A: 0\r")) << "the half line before the bad bytes is gone";
  EXPECT_TRUE(bad.addBytes("   1.10 M-A: 0\r"));
}

TEST(RadioAudioClockTest, ALongTextWithoutALineEndKeepsOnlyItsEnd) {
  DiroRadioAudioClock clock;
  EXPECT_FALSE(clock.add("   1.00 M-A: 0\r"));
  // 10,000 characters without a line end, then the end of a clock line: only the last 4,096
  // are kept, so the line read is the one that ends the run.
  EXPECT_FALSE(clock.add(std::string(10000, 'x')));
  EXPECT_FALSE(clock.add("\r"));
  EXPECT_FALSE(clock.add(std::string(5000, ' ') + "   2.00"));
  EXPECT_TRUE(clock.add(" M-A: 0\r")) << "white space before the value is allowed";
  EXPECT_TRUE(clock.addBytes("\xFF")) << "once advanced, later bytes are not looked at";
}

}  // namespace
}  // namespace diro::sound
