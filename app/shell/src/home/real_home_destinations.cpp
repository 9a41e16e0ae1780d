/*
 * Turns Ring Press destination ids into targets that say what the home has to open, and decides
 * which ids the home accepts. An id is matched either against a fixed list or against families,
 * where a prefix is followed by the name of a member of some catalog. The support check needs an
 * enabled catalog entry as well as a match here, while the target lookup does not consult the
 * catalog. A target is plain data: a kind, the name of a page or opener, and an argument that is
 * often written as "key: value". The dispatcher and the community openers compare those strings
 * literally, so a name changed here must be changed there too.
 */
#include <diro/shell/real_home_destinations.h>

#include <diro/shell/ring_press_catalog.h>

#include <algorithm>
#include <map>

namespace diro::shell {

namespace {

using Kind = DiroRealHomeTarget::Kind;

// The persona panes of the dashboard, by the id that follows "home/".
constexpr std::array<std::string_view, 3> kPersonas = {"kaelo", "word", "god"};

// The member of `members` whose name (`nameOf`) follows `prefix` in `id` exactly, the first in
// their order, or none.
template <class Members, class NameOf>
auto memberNamed(std::string_view id, std::string_view prefix, const Members& members, NameOf nameOf)
    -> std::optional<typename Members::value_type> {
  // The prefix test comes first, so the substr below never starts beyond the end of the id.
  if (!id.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = id.substr(prefix.size());
  for (const auto& member : members) {
    // The whole remainder has to match, so longer ids are not accepted by their beginning. The
    // result is a copy of the catalog's member, not a slice of the id, which matters for the
    // families that return a string_view.
    if (nameOf(member) == rest) return member;
  }
  return std::nullopt;
}

// For catalogs whose members are already the names to compare.
constexpr auto itself = [](std::string_view name) { return name; };

DiroRealHomeTarget page(std::string name, std::string argument = {}) {
  return {Kind::page, std::move(name), std::move(argument)};
}
DiroRealHomeTarget opener(std::string name, std::string argument = {}) {
  return {Kind::opener, std::move(name), std::move(argument)};
}

// The fixed ids other than those of the home, in the dispatch table's order.
const std::map<std::string_view, DiroRealHomeTarget>& fixedTargets() {
  // Built once, on the first call, and then shared by reference. The keys are views of string
  // literals, which live as long as the program, so the map owns no key text.
  static const std::map<std::string_view, DiroRealHomeTarget> targets = [] {
    std::map<std::string_view, DiroRealHomeTarget> t;
    t["navigation/temple"] = opener("_openTempleSuite");
    t["games/menu"] = page("DiroLiteThreeGames");
    // Messages and the plain phone, "utility/phone", share one opener; the argument alone tells
    // them apart.
    t["utility/messages"] = opener("_openPhone", "messages: true");
    t["utility/voice-recorder"] = page("DiroVoiceRecorderPage", "diroVoiceRecordingsDirectory");
    t["faith/remember-that-verse"] = page("RememberThatVerseScreen", "RememberThatVerseStore");
    t["games/living-bible"] = page("LivingBiblePage");
    t["boost/ministry"] = opener("_openBoostRoute", "ministry: true");
    t["system/sound"] = opener("_openSound");
    t["system/system-sounds"] = opener("_openSystemSounds");
    t["os/hub"] = page("_buildNativeOsHub");
    t["ostrel/boost"] = opener("_openOstrelBoost");
    t["ostrel/tube"] = opener("_openOstrelTube");
    // The bare shop id carries the same argument as "ostrel/shop/products", so both open on the
    // products tab.
    t["ostrel/shop"] = opener("_openOstrelShop", "tab: products");
    t["ostrel/shop/products"] = opener("_openOstrelShop", "tab: products");
    t["ostrel/shop/recommendations"] = opener("_openOstrelShop", "tab: recommendations");
    t["ostrel/shop/walmart"] = opener("_openOstrelShop", "tab: walmart");
    t["ostrel/friend/chef"] = opener("_openZidireDare");
    t["codex"] = page("DiroCodexScreen", "area: codex-university");
    t["faith/meditation"] = page("DiroLiteMeditate", "area: bible-prayer");
    t["faith/prayer"] = page("DiroLiteMeditate", "area: bible-prayer");
    // Here the argument is a bare name without a "key: " part, so a reader of arguments cannot
    // assume that form.
    t["faith/bible"] = page("DiroLiteBible", "_revealBibleVerse");
    t["faith/aleph"] = page("_buildAlephReader");
    t["faith/church"] = page("_buildChurch");
    t["faith/altar"] = page("DiroLiteAltar");
    t["faith/peaks"] = page("DiroLitePeaks");
    t["faith/throne-room"] = opener("_openThroneRoom");
    t["faith/dizododav"] = opener("_openDizododavLibrary");
    t["media/verivude"] = opener("_openVeriVude");
    t["markets/zu-vaderezuz"] = opener("_openZuVaderezuz");
    t["media/radio"] = page("DiroRadioScreen");
    t["rewards/portal"] = opener("_openRewards");
    t["rewards/store"] = page("DiroStorePage");
    t["rewards/inventory"] = page("_buildInventory");
    t["rewards/offer"] = page("_buildInventory");
    t["utility/phone"] = opener("_openPhone");
    t["utility/desktop"] = opener("_openDesktop");
    t["utility/flashlight"] = page("DiroFlashlightPage", "title: Flashlight");
    t["utility/ostrel-snap"] = page("DiroOstrelSnapPage");
    t["utility/video"] = page("DiroVideoPage");
    t["utility/fitness"] = opener("_openFitness");
    t["utility/files"] = page("DiroFileManagerScreen");
    t["utility/orbs"] = page("DiroFileOrbsScreen");
    t["utility/apps"] = page("DiroNativeAppsScreen");
    t["utility/calculator"] = page("DiroCalculatorPage");
    t["utility/terminal"] = page("DiroTerminalScreen");
    t["utility/media-player"] = page("DiroNativeMediaPlayerScreen", "title: DIRO Media Player");
    t["utility/youtube"] = page("DiroYoutubeScreen", "DiroYoutubeSearch");
    // These ids are known but open nothing: openTarget returns at once for the accepted kind.
    // Without an entry the lookup would find no target and the dispatcher would throw instead.
    for (std::string_view accepted :
         {"utility/diro-browser", "ostrel/portal", "ostrel/chat/device", "ostrel/chat/assistant",
          "ostrel/chat/internet", "ostrel/chat/conqueror", "ostrel/friend/zovadozuz", "ostrel/friend/zazev",
          "ostrel/friend/rediz", "ostrel/friend/deduz", "ostrel/friend/bible", "system/settings"}) {
      t[accepted] = DiroRealHomeTarget{Kind::accepted, {}, {}};
    }
    return t;
  }();
  return targets;
}

}  // namespace

// The 63 ids are the four home ids plus the 59 keys of the fixed table, 47 with a page or opener
// and 12 merely accepted. An id added to one place must be added to the other: one listed only
// here passes the support check and then fails for lack of a target. The array size has to follow
// as well, since unused slots would silently hold empty ids.
const std::array<std::string_view, 63>& diroRealHomeFixedDestinations() {
  static constexpr std::array<std::string_view, 63> ids = {
      "home", "home/kaelo", "home/word", "home/god", "navigation/temple", "games/menu", "utility/messages",
      "utility/diro-browser", "utility/voice-recorder", "faith/remember-that-verse", "games/living-bible",
      "system/sound", "system/system-sounds", "boost/ministry", "os/hub", "ostrel/portal", "ostrel/chat/device",
      "ostrel/chat/assistant", "ostrel/chat/internet", "ostrel/chat/conqueror", "ostrel/boost", "ostrel/tube",
      "ostrel/shop", "ostrel/shop/products", "ostrel/shop/recommendations", "ostrel/shop/walmart",
      "ostrel/friend/zovadozuz", "ostrel/friend/zazev", "ostrel/friend/rediz", "ostrel/friend/deduz",
      "ostrel/friend/bible", "ostrel/friend/chef", "codex", "faith/meditation", "faith/prayer", "faith/bible",
      "faith/aleph", "faith/church", "faith/altar", "faith/peaks", "faith/throne-room", "media/radio",
      "media/verivude", "faith/dizododav", "markets/zu-vaderezuz", "rewards/portal", "rewards/store",
      "rewards/inventory", "rewards/offer", "utility/phone", "utility/desktop", "utility/flashlight",
      "utility/ostrel-snap", "utility/video", "utility/fitness", "utility/files", "utility/orbs", "utility/apps",
      "utility/calculator", "utility/terminal", "utility/media-player", "utility/youtube", "system/settings"};
  return ids;
}

std::optional<DiroNativeProgram> ringNativeProgram(std::string_view id) {
  // The comparison is made on the catalog's id, while the target's argument later uses the member
  // field of the same entry.
  auto info = memberNamed(id, "os/", nativePrograms(), [](const DiroNativeProgramInfo& i) { return i.id; });
  if (!info) return std::nullopt;
  return info->program;
}

std::optional<std::string_view> ringBoostRoute(std::string_view id) {
  return memberNamed(id, "boost/", kDiroNativeBoostRoutes, itself);
}

std::optional<std::string_view> ringOstrelSystemRoute(std::string_view id) {
  return memberNamed(id, "ostrel/system/", kDiroNativeOstrelRoutes, itself);
}

std::optional<std::string_view> ringChurchSection(std::string_view id) {
  return memberNamed(id, "church/", kDiroChurchSections, itself);
}

// Its prefix also begins with "social/", the prefix of the destinations. diroRealHomeTargetOf asks
// for the section first, so a section id is settled before it is tried as a destination.
std::optional<messenger::DiroSocialSection> ringSocialSection(std::string_view id) {
  return memberNamed(id, "social/section/", messenger::kDiroSocialSections,
                     [](messenger::DiroSocialSection section) { return messenger::name(section); });
}

std::optional<messenger::DiroSocialDestination> ringSocialDestination(std::string_view id) {
  return memberNamed(id, "social/", messenger::kDiroSocialDestinations,
                     [](messenger::DiroSocialDestination destination) { return messenger::name(destination); });
}

std::optional<games::GameKind> ringGameKind(std::string_view id) {
  return memberNamed(id, "games/", games::kGameKinds, [](games::GameKind kind) { return games::gameKindName(kind); });
}

// An id passes when the catalog has it enabled and this home has a route for it. Either half alone
// is not enough: a disabled entry is refused even if its page exists.
bool diroRealHomeSupportsRingDestination(std::string_view id) {
  const page_services::DiroRingPressDestination* entry = DiroRingPressCatalog::find(id);
  if (!entry || !entry->enabled) return false;
  const auto& fixed = diroRealHomeFixedDestinations();
  if (std::ranges::find(fixed, id) != fixed.end()) return true;
  // The families are asked only after the fixed list, and the first match ends the search.
  return ringNativeProgram(id) || ringBoostRoute(id) || ringOstrelSystemRoute(id) || ringChurchSection(id) ||
         ringSocialSection(id) || ringSocialDestination(id) || ringGameKind(id);
}

// Home ids come first, then the families, then the fixed table. For "games/menu" the game family
// is asked for "menu" before the table is searched, so a family member with the same id as a table
// entry would take its place. An id that nobody claims gives no target.
std::optional<DiroRealHomeTarget> diroRealHomeTargetOf(std::string_view id) {
  if (id == "home") return DiroRealHomeTarget{Kind::home, {}, {}};
  if (id.starts_with("home/")) {
    if (auto persona = memberNamed(id, "home/", kPersonas, itself)) {
      // The position in kPersonas is the number handed to selectDestination, so the order of that
      // array matters. "home/word" is at index 1 and becomes "persona: 1".
      const auto index = std::ranges::find(kPersonas, *persona) - kPersonas.begin();
      return DiroRealHomeTarget{Kind::home, {}, "persona: " + std::to_string(index)};
    }
    // An unknown persona still means the home, without a change of pane. openRingPressDestination
    // refuses such an id earlier, through its support check.
    return DiroRealHomeTarget{Kind::home, {}, {}};
  }
  if (auto program = ringNativeProgram(id)) {
    // Three programs have a page or opener of their own; the others share one opener that is told
    // which program to start.
    switch (*program) {
      case DiroNativeProgram::university: return page("_buildUniversity");
      case DiroNativeProgram::kaeloOnline: return opener("_openKaeloOnline");
      case DiroNativeProgram::paint: return opener("_openOstrelPaint");
      default: return opener("_openNativeProgram", "program: " + std::string(infoOf(*program).member));
    }
  }
  if (auto route = ringBoostRoute(id)) return opener("_openBoostRoute", "route: " + std::string(*route));
  if (auto route = ringOstrelSystemRoute(id)) {
    return opener("_openNativeOstrelSystemRoute", "route: " + std::string(*route));
  }
  if (auto section = ringChurchSection(id)) return page("_buildChurch", "section: " + std::string(*section));
  if (auto section = ringSocialSection(id)) {
    return page("DiroLiteKaeloOnline", "section: " + std::string(messenger::name(*section)));
  }
  if (auto destination = ringSocialDestination(id)) {
    return opener("_openOnlineDestination", "destination: " + std::string(messenger::name(*destination)));
  }
  if (auto kind = ringGameKind(id)) return page("SevenGamePage", "kind: " + std::string(games::gameKindName(*kind)));
  const auto& targets = fixedTargets();
  // The entry is returned as a copy, so callers cannot alter the shared table.
  if (auto found = targets.find(id); found != targets.end()) return found->second;
  return std::nullopt;
}

std::string diroRingPressNoRouteMessage(std::string_view id) {
  return "Ring Press destination \"" + std::string(id) + "\" has no Linux route.";
}

}  // namespace diro::shell
