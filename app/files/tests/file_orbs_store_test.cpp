/*
 * Drives the store that keeps Orbits and Orb layouts in one JSON file, using a temporary home, and
 * checks both the returned values and the bytes and modes left on disk. Input arrives either as
 * raw JSON written straight to the path or as a transform handed to update. It comes back through
 * a display load, which falls back when content is bad, or a strict load, which fails with a
 * message. Store objects are mostly made afresh for a call, so the file is what carries state from
 * one step to the next.
 */
#include <diro/files/file_orbs_store.h>

#include "files_test_support.h"

#include <diro/platform/worker.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace diro::files {
namespace {

using diro::testing::fileMode;
using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using testing::failureOf;
using testing::Started;

using diro::testing::readFile;

// home_ must stay declared before tree_, because members are built in declaration order and tree_
// takes its root from home_.path(). The path in writeFile has to match the one file() computes, or
// the loads would find no file and return defaults. strictFailure gives an empty string when the
// strict load succeeds.
class OrbStore : public ::testing::Test {
 protected:
  std::string file() const { return diroFileOrbsPath(home_.path().string()); }
  DiroFileOrbStore store() const { return DiroFileOrbStore(file()); }
  void writeFile(const std::string& content) { tree_.writeFile(".config/diro/file-orbs.json", content); }
  DiroFileOrbPreferences shown() { return platform::runUntilComplete(store().load()); }
  std::string strictFailure() { return failureOf(store().load(true)); }

  // Both arguments are pasted in as raw JSON: orbits is a comma-separated run of objects, and
  // extra must bring its own leading comma.
  static std::string withOrbits(const std::string& orbits, const std::string& extra = "") {
    return R"({"version":2,"defaultPresentation":"directory","orbits":[)" + orbits + "]" + extra + "}";
  }

  TemporaryDirectory home_;
  FixtureTree tree_{home_.path()};
};

DiroOrbitRecord local(const std::string& id, const std::string& path) {
  return DiroOrbitRecord(id, "Name " + id, DiroOrbitLocation::local, path);
}

// The record is captured by value because the transform can run after this function has returned.
// It builds on the preferences it is handed, not on an earlier read, so queued changes add up
// instead of overwriting one another.
DiroFileOrbStore::Transform appending(DiroOrbitRecord record) {
  return [record](const DiroFileOrbPreferences& now) {
    std::vector<DiroOrbitRecord> orbits = now.orbits();
    orbits.push_back(record);
    return now.copyWith({}, orbits);
  };
}

TEST_F(OrbStore, WithoutAFileBothReadsGiveTheDefaultsAndTheFirstChangeWritesAPrivateFile) {
  EXPECT_EQ(shown(), DiroFileOrbPreferences::defaults());
  EXPECT_EQ(platform::runUntilComplete(store().load(true)), DiroFileOrbPreferences::defaults());
  // Loading must not create the folder; that is left to the first update.
  EXPECT_FALSE(std::filesystem::exists(home_ / ".config/diro"));

  DiroOrbLayouts layouts = {{"/h::/h/a", DiroOrbLayout(1, -2.5, 100)}};
  platform::runUntilComplete(store().update([&](const DiroFileOrbPreferences& now) {
    return now.copyWith(DiroFilePresentation::directory,
                        std::vector<DiroOrbitRecord>{local("local-1", "/h/a"),
                                                     DiroOrbitRecord("c1", " Cloud ", DiroOrbitLocation::cloud, "")},
                        layouts);
  }));
  // The whole text is compared, so key order, the missing final newline and the form of numbers (1
  // is written as 1.0) are part of the format. The name " Cloud " is saved trimmed.
  EXPECT_EQ(readFile(file()),
            R"({"version":2,"defaultPresentation":"directory","orbits":[)"
            R"({"id":"local-1","name":"Name local-1","location":"local","path":"/h/a"},)"
            R"({"id":"c1","name":"Cloud","location":"cloud","path":""}],)"
            R"("layouts":{"/h::/h/a":{"dx":1.0,"dy":-2.5,"diameter":100.0}}})");
  EXPECT_EQ(fileMode(file()), 0600u);
  EXPECT_EQ(fileMode(home_ / ".config/diro"), 0700u);
  DiroFileOrbPreferences read = shown();
  EXPECT_EQ(read.defaultPresentation(), DiroFilePresentation::directory);
  EXPECT_EQ(read.orbits().size(), 2u);
  EXPECT_EQ(read.layout("/h::/h/a"), DiroOrbLayout(1, -2.5, 100));
}

TEST_F(OrbStore, DisplayReadsForgiveWhatStrictReadsRefuse) {
  struct Case {
    std::string content;
    std::string strictFailure;
    std::size_t shownOrbits;
  };
  const std::string good = R"({"id":"a","name":"A","location":"local","path":"/a"})";
  // An empty strictFailure means the strict load accepts the content: version 2.0 counts as 2 but
  // the string "2" does not, and null layouts count as none. A bad presentation, Orbit or layout
  // costs the display load just that part, so the good Orbit remains. A wrong version, broken JSON
  // or text that is not UTF-8 leaves it with no Orbits. The byte \xe9 sits in an ordinary literal
  // between raw ones, since raw strings do not process escapes.
  const std::vector<Case> cases = {
      {R"({"version":1,"orbits":[]})", "Unsupported Orb preferences.", 0},
      {R"({"version":"2","orbits":[]})", "Unsupported Orb preferences.", 0},
      {R"([2])", "Unsupported Orb preferences.", 0},
      {R"({"version":2.0,"orbits":[)" + good + "]}", "", 1},
      {R"({"version":2,"defaultPresentation":"grid","orbits":[)" + good + "]}", "Unsupported Orb presentation.", 1},
      {R"({"version":2,"orbits":{}})", "Invalid Orbit list.", 0},
      {R"({"version":2})", "Invalid Orbit list.", 0},
      {withOrbits(good + R"(,{"id":"b","name":"B","location":"cloud","path":"/x"})"), "Invalid saved Orbit.", 1},
      {withOrbits(good + R"(,{"id":"b","name":"B","location":"local","path":"x"})"), "Invalid saved Orbit.", 1},
      {withOrbits(good + R"(,{"id":"b","name":"   ","location":"local","path":"/b"})"), "Invalid saved Orbit.", 1},
      {withOrbits(good + R"(,{"id":"b","name":"\u00a0\u2003","location":"local","path":"/b"})"), "Invalid saved Orbit.", 1},
      {withOrbits(good + R"(,{"id":"","name":"B","location":"local","path":"/b"})"), "Invalid saved Orbit.", 1},
      {withOrbits(good + R"(,{"id":"b","name":"B","location":"usb","path":"/b"})"), "Invalid saved Orbit.", 1},
      {withOrbits(good, R"(,"layouts":[])"), "Invalid Orb layouts.", 1},
      {withOrbits(good, R"(,"layouts":{"k":{"dx":"1","dy":0,"diameter":80}})"), "Invalid saved Orb layout.", 1},
      {withOrbits(good, R"(,"layouts":null)"), "", 1},
      {"{not json", "Orb preferences is not valid JSON.", 0},
      {withOrbits(R"({"id":"a","name":"caf)" "\xe9" R"(","location":"local","path":"/a"})"),
       "Orb preferences are not UTF-8 text.", 0},
  };
  for (const Case& c : cases) {
    writeFile(c.content);
    EXPECT_EQ(strictFailure(), c.strictFailure) << c.content;
    EXPECT_EQ(shown().orbits().size(), c.shownOrbits) << c.content;
  }
}

// Local and sd Orbits repeat when location and path both match, whatever their ids: "b" is dropped
// after "a", while "c" has the same path on a card and stays. Cloud Orbits have empty paths and
// repeat by id.
TEST_F(OrbStore, RepeatedOrbitsKeepTheFirstAndLayoutsAreClamped) {
  writeFile(withOrbits(
      R"({"id":"a","name":" \u00a0First\u3000 ","location":"local","path":"/p"},)"
      R"({"id":"b","name":"Again","location":"local","path":"/p"},)"
      R"({"id":"c","name":"Card","location":"sd","path":"/p"},)"
      R"({"id":"cloud-1","name":"One","location":"cloud","path":""},)"
      R"({"id":"cloud-1","name":"Two","location":"cloud","path":""})",
      R"(,"layouts":{"big":{"dx":-2e6,"dy":5,"diameter":500},"small":{"dx":0,"dy":3e6,"diameter":10}})"));
  // Neither repeats nor out-of-range layouts are errors, so both loads must agree. Offsets are
  // held within 1000000 either way and diameters within 64 to 220: -2e6 becomes -1000000, 500
  // becomes 220 and 10 becomes 64.
  for (bool strict : {false, true}) {
    DiroFileOrbPreferences read = platform::runUntilComplete(store().load(strict));
    ASSERT_EQ(read.orbits().size(), 3u);
    EXPECT_EQ(read.orbits()[0], DiroOrbitRecord("a", "First", DiroOrbitLocation::local, "/p"));
    EXPECT_EQ(read.orbits()[1].location(), DiroOrbitLocation::sd);
    EXPECT_EQ(read.orbits()[2].name(), "One");
    EXPECT_EQ(read.layout("big"), DiroOrbLayout(-1000000, 5, 220));
    EXPECT_EQ(read.layout("small"), DiroOrbLayout(0, 1000000, 64));
  }
}

TEST_F(OrbStore, AChangeThatReturnsAnEqualValueLeavesTheFileUntouched) {
  // Spaced and reordered: any rewrite would show in the bytes.
  const std::string original =
      "{ \"layouts\": {\"b\": {\"dx\": 1, \"dy\": 2, \"diameter\": 90}, \"a\": {\"dx\": 0, \"dy\": 0, \"diameter\": 64}},\n"
      "  \"orbits\": [], \"version\": 2 }";
  writeFile(original);
  DiroFileOrbPreferences result = platform::runUntilComplete(store().update([](const DiroFileOrbPreferences& now) {
    // Reversing the entries gives a list in another order with the same content, which must still
    // count as equal and skip the write.
    DiroOrbLayouts reversed(now.layouts().rbegin(), now.layouts().rend());
    return now.copyWith({}, {}, reversed);
  }));
  EXPECT_EQ(result.layouts().size(), 2u);
  EXPECT_EQ(readFile(file()), original);
}

TEST_F(OrbStore, ChangesAskedBackToBackAllLandInOrderEvenAfterAFailure) {
  DiroFileOrbStore first = store();
  // The extra "./" spells the same file differently. Changes through both objects must still share
  // one queue, or one could overwrite the other's result.
  DiroFileOrbStore second(home_.path().string() + "/.config/./diro/file-orbs.json");
  Started<DiroFileOrbPreferences> one(first.update(appending(local("one", "/1"))));
  Started<DiroFileOrbPreferences> broken(second.update([](const DiroFileOrbPreferences&) -> DiroFileOrbPreferences {
    throw StateError("The transform gave up.");
  }));
  Started<DiroFileOrbPreferences> two(second.update(appending(local("two", "/2"))));
  Started<DiroFileOrbPreferences> three(first.update(appending(local("three", "/3"))));
  // A count of 3 shows that the last transform received the results of "one" and "two", and that
  // the throwing change between them added nothing and did not block the queue.
  EXPECT_EQ(three.value().orbits().size(), 3u);
  EXPECT_EQ(broken.failure(), "The transform gave up.");
  std::vector<std::string> ids;
  DiroFileOrbPreferences read = shown();
  for (const DiroOrbitRecord& orbit : read.orbits()) ids.push_back(orbit.id());
  EXPECT_THAT(ids, ::testing::ElementsAre("one", "two", "three"));
}

TEST_F(OrbStore, ASizeOverTheCapIsRefusedWhenReadingAndBeforeWriting) {
  platform::runUntilComplete(store().update(appending(local("kept", "/kept"))));
  const std::string before = readFile(file());
  std::string failure = failureOf(store().update([](const DiroFileOrbPreferences& now) {
    DiroOrbLayouts layouts;
    const std::string folder = "/" + std::string(200, 'f');
    // A key holds two 201-byte folder paths, "::", "/" and the index, 406 to 410 bytes, so 16000
    // keys alone come to about 6.5 million bytes.
    for (int i = 0; layouts.size() < 16000; ++i) {
      layouts.emplace_back(folder + "::" + folder + "/" + std::to_string(i), DiroOrbLayout(i, i, 100));
    }
    return now.copyWith({}, {}, layouts);
  }));
  EXPECT_EQ(failure, "Orb preferences exceed the safe size limit.");
  // The size is checked before the file is replaced, so the refused change leaves the earlier
  // content and mode in place.
  EXPECT_EQ(readFile(file()), before);
  EXPECT_EQ(fileMode(file()), 0600u);

  std::string padded = withOrbits("", R"(,"pad":")");
  // The brace that withOrbits appends lands inside the open "pad" string, so the text needs a
  // closing quote and brace of its own. Those two bytes are the 2 subtracted here, which makes the
  // file exactly the limit; subtracting 1 below makes it one byte too long.
  writeFile(padded + std::string(kDiroFileOrbsLimit - padded.size() - 2, 'x') + "\"}");
  EXPECT_EQ(std::filesystem::file_size(file()), kDiroFileOrbsLimit);
  EXPECT_EQ(strictFailure(), "");
  writeFile(padded + std::string(kDiroFileOrbsLimit - padded.size() - 1, 'x') + "\"}");
  EXPECT_EQ(strictFailure(), "Orb preferences exceed the safe size limit.");
  EXPECT_EQ(shown(), DiroFileOrbPreferences::defaults());
}

TEST_F(OrbStore, AFileOfAnotherModeIsShownAndRewrittenPrivately) {
  writeFile(withOrbits(R"({"id":"a","name":"A","location":"local","path":"/a"})"));
  std::filesystem::permissions(file(), std::filesystem::perms(0644));
  EXPECT_EQ(shown().orbits().size(), 1u);
  // The update must set 0600 itself rather than keep the 0644 of the file it replaces.
  platform::runUntilComplete(store().update(appending(local("b", "/b"))));
  EXPECT_EQ(fileMode(file()), 0600u);
  EXPECT_EQ(shown().orbits().size(), 2u);
}

// The constructors enforce these rules themselves, so code that builds a record or layout directly
// gets an ArgumentError instead of a value the strict load would refuse.
TEST(OrbRecords, RefuseValuesThatBreakTheirRules) {
  EXPECT_THROW(DiroOrbitRecord("a", "   ", DiroOrbitLocation::local, "/a"), ArgumentError);
  EXPECT_THROW(DiroOrbitRecord("a", "A", DiroOrbitLocation::sd, "relative"), ArgumentError);
  EXPECT_THROW(DiroOrbLayout(std::nan(""), 0, 80), ArgumentError);
  EXPECT_EQ(toString(DiroOrbitLocation::sd), "DiroOrbitLocation.sd");
  EXPECT_EQ(toString(DiroFilePresentation::orbs), "DiroFilePresentation.orbs");
}

}  // namespace
}  // namespace diro::files
