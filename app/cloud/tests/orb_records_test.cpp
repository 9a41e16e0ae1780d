/*
 * Pins down the pure helpers behind Orb records: choosing free names, checking ids and storage
 * paths, reading folder records, ordering folders and decoding typed field values. The tests call
 * these functions directly with literal input, so no fake server or account is involved. Refusals
 * are compared by their exact message through formatFailure, which makes the wording part of what
 * callers can rely on. Two families of readers are kept apart: the strict ones for decoded maps,
 * where a missing counter fails, and the lenient ones for single raw documents, where it reads as
 * 0.
 */
#include <diro/cloud/orb_fields.h>
#include <diro/cloud/orb_records.h>
#include <diro/platform/errors.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cloud_test_fixture.h"

namespace diro::cloud {
namespace {

using platform::Json;

TEST(OrbRecordsTest, UniqueNamesCountUpBeforeTheExtensionIgnoringCase) {
  struct Case {
    std::string name;
    std::vector<std::string> taken;
    bool fileForm;
    std::string chosen;
  };
  // With fileForm set, the number goes before the last dot only, so "v1.2.tar" gives "v1.2
  // (1).tar". A leading dot starts no extension, which is why ".profile" gets its number at the
  // end.
  const Case cases[] = {
      {"Photos", {"photos"}, false, "Photos (1)"},
      {"Photos", {"photos", "photos (1)"}, false, "Photos (2)"},
      {"notes.txt", {"notes.txt"}, true, "notes (1).txt"},
      {"a.txt", {"a.txt"}, true, "a (1).txt"},
      {".profile", {".profile"}, true, ".profile (1)"},
      {"v1.2.tar", {"v1.2.tar"}, true, "v1.2 (1).tar"},
      // The folder form never splits off an extension.
      {"notes.txt", {"notes.txt"}, false, "notes.txt (1)"},
      {"Free", {"other"}, false, "Free"},
  };
  for (const Case& c : cases) {
    // Built anew for each case because the call adds its choice to the set. The entries are lower
    // case since names are compared in that form: "Photos" collides with "photos", and with
    // "photos (1)" also taken the count moves on to 2.
    std::set<std::string> taken(c.taken.begin(), c.taken.end());
    EXPECT_EQ(diroOrbUniqueName(c.name, taken, c.fileForm), c.chosen) << c.name;
    EXPECT_TRUE(taken.count(diroOrbLowerName(c.chosen))) << "a chosen name is taken at once";
  }
}

TEST(OrbRecordsTest, IdsSafeNamesAndPaths) {
  EXPECT_TRUE(diroIsOrbId("loading_dock"));
  EXPECT_TRUE(diroIsOrbId("1767225600000000_42"));
  EXPECT_FALSE(diroIsOrbId("Server"));
  EXPECT_FALSE(diroIsOrbId(""));
  EXPECT_FALSE(diroIsOrbId("a/b"));
  EXPECT_TRUE(diroIsOrbUploadId("Up_1-x"));
  EXPECT_FALSE(diroIsOrbUploadId("up 1"));

  // A run of characters outside the kept set becomes one underscore: the two spaces give one, " ("
  // gives one and ")!" gives one. In the next name the two bytes of "ë" and the apostrophe form a
  // single run too.
  EXPECT_EQ(diroOrbSafeObjectName("My  photo (1)!.jpg"), "My_photo_1_.jpg");
  EXPECT_EQ(diroOrbSafeObjectName("Zoë's file.txt"), "Zo_s_file.txt");

  EXPECT_TRUE(diroOrbPathOfUser("orb/alice/s/u/f-a", "alice", 5));
  EXPECT_FALSE(diroOrbPathOfUser("orb/alice/s/f-a", "alice", 5)) << "four segments";
  // Owner and shape are checked segment by segment: an empty segment, "." or ".." refuses the path
  // even when it starts with the right owner.
  for (const char* path : {"orb/alice/s//f", "orb/alice/./u/f", "orb/alice/../bob/u/f", "orb/bob/s/u/f",
                           "orb/alice"}) {
    EXPECT_FALSE(diroOrbPathOfUser(path, "alice")) << path;
  }
  // An empty uid would equal the empty second segment here, so it has to be refused on its own
  // account.
  EXPECT_FALSE(diroOrbPathOfUser("orb//s/u/f", ""));
}

TEST(OrbRecordsTest, FolderRecordsKeepOnlyOtherWellFormedFolderIds) {
  // Both links are present but name no other folder: mergedInto is empty and parentSphereId is the
  // folder's own id. They read as absent instead of failing the record.
  Json map = {{"id", "s1"}, {"uid", "alice"}, {"name", "Trips"}, {"storagePath", "orb/alice/s1"},
              {"storageUsed", "5"}, {"fileCount", 1}, {"mergedInto", ""}, {"parentSphereId", "s1"}};
  DiroOrbFolder folder = DiroOrbFolder::fromRecord(map, "alice");
  EXPECT_EQ(folder, (DiroOrbFolder{"s1", "Trips", std::nullopt, std::nullopt}));
  map["mergedInto"] = "s2";
  // A malformed link is dropped while the rest of the record still reads. The map keeps both
  // values from here on, so the failures below come from the one member each case replaces.
  map["parentSphereId"] = "Not_An_Id";
  EXPECT_EQ(DiroOrbFolder::fromRecord(map, "alice").mergedInto, "s2");
  EXPECT_EQ(DiroOrbFolder::fromRecord(map, "alice").parentSphereId, std::nullopt);

  struct Case {
    const char* what;
    const char* key;
    Json value;
    const char* failure;
  };
  const Case cases[] = {
      {"another owner", "uid", "bob", "Invalid Orb folder ownership or path"},
      {"a path of another folder", "storagePath", "orb/alice/s2", "Invalid Orb folder ownership or path"},
      {"a name that is no text", "name", 7, "Invalid Orb folder ownership or path"},
      {"a negative counter", "fileCount", "-1", "Invalid Orb counter"},
      {"a counter that is no integer", "storageUsed", 1.5, "Invalid Orb counter"},
  };
  for (const Case& c : cases) {
    Json bad = map;
    bad[c.key] = c.value;
    EXPECT_EQ(formatFailure([&] { DiroOrbFolder::fromRecord(bad, "alice"); }), c.failure) << c.what;
  }
  EXPECT_EQ(formatFailure([&] { DiroOrbFolder::fromRecord(map, ""); }), "Invalid Orb folder ownership or path");
}

TEST(OrbRecordsTest, FolderOrderPutsTheLoadingDockFirstThenCodeUnits) {
  std::vector<DiroOrbFolder> folders = {{"b", "beta"}, {"e", "\xEF\xBC\xA1"} /* U+FF21 */,
                                        {"z", "Zeta"}, {"loading_dock", "zz dock"},
                                        {"s", "\xF0\x9F\x98\x80"} /* U+1F600, a surrogate pair */};
  // Names compare with case: "Zeta" precedes "beta" because Z is 0x5A and b is 0x62. The dock goes
  // first by its id, although its name "zz dock" would put it behind both.
  std::stable_sort(folders.begin(), folders.end(), diroOrbFolderBefore);
  std::vector<std::string> ids;
  for (const auto& folder : folders) ids.push_back(folder.id);
  // A surrogate pair (0xD83D...) sorts before U+FF21 by UTF-16 code units, unlike by UTF-8 bytes.
  EXPECT_THAT(ids, ::testing::ElementsAre("loading_dock", "z", "b", "s", "e"));
}

TEST(OrbRecordsTest, FieldValuesDecodeByTheirFirstKind) {
  const Json fields = {
      {"text", {{"stringValue", "5"}}},
      {"integer", {{"integerValue", "5"}}},
      {"real", {{"doubleValue", 2.5}}},
      {"flag", {{"booleanValue", true}}},
      {"map", {{"mapValue", {{"fields", {{"inner", {{"integerValue", "7"}}}}}}}}},
      {"emptyMap", {{"mapValue", Json::object()}}},
      {"time", {{"timestampValue", "2026-01-01T00:00:00Z"}}},
  };
  // The kind decides the type, not the look of the value: stringValue "5" stays text while
  // integerValue "5" becomes a number. A mapValue without fields is an empty object, and a
  // timestamp decodes to null.
  const Json decoded = diroDecodeOrbFields(fields);
  EXPECT_EQ(decoded["text"], "5");
  EXPECT_EQ(decoded["integer"], 5);
  EXPECT_EQ(decoded["real"], 2.5);
  EXPECT_EQ(decoded["flag"], true);
  EXPECT_EQ(decoded["map"], (Json{{"inner", 7}}));
  EXPECT_EQ(decoded["emptyMap"], Json::object());
  EXPECT_TRUE(decoded["time"].is_null());
  EXPECT_EQ(formatFailure([] { diroDecodeOrbFields(Json{{"bad", "text"}}); }), "Invalid Orb field");

  // Counters of queried maps: integers or integer text, 0 or more.
  EXPECT_EQ(diroOrbMapCounter(Json{{"n", 5}}, "n"), 5);
  EXPECT_EQ(diroOrbMapCounter(Json{{"n", "5"}}, "n"), 5);
  // 5.0 is refused although it is whole, because it is stored as a real number. Null and empty
  // text are refused as well and do not count as 0.
  for (const Json& bad : {Json("-1"), Json(-1), Json("5x"), Json(""), Json(5.0), Json()}) {
    EXPECT_EQ(formatFailure([&] { diroOrbMapCounter(Json{{"n", bad}}, "n"); }), "Invalid Orb counter") << bad.dump();
  }
  EXPECT_EQ(formatFailure([] { diroOrbMapCounter(Json::object(), "n"); }), "Invalid Orb counter");

  // Documents read one by one: string or integer counters, absent is 0; flags by text or bool.
  const Json doc = {{"fields",
                     {{"a", {{"stringValue", "12"}}},
                      {"b", {{"integerValue", "3"}}},
                      {"locked", {{"booleanValue", true}}},
                      {"deleting", {{"stringValue", "yes"}}},
                      {"bad", {{"stringValue", "-3"}}}}}};
  EXPECT_EQ(diroOrbDocCounter(&doc, "a"), 12);
  EXPECT_EQ(diroOrbDocCounter(&doc, "b"), 3);
  EXPECT_EQ(diroOrbDocCounter(&doc, "missing"), 0);
  EXPECT_EQ(diroOrbDocCounter(nullptr, "a"), 0);
  EXPECT_EQ(formatFailure([&] { diroOrbDocCounter(&doc, "bad"); }), "Invalid Orb counter");
  EXPECT_TRUE(diroOrbDocFlag(&doc, "locked"));
  // A text flag needs more than being non-empty: "yes" does not set it.
  EXPECT_FALSE(diroOrbDocFlag(&doc, "deleting"));
  // The field exists but holds an integer, and it is not converted to text.
  EXPECT_EQ(diroOrbDocString(&doc, "b"), std::nullopt);
}

}  // namespace
}  // namespace diro::cloud
