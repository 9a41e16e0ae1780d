// The temple suite's classification of the shell's catalogue into faces and purposes, the usage
// shelves, the hints, and the colour sets of the plain suite list.

#include "suite_catalogue_fixture.h"

#include <diro/dashboard/suite_paint.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace diro::dashboard {
namespace {

using testing::shellCatalogue;
using testing::suiteEntry;

// A section cut down to its title, layout and entry titles, so a whole face can be compared at
// once; keys, icons and subtitles take no part.
struct Shown {
  std::string title;
  DiroDashSuiteLayout layout;
  std::vector<std::string> entries;  // "title" or "title (category)"
  bool operator==(const Shown&) const = default;
};

// GoogleTest prints a failed comparison through this operator, found because it stands in the
// namespace of Shown. The layout appears as its number.
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  out << shown.title << " [" << static_cast<int>(shown.layout) << "]:";
  for (const std::string& entry : shown.entries) out << " " << entry;
  return out;
}

std::vector<Shown> shown(const std::vector<DiroDashSuiteSection>& sections) {
  std::vector<Shown> result;
  for (const DiroDashSuiteSection& section : sections) {
    Shown s{section.title, section.layout, {}};
    for (const DiroDashSuiteAction& action : section.actions) {
      // Two sections have a "Profile"; the category tells them apart, as in "Profile (Personal)".
      s.entries.push_back(action.title == "Profile" ? "Profile (" + action.category + ")" : action.title);
    }
    result.push_back(std::move(s));
  }
  return result;
}

constexpr auto featured = DiroDashSuiteLayout::featured;
constexpr auto compact = DiroDashSuiteLayout::compact;

// Between them the four lists hold each of the catalogue's 47 entries once: 6, 17, 23 and 1.
// Purposes stand in the face's own order, while entries within a purpose keep the catalogue's:
// "Work & Finance" has the Markets entry before "Jobs" from Productivity.
TEST(SuiteCatalogueTest, EachFaceHoldsTheShellsEntriesUnderItsPurposesInOrder) {
  const std::vector<std::vector<Shown>> faces{
      {{"Scripture & Study", featured, {"Bible", "Aleph", "Vezozoru Dari Viriv"}},
       {"Prayer & Reflection", compact, {"Meditation"}},
       {"Church", compact, {"Church"}},
       {"Giving & Offering", compact, {"Offer to God"}}},
      {{"Watch & Listen", featured, {"VeriVude", "Orvonix Radio", "Media Player", "YouTube"}},
       {"Create", compact, {"Paint", "Ostrel Snap", "Video", "Voice Recorder"}},
       {"People & Messages",
        compact,
        {"Email", "Dropbox", "Kaelo World", "Trending Rooms", "Recent Chats", "Vadov List", "Profile (Kaelo Online)"}},
       {"News", compact, {"News"}},
       {"Play", compact, {"Games"}}},
      {{"Planning & Writing", featured, {"Riduzoviv", "Calendar", "Journal"}},
       {"Health & Fitness", compact, {"Fitness"}},
       {"Places & Vuduvavion", compact, {"Orvonix Maps", "Vuruza"}},
       {"Learning & Research", compact, {"University", "Science Center"}},
       {"Work & Finance", compact, {"zu-vaderezuz", "Jobs"}},
       {"Shopping & Rewards", compact, {"Craigslist", "Rewards", "Store", "Inventory"}},
       {"Files & Storage", compact, {"Files", "Dara"}},
       {"Web & Utilities", compact, {"Dodure", "Calculator", "Lights"}},
       {"Account & System", compact, {"Profile (Personal)", "Settings & Diagnostics", "Terminal"}},
       {"Other Apps", compact, {"Inkscape"}}},
      {{"Divizivir", compact, {"Divizivir"}}},
  };
  const auto catalogue = shellCatalogue();
  for (int face = 0; face < 4; ++face) {
    SCOPED_TRACE(face);
    EXPECT_EQ(shown(sectionsFor(catalogue, face)), faces[face]);
  }
  // Faces are taken modulo four, so the hub's page numbers can be handed over as they are.
  EXPECT_EQ(shown(sectionsFor(catalogue, 4003)), faces[3]);
  // -1 wraps to 3, where C++'s own -1 % 4 would give -1; 4003 is 4 * 1000 + 3.
  EXPECT_EQ(shown(sectionsFor(catalogue, -1)), faces[3]);
}

// The cases set sections against titles to fix which rule is tried first. "Vigil" and "Ticker" are
// placed by their sections. "Deze" goes by its title: its section, "Tools & Media", belongs to
// face 1, yet the entry lands on face 0.
TEST(SuiteCatalogueTest, TheFirstMatchingRuleClassifies) {
  struct Case {
    std::string category, title;
    int face;
    std::string purpose;
  };
  const std::vector<Case> cases{
      {"Kaelo Online", "Profile", 1, "People & Messages"},  // the section rule comes before the title
      {"Personal", "Profile", 2, "Account & System"},
      {"System & Apps", "Terminal", 2, "Account & System"},  // an installed "Terminal" by its title
      {"System & Apps", "GIMP", 2, "Other Apps"},
      {"Kaelo Online", "Divizivir", 3, "Divizivir"},  // rule 1 before everything
      {"Codex", "Bible", 3, "Browse the Library"},
      {"Faith & Worship", "Codex Library", 3, "Browse the Library"},
      {"World Giving", "Daza RA", 0, "Giving & Offering"},
      {"Your Rewards", "Badge", 2, "Shopping & Rewards"},
      {"Markets", "Ticker", 2, "Work & Finance"},
      {"Faith & Worship", "Vigil", 0, "Prayer & Reflection"},
      {"Spiritual Life", "Vigil", 0, "Prayer & Reflection"},
      {"Media & Community", "Studio", 1, "Create"},
      {"Tools & Media", "Deze", 0, "Prayer & Reflection"},
      {"Tools & Media", "Flashlight", 2, "Web & Utilities"},
      {"faith & worship", "Vigil", 2, "Other Apps"},  // comparisons are exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category + " / " + c.title);
    EXPECT_EQ(_purposeFor(c.category, c.title), (DiroDashSuitePurpose{c.face, c.purpose}));
  }
  // groupFor sees the section alone and can differ from the purpose's face: "Kaelo Online" is 1
  // here, yet "Divizivir" in that section goes to face 3 above. An unknown section gives 2.
  const std::vector<std::pair<std::string, int>> groups{
      {"Faith & Worship", 0}, {"World Giving", 0}, {"Kaelo Online", 1}, {"Tools & Media", 1},
      {"Markets", 2},         {"Your Rewards", 2}, {"Codex", 3},        {"Nowhere", 2}};
  for (const auto& [category, face] : groups) EXPECT_EQ(groupFor(category), face) << category;
}

TEST(SuiteCatalogueTest, UsageShelvesComeFirstWithTheirEntriesOfTheFaceOnly) {
  // Entries on a shelf keep the category of their own section, and they are sorted by that and
  // their title, not by the shelf: Bible belongs to face 0, so face 1 shows the Faves without it.
  std::vector<DiroDashSuiteSection> sections{
      {"Faves", {suiteEntry("Tools & Media", "Games"), suiteEntry("Faith & Worship", "Bible"),
                 suiteEntry("Personal", "Email")}},
      {"Used in past 3 days", {suiteEntry("System & Apps", "YouTube"), suiteEntry("Productivity", "Calendar")}},
  };
  // The temporary vector lives until the loop ends, so its sections can be moved out.
  for (DiroDashSuiteSection& section : shellCatalogue()) sections.push_back(std::move(section));

  const auto media = sectionsFor(sections, 1);
  // Guards the indexing below: with fewer than three sections media[2] would be out of range.
  ASSERT_GE(media.size(), 3u);
  // The second shelf's title changes from "Used in past 3 days" to "Recently opened", and the
  // period moves to its subtitle.
  EXPECT_EQ(shown({media[0], media[1]}),
            (std::vector<Shown>{{"Faves", DiroDashSuiteLayout::shelf, {"Games", "Email"}},
                                {"Recently opened", DiroDashSuiteLayout::shelf, {"YouTube"}}}));
  EXPECT_EQ(media[0].subtitle, "Your most-used destinations.");
  EXPECT_EQ(media[1].subtitle, "Used in the past 3 days.");
  EXPECT_EQ(media[2].title, "Watch & Listen");
  EXPECT_EQ(media[2].subtitle, std::nullopt);
  // The shelves' entries are not counted again under the purposes.
  EXPECT_EQ(shown({media[2]})[0].entries, (std::vector<std::string>{"VeriVude", "Orvonix Radio", "Media Player", "YouTube"}));

  // A shelf with nothing of this face gives no section at all.
  const auto library = sectionsFor(sections, 3);
  EXPECT_EQ(shown(library), (std::vector<Shown>{{"Divizivir", compact, {"Divizivir"}}}));
  const auto spiritual = sectionsFor(sections, 0);
  EXPECT_EQ(spiritual[0].title, "Faves");
  EXPECT_EQ(spiritual[1].title, "Scripture & Study") << "no entry of face 0 was used lately";
}

TEST(SuiteCatalogueTest, LibraryEntriesAppearOnNoFace) {
  // Classified "Browse the Library", which no face lists.
  std::vector<DiroDashSuiteSection> sections{{"Codex", {suiteEntry("Codex", "Codex Library")}}};
  // Face 3 is in the loop because _purposeFor names it for this entry; even there the result is an
  // empty list, with no bare heading.
  for (int face = 0; face < 4; ++face) EXPECT_TRUE(sectionsFor(sections, face).empty()) << face;
}

TEST(SuiteCatalogueTest, HintsAreFoundByExactTitle) {
  // A title without a hint of its own becomes "Open ", the title and a full stop, even when the
  // title is empty. "Bible" is in that group although face 0 shows it.
  const std::vector<std::pair<std::string, std::string>> hints{
      {"Divizivir", "Study Scripture and explore its meaning."},
      {"Radio", "Make room for music and listening."},
      {"Flashlight", "Choose light and color for your space."},
      {"Codex Library", "Browse your library of faith and knowledge."},
      {"Bible", "Open Bible."},
      {"bible", "Open bible."},
      {"", "Open ."},
  };
  for (const auto& [title, hint] : hints) EXPECT_EQ(_destinationHint(title), hint) << title;
}

TEST(SuiteCatalogueTest, SuitePaintPicksTheSetBySectionTitleOnly) {
  // The addresses are compared, so a copy of the right colours would not pass. Gold is the
  // fallback: a lower-case "markets", a trailing blank and an empty title all get it.
  const std::vector<std::pair<std::string, const DiroSuitePaint*>> rooms{
      {"Faith & Worship", &DiroSuitePaint::gold}, {"Your Rewards", &DiroSuitePaint::gold},
      {"Markets", &DiroSuitePaint::green},        {"World Giving", &DiroSuitePaint::green},
      {"Personal", &DiroSuitePaint::rose},        {"Local discovery", &DiroSuitePaint::copper},
      {"Productivity", &DiroSuitePaint::blue},    {"Tools & Media", &DiroSuitePaint::violet},
      {"System & Apps", &DiroSuitePaint::steel},  {"Kaelo Online", &DiroSuitePaint::teal},
      {"markets", &DiroSuitePaint::gold},         {"", &DiroSuitePaint::gold},
      {"Markets ", &DiroSuitePaint::gold},
  };
  for (const auto& [title, paint] : rooms) {
    EXPECT_EQ(&DiroSuitePaint::forDestination(title), paint) << title;
    // The entry's name and the flag pick nothing.
    EXPECT_EQ(&DiroSuitePaint::forDestination(title, "Kaelo Online", true), paint) << title;
  }
  // Here the colours themselves are compared, through the set's own equality.
  EXPECT_EQ(DiroSuitePaint::green, (DiroSuitePaint{0xFFA7D8C5, 0xFF152626, 0xFF243C39, 0xFF35514C}));
  EXPECT_EQ(DiroSuitePaint::gold.accent, 0xFFE8C58Fu);
  EXPECT_EQ(DiroSuitePaint::teal.border, 0xFF355662u);
}

}  // namespace
}  // namespace diro::dashboard
