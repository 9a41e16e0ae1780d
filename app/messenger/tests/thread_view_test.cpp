// What a thread lists and draws from its messages and the last bubble snapshot, the composer's
// line break, a prayer placed into the composer, the prayer list and its search, and the
// emoji the picker offers.

#include <diro/messenger/emoji_catalog.h>
#include <diro/messenger/emoji_wire.h>
#include <diro/messenger/prayer_share.h>
#include <diro/messenger/vesh_thread_view.h>
#include <diro/platform/json.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace diro::messenger {
namespace {

using ::testing::ElementsAre;

// Messages share one sender unless told otherwise and are mergeable by default, so a test only
// spells out what should stop a merge.
DiroSocialMessage text(const std::string& id, bool mergeable = true, const std::string& sender = "bob") {
  return DiroSocialMessage{.id = id, .text = "text of " + id, .senderName = sender, .senderId = sender,
                           .mergeable = mergeable};
}

std::vector<std::string> idsOf(const std::vector<VeshThreadItem>& items) {
  std::vector<std::string> ids;
  for (const VeshThreadItem& item : items) ids.push_back(item.message.id);
  return ids;
}

// The result is empty when the item has no parts, and that is how these tests recognise a message
// that is not drawn as a bubble.
std::vector<std::string> partIds(const VeshThreadItem& item) {
  std::vector<std::string> ids;
  for (const DiroSocialMessage& part : item.parts) ids.push_back(part.id);
  return ids;
}

// Builds a snapshot in which extraParts are known as bubble parts but are not among the listed
// messages. Since emplace keeps the first entry for an id, a listed message wins over an extra
// part with the same id.
DiroSocialBubbleSnapshot snapshotOf(std::vector<DiroSocialMessage> messages, const platform::Json& groups,
                                    std::vector<DiroSocialMessage> extraParts = {}) {
  DiroSocialBubbleSnapshot snapshot;
  snapshot.messages = messages;
  for (const DiroSocialMessage& m : messages) snapshot.parts.emplace(m.id, m);
  for (const DiroSocialMessage& m : extraParts) snapshot.parts.emplace(m.id, m);
  snapshot.layout = DiroChatBubbleLayout::fromFirestore(groups);
  return snapshot;
}

TEST(ThreadItems, AWholeBubbleIsDrawnAtItsRootAndItsMergedMessagesAreNotListed) {
  const auto messages = std::vector{text("a"), text("b"), text("c"), text("d")};
  // The group skips c, so the bubble is not a run of neighbours. It is drawn where a stands, b and
  // d leave the list, and c keeps its own place after it.
  const platform::Json groups = platform::Json::array({{{"root", "a"}, {"ids", {"a", "b", "d"}}}});
  const auto items = veshThreadItems(messages, snapshotOf(messages, groups));
  EXPECT_THAT(idsOf(items), ElementsAre("a", "c"));
  EXPECT_THAT(partIds(items[0]), ElementsAre("a", "b", "d"));
  EXPECT_THAT(partIds(items[1]), ElementsAre("c")) << "a lone mergeable message is its own part";
}

TEST(ThreadItems, ABubbleWithAPartNotLoadedOrNotMergeableListsEveryMessageOnItsOwn) {
  const platform::Json groups = platform::Json::array({{{"root", "a"}, {"ids", {"a", "b", "d"}}}});
  struct Case {
    const char* name;
    std::vector<DiroSocialMessage> messages;
  };
  // Both cases use the group a, b, d and break it at d, once by absence and once by the mergeable
  // flag. One unusable part is enough to give up the whole bubble, not just that part.
  const std::vector<Case> cases = {
      {"d missing from the parts", {text("a"), text("b")}},
      {"d loaded but not mergeable", {text("a"), text("b"), text("d", false)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto items = veshThreadItems(c.messages, snapshotOf(c.messages, groups));
    // Nothing is folded away: two messages give two items and three give three. The assertion
    // stops the case before items[0] is read from a list of the wrong size.
    ASSERT_EQ(items.size(), c.messages.size());
    EXPECT_TRUE(items[0].parts.empty()) << "the bubble cannot be drawn whole";
  }
}

TEST(ThreadItems, WithoutASnapshotEveryMessageIsListedAndPrayersAndEmojiHaveNoParts) {
  DiroSocialMessage prayer = text("p", false);
  prayer.isPrayer = true;
  DiroSocialMessage emoji = text("e", false);
  emoji.text = "EMOJI:🙂|😊";
  // With nullopt there is no layout to merge by, so three messages in give three items out, in the
  // same order.
  const auto items = veshThreadItems({text("a"), prayer, emoji}, std::nullopt);
  EXPECT_THAT(idsOf(items), ElementsAre("a", "p", "e"));
  EXPECT_TRUE(items[1].parts.empty());
  EXPECT_TRUE(items[2].parts.empty());
}

TEST(ThreadItems, ARootOlderThanTheLoadedMessagesComesFromTheSnapshotsParts) {
  // The loader lists a (older, hydrated) ahead of c; b only stands in a's bubble.
  const auto listed = std::vector{text("a"), text("c")};
  const platform::Json groups = platform::Json::array({{{"root", "a"}, {"ids", {"a", "b"}}}});
  // Passing b only as an extra part lets the bubble at a be completed without giving b a row of
  // its own.
  const auto items = veshThreadItems(listed, snapshotOf(listed, groups, {text("b")}));
  EXPECT_THAT(idsOf(items), ElementsAre("a", "c"));
  EXPECT_THAT(partIds(items[0]), ElementsAre("a", "b"));
}

// Selections are UTF-16 offsets; "é" and "😀" check that they are not bytes.
TEST(ComposerNewline, TheSelectionOrTheEndBecomesOneLineBreakWithTheCaretAfterIt) {
  using platform::TextEditingValue;
  using platform::TextSelection;
  struct Case {
    const char* name;
    TextEditingValue before;
    std::string text;
    int caret;
  };
  // For "abcd" with selection 1 to 3, "bc" goes, the break lands at offset 1 and the caret at 2;
  // the backwards selection must give the same. Offsets of -1 mean no selection, so the break goes
  // to the end and the caret to 5. In "é😀x" the é takes one UTF-16 unit and the emoji two, so 1 to
  // 3 covers exactly the emoji.
  const std::vector<Case> cases = {
      {"the middle two of four letters", {"abcd", {1, 3}, {}}, "a\nd", 2},
      {"a selection made backwards", {"abcd", {3, 1}, {}}, "a\nd", 2},
      {"no selection appends", {"abcd", {-1, -1}, {}}, "abcd\n", 5},
      {"a caret inserts", {"abcd", TextSelection::collapsed(2), {}}, "ab\ncd", 3},
      {"an empty text", {"", {-1, -1}, {}}, "\n", 1},
      {"after wide characters", {"é😀x", {1, 3}, {}}, "é\nx", 2},
      {"the composing range goes", {"abc", TextSelection::collapsed(3), {0, 3}}, "abc\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEditingValue after = veshInsertNewline(c.before);
    EXPECT_EQ(after.text, c.text);
    EXPECT_EQ(after.selection, TextSelection::collapsed(c.caret));
    // A composing range holds offsets into the old text, so it must not outlive the edit.
    EXPECT_FALSE(after.composing.isValid());
  }
}

TEST(PlacePrayer, AWordGetsABlankLineAndThePrayerTrimmedABlankComposerThePrayerAlone) {
  const std::string prayer = DiroPrayerShare::prayers()[0];
  // Dropping one byte equals trimming only because a stored prayer ends with a line break; the
  // passage test below checks that ending.
  const std::string trimmed = prayer.substr(0, prayer.size() - 1);
  EXPECT_EQ(veshPlacePrayer("Friend", prayer), "Friend\n\n" + trimmed);
  // A composer holding only blanks counts as empty, so its own line break must not end up in front
  // of the prayer.
  EXPECT_EQ(veshPlacePrayer(" \n", prayer), trimmed);
  EXPECT_EQ(veshPlacePrayer("", "  Amen. \n"), "Amen.");
}

TEST(PrayerShare, OneHundredFiftyFiveDistinctPassagesEachEndingWithALineBreak) {
  const auto& prayers = DiroPrayerShare::prayers();
  ASSERT_EQ(prayers.size(), static_cast<std::size_t>(DiroPrayerShare::kCount));
  // Searching backwards from position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(prayers[0].rfind("Come now, and let us reason together, saith the LORD", 0), 0u);
  // A set drops repeats, so equal sizes mean no passage occurs twice.
  std::set<std::string> distinct(prayers.begin(), prayers.end());
  EXPECT_EQ(distinct.size(), prayers.size());
  for (const std::string& prayer : prayers) {
    SCOPED_TRACE(prayer);
    EXPECT_EQ(prayer.back(), '\n');
    // Lengths are in bytes and include the closing line break.
    EXPECT_GE(prayer.size(), 35u);
    EXPECT_LE(prayer.size(), 620u);
  }
}

TEST(PrayerShare, SearchIgnoresCaseAndSurroundingBlanksAndKeepsTheOrder) {
  // The search returns positions in prayers(), not the texts, and an empty query matches the full
  // list.
  const std::vector<int> all = DiroPrayerShare::matching("");
  ASSERT_EQ(all.size(), 155u);
  EXPECT_EQ(DiroPrayerShare::matching("   "), all);
  const std::vector<int> peace = DiroPrayerShare::matching("peace");
  EXPECT_EQ(DiroPrayerShare::matching(" PEACE "), peace);
  ASSERT_FALSE(peace.empty());
  // Ascending positions are what keeping the order means here.
  EXPECT_TRUE(std::is_sorted(peace.begin(), peace.end()));
  for (int index : peace) {
    EXPECT_NE(platform::diroLowerCased(DiroPrayerShare::prayers()[static_cast<std::size_t>(index)]).find("peace"),
              std::string::npos);
  }
  // The query is already lower case, so this hit shows that the passage is lowered too, not only
  // the query.
  EXPECT_GT(std::count(peace.begin(), peace.end(), 80), 0) << "\"The Prince of Peace\" matches in lower case";
  EXPECT_TRUE(DiroPrayerShare::matching("zzqx").empty());
  EXPECT_THAT(DiroPrayerShare::matching("reason together"), ElementsAre(0));
}

TEST(EmojiCatalog, EveryPresetAndEveryPairOfFacesMakesAWireText) {
  const auto& presets = diroEmojiAnimations();
  ASSERT_EQ(presets.size(), 37u);
  EXPECT_EQ(presets.front().identifier, "happy_bounce");
  EXPECT_EQ(presets.back().identifier, "diamond");
  std::set<std::string> identifiers;
  for (const DiroEmojiAnimation& preset : presets) {
    SCOPED_TRACE(preset.identifier);
    identifiers.insert(preset.identifier);
    // The frames must come back from the wire text unchanged, in number, order and content.
    EXPECT_EQ(DiroEmojiWire::decode(DiroEmojiWire::encode(preset.frames)), preset.frames);
  }
  EXPECT_EQ(identifiers.size(), presets.size());
  const auto& faces = diroEmojiFaces();
  ASSERT_EQ(faces.size(), 87u);
  // This face is four code points held in one string. Splitting it up would change the count of 87
  // and shift the entries after it.
  EXPECT_EQ(faces[32], "\U0001F642\u200D\u2195\uFE0F") << "the joined sequences count as one face each";
  EXPECT_EQ(faces[86], "🫨");
  EXPECT_EQ(std::set<std::string>(faces.begin(), faces.end()).size(), faces.size());
}

}  // namespace
}  // namespace diro::messenger
