/*
 * Pins down the ring press catalog: its size and both ends, a sample of its entries, exact lookup
 * by id, and the rule that makes a title from a member name. Adding or removing a destination
 * changes the counts expected here.
 */
#include <diro/shell/ring_press_catalog.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace diro::shell {
namespace {

using page_services::DiroRingTone;

TEST(RingPressCatalog, HoldsEveryDestinationOnceWithOnlyGroupsDisabled) {
  const auto& all = DiroRingPressCatalog::destinations();
  EXPECT_EQ(all.size(), 106u);
  // The other 14 of the 106 are the groups, as the loop below confirms entry by entry.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& d) { return d.enabled; }), 92);
  std::set<std::string> ids;
  for (const auto& destination : all) {
    // insert() reports false for an id already in the set, so a duplicate fails here under its own
    // name.
    EXPECT_TRUE(ids.insert(destination.id).second) << destination.id;
    // Checked in both directions: an enabled group fails just as a disabled destination does.
    EXPECT_EQ(destination.enabled, destination.section != "Group") << destination.id;
    if (destination.parentId) {
      const auto* parent = DiroRingPressCatalog::find(*destination.parentId);
      ASSERT_NE(parent, nullptr) << destination.id;
      // Together with the check above this means that nothing sits beneath an entry that can
      // itself be opened.
      EXPECT_EQ(parent->section, "Group") << destination.id;
    }
  }
  EXPECT_EQ(all.front().id, "home");
  EXPECT_EQ(all.back().id, "system/settings");
}

TEST(RingPressCatalog, FindsEntriesAsTheLaunchersShowThem) {
  struct Case {
    const char* id;
    const char* title;
    const char* section;
    bool enabled;
  };
  const Case cases[] = {
      {"group/os", "Personal & Productivity", "Group", false},
      {"os/mail", "Email", "Account", true},
      {"os/kaelo-online", "Kaelo Online", "Social", true},
      {"church/sacraments", "Sacraments", "Church", true},
      {"social/section/conversations", "Conversations", "Kaelo Online", true},
      {"social/vadov", "Vadov List", "Kaelo Online", true},
      {"games/weapons", "Words and Weapons", "Games", true},
      {"games/caterpillar", "Caterpillar", "Games", true},
      {"boost/zarizud", "Zarizud", "University", true},
      {"markets/zu-vaderezuz", "zu-vaderezuz", "Markets", true},
  };
  for (const Case& c : cases) {
    const auto* found = DiroRingPressCatalog::find(c.id);
    ASSERT_NE(found, nullptr) << c.id;
    EXPECT_EQ(found->title, c.title) << c.id;
    EXPECT_EQ(found->section, c.section) << c.id;
    EXPECT_EQ(found->enabled, c.enabled) << c.id;
  }
  // Ids must match exactly: "home" is an entry, but "home/" with its slash finds nothing, and
  // neither does an empty id.
  for (const char* unknown : {"games/chess", "os/wallet", "faith/altar", "", "home/"}) {
    EXPECT_EQ(DiroRingPressCatalog::find(unknown), nullptr) << unknown;
  }
}

TEST(RingPressCatalog, BoostEntriesCarryTheirRouteTitleAsKeyword) {
  // Not every boost entry has a keyword; this one has none, while the two below each have exactly
  // one.
  EXPECT_TRUE(DiroRingPressCatalog::find("boost/ministry")->keywords.empty());
  EXPECT_EQ(DiroRingPressCatalog::find("boost/raruz")->keywords, std::vector<std::string>{"Raruz"});
  EXPECT_EQ(DiroRingPressCatalog::find("boost/deep-thinking")->keywords,
            std::vector<std::string>{"Deep Thinking"});
  const auto* mail = DiroRingPressCatalog::find("os/mail");
  EXPECT_EQ(mail->description, "Inbox, drafts, and message preparation");
  EXPECT_EQ(mail->keywords, std::vector<std::string>{"Account"});
  EXPECT_EQ(mail->tone, DiroRingTone::ivoryGold);
  EXPECT_EQ(DiroRingPressCatalog::find("os/paint")->tone, DiroRingTone::redGold);
}

// Hyphens, underscores and runs of spaces part the words, and a capital starts a new one even
// after a digit, so boost3D becomes Boost3 D. A name made only of separators gives an empty title.
TEST(RingPressCatalog, TitleRuleMatchesTheMemberNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"sacraments", "Sacraments"},
      {"deepThinking", "Deep Thinking"},
      {"boost3D", "Boost3 D"},
      {"stress-management", "Stress Management"},
      {"truth_detector", "Truth Detector"},
      {"  spaced   words ", "Spaced Words"},
      {"--", ""},
      {"vadov", "Vadov"},
  };
  for (const auto& [member, title] : cases) {
    EXPECT_EQ(DiroRingPressCatalog::titleOf(member), title) << member;
  }
}

}  // namespace
}  // namespace diro::shell
