/*
 * Drives the Orb listing calls of cloud_ against a fake Firestore, checking both the results and
 * the queries sent. Tests seed documents or script the next reply, run a call to its end, then
 * look at the recorded requests. Listings are paged: a page of 100 documents leads to another
 * query that starts after the last document name, and a shorter page ends the loop. Each document
 * is checked on the way in, and one that does not hold fails the whole call with a fixed message.
 * The fixture's token_ and current_ stand for the signed-in account and are read while a call
 * runs, so changing them changes its outcome.
 */
#include "orb_cloud_fixture.h"

namespace diro::cloud {
namespace {

using ::testing::ElementsAre;

TEST_F(OrbCloudTest, AFullPageAsksForTheNextFromTheLastNameUntilAShortPage) {
  seedFolder("s1", "One");
  char id[16];
  for (int i = 0; i < 100; ++i) {
    // Zero padding makes name order equal number order, which the checks on the first and last id
    // depend on; unpadded, "f10" would sort before "f2".
    std::snprintf(id, sizeof id, "f%03d", i);
    seedFile(id, "s1", "file.txt", 1, false);
  }
  // Lies in another folder, so a query that lost its folder filter would return 101 files.
  seedFile("other", "s2", "elsewhere.txt", 1, false);
  const std::vector<DiroOrbFile> files = run(cloud_->files("s1"));
  ASSERT_EQ(files.size(), 100u);
  EXPECT_EQ(files.front().id, "f000");
  EXPECT_EQ(files.back().id, "f099");

  const auto queries = backend_.requests(FakeFirestore::kRunQuery);
  ASSERT_EQ(queries.size(), 2u) << "exactly 100 documents ask for a second, empty page";
  const Json first = queries[0].json()["structuredQuery"];
  // The raw body is compared because looking members up by key, as the checks below do, cannot
  // show their order.
  EXPECT_EQ(queries[0].body.find("{\"structuredQuery\":{\"from\":[{\"collectionId\":\"orb_files\"}],\"where\":"), 0u)
      << "the query's members go in their order";
  EXPECT_EQ(first["limit"], 100);
  EXPECT_FALSE(first.contains("startAt"));
  EXPECT_EQ(first["where"]["compositeFilter"]["filters"][1]["fieldFilter"]["value"]["stringValue"], "s1");
  const Json second = queries[1].json()["structuredQuery"];
  // With "before" false the cursor starts just after the named document, so f099 is not returned
  // twice. The document name carries the owner's uid in front of the file id.
  EXPECT_EQ(second["startAt"], (Json{{"before", false},
                                     {"values", {{{"referenceValue", config_.documentsName() + "/orb_files/alice_f099"}}}}}));
  EXPECT_EQ(queries[0].headers.get("Authorization"), "Bearer " + token_);
}

TEST_F(OrbCloudTest, ListingsReadCountersFlagsAndFoldersInTheirOrder) {
  seedFolder("b", "beta", {{"mergedInto", ""}, {"parentSphereId", "b"}});
  seedFolder("a", "Alpha");
  seedFolder("loading_dock", "Loading Dock", {{"locked", "true"}});
  // Seeded with typed values to get a real integer and a real boolean; the second file holds the
  // same facts as text. Size accepts both forms, the flag does not.
  db_.seedTyped(fileDoc("f1"), {{"id", {{"stringValue", "f1"}}},
                                {"uid", {{"stringValue", "alice"}}},
                                {"sphereId", {{"stringValue", "a"}}},
                                {"name", {{"stringValue", "n.txt"}}},
                                {"storagePath", {{"stringValue", "orb/alice/a/u/f1-n.txt"}}},
                                {"sizeBytes", {{"integerValue", "5"}}},
                                {"dirav", {{"booleanValue", true}}}});
  db_.seed(fileDoc("f2"), {{"id", "f2"}, {"uid", "alice"}, {"sphereId", "a"}, {"name", "m.txt"},
                           {"storagePath", "orb/alice/a/u/f2-m.txt"}, {"sizeBytes", "5"}, {"dirav", "true"},
                           {"contentType", "text/plain"}});
  const auto folders = run(cloud_->folders());
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0].id, "loading_dock");
  EXPECT_EQ(folders[1].name, "Alpha");
  // The empty mergedInto and the parent that is the folder itself both come back as no link.
  EXPECT_EQ(folders[2], (DiroOrbFolder{"b", "beta", std::nullopt, std::nullopt}));

  const auto files = run(cloud_->files("a"));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].sizeBytes, 5) << "an integer counter";
  EXPECT_FALSE(files[0].dirav) << "only the text \"true\" marks a protected file";
  EXPECT_EQ(files[0].contentType, "");
  EXPECT_EQ(files[1].sizeBytes, 5) << "a text counter";
  EXPECT_TRUE(files[1].dirav);
  EXPECT_EQ(files[1].contentType, "text/plain");
  EXPECT_TRUE(run(cloud_->hasFiles("a")));
  EXPECT_FALSE(run(cloud_->hasFiles("b")));
  // One document is enough to answer whether a folder has files, so the query asks for no more.
  EXPECT_EQ(backend_.requests(FakeFirestore::kRunQuery).back().json()["structuredQuery"]["limit"], 1);
}

TEST_F(OrbCloudTest, OneBadDocumentFailsTheWholeListing) {
  struct Case {
    const char* what;
    Json fields;
    const char* failure;
  };
  const Json good = {{"id", "f1"}, {"uid", "alice"}, {"sphereId", "a"}, {"name", "n"},
                     {"storagePath", "orb/alice/a/u/f1-n"}, {"sizeBytes", "1"}};
  // Copies the good record and replaces one member, so each failure can be traced to that member
  // alone.
  auto with = [&](const char* key, Json value) {
    Json fields = good;
    fields[key] = std::move(value);
    return fields;
  };
  const Case cases[] = {
      {"a four-segment path", with("storagePath", "orb/alice/a/f1-n"), "Invalid Orb file ownership or path"},
      {"a dot segment", with("storagePath", "orb/alice/a/./f1-n"), "Invalid Orb file ownership or path"},
      {"a name that is not its id", with("id", "f9"), "Invalid Orb document identity"},
      {"a size of -1", with("sizeBytes", "-1"), "Invalid Orb counter"},
  };
  for (const Case& c : cases) {
    // Each case writes to the same document, so the folder holds exactly one file, the bad one,
    // when it is listed.
    db_.seed(fileDoc("f1"), c.fields);
    EXPECT_EQ(failureOf(cloud_->files("a")), c.failure) << c.what;
  }
  // The folder id is checked by the id rule, which has no capitals and no slashes or dots, and the
  // failure names the id instead of a storage reply.
  EXPECT_EQ(failureOf(cloud_->files("A")), "Invalid Orb folder ID");
  EXPECT_EQ(failureOf(cloud_->hasFiles("../x")), "Invalid Orb folder ID");

  struct Reply {
    const char* what;
    ScriptedResponse reply;
    const char* failure;
  };
  // The fields agree with each other, but the owner is bob. The query's filter is not relied on:
  // returned documents are checked against the account again.
  const Json foreign = {{"document",
                         {{"name", config_.documentsName() + "/orb_spheres/bob_s1"},
                          {"fields", {{"id", {{"stringValue", "s1"}}}, {"uid", {{"stringValue", "bob"}}}}}}}};
  // A field of maps in maps 40000 deep: decoded whole, it took the program down.
  std::string deepPage = R"([{"document":{"name":"x","fields":{"id":)";
  for (int level = 0; level < 40000; ++level) deepPage += R"({"mapValue":{"fields":{"a":)";
  deepPage += R"({"stringValue":"x"})";
  // Closes the three objects each level opened; the last piece closes fields, document, row and
  // array. The text is therefore well-formed JSON, and it is the depth that gets it refused.
  for (int level = 0; level < 40000; ++level) deepPage += "}}}";
  deepPage += "}}}]";
  const Reply replies[] = {
      {"maps nested 40000 deep", ScriptedResponse::text(deepPage, 200, "application/json"), "Invalid Orb storage response"},
      {"another user's document", ScriptedResponse::json(Json::array({foreign})), "Invalid Orb document identity"},
      {"a refusal", FakeFirestore::error(403, "PERMISSION_DENIED", "no"), "Orb storage request failed"},
      {"an object", ScriptedResponse::json(Json::object()), "Invalid Orb storage response"},
      {"a row that is no object", ScriptedResponse::json(Json::array({1})), "Invalid Orb storage row"},
      {"fields that are no object", ScriptedResponse::json(Json::array({{{"document", {{"name", "x"}, {"fields", 1}}}}})),
       "Invalid Orb document"},
      {"a field that is no object",
       ScriptedResponse::json(Json::array({{{"document", {{"name", "x"}, {"fields", {{"id", "f1"}}}}}}})),
       "Invalid Orb field"},
  };
  for (const Reply& r : replies) {
    // A scripted reply takes the place of one query's answer, so the rows run independently of
    // each other and of seeded data.
    backend_.scriptNext(FakeFirestore::kRunQuery, r.reply);
    EXPECT_EQ(failureOf(cloud_->folders()), r.failure) << r.what;
  }
}

TEST_F(OrbCloudTest, AFullPageThatDoesNotAdvanceStopsTheListing) {
  Json rows = Json::array();
  // Exactly 100 rows are needed: a shorter page would end the listing before a second query could
  // repeat it.
  for (int i = 0; i < 100; ++i) {
    const std::string id = "s" + std::to_string(i);
    rows.push_back({{"document",
                     {{"name", config_.documentsName() + "/orb_spheres/alice_" + id},
                      {"fields", {{"id", {{"stringValue", id}}}, {"uid", {{"stringValue", "alice"}}}}}}}});
  }
  backend_.scriptNext(FakeFirestore::kRunQuery, ScriptedResponse::json(rows));
  // The same page again ends in the same last name, alice_s99. Without a check for progress, the
  // listing would keep asking from that cursor for as long as full pages came back.
  backend_.scriptNext(FakeFirestore::kRunQuery, ScriptedResponse::json(rows));
  EXPECT_EQ(failureOf(cloud_->folders()), "Orb pagination did not advance");
  EXPECT_EQ(count(FakeFirestore::kRunQuery), 2u);
}

TEST_F(OrbCloudTest, ReadsNeedTheBoundAccountAndAToken) {
  // A token of blanks counts as none.
  token_ = " ";
  EXPECT_EQ(failureOf(cloud_->folders()), "Phone identity unavailable");
  token_ = backend_.issueTokens("alice").idToken;
  current_ = false;
  EXPECT_EQ(failureOf(cloud_->folders()), "Account changed");
  // Covers both refusals above: token and account are checked before a query is sent.
  EXPECT_EQ(count(FakeFirestore::kRunQuery), 0u);
  // The account is confirmed again after the listing's wait.
  current_ = true;
  // Changes the account once the query has been handled, so the first check passes and only the
  // one after the wait can fail. Files read for the earlier account are not handed out.
  backend_.afterEach(FakeFirestore::kRunQuery, [this](const auto&) { current_ = false; });
  EXPECT_EQ(failureOf(cloud_->files("a")), "Account changed");
}

}  // namespace
}  // namespace diro::cloud
