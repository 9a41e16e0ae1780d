/*
 * Pins down how chat bubble layouts are parsed, stored, merged and queried. Small builders make
 * group JSON and id lists, and failures are compared by their exact message. The parse and merge
 * tests cover the size limits and the order of groups. The query tests share one group, a with b
 * and d, and vary which of its parts are present, since a bubble is shown merged only when all of
 * them are.
 */
#include <diro/messenger/chat_bubble_layout.h>
#include <diro/messenger/social_records.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace diro::messenger {
namespace {

using platform::Json;
using platform::OrderedJson;
using ::testing::ElementsAre;

// Tests compare these texts in full, so a reworded message in the layout code has to be changed
// here too.
constexpr const char* kMetadata = "Invalid shared bubble metadata";
constexpr const char* kGroup = "Invalid shared bubble group";
constexpr const char* kId = "Invalid original message ID";
constexpr const char* kRootFirst = "Destination must be the first block";
constexpr const char* kTwoGroups = "Original message belongs to two groups";
constexpr const char* kBudget = "Shared bubble metadata exceeds its budget";

Json group(const std::string& root, const std::vector<std::string>& ids) {
  return Json{{"root", root}, {"ids", ids}};
}

// Numbering starts at 0: prefix "m" and count 3 give m0, m1 and m2.
std::vector<std::string> idsOf(const std::string& prefix, int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back(prefix + std::to_string(i));
  return ids;
}

// `count` groups of `size` ids each, every id distinct.
Json groups(int count, int size) {
  Json list = Json::array();
  for (int g = 0; g < count; ++g) {
    // The dash keeps ids of different groups apart: without it, group 1 with id 11 and group 11
    // with id 1 would both be "g111".
    std::vector<std::string> ids = idsOf("g" + std::to_string(g) + "-", size);
    list.push_back(group(ids.front(), ids));
  }
  return list;
}

// Returns the message of the FormatError, or "" when parsing succeeds, which matches the
// convention of ParseCase::failure. Other exception types pass through and fail the test.
std::string parseFailure(const Json& value) {
  try {
    DiroChatBubbleLayout::fromFirestore(value);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

struct ParseCase {
  const char* name;
  Json value;
  const char* failure;  // "" when the value parses
  // Compared only when the value parses; failing cases carry 0.
  std::size_t groups;
};

TEST(ChatBubbleLayoutParse, EdgeCasesGiveTheirLayoutOrTheirExactMessage) {
  const std::string id128(128, 'a');
  const std::string id129(129, 'a');
  std::vector<std::string> sixtyFive = idsOf("m", 65);
  // Limits are tested on both sides: 64 ids in a group, 128 groups and 512 ids overall. 8 groups
  // of 64 make exactly 512, and 9 make 576. 129 groups of 2 hold just 258 ids, so that case fails
  // on the group count and not on the budget. An overlong root reports the group error, while
  // other bad ids report the id error.
  const std::vector<ParseCase> cases = {
      {"no value", Json(nullptr), "", 0},
      {"an empty list", Json::array(), "", 0},
      {"an empty map", Json::object(), "", 0},
      {"a map of root to ids", Json{{"a", {"a", "b"}}}, "", 1},
      {"a text", Json("a"), kMetadata, 0},
      {"a number", Json(5), kMetadata, 0},
      {"a list element that is not a map", Json::array({"a"}), kMetadata, 0},
      {"a third key", Json::array({Json{{"root", "a"}, {"ids", {"a", "b"}}, {"at", 1}}}),
       kMetadata, 0},
      {"a map without ids", Json::array({Json{{"root", "a"}, {"id", {"a", "b"}}}}), kMetadata, 0},
      {"a group of one", Json::array({group("a", {"a"})}), kRootFirst, 0},
      {"another first id", Json::array({group("a", {"b", "a"})}), kRootFirst, 0},
      {"ids that are not a list", Json::array({Json{{"root", "a"}, {"ids", "a"}}}), kGroup, 0},
      {"a root that is not a text", Json::array({Json{{"root", 1}, {"ids", {"a", "b"}}}}), kGroup, 0},
      {"a repeated root", Json::array({group("a", {"a", "b"}), group("a", {"a", "c"})}), kGroup, 0},
      {"an id in two groups", Json::array({group("a", {"a", "b"}), group("c", {"c", "b"})}),
       kTwoGroups, 0},
      {"a root inside another group", Json::array({group("a", {"a", "c"}), group("c", {"c", "d"})}),
       kTwoGroups, 0},
      {"an id twice in one group", Json::array({group("a", {"a", "b", "b"})}), kTwoGroups, 0},
      {"65 ids in a group", Json::array({group(sixtyFive.front(), sixtyFive)}), kGroup, 0},
      {"64 ids in a group", Json::array({group("m0", idsOf("m", 64))}), "", 1},
      {"128 groups", groups(128, 2), "", 128},
      {"a 129th group", groups(129, 2), kGroup, 0},
      {"512 ids", groups(8, 64), "", 8},
      {"576 ids", groups(9, 64), kBudget, 0},
      {"an id of 128 characters", Json::array({group("a", {"a", id128})}), "", 1},
      {"an id of 129 characters", Json::array({group("a", {"a", id129})}), kId, 0},
      {"a root of 129 characters", Json::array({group(id129, {id129, "b"})}), kGroup, 0},
      {"an id starting with a dot", Json::array({group("a", {"a", ".b"})}), kId, 0},
      {"an id that is not a text", Json::array({Json{{"root", "a"}, {"ids", {"a", 7}}}}), kId, 0},
      {"an id with a slash", Json::array({group("a", {"a", "b/c"})}), kId, 0},
  };
  for (const ParseCase& c : cases) {
    // Names the failing case in the output, since all cases share the same assertions.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseFailure(c.value), c.failure);
    if (std::string(c.failure).empty()) {
      DiroChatBubbleLayout layout = DiroChatBubbleLayout::fromFirestore(c.value);
      EXPECT_EQ(layout.groups().size(), c.groups);
      // The stored form of a parsed value parses back to the same layout.
      EXPECT_EQ(DiroChatBubbleLayout::fromFirestore(layout.toFirestore()), layout);
    }
  }
}

TEST(ChatBubbleLayoutParse, StoredFormIsOneRootAndIdsMapPerGroupInOrder) {
  EXPECT_EQ(DiroChatBubbleLayout::empty().toFirestore(), Json::array());
  EXPECT_EQ(DiroChatBubbleLayout::fromFirestore(Json(nullptr)).toFirestore(), Json::array());

  // A stored map keeps its order when it comes ordered.
  OrderedJson stored = OrderedJson::object();
  stored["z"] = {"z", "y"};
  stored["a"] = {"a", "b", "d"};
  DiroChatBubbleLayout layout = DiroChatBubbleLayout::fromFirestore(stored);
  EXPECT_EQ(layout.toFirestore(),
            Json::array({group("z", {"z", "y"}), group("a", {"a", "b", "d"})}));
  // Absorbed means listed in a group without being its root: b and y are, the root a and the
  // unknown q are not.
  EXPECT_TRUE(layout.isAbsorbed("b"));
  EXPECT_TRUE(layout.isAbsorbed("y"));
  EXPECT_FALSE(layout.isAbsorbed("a"));
  EXPECT_FALSE(layout.isAbsorbed("q"));
}

TEST(ChatBubbleLayoutValidId, FollowsTheIdentifierRule) {
  EXPECT_TRUE(DiroChatBubbleLayout::validId("a"));
  EXPECT_TRUE(DiroChatBubbleLayout::validId("_x.y-Z9"));
  // A dash or an underscore may come first; a leading dot may not, though dots are fine further
  // in.
  EXPECT_TRUE(DiroChatBubbleLayout::validId("-a"));
  EXPECT_TRUE(DiroChatBubbleLayout::validId(std::string(128, 'b')));
  EXPECT_FALSE(DiroChatBubbleLayout::validId(std::string(129, 'b')));
  EXPECT_FALSE(DiroChatBubbleLayout::validId(""));
  EXPECT_FALSE(DiroChatBubbleLayout::validId("."));
  EXPECT_FALSE(DiroChatBubbleLayout::validId(".."));
  EXPECT_FALSE(DiroChatBubbleLayout::validId(".a"));
  EXPECT_FALSE(DiroChatBubbleLayout::validId("a b"));
  // A letter outside ASCII is refused.
  EXPECT_FALSE(DiroChatBubbleLayout::validId("é"));
}

// A refused merge becomes an empty list, so a comparison fails with readable output instead of
// dereferencing an empty optional.
std::vector<DiroChatBubbleLayout::Group> groupsOf(const std::optional<DiroChatBubbleLayout>& layout) {
  return layout ? layout->groups() : std::vector<DiroChatBubbleLayout::Group>{};
}

TEST(ChatBubbleLayoutMerge, ComposesAndRefusesAbsorbedIds) {
  DiroChatBubbleLayout empty = DiroChatBubbleLayout::empty();
  // Merging a message into itself is refused with an empty optional, not an exception.
  EXPECT_FALSE(empty.merge("a", "a"));

  // The arguments are source, then destination: b joins a, and the destination a becomes the root.
  std::optional<DiroChatBubbleLayout> ba = empty.merge("b", "a");
  ASSERT_TRUE(ba);
  EXPECT_THAT(groupsOf(ba), ElementsAre(DiroChatBubbleLayout::Group{"a", {"a", "b"}}));

  // A source that is itself a root brings its whole group along in order: c, then a and b.
  std::optional<DiroChatBubbleLayout> ac = ba->merge("a", "c");
  ASSERT_TRUE(ac);
  EXPECT_THAT(groupsOf(ac), ElementsAre(DiroChatBubbleLayout::Group{"c", {"c", "a", "b"}}));

  // An absorbed id can be neither source nor destination, so b is refused in both places, and so
  // is a once c has taken it in.
  EXPECT_FALSE(ba->merge("b", "z"));
  EXPECT_FALSE(ba->merge("c", "b"));
  EXPECT_FALSE(ac->merge("a", "z"));
  // The layout merged from stays as it was.
  EXPECT_THAT(groupsOf(ba), ElementsAre(DiroChatBubbleLayout::Group{"a", {"a", "b"}}));
}

TEST(ChatBubbleLayoutMerge, TheDestinationGroupKeepsItsPlaceAndANewOneComesLast) {
  DiroChatBubbleLayout layout = DiroChatBubbleLayout::fromFirestore(
      Json::array({group("x", {"x", "y"}), group("a", {"a", "b"}), group("p", {"p", "q"})}));
  // The ids of p go to the end of x's group, p's own group disappears, and x stays first.
  std::optional<DiroChatBubbleLayout> intoX = layout.merge("p", "x");
  EXPECT_THAT(groupsOf(intoX), ElementsAre(DiroChatBubbleLayout::Group{"x", {"x", "y", "p", "q"}},
                                           DiroChatBubbleLayout::Group{"a", {"a", "b"}}));
  // n had no group, so its new one is added after the remaining groups instead of taking the place
  // x had.
  std::optional<DiroChatBubbleLayout> intoNew = layout.merge("x", "n");
  EXPECT_THAT(groupsOf(intoNew), ElementsAre(DiroChatBubbleLayout::Group{"a", {"a", "b"}},
                                             DiroChatBubbleLayout::Group{"p", {"p", "q"}},
                                             DiroChatBubbleLayout::Group{"n", {"n", "x", "y"}}));
}

TEST(ChatBubbleLayoutMerge, InvalidIdsAndResultsOutsideTheLimitsFail) {
  DiroChatBubbleLayout layout = DiroChatBubbleLayout::empty();
  auto failure = [](const DiroChatBubbleLayout& from, const std::string& source,
                    const std::string& destination) -> std::string {
    try {
      from.merge(source, destination);
    } catch (const FormatError& error) {
      return error.what();
    }
    return "";
  };
  EXPECT_EQ(failure(layout, ".a", "b"), kId);
  EXPECT_EQ(failure(layout, "a", "b c"), kId);
  // Equal but invalid ids throw instead of giving the empty result of a self merge, so validity
  // has to be checked before equality.
  EXPECT_EQ(failure(layout, ".a", ".a"), kId);

  DiroChatBubbleLayout full = DiroChatBubbleLayout::fromFirestore(groups(1, 64));
  // The group already has 64 ids, so one more would make 65.
  EXPECT_EQ(failure(full, "new", "g0-0"), kGroup);
  DiroChatBubbleLayout budget = DiroChatBubbleLayout::fromFirestore(groups(8, 64));
  // Two new ids on top of 8 times 64 make 514, over the budget of 512, although the new group
  // itself is small.
  EXPECT_EQ(failure(budget, "p", "q"), kBudget);
}

// The parts a loader or thread holds: id -> part, hydrated when the entry's id is the key.
using Parts = std::unordered_map<std::string, DiroChatBubblePart>;

Parts partsFor(const std::vector<std::string>& ids) {
  Parts parts;
  // Each entry carries the id it is stored under, which makes it count as hydrated.
  for (const std::string& id : ids) parts[id] = DiroChatBubblePart{id};
  return parts;
}

class ChatBubbleLayoutQueries : public ::testing::Test {
 protected:
  // b and then d were dropped on a.
  DiroChatBubbleLayout layout =
      DiroChatBubbleLayout::fromFirestore(Json::array({group("a", {"a", "b", "d"})}));
};

TEST_F(ChatBubbleLayoutQueries, AWholeBubbleIsListedUnderItsRoot) {
  Parts parts = partsFor({"a", "b", "d", "e"});
  // The missing root is appended once, after the given ids, even though both b and d point to it.
  EXPECT_THAT(layout.includeHydratedRoots({"b", "d"}, parts), ElementsAre("b", "d", "a"));
  EXPECT_THAT(layout.includeHydratedRoots({"e"}, parts), ElementsAre("e"));
  // A root already among the ids is not added again.
  EXPECT_THAT(layout.includeHydratedRoots({"a", "b"}, parts), ElementsAre("a", "b"));
  EXPECT_THAT(layout.visibleIds({"a", "b", "d", "e"}, parts), ElementsAre("a", "e"));
  // Only absorbed ids are dropped: the repeated e stays twice and the order is kept.
  EXPECT_THAT(layout.visibleIds({"e", "e", "a", "d"}, parts), ElementsAre("e", "e", "a"));
  // Without its root among the ids, nothing is hidden.
  EXPECT_THAT(layout.visibleIds({"b", "d"}, parts), ElementsAre("b", "d"));

  std::optional<std::vector<DiroChatBubblePart>> bubble = layout.partsFor("a", parts);
  ASSERT_TRUE(bubble);
  EXPECT_THAT(*bubble, ElementsAre(DiroChatBubblePart{"a"}, DiroChatBubblePart{"b"},
                                   DiroChatBubblePart{"d"}));
  // A message outside any group forms a bubble of its own, while an id without a part, such as f
  // below, gives no bubble.
  EXPECT_THAT(layout.partsFor("e", parts).value_or(std::vector<DiroChatBubblePart>{}),
              ElementsAre(DiroChatBubblePart{"e"}));
  EXPECT_FALSE(layout.partsFor("f", parts));
}

TEST_F(ChatBubbleLayoutQueries, AMissingPartListsEveryMessageOnItsOwn) {
  Parts missingD = partsFor({"a", "b"});
  Parts wrongD = partsFor({"a", "b"});
  wrongD["d"] = DiroChatBubblePart{"x"};  // an entry made for another message
  Parts missingRoot = partsFor({"b", "d"});
  // An absent part, a part with the wrong id and an absent root must behave alike: nothing is
  // added or hidden, and no bubble is given.
  for (const Parts* parts : {&missingD, &wrongD, &missingRoot}) {
    EXPECT_THAT(layout.includeHydratedRoots({"b", "d"}, *parts), ElementsAre("b", "d"));
    EXPECT_THAT(layout.visibleIds({"a", "b", "d"}, *parts), ElementsAre("a", "b", "d"));
    EXPECT_FALSE(layout.partsFor("a", *parts));
  }
}

TEST_F(ChatBubbleLayoutQueries, TheThreadsMessagesServeAsParts) {
  // The queries also accept a map of full messages, so the result holds the messages themselves
  // and their text can be read directly.
  std::map<std::string, DiroSocialMessage> messages;
  for (const char* id : {"a", "b", "d"}) messages[id] = DiroSocialMessage{.id = id, .text = id};
  EXPECT_THAT(layout.visibleIds({"a", "b", "d"}, messages), ElementsAre("a"));
  auto bubble = layout.partsFor("a", messages);
  ASSERT_TRUE(bubble);
  ASSERT_EQ(bubble->size(), 3u);
  // Parts follow the group's id order, so the third one is d.
  EXPECT_EQ((*bubble)[2].text, "d");
}

}  // namespace
}  // namespace diro::messenger
