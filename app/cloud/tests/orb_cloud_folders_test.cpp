/*
 * Runs the folder operations of cloud_ against fakes of Firestore and checks the documents and
 * requests they leave. A test seeds documents, runs an operation to its end with run or takes its
 * failure sentence with failureOf, then reads the result through db_ and the traffic through
 * backend_. Two counts are kept apart: appliedCommits tells how many commits took effect, while
 * count(kCommit) tells how many were asked for. Hooks, held replies and scripted replies act on
 * later requests, so they are set up before the operation starts.
 */
#include "orb_cloud_fixture.h"

namespace diro::cloud {
namespace {

using ::testing::ElementsAre;

// Keeps the order of the list, so a comparison with ElementsAre checks the sorting as well as the
// membership.
std::vector<std::string> idsOf(const std::vector<DiroOrbFolder>& folders) {
  std::vector<std::string> ids;
  for (const auto& folder : folders) ids.push_back(folder.id);
  return ids;
}

TEST_F(OrbCloudTest, EnsuringTheLoadingDockTwiceWritesOneFolderAndOneUserDocument) {
  run(cloud_->ensureLoadingDock());
  run(cloud_->ensureLoadingDock());
  // The second call finds the folder stored and has nothing to write. A second commit here would
  // also count the folder twice in sphereCount.
  EXPECT_EQ(db_.appliedCommits(), 1u);
  const Json folder = db_.document(sphere("loading_dock"))->plain();
  EXPECT_EQ(folder, (Json{{"id", "loading_dock"}, {"uid", "alice"}, {"name", "Loading Dock"},
                          {"storagePath", "orb/alice/loading_dock"}, {"storageUsed", "0"}, {"fileCount", "0"},
                          {"locked", "true"}, {"createdAt", "2026-01-01T00:00:00.000Z"},
                          {"updatedAt", "2026-01-01T00:00:00.000Z"}}));
  // The inner quotes belong to the expected value: counters are stored as strings, so the number 1
  // would not match.
  EXPECT_EQ(field(kUser, "sphereCount"), "\"1\"");
  EXPECT_EQ(field(kUser, "createdAt"), "\"2026-01-01T00:00:00.000Z\"");

  // The commit creates both with {"exists": false}, the field mask in write order.
  const Json body = backend_.requests(FakeFirestore::kCommit).at(0).json();
  // With this precondition Firestore refuses the commit if the folder came into being after it was
  // read, so a folder made elsewhere in the meantime is not overwritten.
  EXPECT_EQ(body["writes"][0]["currentDocument"], (Json{{"exists", false}}));
  EXPECT_EQ(body["writes"][1]["updateMask"]["fieldPaths"],
            (Json{"createdAt", "uid", "storageUsed", "fileCount", "sphereCount", "updatedAt"}));

  // The Server next to it raises the counter from the stored user document.
  run(cloud_->ensureServer());
  EXPECT_EQ(field(kUser, "sphereCount"), "\"2\"");
  const Json user = backend_.requests(FakeFirestore::kCommit).back().json()["writes"][1];
  // The new count is computed from a document read earlier. The updateTime precondition makes
  // Firestore refuse it if that document has changed since, so going from 1 to 2 cannot swallow
  // another device's increment.
  EXPECT_TRUE(user["currentDocument"].contains("updateTime"));
  // Firestore leaves fields outside the mask as they are, so the first createdAt survives later
  // updates.
  EXPECT_FALSE(user["updateMask"]["fieldPaths"].dump().find("createdAt") != std::string::npos);
}

TEST_F(OrbCloudTest, ReservedFoldersRefuseAnotherIdentityOrADeletion) {
  // The id is the reserved one but the name is "Servers". A stored folder that differs is refused,
  // not renamed to fit.
  seedFolder("server", "Servers", {{"locked", "true"}});
  EXPECT_EQ(failureOf(cloud_->ensureServer()), "Server folder identity differs");
  seedFolder("loading_dock", "Loading Dock", {{"deleting", "true"}});
  EXPECT_EQ(failureOf(cloud_->ensureLoadingDock()), "Cloud Orbit is being deleted");
  EXPECT_EQ(count(FakeFirestore::kCommit), 0u);
}

TEST_F(OrbCloudTest, NewFolderNamesAreTrimmedAndAtMost120Units) {
  const std::string longest(120, 'n');
  // Trimming comes before measuring: these 123 characters shrink to 120 and pass, while the name
  // refused below still has 121 after its spaces are gone.
  const std::string id = run(cloud_->createSphere("  " + longest + "\t"));
  EXPECT_EQ(id, "1767225600000000_1");
  EXPECT_EQ(field(sphere(id), "name"), "\"" + longest + "\"");
  EXPECT_EQ(field(sphere(id), "locked"), "\"false\"");
  EXPECT_EQ(failureOf(cloud_->createSphere(" " + longest + "n ")), "Invalid sphere name");
  EXPECT_EQ(failureOf(cloud_->createSphere(" \t ")), "Invalid sphere name");
  // Characters beyond the BMP count two units each.
  std::string wide;
  // 61 characters of two units make 122, over the limit of 120, although a count of characters
  // would let them through.
  for (int i = 0; i < 61; ++i) wide += "\xF0\x9F\x98\x80";
  EXPECT_EQ(failureOf(cloud_->createSphere(wide)), "Invalid sphere name");
  EXPECT_EQ(db_.appliedCommits(), 1u);
}

TEST_F(OrbCloudTest, AFolderCreatedUnderAParentTakesAFreeName) {
  seedFolder("trips", "Trips");
  // A file holds the name, in another case. Files and folders under one parent share their names,
  // and case does not tell them apart, so "Photos" becomes "Photos (1)".
  seedFile("f1", "trips", "photos");
  const std::string id = run(cloud_->createSphere("Photos", "trips"));
  EXPECT_EQ(field(sphere(id), "name"), "\"Photos (1)\"");
  EXPECT_EQ(field(sphere(id), "parentSphereId"), "\"trips\"");
  EXPECT_EQ(field(sphere(id), "mergedInto"), "\"\"");
  const Json move = backend_.requests(FakeFirestore::kCommit).back().json();
  ASSERT_EQ(move["writes"].size(), 2u) << "the folder and its new parent";
  // The parent is written along with the new folder to clear its mergedInto, since a folder that
  // receives a child no longer counts as combined away.
  EXPECT_EQ(move["writes"][1]["update"]["fields"]["mergedInto"], (Json{{"stringValue", ""}}));
  EXPECT_TRUE(move["writes"][1]["currentDocument"].contains("updateTime"));

  // A missing parent fails before anything is written.
  const auto commits = db_.appliedCommits();
  EXPECT_EQ(failureOf(cloud_->createSphere("x", "gone")), "Parent Cloud Orbit unavailable");
  // The reserved folder is not stored yet, so it fails as a missing parent. Once seeded below, it
  // is refused for being reserved.
  EXPECT_EQ(failureOf(cloud_->createSphere("x", "loading_dock")), "Parent Cloud Orbit unavailable");
  seedFolder("loading_dock", "Loading Dock", {{"locked", "true"}});
  EXPECT_EQ(failureOf(cloud_->createSphere("x", "loading_dock")), "Reserved Cloud Orbit cannot be moved");
  EXPECT_EQ(db_.appliedCommits(), commits);
}

TEST_F(OrbCloudTest, MovesRefuseCyclesAndWriteNothingWhenAlreadyThere) {
  seedFolder("a", "A");
  seedFolder("b", "B", {{"parentSphereId", "a"}});
  seedFolder("c", "C", {{"parentSphereId", "b"}});
  // The chain is c in b in a. Putting a into c would close it to a ring, which has to be found by
  // walking up from c past b.
  EXPECT_EQ(failureOf(cloud_->initiateSphere("a", "c")), "A Cloud Orbit cannot contain itself");
  EXPECT_EQ(failureOf(cloud_->initiateSphere("a", "a")), "Choose two movable Cloud Orbits");
  EXPECT_EQ(failureOf(cloud_->initiateSphere("loading_dock", "a")), "Choose two movable Cloud Orbits");
  // Ids are checked for their form first: a capital letter is refused as malformed, not looked up
  // and reported as missing.
  EXPECT_EQ(failureOf(cloud_->initiateSphere("b", "A")), "Invalid sphere or file ID");
  // b already lies in a, so the call succeeds without a commit.
  run(cloud_->initiateSphere("b", "a"));
  EXPECT_EQ(count(FakeFirestore::kCommit), 0u);

  run(cloud_->initiateSphere("c", "a"));
  EXPECT_EQ(field(sphere("c"), "parentSphereId"), "\"a\"");
  EXPECT_EQ(count(FakeFirestore::kCommit), 1u);
}

TEST_F(OrbCloudTest, AMoveWhoseReplyIsLostCountsWhenTheFolderShowsIt) {
  seedFolder("a", "A");
  seedFolder("b", "B");
  // The commit is applied and just its answer is lost. Reading the folder back shows the wanted
  // parent, which settles the move as done.
  backend_.loseNextReply(FakeFirestore::kCommit);
  run(cloud_->initiateSphere("b", "a"));
  EXPECT_EQ(field(sphere("b"), "parentSphereId"), "\"a\"");
  EXPECT_EQ(db_.appliedCommits(), 1u);

  // A commit refused for another reason is passed on after the read-back.
  seedFolder("c", "C");
  backend_.scriptNext(FakeFirestore::kCommit, FakeFirestore::error(403, "PERMISSION_DENIED", "no"));
  EXPECT_EQ(failureOf(cloud_->initiateSphere("c", "a")), "Orb change refused");
}

TEST_F(OrbCloudTest, AWriterChangingEveryReadDocumentExhaustsFourAttempts) {
  // The hook below dereferences the user document, so it must exist before the first read.
  run(cloud_->ensureLoadingDock());
  // Another device bumps the user document after each of our reads.
  backend_.afterEach(FakeFirestore::kGet, [this](const diro::testing::RecordedRequest& request) {
    // Seeds the same contents again. The commit fails because the document's update time moved on,
    // not because a value differs.
    if (request.path.find("/orb_users/alice") != std::string::npos) db_.seed(kUser, db_.document(kUser)->plain());
  });
  const auto commits = count(FakeFirestore::kCommit);
  EXPECT_EQ(failureOf(cloud_->ensureServer()), "Orb changed on another device; retry");
  EXPECT_EQ(count(FakeFirestore::kCommit) - commits, 4u);
  EXPECT_FALSE(db_.document(sphere("server")));
  // Giving up must release the running mark too, or later changes would be refused.
  EXPECT_FALSE(cloud_->busy());
}

TEST_F(OrbCloudTest, ChangingOperationsRunOneAtATime) {
  seedFolder("a", "A");
  backend_.holdNext(FakeFirestore::kGet);
  Started<std::string> first(cloud_->createSphere("New"));
  // Waits until the read has reached the backend, so the first operation is surely under way when
  // the others are tried.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; },
                                          std::chrono::milliseconds(5000)));
  // The second change is refused at once, not queued: folder a is still there after the first one
  // has finished.
  EXPECT_EQ(failureOf(cloud_->deleteSphere("a")), "An Orb operation is already running");
  EXPECT_EQ(failureOf(cloud_->ensureServer()), "An Orb operation is already running");
  // Reading goes on beside it.
  EXPECT_EQ(run(cloud_->folders()).size(), 1u);
  backend_.release(FakeFirestore::kGet);
  EXPECT_EQ(first.failure(), "");
  EXPECT_TRUE(db_.document(sphere("a")));
  EXPECT_FALSE(cloud_->busy());
}

TEST_F(OrbCloudTest, AnAccountChangeDuringAWaitStopsBeforeAnyWrite) {
  backend_.afterEach(FakeFirestore::kGet, [this](const auto&) { current_ = false; });
  EXPECT_EQ(failureOf(cloud_->ensureLoadingDock()), "Account changed");
  EXPECT_EQ(count(FakeFirestore::kCommit), 0u);
  // A single read was sent: the account is checked again after the wait, before anything further
  // goes out.
  EXPECT_EQ(count(FakeFirestore::kGet), 1u);
  // A change noticed when the commit's reply arrives ends the operation there too.
  current_ = true;
  // The read hook has to go, or it would end the operation before it reached its commit.
  backend_.afterEach(FakeFirestore::kGet, {});
  backend_.afterEach(FakeFirestore::kCommit, [this](const auto&) { current_ = false; });
  EXPECT_EQ(failureOf(cloud_->ensureLoadingDock()), "Account changed");
  current_ = true;
  backend_.afterEach(FakeFirestore::kCommit, {});
  token_ = "";
  EXPECT_EQ(failureOf(cloud_->ensureLoadingDock()), "Sign in required");
}

TEST_F(OrbCloudTest, VisibleFoldersFollowEffectiveParentsAndHideEmptyCombinedOnes) {
  seedFolder("loading_dock", "Loading Dock", {{"locked", "true"}});
  // p and q name each other as parent, so neither hangs below a real top folder. Both are shown at
  // the top, as is the orphan whose parent does not exist; otherwise they could not be reached.
  seedFolder("p", "Pair one", {{"parentSphereId", "q"}});
  seedFolder("q", "Pair two", {{"parentSphereId", "p"}});
  seedFolder("orphan", "Orphan", {{"parentSphereId", "gone"}});
  seedFolder("top", "Top");
  seedFolder("child", "Child", {{"parentSphereId", "top"}});
  seedFolder("merged", "Merged empty", {{"mergedInto", "top"}});
  seedFolder("mfile", "Merged with a file", {{"mergedInto", "top"}});
  // A file, or a child as in mparent, keeps a combined folder visible, so its contents stay
  // reachable.
  seedFile("f1", "mfile", "kept.txt");
  seedFolder("mparent", "Merged with a child", {{"mergedInto", "top"}});
  seedFolder("inner", "Inner", {{"parentSphereId", "mparent"}});

  EXPECT_THAT(idsOf(run(cloud_->visibleFolders())),
              ElementsAre("loading_dock", "mparent", "mfile", "orphan", "p", "q", "top"));
  // mergedInto does not make a folder a child: mfile and mparent point to top but are listed
  // beside it.
  EXPECT_THAT(idsOf(run(cloud_->visibleFolders(false, "top"))), ElementsAre("child"));
  // Ten folders are seeded and "merged" is left out, which makes nine, nested ones such as inner
  // included.
  EXPECT_EQ(run(cloud_->visibleFolders(true)).size(), 9u) << "all but the empty combined one";
  EXPECT_EQ(failureOf(cloud_->visibleFolders(false, "Top")), "Invalid sphere or file ID");
}

}  // namespace
}  // namespace diro::cloud
