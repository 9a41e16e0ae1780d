/*
 * Checks the Ostrel colour catalogue in two ways: against the index files of the installed bundle,
 * and against a small in-memory one that a test can damage. The bundle tests share one catalogue,
 * built on first use, and compare its answers with records decoded straight from the family files.
 * The fixture tests pass their own JSON and bytes through the same loader, so they can provoke
 * refusals and count reads. The asset root belongs to the whole process: the shared catalogue's
 * set-up points it at the bundle, and the test that moves it has to put it back.
 */
#include <diro/paint/ostrel_color_catalog.h>

#include <diro/paint/ostrel_color_family.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace diro::paint {
namespace {

using diro::testing::failureOf;
using platform::runUntilComplete;

// Without DIRO_BUNDLE_DIR the path is relative, so the tests then have to run from the directory
// that holds "bundle".
std::filesystem::path bundle() {
  const char* root = std::getenv("DIRO_BUNDLE_DIR");
  return std::filesystem::path(root ? root : "bundle") / "data" / "diro_assets";
}

DiroAssetReader bundleReader() {
  return [](std::string name) { return platform::AssetBundle::read(std::move(name)); };
}

// The installed catalogue, loaded once for these tests.
DiroOstrelColorCatalog& installed() {
  // The static pointer keeps the catalogue alive until the process ends, so the returned reference
  // stays valid across tests. The root is set first because the reader finds its files through it.
  static std::shared_ptr<DiroOstrelColorCatalog> catalog = [] {
    platform::AssetBundle::setRootForTesting(bundle());
    return runUntilComplete(DiroOstrelColorCatalog::loadFrom(bundleReader()));
  }();
  return *catalog;
}

// A missing file throws from file_size, so it cannot pass for an empty one.
std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::filesystem::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Decodes the i-th four-byte record, lowest byte first: 00 00 11 00 is 0x110000. The index counts
// records, not bytes, and is not checked here. Reading through unsigned char keeps bytes from 0x80
// up from turning negative, and the cast lets the top byte be shifted by 24 without overflowing an
// int.
std::uint32_t recordAt(const std::string& file, std::size_t i) {
  const auto* b = reinterpret_cast<const unsigned char*>(file.data()) + i * 4;
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

TEST(OstrelColorCatalog, FamiliesAreGreysAndTwelveHueSectors) {
  // A sector is 30 degrees wide and starts at its lower hue, with pure red opening family 1.
  // 0xFF69B4 has hue 330, and 330 / 30 + 1 = 12. 0xFF0001 lies just under 360 degrees and so also
  // falls in 12, not in 1 beside red.
  const std::pair<std::uint32_t, int> cases[] = {
      {0x808080, 0}, {0x000000, 0}, {0xFF0000, 1}, {0xFF69B4, 12}, {0x800080, 11}, {0xFF8000, 2},
      {0xFFFF00, 3}, {0x00FF00, 5}, {0x00FFFF, 7}, {0x0000FF, 9}, {0xFF0001, 12}, {0x7FFF00, 4},
  };
  for (auto [rgb, family] : cases) EXPECT_EQ(DiroOstrelColorCatalog::family(rgb), family) << std::hex << rgb;
}

// Three checks together prove that the index is complete: a record sits in its own family's file,
// records rise strictly within a file, and the files add up to the size of all 24-bit colours. The
// first two rule out duplicates, so the right total leaves no gap.
TEST(OstrelColorCatalog, TheInstalledFamilyFilesHoldEveryColourOnceInAscendingOrder) {
  std::uintmax_t total = 0;
  for (int f = 0; f < kOstrelColorFamilies; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "family-%02d.bin", f);
    const std::string file = readWhole(bundle() / "assets/ostrel/colors" / name);
    ASSERT_EQ(file.size() % 4, 0u) << name;
    EXPECT_EQ(static_cast<std::int64_t>(file.size() / 4), installed().count(f)) << name;
    total += file.size();
    // Bad records are counted and reported once per file, since a damaged file could otherwise
    // print millions of failures. The >= below counts equal neighbours as wrong too.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < file.size() / 4; ++i) {
      const std::uint32_t rgb = recordAt(file, i);
      if (diroOstrelColorFamily(rgb) != f || (i > 0 && recordAt(file, i - 1) >= rgb)) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << name << ": records out of their family or out of order";
  }
  // 256 * 256 * 256 colours at 4 bytes each.
  EXPECT_EQ(total, 67108864u);
}

TEST(OstrelColorCatalog, ANameFoundByColourFindsTheColourBackInAnySpelling) {
  DiroOstrelColorCatalog& catalog = installed();
  for (int f = 0; f < kOstrelColorFamilies; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "family-%02d.bin", f);
    const std::string file = readWhole(bundle() / "assets/ostrel/colors" / name);
    const std::size_t n = file.size() / 4;
    // The first, middle and last records stand for the family, as a search for every colour would
    // take too long. The last index relies on the file not being empty, because n - 1 would wrap
    // round at 0.
    for (std::size_t i : {std::size_t{0}, n / 2, n - 1}) {
      const std::uint32_t rgb = recordAt(file, i);
      const DiroOstrelColor color = runUntilComplete(catalog.color(rgb));
      EXPECT_EQ(color.rgb, rgb);
      // The family word closes the middle part of the name, as in "Hope · Jolly Red · Opal", so it
      // is looked for between a blank and the next separator.
      EXPECT_NE(color.name.find(" " + DiroOstrelColorCatalog::familyNames()[f] + " \u00b7 "), std::string::npos);
      DiroOstrelColorPage page = runUntilComplete(catalog.search(color.name));
      ASSERT_EQ(page.colors.size(), 1u) << color.name;
      EXPECT_EQ(page.colors[0], color);
      EXPECT_FALSE(page.cursor);
    }
  }
  // Case and punctuation inside the parts do not matter; the canonical name comes back.
  const DiroOstrelColor pink = runUntilComplete(catalog.color(0xFF69B4));
  std::string shouted;
  // The cast matters: toupper is undefined for the negative values that the bytes of the separator
  // can have as plain char.
  for (char c : pink.name) shouted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The separator is four bytes long, a blank, two bytes for the dot in UTF-8 and a blank, so the
  // hyphen lands directly before the second part's first letter.
  shouted.insert(shouted.find(" \u00b7 ") + 4, "-");
  DiroOstrelColorPage page = runUntilComplete(catalog.search("  " + shouted + " "));
  ASSERT_EQ(page.colors.size(), 1u) << shouted;
  EXPECT_EQ(page.colors[0], pink);
}

TEST(OstrelColorCatalog, HexCodesGiveOneColourWhateverTheCursor) {
  for (const char* query : {"#ff69b4", "FF69B4", " #Ff69B4 "}) {
    // The cursor points into family 3 while the colour belongs to family 12, so a search that
    // obeyed it would miss the colour.
    DiroOstrelColorPage page = runUntilComplete(installed().search(query, "3:7"));
    ASSERT_EQ(page.colors.size(), 1u) << query;
    EXPECT_EQ(page.colors[0].rgb, 0xFF69B4u);
    EXPECT_FALSE(page.cursor);
  }
  EXPECT_EQ(runUntilComplete(installed().featured()).size(), 8u);
  EXPECT_EQ(runUntilComplete(installed().featured())[6].rgb, 0x800080u);
}

TEST(OstrelColorCatalog, ColourWordsPageThroughTheirFamiliesSixteenAtATime) {
  DiroOstrelColorCatalog& catalog = installed();
  DiroOstrelColorPage first = runUntilComplete(catalog.search("blue"));
  ASSERT_EQ(first.colors.size(), 16u);
  // A cursor is "family:position", where the position is the index of the next record to look at.
  // The word "blue" covers families 8 and 9, and the lower one comes first.
  EXPECT_EQ(first.cursor, "8:16");
  const std::string azure = readWhole(bundle() / "assets/ostrel/colors/family-08.bin");
  EXPECT_EQ(first.colors[0], runUntilComplete(catalog.color(recordAt(azure, 0))));
  EXPECT_EQ(first.colors[15], runUntilComplete(catalog.color(recordAt(azure, 15))));
  for (const DiroOstrelColor& color : first.colors) EXPECT_EQ(DiroOstrelColorCatalog::family(color.rgb), 8);
  DiroOstrelColorPage second = runUntilComplete(catalog.search("blue", first.cursor));
  EXPECT_EQ(second.cursor, "8:32");
  EXPECT_GT(second.colors.front().rgb, first.colors.back().rgb);
  // A cursor at a family's end goes on with the next allowed family.
  const std::string end = "8:" + std::to_string(catalog.count(8));
  DiroOstrelColorPage ninth = runUntilComplete(catalog.search("blue", end));
  for (const DiroOstrelColor& color : ninth.colors) EXPECT_EQ(DiroOstrelColorCatalog::family(color.rgb), 9);
  EXPECT_EQ(ninth.cursor, "9:16");
  // Two colour words keep only the families both name.
  EXPECT_TRUE(runUntilComplete(catalog.search("blue pink")).colors.empty());
}

TEST(OstrelColorCatalog, WordsMatchTheBeginningsOfNameWordsInIndexOrder) {
  DiroOstrelColorCatalog& catalog = installed();
  // The queries cover a one-letter beginning with a whole word, a single word, and a family word
  // with a beginning.
  for (const char* query : {"g opal", "zippy", "teal cath"}) {
    DiroOstrelColorPage page = runUntilComplete(catalog.search(query));
    // The same matches, found colour by colour from the start.
    std::vector<std::uint32_t> expected;
    std::vector<std::string> words;
    std::string normalised = catalog.norm(query);
    // Splits at blanks. For "g opal", six characters long, it takes "g" and moves to 2, then takes
    // "opal" up to 6 and moves to 7, which ends the loop.
    for (std::size_t at = 0; at <= normalised.size();) {
      std::size_t blank = std::min(normalised.find(' ', at), normalised.size());
      words.push_back(normalised.substr(at, blank - at));
      at = blank + 1;
    }
    // "teal" picks family 6 instead of matching a word of the name, so the slow scan covers that
    // family alone and the word is skipped in the comparison below.
    const bool tealOnly = std::string(query).starts_with("teal");
    for (int f = tealOnly ? 6 : 0; f < kOstrelColorFamilies && expected.size() < 16; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "family-%02d.bin", f);
      const std::string file = readWhole(bundle() / "assets/ostrel/colors" / name);
      for (std::size_t i = 0; i < file.size() / 4 && expected.size() < 16; ++i) {
        // The words of the name without its family word, which is never matched.
        std::string named = runUntilComplete(catalog.color(recordAt(file, i))).name;
        // This is the position of the blank before the family word. Erasing the word's length plus
        // one turns "Hope · Jolly Red · Opal" into "Hope · Jolly · Opal".
        const std::size_t family = named.find(" " + DiroOstrelColorCatalog::familyNames()[f] + " \u00b7 ");
        named.erase(family, DiroOstrelColorCatalog::familyNames()[f].size() + 1);
        // With a blank in front, the first word can be found as " " + word like the others. A
        // match therefore starts at a word's beginning: "opa" finds Opal, "pal" does not.
        const std::string colourName = " " + catalog.norm(named);
        bool all = true;
        for (const std::string& word : words) {
          if (word == "teal") continue;
          all = all && colourName.find(" " + word) != std::string::npos;
        }
        if (all) expected.push_back(recordAt(file, i));
      }
      if (tealOnly) break;
    }
    std::vector<std::uint32_t> found;
    for (const DiroOstrelColor& color : page.colors) found.push_back(color.rgb);
    EXPECT_EQ(found, expected) << query;
    // A full page is demanded separately, since two equally short lists would also compare equal.
    EXPECT_EQ(page.colors.size(), 16u) << query;
    EXPECT_TRUE(page.cursor) << query;
  }
  // A word that begins no word of any list leaves nothing, whatever else is asked.
  DiroOstrelColorPage none = runUntilComplete(catalog.search("blue qqq grace"));
  EXPECT_TRUE(none.colors.empty());
  EXPECT_FALSE(none.cursor);
}

TEST(OstrelColorCatalog, QueriesAndCursorsOutsideTheirBoundsAreRefused) {
  DiroOstrelColorCatalog& catalog = installed();
  // The length is measured after trimming: 160 letters pass although the blanks make the text 164
  // long. An empty failure text means that the search succeeded.
  EXPECT_EQ(failureOf(catalog.search("  " + std::string(160, 'a') + "  ")), "");
  EXPECT_EQ(failureOf(catalog.search(std::string(161, 'a'))), "Invalid search bounds");
  std::string twelve;
  // Twelve times "grace " is 72 characters, well inside the length limit, so only the word limit
  // can refuse the longer query. The trailing blank does not count as a thirteenth word.
  for (int i = 0; i < 12; ++i) twelve += "grace ";
  EXPECT_EQ(failureOf(catalog.search(twelve)), "");
  EXPECT_EQ(failureOf(catalog.search(twelve + "grace")), "Too many search words");
  // Families end at 12 and positions start at 0. The rest lack a part, have one too many, or hold
  // something that is no number.
  for (const char* cursor : {"13:0", "1:-1", "1", "1:2:3", "a:0", "1:", "-1:0"}) {
    EXPECT_EQ(failureOf(catalog.search("red", std::string(cursor))), "Invalid search cursor") << cursor;
  }
  EXPECT_NE(failureOf(catalog.color(-1)), "");
  EXPECT_NE(failureOf(catalog.color(0x1000000)), "");
  EXPECT_EQ(catalog.norm("Cr\u00e8me-Br\u00fbl\u00e9e!"), "creme brulee");
}

// A small catalogue in memory, for what the installed one cannot show.
class FixtureCatalog : public ::testing::Test {
 protected:
  // Builds the least that loads: 13 families of two records each. The manifest still has to state
  // the full 16777216, and loading does not compare that with the 26 records promised by the
  // families.
  FixtureCatalog() {
    platform::Json families = platform::Json::array();
    for (int f = 0; f < 13; ++f) families.push_back({{"count", 2}});
    manifest_ = {{"complete", true}, {"count", 16777216}, {"families", families}};
    dictionary_ = {{"version", 1},
                   {"holy", {"Grace", "Hope"}},
                   {"playful", {"Zippy", "Jolly", "Merry"}},
                   {"gems", {"Opal", "Ruby"}},
                   {"normalization", platform::Json::object()}};
    for (int f = 0; f < 13; ++f) {
      char name[40];
      std::snprintf(name, sizeof name, "assets/ostrel/colors/family-%02d.bin", f);
      files_[name] = std::string(8, '\0');
    }
    // Family 1 (red) holds 0x110000 and 0xFF0000.
    files_["assets/ostrel/colors/family-01.bin"] = std::string("\x00\x00\x11\x00\x00\x00\xFF\x00", 8);
  }
  // Writes both JSON members out afresh on each call, so a test changes manifest_ or dictionary_
  // and loads again. An edit of those two entries in files_ would be overwritten here.
  platform::Task<std::shared_ptr<DiroOstrelColorCatalog>> load() {
    files_["assets/ostrel/colors/manifest.json"] = manifest_.dump();
    files_["assets/ostrel/colors/dictionary.json"] = dictionary_.dump();
    // The reader looks in files_ at the time of each read, which lets a test swap a family file
    // after loading. It captures the fixture, so a catalogue must not be used after its test.
    return DiroOstrelColorCatalog::loadFrom([this](std::string name) -> platform::Task<std::string> {
      auto found = files_.find(name);
      if (found == files_.end()) throw StateError("The asset " + name + " could not be read.");
      co_return found->second;
    });
  }
  platform::Json manifest_, dictionary_;
  std::map<std::string, std::string> files_;
};

TEST_F(FixtureCatalog, AnIncompleteCatalogueIsRefusedWhole) {
  // The untouched fixture has to load, or the refusals below would prove nothing about their
  // single change.
  EXPECT_EQ(failureOf(load()), "");
  struct Case {
    const char* what;
    std::function<void(platform::Json& manifest, platform::Json& dictionary)> change;
  };
  const Case cases[] = {
      {"version 2", [](auto&, auto& d) { d["version"] = 2; }},
      {"not complete", [](auto& m, auto&) { m["complete"] = "yes"; }},
      {"a smaller total", [](auto& m, auto&) { m["count"] = 16777215; }},
      {"no gems", [](auto&, auto& d) { d["gems"] = platform::Json::array(); }},
      {"no holy words", [](auto&, auto& d) { d.erase("holy"); }},
      {"twelve families", [](auto& m, auto&) { m["families"].erase(12); }},
      {"a family without a count", [](auto& m, auto&) { m["families"][4].erase("count"); }},
      {"a negative count", [](auto& m, auto&) { m["families"][4]["count"] = -1; }},
  };
  for (const Case& c : cases) {
    // The copies undo each change, so that a case fails for its own defect and not for an earlier
    // one.
    platform::Json manifest = manifest_;
    platform::Json dictionary = dictionary_;
    c.change(manifest_, dictionary_);
    EXPECT_EQ(failureOf(load()), "Incomplete Ostrel color catalog") << c.what;
    manifest_ = manifest;
    dictionary_ = dictionary;
  }
  files_.erase("assets/ostrel/colors/family-00.bin");
  files_["assets/ostrel/colors/dictionary.json"] = "[]";
  dictionary_ = platform::Json::array();
  EXPECT_NE(failureOf(load()), "");
}

TEST_F(FixtureCatalog, FamilyFilesAreCheckedKeptTwoAtATimeAndSearchedForTheColour) {
  auto catalog = runUntilComplete(load());
  EXPECT_EQ(runUntilComplete(catalog->color(0xFF0000)).name, "Hope \u00b7 Jolly Red \u00b7 Opal");
  EXPECT_EQ(runUntilComplete(catalog->color(0x110000)).name, "Grace \u00b7 Jolly Red \u00b7 Ruby");
  // 0xEE0000 belongs to family 1 by its hue but is neither of its two records. The three lookups
  // share one read, as the file is kept after the first.
  EXPECT_EQ(failureOf(catalog->color(0xEE0000)), "RGB missing from index");
  EXPECT_EQ(catalog->familyReads(), 1);
  // Green and blue: three families used, so red is read again on its next use.
  files_["assets/ostrel/colors/family-05.bin"] = std::string("\x00\x11\x00\x00\x00\xFF\x00\x00", 8);
  files_["assets/ostrel/colors/family-09.bin"] = std::string("\x11\x00\x00\x00\xFF\x00\x00\x00", 8);
  runUntilComplete(catalog->color(0x00FF00));
  runUntilComplete(catalog->color(0x0000FF));
  // Green is still held, so the count stays at 3: red, green, blue. Reading blue pushed red out,
  // and the next use of red makes it 4.
  runUntilComplete(catalog->color(0x00FF00));
  EXPECT_EQ(catalog->familyReads(), 3);
  runUntilComplete(catalog->color(0xFF0000));
  EXPECT_EQ(catalog->familyReads(), 4);
  // A file one byte short fails on its first use, and is not kept.
  files_["assets/ostrel/colors/family-03.bin"] = std::string(7, '\0');
  EXPECT_EQ(failureOf(catalog->color(0xFFFF00)), "Truncated Ostrel color index");
  // The manifest promises two records, 8 bytes, and the file has 7. The second attempt reads it
  // again, so the two failures raise the count from 4 to 6.
  EXPECT_EQ(failureOf(catalog->color(0xFFFF00)), "Truncated Ostrel color index");
  EXPECT_EQ(catalog->familyReads(), 6);
}

TEST(OstrelColorCatalogShared, AFailedLoadIsForgottenAndTheNextOneShared) {
  diro::testing::TemporaryDirectory empty;
  platform::AssetBundle::setRootForTesting(empty.path());
  // This can fail only while no shared catalogue exists yet. The other tests here go through
  // loadFrom, which leaves load() unused until now.
  EXPECT_NE(failureOf(DiroOstrelColorCatalog::load()), "");
  // Needed for the loads below, and for tests that use the installed catalogue afterwards, since
  // the temporary directory goes away with this test.
  platform::AssetBundle::setRootForTesting(bundle());
  auto first = runUntilComplete(DiroOstrelColorCatalog::load());
  auto second = runUntilComplete(DiroOstrelColorCatalog::load());
  EXPECT_EQ(first.get(), second.get());
}

}  // namespace
}  // namespace diro::paint
