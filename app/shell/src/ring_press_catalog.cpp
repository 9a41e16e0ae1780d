/*
 * Builds the fixed table of places the shell can open, and answers lookups by id. Builder appends
 * entries in order, buildDestinations fills it from literal rows, small tables and the native
 * program info, and Catalog adds an index from id to position. The whole structure is created on
 * first use and stays constant afterwards, so references and pointers into it remain valid while
 * the program runs. titleOf turns a member name into a display title.
 */
#include <diro/shell/ring_press_catalog.h>

#include <diro/page_services/native_program.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>

namespace diro::shell {

using page_services::categoryLabel;
using page_services::DiroNativeOsCategory;
using page_services::DiroNativeProgram;
using page_services::DiroNativeProgramInfo;
using page_services::DiroRingPressDestination;
using page_services::infoOf;
using page_services::DiroRingTone;
using ui::DiroMaterialIcon;

namespace {

using T = DiroRingTone;
using S = ui::DiroIconStyle;
using Keywords = std::vector<std::string>;

DiroMaterialIcon icon(const char* glyph, S style = S::plain) { return {glyph, style}; }

// Collects entries in call order. destinations() keeps that order, so moving a call below moves
// the matching row in the home list.
struct Builder {
  std::vector<DiroRingPressDestination> list;

  void add(std::string id, std::string title, std::string section, T tone, DiroMaterialIcon glyph,
           std::optional<std::string> parent, std::string description = {}, Keywords keywords = {},
           bool enabled = true) {
    // The braces fill the destination by position, so this order has to match the struct's fields.
    // Ids and parents are stored as given, without a check.
    list.push_back({std::move(id), std::move(title), std::move(section), tone, std::move(glyph),
                    std::move(parent), std::move(description), std::move(keywords), enabled});
  }
  // A group is an ordinary entry with the section Group and enabled set to false. It can be found
  // and named as a parent, but openDestination refuses it and the default home list leaves it out.
  void group(std::string id, std::string title, T tone, DiroMaterialIcon glyph,
             std::optional<std::string> parent = std::nullopt) {
    add(std::move(id), std::move(title), "Group", tone, std::move(glyph), std::move(parent), {}, {},
        false);
  }
};

// Several categories share a tone: account and personal are both ivoryGold, social and system
// blueGold, lumbra and mission greenGold. A tone therefore doesn't identify a category.
T toneOf(DiroNativeOsCategory category) {
  switch (category) {
    case DiroNativeOsCategory::account: return T::ivoryGold;
    case DiroNativeOsCategory::social: return T::blueGold;
    case DiroNativeOsCategory::lumbra: return T::greenGold;
    case DiroNativeOsCategory::productivity: return T::purpleGold;
    case DiroNativeOsCategory::create: return T::redGold;
    case DiroNativeOsCategory::personal: return T::ivoryGold;
    case DiroNativeOsCategory::mission: return T::greenGold;
    case DiroNativeOsCategory::system: return T::blueGold;
  }
  // Reached only by a value outside the listed enumerators. With no default label, the compiler
  // can warn when a new category is left out of the switch.
  return T::ivoryGold;
}

// The hierarchy comes from the parent argument and not from the path-like id:
// utility/voice-recorder, for example, sits under group/media. Entries given nullopt have no
// parent.
std::vector<DiroRingPressDestination> buildDestinations() {
  Builder b;
  // The default home list drops this entry by its exact id, so renaming it would make the home
  // page list itself.
  b.add("home", "Home", "Home", T::ivoryGold, icon("home", S::rounded), std::nullopt, {},
        {"start", "launcher"});

  b.group("group/os", "Personal & Productivity", T::blueGold, icon("apps", S::rounded));
  b.group("group/ostrel", "Ostrel", T::purpleGold, icon("hub", S::outlined));
  b.group("group/ostrel/chat", "Ostrel Chat", T::purpleGold, icon("chat_bubble_outline", S::rounded), "group/ostrel");
  b.group("group/ostrel/friends", "Ostrel Friends", T::purpleGold, icon("people_alt", S::outlined), "group/ostrel");
  b.group("group/boost", "Ostrel Boost", T::redGold, icon("bolt", S::rounded));
  b.group("group/codex", "Codex Library", T::purpleGold, icon("auto_stories", S::outlined));
  b.group("group/faith", "Faith & Reading", T::greenGold, icon("menu_book", S::outlined));
  b.group("group/church", "Church", T::greenGold, icon("church", S::outlined), "group/faith");
  b.group("group/social", "Kaelo Online", T::blueGold, icon("public", S::rounded));
  b.group("group/games", "Games", T::redGold, icon("sports_esports", S::outlined));
  b.group("group/rewards", "Rewards & Offering", T::redGold, icon("workspace_premium", S::outlined));
  b.group("group/media", "Media", T::ivoryGold, icon("play_circle_outline", S::rounded));
  b.group("group/utility", "Utilities", T::ivoryGold, icon("build", S::outlined));
  b.group("group/system", "System", T::ivoryGold, icon("settings", S::outlined));

  b.add("home/kaelo", "Living Kaelo", "Home", T::ivoryGold, icon("auto_awesome", S::outlined), std::nullopt);
  b.add("home/word", "Living Word", "Home", T::ivoryGold, icon("menu_book", S::outlined), std::nullopt);
  b.add("home/god", "Living God", "Home", T::ivoryGold, icon("church", S::outlined), std::nullopt);
  b.add("navigation/temple", "Rorade Zizer", "Home", T::ivoryGold, icon("apps", S::rounded), std::nullopt);
  b.add("games/menu", "Games", "Games", T::ivoryGold, icon("sports_esports", S::outlined), "group/games");
  b.add("utility/messages", "Messages", "Utilities", T::ivoryGold, icon("message", S::rounded), "group/utility");

  // Program entries take their text, icon and tone from infoOf, so a change there shows up here.
  // The list is explicit: a new program gets an entry from this loop only once it is added.
  for (DiroNativeProgram program :
       {DiroNativeProgram::profile, DiroNativeProgram::mail, DiroNativeProgram::kaeloOnline,
        DiroNativeProgram::orvonixMaps, DiroNativeProgram::university, DiroNativeProgram::calendar,
        DiroNativeProgram::paint, DiroNativeProgram::news, DiroNativeProgram::journal}) {
    const DiroNativeProgramInfo& info = infoOf(program);
    const std::string label(categoryLabel(info.category));
    // Mail is titled Email here in place of the title in its program info; its id still comes from
    // info.id.
    b.add("os/" + std::string(info.id),
          program == DiroNativeProgram::mail ? "Email" : std::string(info.title), label,
          toneOf(info.category), info.icon, "group/os", std::string(info.description), {label});
  }

  const std::string chat = "group/ostrel/chat";
  const std::string friends = "group/ostrel/friends";
  b.add("ostrel/portal", "Ostrel Portal", "Ostrel", T::purpleGold, icon("hub", S::rounded), "group/ostrel");
  b.add("ostrel/chat/device", "Device", "Ostrel Chat", T::purpleGold, icon("phone_android", S::rounded), chat);
  b.add("ostrel/chat/assistant", "Assistant", "Ostrel Chat", T::purpleGold, icon("auto_awesome", S::outlined), chat);
  b.add("ostrel/chat/internet", "Internet", "Ostrel Chat", T::purpleGold, icon("language", S::rounded), chat);
  b.add("ostrel/chat/conqueror", "Vizudavar", "Ostrel Chat", T::redGold, icon("shield", S::outlined), chat, {},
        {"ostrel conqueror", "phone exclusive"});
  b.add("ostrel/boost", "Ostrel Boost", "Ostrel", T::redGold, icon("bolt", S::rounded), "group/ostrel");
  b.add("ostrel/tube", "OstrelTube", "Ostrel Chat", T::purpleGold, icon("menu_book", S::rounded), chat, {},
        {"youtube", "captions", "transcripts", "reading lessons"});
  b.add("ostrel/friend/zovadozuz", "Zovadozuz", "Ostrel Friends", T::purpleGold, icon("person_outline", S::rounded), friends);
  b.add("ostrel/friend/zazev", "Zazev", "Ostrel Friends", T::purpleGold, icon("person_outline", S::rounded), friends);
  b.add("ostrel/friend/rediz", "Rediz", "Ostrel Friends", T::purpleGold, icon("person_outline", S::rounded), friends);
  b.add("ostrel/friend/deduz", "Deduz", "Ostrel Friends", T::purpleGold, icon("person_outline", S::rounded), friends);
  b.add("ostrel/friend/bible", "Vovev Arir", "Ostrel Friends", T::greenGold, icon("menu_book", S::outlined), friends);
  b.add("ostrel/friend/chef", "Zidire Dare", "Ostrel Friends", T::ivoryGold, icon("restaurant_menu", S::rounded), friends);

  // The Boost tool items: id, title, description and the title of the item's Boost route.
  struct BoostItem {
    const char* id;
    const char* title;
    const char* description;
    // May be null, in which case the item gets no keywords; ministry is such a row.
    const char* route;
  };
  static const BoostItem boostItems[] = {
      {"stress-management", "Ostrel Calm", "Work through pressure and choose a calm next action.", "Stress Management"},
      {"raruz", "Ostrel Legal", "Organize positions, evidence, and missing facts fairly.", "Raruz"},
      {"davodazi", "Ostrel Writing", "Make writing clearer while preserving its meaning.", "DavoDazi"},
      {"action", "Ostrel Action", "Turn a desired result into the next useful action.", "Action"},
      {"simulator", "Ostrel Simulator", "Explore likely branches and signals that change a plan.", "Simulator"},
      {"problem-solving", "Ostrel Reverse", "Work backward from the result to a testable solution.", "Problem Solving"},
      {"truth-detector", "Ostrel Truth", "Separate claims, interpretations, evidence, and unknowns.", "Truth Detector"},
      {"deep-thinking", "Ostrel Deep Thinking", "Examine an idea from more than one perspective.", "Deep Thinking"},
      {"priority", "Ostrel Priority", "Order responsibilities by urgency, importance, and cost.", "Priority"},
      {"boost-3d", "Ostrel 3D", "Develop one request through nine connected phases.", "Boost 3D"},
      {"ministry", "Ostrel Ministry", "Develop ministry needs through nine connected phases.", nullptr},
  };
  for (const BoostItem& item : boostItems) {
    // The first row gives the id boost/stress-management and the single keyword Stress Management.
    // The null test has to stay, as a std::string can't be made from a null pointer.
    b.add(std::string("boost/") + item.id, item.title, "Ostrel Boost", T::redGold, icon("bolt", S::rounded),
          "group/boost", item.description, item.route ? Keywords{item.route} : Keywords{});
  }

  // Despite its boost/ id this entry belongs to group/os and has the section University, so code
  // that groups by id prefix would misplace it.
  b.add("boost/zarizud", "Zarizud", "University", T::purpleGold, icon("school", S::rounded), "group/os",
        "Speak to the Professor in University");
  b.add("codex", "Codex", "Codex", T::purpleGold, icon("auto_stories", S::rounded), "group/codex",
        "Read preserved works and view Visionary artifacts",
        {"artifact library", "reader", "restored", "visionary"});

  b.add("faith/dizododav", "Divizivir", "Faith", T::greenGold, icon("explore", S::outlined), "group/faith", {},
        {"Bible study", "commentaries"});
  b.add("faith/meditation", "Meditation", "Faith", T::greenGold, icon("self_improvement", S::rounded), "group/faith");
  b.add("faith/bible", "Bible", "Faith", T::greenGold, icon("menu_book", S::rounded), "group/faith");
  b.add("faith/aleph", "Aleph", "Faith", T::greenGold, icon("auto_stories", S::outlined), "group/faith");
  b.add("faith/church", "Church", "Faith", T::greenGold, icon("church", S::rounded), "group/faith");

  // Church sections, messenger sections and destinations, and games, by member name.
  for (const char* member : {"sacraments", "stories", "sermons"}) {
    // titleOf runs while the catalog is still being built. That works because it uses only its own
    // patterns; calling find() or destinations() from here would re-enter the initialisation of
    // the static catalog.
    b.add(std::string("church/") + member, DiroRingPressCatalog::titleOf(member), "Church", T::greenGold,
          icon("church", S::outlined), "group/church", {}, {"faith", "worship"});
  }
  for (const char* member : {"home", "conversations", "rooms", "mail", "more"}) {
    // The extra section/ part keeps these ids apart from the social/ destinations below: home
    // becomes social/section/home with the title Home.
    b.add(std::string("social/section/") + member, DiroRingPressCatalog::titleOf(member), "Kaelo Online",
          T::blueGold, icon("people_outline", S::rounded), "group/social", {}, {"community", "social"});
  }
  const std::pair<const char*, const char*> socialDestinations[] = {
      {"world", "Kaelo World"}, {"trending", "Trending Rooms"}, {"recent", "Recent Chats"},
      {"vadov", "Vadov List"}, {"profile", "Profile"}};
  for (const auto& [member, title] : socialDestinations) {
    b.add(std::string("social/") + member, title, "Kaelo Online", T::blueGold, icon("public", S::rounded),
          "group/social", {}, {"community", "social"});
  }
  for (const char* member : {"memory", "alphabet", "weapons", "vozozev", "caterpillar", "vezov"}) {
    // The string_view makes this a comparison of text, where comparing the two pointers would
    // compare addresses. The other names go through titleOf, so memory becomes Memory.
    std::string title = std::string_view(member) == "weapons" ? "Words and Weapons"
                                                              : DiroRingPressCatalog::titleOf(member);
    b.add(std::string("games/") + member, std::move(title), "Games", T::redGold,
          icon("sports_esports", S::outlined), "group/games", {}, {"play", "game"});
  }

  b.add("rewards/portal", "Rewards", "Rewards", T::redGold, icon("workspace_premium", S::rounded), "group/rewards");
  b.add("rewards/store", "Store", "Rewards", T::redGold, icon("storefront", S::outlined), "group/rewards");
  b.add("rewards/inventory", "Inventory", "Rewards", T::redGold, icon("inventory_2", S::outlined), "group/rewards");
  b.add("rewards/offer", "Offer to God", "Rewards", T::redGold, icon("local_fire_department", S::outlined), "group/rewards");

  b.add("utility/diro-browser", "Dodure", "Utilities", T::ivoryGold, icon("language", S::rounded), "group/utility");
  b.add("utility/voice-recorder", "Voice Recorder", "Media", T::ivoryGold, icon("mic_none", S::rounded), "group/media");
  b.add("faith/remember-that-verse", "Vezozoru Dari Viriv", "Faith", T::ivoryGold, icon("auto_stories", S::rounded), "group/faith");
  b.add("games/living-bible", "The Raruro Zovid", "Games", T::ivoryGold, icon("auto_stories", S::outlined), "group/games");
  b.add("system/sound", "Sound Settings", "System", T::ivoryGold, icon("volume_up", S::rounded), "group/system");
  b.add("system/system-sounds", "System Sounds", "System", T::ivoryGold, icon("music_note", S::rounded), "group/system");

  b.add("media/verivude", "VeriVude", "Media", T::ivoryGold, icon("graphic_eq"), "group/media", {},
        {"life flow", "meditation", "audio"});
  b.add("markets/zu-vaderezuz", "zu-vaderezuz", "Markets", T::blueGold, icon("insights", S::rounded), "group/utility", {},
        {"financial", "markets", "portfolio"});
  b.add("media/radio", "Orvonix Radio", "Media", T::ivoryGold, icon("radio", S::rounded), "group/media");
  const std::string utility = "group/utility";
  b.add("utility/phone", "Phone", "Utilities", T::ivoryGold, icon("phone", S::outlined), utility);
  b.add("utility/flashlight", "Flashlight", "Utilities", T::ivoryGold, icon("flashlight_on", S::outlined), utility);
  b.add("utility/ostrel-snap", "Ostrel Snap", "Utilities", T::ivoryGold, icon("camera_alt", S::outlined), utility);
  b.add("utility/video", "Video", "Utilities", T::ivoryGold, icon("videocam", S::outlined), utility);
  b.add("utility/fitness", "Fitness", "Utilities", T::ivoryGold, icon("fitness_center", S::outlined), utility);
  b.add("utility/files", "Files", "Utilities", T::ivoryGold, icon("folder", S::outlined), utility);
  b.add("utility/orbs", "Dara", "Utilities", T::ivoryGold, icon("blur_circular", S::outlined), utility);
  b.add("utility/apps", "Apps", "Utilities", T::ivoryGold, icon("apps", S::outlined), utility);
  b.add("utility/calculator", "Calculator", "Utilities", T::ivoryGold, icon("calculate", S::outlined), utility);
  b.add("utility/terminal", "Terminal", "Utilities", T::ivoryGold, icon("terminal", S::outlined), utility);
  b.add("utility/media-player", "DIRO Media Player", "Media", T::ivoryGold, icon("play_circle_outline", S::rounded), "group/media");
  b.add("utility/youtube", "YouTube", "Media", T::redGold, icon("smart_display", S::outlined), "group/media");
  b.add("system/settings", "Settings & Diagnostics", "System", T::ivoryGold, icon("settings", S::outlined), "group/system");
  // b.list is a member of a local, so a plain return would copy the vector; the move avoids that.
  return std::move(b.list);
}

// The member initialiser fills destinations before the constructor body runs, so the index loop
// sees the complete list. Positions are stored instead of pointers, so the index doesn't depend on
// where the vector keeps its elements.
struct Catalog {
  std::vector<DiroRingPressDestination> destinations = buildDestinations();
  // The transparent comparator lets find() search with a string_view without building a temporary
  // string.
  std::map<std::string, std::size_t, std::less<>> byId;
  Catalog() {
    // emplace leaves an existing key alone, so with a repeated id find() would return the first
    // entry while destinations() still listed both.
    for (std::size_t i = 0; i < destinations.size(); ++i) byId.emplace(destinations[i].id, i);
  }
};

const Catalog& catalog() {
  static const Catalog built;
  return built;
}

}  // namespace

const std::vector<DiroRingPressDestination>& DiroRingPressCatalog::destinations() {
  return catalog().destinations;
}

// Matches the exact id, case included, and returns null for an unknown one. Disabled entries are
// returned as well, so callers check enabled themselves. The pointer refers into the shared
// catalog and must not be freed.
const DiroRingPressDestination* DiroRingPressCatalog::find(std::string_view id) {
  const auto& built = catalog();
  auto at = built.byId.find(id);
  return at == built.byId.end() ? nullptr : &built.destinations[at->second];
}

// Splits a name at camel case boundaries and separators, then capitalises each word. For example,
// trendingRooms first becomes trending Rooms and ends as Trending Rooms, while problem-solving
// becomes Problem Solving. An empty name gives an empty title.
std::string DiroRingPressCatalog::titleOf(std::string_view memberName) {
  // Needs a lowercase letter or digit before the capital, so a run of capitals stays together:
  // openURL becomes open URL, not open U R L.
  static const std::regex camel("([a-z0-9])([A-Z])");
  static const std::regex separators("[-_\\s]+");
  const std::string spaced = std::regex_replace(std::string(memberName), camel, "$1 $2");
  std::string title;
  // Index -1 asks for the text between matches instead of the matches. The iterator points into
  // spaced, so that string has to outlive the loop.
  for (std::sregex_token_iterator part(spaced.begin(), spaced.end(), separators, -1), end;
       part != end; ++part) {
    std::string word = part->str();
    // A leading separator yields an empty first part: -mail splits into nothing and mail. Skipping
    // it keeps word[0] below on a real character.
    if (word.empty()) continue;
    // toupper needs a value in the unsigned char range; passing a negative char from a non-ASCII
    // byte would be undefined behaviour. Later letters keep their case.
    word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    if (!title.empty()) title += ' ';
    title += word;
  }
  return title;
}

}  // namespace diro::shell
