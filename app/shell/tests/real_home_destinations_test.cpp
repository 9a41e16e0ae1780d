// The home's destination table: which catalogue ids it supports and what each opens.

#include <diro/shell/real_home_destinations.h>
#include <diro/shell/ring_press_catalog.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace diro::shell {
namespace {

// Checks the home's route lookup by turning each target into one line of text and comparing it
// with a literal string. The first test walks the catalogue with expectedTargets as its answer
// key, the second sends refused ids through the same support and target calls, and the third calls
// the family matchers directly and then walks the fixed ids. No test builds a home or a window;
// they call lookup functions alone. The wording put together in describe is therefore a contract:
// changing a space or bracket there means changing the expected strings too.
std::string describe(const std::optional<DiroRealHomeTarget>& target) {
  if (!target) return "no route";
  std::string kind;
  // There is no default case, so a kind without a case here leaves the word empty, and its text
  // matches no row of the tables.
  switch (target->kind) {
    case DiroRealHomeTarget::Kind::home: kind = "home"; break;
    case DiroRealHomeTarget::Kind::page: kind = "page"; break;
    case DiroRealHomeTarget::Kind::opener: kind = "opener"; break;
    case DiroRealHomeTarget::Kind::accepted: kind = "accepted"; break;
  }
  std::string text = kind;
  // Name and argument are appended independently, since a target may carry either, both or
  // neither: a home with an empty name and the argument "persona: 0" reads "home (persona: 0)",
  // while an accepted target with neither is the bare word "accepted".
  if (!target->name.empty()) text += " " + target->name;
  if (!target->argument.empty()) text += " (" + target->argument + ")";
  return text;
}

// Every enabled entry of the catalogue and what it opens.
const std::map<std::string, std::string>& expectedTargets() {
  // Keys must be unique, because a map keeps just one of two rows with the same id and the size
  // compared in the first test would shrink by one. Targets may repeat: "rewards/inventory" and
  // "rewards/offer" open the same page.
  static const std::map<std::string, std::string> table = {
      {"home", "home"},
      {"home/kaelo", "home (persona: 0)"},
      {"home/word", "home (persona: 1)"},
      {"home/god", "home (persona: 2)"},
      {"navigation/temple", "opener _openTempleSuite"},
      {"games/menu", "page DiroLiteThreeGames"},
      {"utility/messages", "opener _openPhone (messages: true)"},
      {"os/profile", "opener _openNativeProgram (program: profile)"},
      {"os/mail", "opener _openNativeProgram (program: mail)"},
      {"os/kaelo-online", "opener _openKaeloOnline"},
      {"os/orvonix-maps", "opener _openNativeProgram (program: orvonixMaps)"},
      {"os/university", "page _buildUniversity"},
      {"os/calendar", "opener _openNativeProgram (program: calendar)"},
      {"os/paint", "opener _openOstrelPaint"},
      {"os/news", "opener _openNativeProgram (program: news)"},
      {"os/journal", "opener _openNativeProgram (program: journal)"},
      {"ostrel/portal", "accepted"},
      {"ostrel/chat/device", "accepted"},
      {"ostrel/chat/assistant", "accepted"},
      {"ostrel/chat/internet", "accepted"},
      {"ostrel/chat/conqueror", "accepted"},
      {"ostrel/boost", "opener _openOstrelBoost"},
      {"ostrel/tube", "opener _openOstrelTube"},
      {"ostrel/friend/zovadozuz", "accepted"},
      {"ostrel/friend/zazev", "accepted"},
      {"ostrel/friend/rediz", "accepted"},
      {"ostrel/friend/deduz", "accepted"},
      {"ostrel/friend/bible", "accepted"},
      {"ostrel/friend/chef", "opener _openZidireDare"},
      {"boost/stress-management", "opener _openBoostRoute (route: stress-management)"},
      {"boost/raruz", "opener _openBoostRoute (route: raruz)"},
      {"boost/davodazi", "opener _openBoostRoute (route: davodazi)"},
      {"boost/action", "opener _openBoostRoute (route: action)"},
      {"boost/simulator", "opener _openBoostRoute (route: simulator)"},
      {"boost/problem-solving", "opener _openBoostRoute (route: problem-solving)"},
      {"boost/truth-detector", "opener _openBoostRoute (route: truth-detector)"},
      {"boost/deep-thinking", "opener _openBoostRoute (route: deep-thinking)"},
      {"boost/priority", "opener _openBoostRoute (route: priority)"},
      {"boost/boost-3d", "opener _openBoostRoute (route: boost-3d)"},
      {"boost/ministry", "opener _openBoostRoute (ministry: true)"},
      {"boost/zarizud", "opener _openBoostRoute (route: zarizud)"},
      {"codex", "page DiroCodexScreen (area: codex-university)"},
      {"faith/dizododav", "opener _openDizododavLibrary"},
      {"faith/meditation", "page DiroLiteMeditate (area: bible-prayer)"},
      {"faith/bible", "page DiroLiteBible (_revealBibleVerse)"},
      {"faith/aleph", "page _buildAlephReader"},
      {"faith/church", "page _buildChurch"},
      {"church/sacraments", "page _buildChurch (section: sacraments)"},
      {"church/stories", "page _buildChurch (section: stories)"},
      {"church/sermons", "page _buildChurch (section: sermons)"},
      {"social/section/home", "page DiroLiteKaeloOnline (section: home)"},
      {"social/section/conversations", "page DiroLiteKaeloOnline (section: conversations)"},
      {"social/section/rooms", "page DiroLiteKaeloOnline (section: rooms)"},
      {"social/section/mail", "page DiroLiteKaeloOnline (section: mail)"},
      {"social/section/more", "page DiroLiteKaeloOnline (section: more)"},
      {"social/world", "opener _openOnlineDestination (destination: world)"},
      {"social/trending", "opener _openOnlineDestination (destination: trending)"},
      {"social/recent", "opener _openOnlineDestination (destination: recent)"},
      {"social/vadov", "opener _openOnlineDestination (destination: vadov)"},
      {"social/profile", "opener _openOnlineDestination (destination: profile)"},
      {"games/memory", "page SevenGamePage (kind: memory)"},
      {"games/alphabet", "page SevenGamePage (kind: alphabet)"},
      {"games/weapons", "page SevenGamePage (kind: weapons)"},
      {"games/vozozev", "page SevenGamePage (kind: vozozev)"},
      {"games/caterpillar", "page SevenGamePage (kind: caterpillar)"},
      {"games/vezov", "page SevenGamePage (kind: vezov)"},
      {"rewards/portal", "opener _openRewards"},
      {"rewards/store", "page DiroStorePage"},
      {"rewards/inventory", "page _buildInventory"},
      {"rewards/offer", "page _buildInventory"},
      {"utility/diro-browser", "accepted"},
      {"utility/voice-recorder", "page DiroVoiceRecorderPage (diroVoiceRecordingsDirectory)"},
      {"faith/remember-that-verse", "page RememberThatVerseScreen (RememberThatVerseStore)"},
      {"games/living-bible", "page LivingBiblePage"},
      {"system/sound", "opener _openSound"},
      {"system/system-sounds", "opener _openSystemSounds"},
      {"media/verivude", "opener _openVeriVude"},
      {"markets/zu-vaderezuz", "opener _openZuVaderezuz"},
      {"media/radio", "page DiroRadioScreen"},
      {"utility/phone", "opener _openPhone"},
      {"utility/flashlight", "page DiroFlashlightPage (title: Flashlight)"},
      {"utility/ostrel-snap", "page DiroOstrelSnapPage"},
      {"utility/video", "page DiroVideoPage"},
      {"utility/fitness", "opener _openFitness"},
      {"utility/files", "page DiroFileManagerScreen"},
      {"utility/orbs", "page DiroFileOrbsScreen"},
      {"utility/apps", "page DiroNativeAppsScreen"},
      {"utility/calculator", "page DiroCalculatorPage"},
      {"utility/terminal", "page DiroTerminalScreen"},
      {"utility/media-player", "page DiroNativeMediaPlayerScreen (title: DIRO Media Player)"},
      {"utility/youtube", "page DiroYoutubeScreen (DiroYoutubeSearch)"},
      {"system/settings", "accepted"},
  };
  // One static map is handed out by reference, so an iterator found through one call can be
  // compared with end() from another; returning a copy would break that comparison.
  return table;
}

TEST(RealHomeDestinationsTest, EveryEnabledCatalogueEntryIsSupportedAndOpensItsPageOrOpener) {
  std::size_t enabled = 0;
  for (const page_services::DiroRingPressDestination& entry : DiroRingPressCatalog::destinations()) {
    // A disabled entry must be refused and is not counted, so a row kept for it in the table makes
    // the final count differ.
    if (!entry.enabled) {
      EXPECT_FALSE(diroRealHomeSupportsRingDestination(entry.id)) << entry.id << " is disabled in the catalogue";
      continue;
    }
    ++enabled;
    SCOPED_TRACE(entry.id);
    const auto expected = expectedTargets().find(entry.id);
    // This has to be an ASSERT: going on with an unknown id would dereference end() two lines
    // below. It also ends the test at the first unknown id, before the count is compared.
    ASSERT_NE(expected, expectedTargets().end()) << "a catalogue entry the table does not know";
    EXPECT_TRUE(diroRealHomeSupportsRingDestination(entry.id));
    EXPECT_EQ(describe(diroRealHomeTargetOf(entry.id)), expected->second);
  }
  // The loop proves that each enabled entry has a row; equal counts prove the reverse, as long as
  // the catalogue lists no id twice.
  EXPECT_EQ(enabled, expectedTargets().size()) << "an entry of the table left the catalogue";
}

// Ids that the dispatch knows but the catalogue lacks are refused before any dispatch, and ids
// that only look like a family member are no member at all.
TEST(RealHomeDestinationsTest, IdsOutsideTheCatalogueOrTheFamiliesAreRefused) {
  struct Case {
    const char* id;
    const char* routed;  // what the dispatch alone would do
  };
  // The first ten rows have a target and are still refused, so enabling one of them in the
  // catalogue means moving its row to expectedTargets. The last six have no target: an unknown
  // group, a wrong capital, a trailing slash, a member's spelling in place of the id's, a family
  // prefix with nothing after it, and the empty id.
  const Case cases[] = {
      {"os/hub", "page _buildNativeOsHub"},
      {"utility/desktop", "opener _openDesktop"},
      {"faith/prayer", "page DiroLiteMeditate (area: bible-prayer)"},
      {"faith/altar", "page DiroLiteAltar"},
      {"faith/throne-room", "opener _openThroneRoom"},
      {"ostrel/shop/walmart", "opener _openOstrelShop (tab: walmart)"},
      {"games/chess", "page SevenGamePage (kind: chess)"},
      {"os/wallet", "opener _openNativeProgram (program: wallet)"},
      {"ostrel/system/coreGovernor", "opener _openNativeOstrelSystemRoute (route: coreGovernor)"},
      {"boost/app-3d", "opener _openBoostRoute (route: app-3d)"},
      {"group/os", "no route"},
      {"games/Memory", "no route"},
      {"games/memory/", "no route"},
      {"os/kaeloOnline", "no route"},
      {"church/", "no route"},
      {"", "no route"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_FALSE(diroRealHomeSupportsRingDestination(c.id));
    // Target and support are separate answers: "os/hub" yields a page here although the line above
    // refuses it, so a target alone does not mean that the home accepts the id.
    EXPECT_EQ(describe(diroRealHomeTargetOf(c.id)), c.routed);
  }
  EXPECT_EQ(diroRingPressNoRouteMessage("os/hub"), "Ring Press destination \"os/hub\" has no Linux route.");
}

TEST(RealHomeDestinationsTest, FamilyMatchersTakeTheWholeNameAndTheFixedIdsComeFirstWhereTheyOverlap) {
  // The matcher accepts this id, yet the table expects _openKaeloOnline for it and not
  // _openNativeProgram, which shows the fixed id winning over the family.
  EXPECT_EQ(ringNativeProgram("os/kaelo-online"), DiroNativeProgram::kaeloOnline) << "the id text, not the member";
  EXPECT_EQ(ringNativeProgram("os/diagnostics-settings"), DiroNativeProgram::diagnosticsSettings);
  // The text matchers return what follows the prefix, unchanged in case. Comparing the optional
  // with a plain value also fails cleanly when it is empty, with no dereference.
  EXPECT_EQ(ringBoostRoute("boost/problem-solving"), "problem-solving");
  EXPECT_EQ(ringBoostRoute("boost/ministry"), std::nullopt) << "a fixed id, not a Boost route";
  EXPECT_EQ(ringOstrelSystemRoute("ostrel/system/redBridge"), "redBridge");
  EXPECT_EQ(ringChurchSection("church/sermons"), "sermons");
  EXPECT_EQ(ringSocialSection("social/section/mail"), messenger::DiroSocialSection::mail);
  // Both social families begin with "social/", so the destination matcher must turn down the
  // longer section ids.
  EXPECT_EQ(ringSocialDestination("social/section/mail"), std::nullopt);
  EXPECT_EQ(ringSocialDestination("social/vadov"), messenger::DiroSocialDestination::vadov);
  EXPECT_EQ(ringGameKind("games/menu"), std::nullopt) << "the games menu is a fixed id";
  EXPECT_EQ(ringGameKind("games/vezov"), games::GameKind::vezov);

  const auto& fixed = diroRealHomeFixedDestinations();
  // The first and last ids are pinned, so an id added at either end of the list fails here.
  EXPECT_EQ(fixed.front(), "home");
  EXPECT_EQ(fixed.back(), "system/settings");
  // A set drops repeats, so its size equals the list's only when all ids differ.
  EXPECT_EQ(std::set<std::string_view>(fixed.begin(), fixed.end()).size(), fixed.size()) << "no id twice";
  for (std::string_view id : fixed) {
    // Only the target is asked for, not support, because support also depends on the catalogue.
    EXPECT_NE(describe(diroRealHomeTargetOf(id)), "no route") << id;
  }
}

}  // namespace
}  // namespace diro::shell
