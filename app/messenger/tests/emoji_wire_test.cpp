/*
 * Pins down the text that carries animated emoji: the prefix EMOJI: and then the frames, joined by
 * a bar. Encoding is strict and throws on a bad list, while decoding trims, drops blank pieces and
 * takes any number of the rest.
 */
#include <diro/messenger/emoji_wire.h>

#include <diro/platform/errors.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace diro::messenger {
namespace {

using ::testing::ElementsAre;

TEST(EmojiWire, EncodeTakesTwoToFiveFramesWrittenUntrimmed) {
  EXPECT_EQ(DiroEmojiWire::encode({"😀", "😃"}), "EMOJI:😀|😃");
  EXPECT_EQ(DiroEmojiWire::encode({" 🔥", "✨ ", "a", "b", "c"}), "EMOJI: 🔥|✨ |a|b|c");

  struct Refused {
    const char* name;
    std::vector<std::string> frames;
  };
  // Blank includes Unicode spaces such as the no-break space. A bar inside a frame is refused
  // because decoding would split that frame in two.
  const std::vector<Refused> refused = {
      {"no frame", {}},
      {"one frame", {"😀"}},
      {"six frames", {"1", "2", "3", "4", "5", "6"}},
      {"a blank frame", {"😀", " \t"}},
      {"an empty frame", {"", "😀"}},
      {"a frame of no-break spaces", {"😀", "\u00a0\u3000"}},
      {"a frame holding the bar", {"😀", "a|b"}},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    try {
      DiroEmojiWire::encode(c.frames);
      ADD_FAILURE() << "encoded";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Choose two to five emoji frames.");
    }
  }
}

TEST(EmojiWire, DecodeTrimsThePiecesAndIsLenient) {
  EXPECT_THAT(DiroEmojiWire::decode("EMOJI:😀| | \t😃 ").value(), ElementsAre("😀", "😃"));
  EXPECT_THAT(DiroEmojiWire::decode("EMOJI:😀").value(), ElementsAre("😀"));
  EXPECT_THAT(DiroEmojiWire::decode("EMOJI:1|2|3|4|5|6|7").value(),
              ElementsAre("1", "2", "3", "4", "5", "6", "7"));
  EXPECT_THAT(DiroEmojiWire::decode("EMOJI:|\u00a0x\u2028|").value(), ElementsAre("x"));
  // The round trip is not exact: encode keeps the blanks around a frame and decode removes them.
  EXPECT_EQ(DiroEmojiWire::decode(DiroEmojiWire::encode({" a", "b "})),
            std::vector<std::string>({"a", "b"}));

  // The prefix must stand at the very start and in capitals. With no piece left the result is no
  // value rather than an empty list, and the preview then returns the text as it is.
  for (const char* none : {"EMOJI:", "EMOJI: | |", "EMOJI:||", "emoji:😀|😃", "Emoji:😀",
                           " EMOJI:😀|😃", "hello", ""}) {
    SCOPED_TRACE(none);
    EXPECT_FALSE(DiroEmojiWire::decode(none));
  }
}

TEST(EmojiWire, PreviewShowsTheFirstFrameOrTheTextUnchanged) {
  EXPECT_EQ(DiroEmojiWire::preview("EMOJI: 😀 |😃"), "😀 Animated emoji");
  EXPECT_EQ(DiroEmojiWire::preview("EMOJI:"), "EMOJI:");
  EXPECT_EQ(DiroEmojiWire::preview("EMOJI: | "), "EMOJI: | ");
  EXPECT_EQ(DiroEmojiWire::preview("emoji:😀|😃"), "emoji:😀|😃");
  EXPECT_EQ(DiroEmojiWire::preview("See you at noon"), "See you at noon");
}

}  // namespace
}  // namespace diro::messenger
