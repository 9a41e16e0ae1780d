/*
 * Sorts the suite's actions onto a ring of faces and, within a face, into named purposes. Face
 * indices are wrapped before the static tables are read, so callers may step past either end. One
 * ordered rule list, _purposeFor(), places an action by its category and title, and both
 * groupFor() and sectionsFor() go through it. sectionsFor() then turns the incoming sections into
 * those a face shows: shelves first, then purposes in their listed order. Purposes are matched as
 * plain strings, so a renamed one must change in the list, the rules and the featured test
 * together.
 */
#include <diro/dashboard/suite_catalogue.h>

#include <algorithm>
#include <initializer_list>
#include <map>

namespace diro::dashboard {
namespace {

// Compares whole strings, case included, so "radio" does not match "Radio".
bool oneOf(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

// The second modulo is there for negative input, because % keeps the sign of its left side. With
// four faces, -1 gives -1, then 3, and stays 3; 5 gives 1, then 5, then 1.
int faceOf(int face) { return ((face % kDiroDashSuiteFaces) + kDiroDashSuiteFaces) % kDiroDashSuiteFaces; }

}  // namespace

// The position in this array is the face number that _purposeFor() returns and
// diroDashSuitePurposes() is indexed by, so all three must keep the same order. The array is built
// on the first call and lives as long as the program, which lets callers keep references and
// pointers into it.
const std::array<DiroDashSuiteCategory, kDiroDashSuiteFaces>& diroDashSuiteCategories() {
  static const std::array<DiroDashSuiteCategory, kDiroDashSuiteFaces> categories{{
      {"Spiritual Life", "Faith, worship, reflection, and personal growth.", "starred-symbolic", "spiritual"},
      {"Media & Community", "Music, video, games, messages, and your connected community.",
       "media-playback-start-symbolic", "media"},
      {"Life & Tools", "Planning, health, places, learning, work, and everyday tools.", "view-grid-symbolic", "life"},
      {"Library", "Explore Scripture and continue your studies with Divizivir.", "accessories-dictionary-symbolic",
       "codex"},
  }};
  return categories;
}

const DiroDashSuiteCategory& diroDashSuiteCategory(int face) { return diroDashSuiteCategories()[faceOf(face)]; }

// Unlike the lookups by number, an unknown name is not mapped to some face: the caller gets
// nullopt and must handle it.
std::optional<int> diroDashSuiteFaceNamed(std::string_view name) {
  const auto& categories = diroDashSuiteCategories();
  for (int face = 0; face < kDiroDashSuiteFaces; ++face) {
    if (categories[face].name == name) return face;
  }
  return std::nullopt;
}

// The order of each list is the order in which sectionsFor() puts the sections on the page. A
// purpose that _purposeFor() returns but that is absent here is collected and then not shown.
const std::vector<std::string>& diroDashSuitePurposes(int face) {
  static const std::array<std::vector<std::string>, kDiroDashSuiteFaces> purposes{{
      {"Scripture & Study", "Prayer & Reflection", "Church", "Giving & Offering"},
      {"Watch & Listen", "Create", "People & Messages", "News", "Play"},
      {"Planning & Writing", "Health & Fitness", "Places & Vuduvavion", "Learning & Research", "Work & Finance",
       "Shopping & Rewards", "Files & Storage", "Web & Utilities", "Account & System", "Other Apps"},
      {"Divizivir"},
  }};
  return purposes[faceOf(face)];
}

bool diroDashSuiteFeatured(std::string_view purpose) {
  return oneOf(purpose, {"Scripture & Study", "Watch & Listen", "Planning & Writing", "Browse the Library"});
}

DiroDashSuitePurpose _purposeFor(std::string_view category, std::string_view title) {
  // In this order: the "Kaelo Online" section wins over the titles below (its "Profile" is a
  // community page), and the section rules at the end catch what no title names.
  if (title == "Divizivir") return {3, "Divizivir"};
  if (category == "Codex" || oneOf(title, {"Codex", "Codex Library"})) return {3, "Browse the Library"};
  // An action titled "Games" in category "Kaelo Online" stops here and lands under "People &
  // Messages"; in another category it goes on to the "Play" rule.
  if (category == "Kaelo Online" || title == "Email") return {1, "People & Messages"};
  if (oneOf(title, {"Orvonix Radio", "VeriVude", "Radio", "YouTube", "Media Player"})) return {1, "Watch & Listen"};
  if (oneOf(title, {"Paint", "Ostrel Snap", "Video", "Voice Recorder"})) return {1, "Create"};
  if (title == "Games") return {1, "Play"};
  if (title == "News") return {1, "News"};
  if (oneOf(title, {"Reveal Bible", "Bible", "Aleph", "Vezozoru Dari Viriv"})) return {0, "Scripture & Study"};
  if (oneOf(title, {"Meditation", "Deze"})) return {0, "Prayer & Reflection"};
  if (title == "Church") return {0, "Church"};
  if (title == "Fitness") return {2, "Health & Fitness"};
  if (oneOf(title, {"Orvonix Maps", "Vuruza"})) return {2, "Places & Vuduvavion"};
  if (oneOf(title, {"Calendar", "Journal", "Riduzoviv"})) return {2, "Planning & Writing"};
  if (oneOf(title, {"University", "Science Center"})) return {2, "Learning & Research"};
  if (oneOf(title, {"Files", "Dara"})) return {2, "Files & Storage"};
  if (oneOf(title, {"Calculator", "Dodure", "Lights", "Flashlight"})) return {2, "Web & Utilities"};
  if (oneOf(title, {"Profile", "Settings & Diagnostics", "Terminal"})) return {2, "Account & System"};
  // Title and category are joined by "or", so this rule takes everything in "World Giving" that no
  // earlier title claimed, even a "Store", which the next rule would otherwise place under
  // shopping.
  if (title == "Offer to God" || category == "World Giving") return {0, "Giving & Offering"};
  if (oneOf(title, {"Store", "Rewards", "Inventory", "Craigslist", "Walmart"}) || category == "Your Rewards") {
    return {2, "Shopping & Rewards"};
  }
  if (category == "Markets" || title == "Jobs") return {2, "Work & Finance"};
  // From here on only the category decides. An unknown title in "Faith & Worship" goes to "Prayer
  // & Reflection" on face 0.
  if (oneOf(category, {"Faith & Worship", "Spiritual Life"})) return {0, "Prayer & Reflection"};
  if (oneOf(category, {"Tools & Media", "Media & Community"})) return {1, "Create"};
  // The catch-all gives every action a face and a purpose, so a new title needs no rule before it
  // can appear.
  return {2, "Other Apps"};
}

// The map holds views of string literals, which stay valid for the whole run, and can be searched
// with the caller's view without building a string.
std::string _destinationHint(std::string_view title) {
  static const std::map<std::string_view, std::string_view, std::less<>> hints{
      {"Divizivir", "Study Scripture and explore its meaning."},
      {"Reveal Bible", "Read and reflect on Scripture."},
      {"Aleph", "Open your reader and explore."},
      {"Vezozoru Dari Viriv", "Practice the passages you want to remember."},
      {"Meditation", "Make time for prayer and quiet reflection."},
      {"Church", "Explore sacraments, stories, and sermons."},
      {"Deze", "Gentle light, prayer, and reflection notes."},
      {"Orvonix Radio", "Make room for music and listening."},
      {"Radio", "Make room for music and listening."},
      {"VeriVude", "Listen and find your flow."},
      {"YouTube", "Find something to watch."},
      {"Media Player", "Play your audio and video."},
      {"Calendar", "Make space for what matters."},
      {"Journal", "A place for your thoughts and reflections."},
      {"Riduzoviv", "Gather your thoughts and resources."},
      {"Fitness", "Explore movement, meals, and your wellbeing."},
      {"Orvonix Maps", "Find places and plan your way."},
      {"Vuruza", "Discover experiences and create memories."},
      {"University", "Explore courses and continue learning."},
      {"Science Center", "Explore Dorod 3O and your saved experiences."},
      {"zu-vaderezuz", "Review financial candidates and their evidence."},
      {"Jobs", "Find local and remote work opportunities."},
      {"Craigslist", "Explore local listings and saved searches."},
      {"Walmart", "Browse and search for everyday essentials."},
      {"Paint", "Draw, explore colors, and save your artwork."},
      {"Ostrel Snap", "Capture photographs and save your moments."},
      {"Video", "Record video and revisit your captures."},
      {"Voice Recorder", "Record and listen to voice notes."},
      {"News", "Read the latest published stories."},
      {"Games", "Take a moment to play."},
      {"Dropbox", "Review your messages and shared requests."},
      {"Kaelo World", "Explore your connected community."},
      {"Trending Rooms", "Find active rooms and conversations."},
      {"Recent Chats", "Return to your recent conversations."},
      {"Vadov List", "Keep in touch with your connections."},
      {"Profile", "View and manage your personal profile."},
      {"Email", "Read and send your email."},
      {"Files", "Browse and organize your files."},
      {"Dara", "Explore and organize your stored files."},
      {"Calculator", "Work through everyday calculations."},
      {"Dodure", "Browse the web and search for answers."},
      {"Lights", "Choose light and color for your space."},
      {"Flashlight", "Choose light and color for your space."},
      {"Settings & Diagnostics", "Adjust preferences and review your system."},
      {"Terminal", "Open the command line."},
      {"Rewards", "View your activity and earned rewards."},
      {"Store", "Browse the available collections and items."},
      {"Inventory", "View the items in your collection."},
      {"Offer to God", "Choose an item from your inventory to offer."},
      {"Daza RA", "Explore opportunities for giving."},
      {"Codex", "Browse your library of faith and knowledge."},
      {"Codex Library", "Browse your library of faith and knowledge."},
  };
  auto found = hints.find(title);
  if (found != hints.end()) return std::string(found->second);
  // A title without an entry still gets a sentence: "Chess" becomes "Open Chess."
  return "Open " + std::string(title) + ".";
}

// With an empty title only the category rules can match: "Kaelo Online" gives 1, "World Giving"
// gives 0, and a category that no rule names gives 2. An action's own title may still place it on
// a different face.
int groupFor(std::string_view category) { return _purposeFor(category, "").face; }

std::vector<DiroDashSuiteSection> sectionsFor(const std::vector<DiroDashSuiteSection>& sections, int face) {
  // Wrapped before the lambda copies it, since the rules return plain face numbers: a raw -1 would
  // equal none of them, while the wrapped value selects the last face.
  face = faceOf(face);
  auto onFace = [face](const DiroDashSuiteAction& action) {
    return _purposeFor(action.category, action.title).face == face;
  };
  std::vector<DiroDashSuiteSection> result;
  std::map<std::string, std::vector<DiroDashSuiteAction>, std::less<>> byPurpose;
  for (const DiroDashSuiteSection& section : sections) {
    const bool faves = section.title == "Faves";
    // Shelves are recognised by their incoming title. Their actions skip the grouping by purpose,
    // so an action shows under its purpose only if an ordinary section holds it too.
    if (faves || section.title == "Used in past 3 days") {
      // The page numbers its cards when a section is titled exactly "Recently opened", so this
      // text must change together with the test in DiroDashSuitePage::planRows().
      DiroDashSuiteSection shelf{faves ? "Faves" : "Recently opened", {}, DiroDashSuiteLayout::shelf,
                                 faves ? "Your most-used destinations." : "Used in the past 3 days."};
      std::copy_if(section.actions.begin(), section.actions.end(), std::back_inserter(shelf.actions), onFace);
      // A shelf with nothing on this face is dropped here, so no bare heading results.
      if (!shelf.actions.empty()) result.push_back(std::move(shelf));
      continue;
    }
    for (const DiroDashSuiteAction& action : section.actions) {
      DiroDashSuitePurpose purpose = _purposeFor(action.category, action.title);
      // Actions from different sections with the same purpose are merged in the order they arrive;
      // repeated ones are kept.
      if (purpose.face == face) byPurpose[purpose.purpose].push_back(action);
    }
  }
  // Only the face's own purposes are shown: "Browse the Library" is on no face's list.
  for (const std::string& purpose : diroDashSuitePurposes(face)) {
    auto found = byPurpose.find(purpose);
    if (found == byPurpose.end()) continue;
    // Moving the list out of the map is fine because a purpose occurs once in a face's list, so
    // the entry is not read again.
    result.push_back({purpose, std::move(found->second),
                      diroDashSuiteFeatured(purpose) ? DiroDashSuiteLayout::featured : DiroDashSuiteLayout::compact,
                      std::nullopt});
  }
  return result;
}

}  // namespace diro::dashboard
