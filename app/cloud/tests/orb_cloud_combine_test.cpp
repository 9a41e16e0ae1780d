/*
 * Exercises mergeSpheres and deleteSphere against the fake backend: the tests seed folders and
 * files, run the operation, then read back documents, objects and request counts. A combine goes
 * out as one commit holding all its changes, whereas a deletion first commits a mark on the folder
 * and then removes the files one after another. That decides what a failure leaves behind: a
 * refused combine changes nothing, while an interrupted deletion keeps its mark and the progress
 * made so far.
 */
#include "orb_cloud_fixture.h"

namespace diro::cloud {
namespace {

TEST_F(OrbCloudTest, CombiningRenamesCarriedItemsAndARepeatWritesNothing) {
  seedFolder("src", "Source", {{"parentSphereId", "top"}});
  seedFolder("dst", "Target");
  seedFolder("top", "Top");
  seedFile("f1", "src", "a.txt", 4);
  seedFile("f2", "dst", "A.TXT", 6);
  seedFolder("kid", "a.txt", {{"parentSphereId", "src"}});
  run(cloud_->mergeSpheres("src", "dst"));

  EXPECT_EQ(field(fileDoc("f1"), "sphereId"), "\"dst\"");
  // Names are compared without regard to case: "a.txt" clashes with the target's "A.TXT", and a
  // file gets its number before the extension.
  EXPECT_EQ(field(fileDoc("f1"), "name"), "\"a (1).txt\"");
  EXPECT_EQ(field(fileDoc("f1"), "storagePath"), "\"orb/alice/src/up0/f1-a.txt\"") << "objects never move";
  EXPECT_EQ(field(sphere("kid"), "parentSphereId"), "\"dst\"");
  // A folder has no extension to keep, so its number goes after the whole name.
  EXPECT_EQ(field(sphere("kid"), "name"), "\"a.txt (1)\"") << "files and folders share one namespace";
  EXPECT_EQ(field(sphere("dst"), "fileCount"), "\"2\"");
  // The target's own 6 bytes plus the 4 carried over from the source.
  EXPECT_EQ(field(sphere("dst"), "storageUsed"), "\"10\"");
  EXPECT_EQ(field(sphere("src"), "fileCount"), "\"0\"");
  EXPECT_EQ(field(sphere("src"), "mergedInto"), "\"dst\"");
  EXPECT_EQ(db_.appliedCommits(), 1u);
  const Json writes = backend_.requests(FakeFirestore::kCommit).at(0).json()["writes"];
  ASSERT_EQ(writes.size(), 4u) << "file, child, target, source";
  // With an update time as precondition on each write, a change to any of the four documents since
  // it was read refuses the whole commit, so no half-combined state can appear.
  for (const Json& write : writes) EXPECT_TRUE(write["currentDocument"].contains("updateTime"));

  // The source already names "dst" in mergedInto, so the repeat succeeds without a second commit.
  run(cloud_->mergeSpheres("src", "dst"));
  EXPECT_EQ(count(FakeFirestore::kCommit), 1u);
}

TEST_F(OrbCloudTest, CombiningRefusesWhatDoesNotAddUp) {
  seedFolder("src", "Source");
  seedFolder("dst", "Target");
  seedFile("f1", "src", "a", 1);
  seedFile("f2", "src", "b", 1);
  // Seeding two files raised the counter to 2. Overwriting it with 3 makes the folder disagree
  // with the files that can be found, which must stop the combine instead of leaving a file
  // behind.
  db_.seed(sphere("src"), [&] {
    Json plain = db_.document(sphere("src"))->plain();
    plain["fileCount"] = "3";
    return plain;
  }());
  EXPECT_EQ(failureOf(cloud_->mergeSpheres("src", "dst")), "Cloud Orbit changed; reload before combining");

  seedFolder("server", "Server", {{"locked", "true"}});
  seedFolder("loading_dock", "Loading Dock", {{"locked", "true"}});
  for (const char* reserved : {"server", "loading_dock"}) {
    EXPECT_EQ(failureOf(cloud_->mergeSpheres("dst", reserved)), "Reserved Cloud Orbit cannot be moved") << reserved;
  }
  // The same reserved folders fail as a source too, but the message differs: "loading_dock" gets
  // the one also used for combining a folder with itself.
  EXPECT_EQ(failureOf(cloud_->mergeSpheres("server", "dst")), "Reserved Cloud Orbit cannot be moved");
  EXPECT_EQ(failureOf(cloud_->mergeSpheres("loading_dock", "dst")), "Choose two movable Cloud Orbits");
  EXPECT_EQ(failureOf(cloud_->mergeSpheres("dst", "dst")), "Choose two movable Cloud Orbits");
  EXPECT_EQ(count(FakeFirestore::kCommit), 0u);
}

TEST_F(OrbCloudTest, ACombineOf450WritesIsSentAnd451AreRefusedFirst) {
  seedFolder("src", "Source");
  seedFolder("dst", "Target");
  // 448 files + the target + the source = 450 writes.
  Json folder = db_.document(sphere("src"))->plain();
  char id[16];
  for (int i = 0; i < 448; ++i) {
    std::snprintf(id, sizeof id, "f%03d", i);
    // Passing false skips rewriting the folder's counters for each file; they are set once after
    // the loop.
    seedFile(id, "src", std::string(id) + ".txt", 1, false);
  }
  // 448 files of one byte each, so both totals are 448. They must match the files, or the combine
  // would be refused as changed.
  folder["fileCount"] = "448";
  folder["storageUsed"] = "448";
  db_.seed(sphere("src"), folder);
  run(cloud_->mergeSpheres("src", "dst"));
  EXPECT_EQ(backend_.requests(FakeFirestore::kCommit).at(0).json()["writes"].size(), 450u);
  EXPECT_EQ(field(sphere("dst"), "fileCount"), "\"448\"");

  // One more file moves back the other way: 449 + 2 = 451.
  seedFile("f448", "dst", "f448.txt", 1);
  // The loop ended at f447, so f448 is a new file and raised the target's counter from 448 to 449.
  const auto reads = count(FakeFirestore::kGet);
  EXPECT_EQ(failureOf(cloud_->mergeSpheres("dst", "src")), "Combine at most 450 files at once");
  EXPECT_EQ(count(FakeFirestore::kGet) - reads, 2u) << "only the source and the target were read";
}

TEST_F(OrbCloudTest, ACombineOrAClaimWhoseReplyIsLostCountsWhenTheDocumentsShowIt) {
  seedFolder("src", "Source");
  seedFolder("dst", "Target");
  seedFile("f1", "src", "a.txt", 4);
  // The backend applies this commit but its answer never arrives, so the service has to read the
  // documents to learn the outcome. An empty failure text means the call succeeded.
  backend_.loseNextReply(FakeFirestore::kCommit);
  EXPECT_EQ(failureOf(cloud_->mergeSpheres("src", "dst")), "");
  EXPECT_EQ(field(fileDoc("f1"), "sphereId"), "\"dst\"");
  EXPECT_EQ(db_.appliedCommits(), 1u) << "settled by reading, not sent again";

  // The claim of a deletion: marked means claimed, and the deletion goes on.
  seedFolder("old", "Old");
  backend_.loseNextReply(FakeFirestore::kCommit);
  EXPECT_EQ(failureOf(cloud_->deleteSphere("old")), "");
  EXPECT_FALSE(db_.document(sphere("old")));

  // A refusal that changed nothing is passed on after the reading.
  seedFile("f2", "dst", "b.txt", 2);
  seedFolder("other", "Other");
  // Here the commit is answered with 403 and not applied. The file is still in "dst", so the
  // reading cannot turn the refusal into a success.
  backend_.scriptNext(FakeFirestore::kCommit, FakeFirestore::error(403, "PERMISSION_DENIED", "no"));
  EXPECT_EQ(failureOf(cloud_->mergeSpheres("dst", "other")), "Orb change refused");
  EXPECT_EQ(field(fileDoc("f2"), "sphereId"), "\"dst\"");
  backend_.scriptNext(FakeFirestore::kCommit, FakeFirestore::error(403, "PERMISSION_DENIED", "no"));
  EXPECT_EQ(failureOf(cloud_->deleteSphere("other")), "Orb change refused");
  EXPECT_EQ(field(sphere("other"), "deleting"), "<absent>");
}

TEST_F(OrbCloudTest, AWriterChangingTheSourceEveryTimeEndsACombineOrAClaimAfterFourAttempts) {
  seedFolder("src", "Source");
  seedFolder("dst", "Target");
  seedFile("f1", "src", "a.txt", 4);
  // Another device touches the folder right after each of our reads of it.
  backend_.afterEach(FakeFirestore::kGet, [this](const diro::testing::RecordedRequest& request) {
    if (request.path.find("/orb_spheres/alice_src") != std::string::npos) {
      // The same fields are written back, so only the document's update time moves. That is enough
      // to make the commit that follows the read fail its precondition.
      db_.seed(sphere("src"), db_.document(sphere("src"))->plain());
    }
  });
  // The request count runs on through the whole test, so each operation is measured from its own
  // starting value.
  auto commits = count(FakeFirestore::kCommit);
  EXPECT_EQ(failureOf(cloud_->mergeSpheres("src", "dst")), "Cloud Orbit changed on another device; retry");
  EXPECT_EQ(count(FakeFirestore::kCommit) - commits, 4u);
  EXPECT_EQ(field(fileDoc("f1"), "sphereId"), "\"src\"") << "nothing was combined";

  commits = count(FakeFirestore::kCommit);
  EXPECT_EQ(failureOf(cloud_->deleteSphere("src")), "Cloud Orbit changed on another device; retry");
  EXPECT_EQ(count(FakeFirestore::kCommit) - commits, 4u);
  EXPECT_EQ(field(sphere("src"), "deleting"), "<absent>");
  EXPECT_TRUE(storage_.object("orb/alice/src/up0/f1-a.txt")) << "no file was deleted before the claim";
  // Giving up must also release the service for the next operation.
  EXPECT_FALSE(cloud_->busy());
}

TEST_F(OrbCloudTest, AnInterruptedDeletionKeepsItsMarkAndASecondOneFinishes) {
  seedFolder("s1", "Doomed");
  for (int i = 1; i <= 5; ++i) seedFile("f" + std::to_string(i), "s1", "n" + std::to_string(i), 10);
  // seedFile raises only the folder's counters, so the user's totals of 5 files and 50 bytes are
  // seeded by hand.
  db_.seed(kUser, {{"uid", "alice"}, {"storageUsed", "50"}, {"fileCount", "5"}, {"sphereCount", "1"}});
  // The claim and two files are committed; then the storage refuses.
  int commits = 0;
  backend_.afterEach(FakeFirestore::kCommit, [&](const auto&) {
    // Commit 1 is the claim, commits 2 and 3 each remove one file, and the third file's object
    // deletion then gets the 500.
    if (++commits == 3) backend_.scriptNext(FakeObjectStorage::kDelete, FakeObjectStorage::error(500, "down"));
  });
  EXPECT_EQ(failureOf(cloud_->deleteSphere("s1")), "Unable to delete cloud object");
  EXPECT_EQ(field(sphere("s1"), "deleting"), "\"true\"");
  EXPECT_EQ(field(sphere("s1"), "fileCount"), "\"3\"");
  EXPECT_EQ(field(sphere("s1"), "storageUsed"), "\"30\"");
  EXPECT_EQ(field(kUser, "fileCount"), "\"3\"");
  // An object is deleted before its document: two objects and two documents are gone, and the
  // third file still has both. The other order would leave an object that no document names.
  EXPECT_EQ(storage_.names().size(), 3u);
  // The mark closes the folder to uploads, so no file can arrive while the rest waits to be
  // deleted.
  EXPECT_EQ(failureOf(cloud_->uploadFile("s1", localFile("late.txt", "x"))), "Sphere unavailable");

  backend_.afterEach(FakeFirestore::kCommit, {});
  // The second run accepts the existing mark and takes the remaining three files, bringing the
  // user's totals from 3 files and 30 bytes to zero.
  run(cloud_->deleteSphere("s1"));
  EXPECT_FALSE(db_.document(sphere("s1")));
  EXPECT_TRUE(storage_.names().empty());
  EXPECT_EQ(field(kUser, "fileCount"), "\"0\"");
  EXPECT_EQ(field(kUser, "storageUsed"), "\"0\"");
  EXPECT_EQ(field(kUser, "sphereCount"), "\"0\"");
  EXPECT_EQ(failureOf(cloud_->deleteSphere("s1")), "") << "a folder already gone";
}

TEST_F(OrbCloudTest, DeletionRefusesReservedAndParentFoldersUnmarked) {
  seedFolder("server", "Server", {{"locked", "true"}});
  seedFolder("parent", "Parent");
  seedFolder("child", "Child", {{"parentSphereId", "parent"}});
  // No document is seeded for "loading_dock", so this refusal cannot depend on a stored lock.
  EXPECT_EQ(failureOf(cloud_->deleteSphere("loading_dock")), "Loading Dock cannot be deleted");
  EXPECT_EQ(failureOf(cloud_->deleteSphere("server")), "Reserved sphere cannot be deleted");
  EXPECT_EQ(failureOf(cloud_->deleteSphere("parent")), "Move or delete nested Cloud Orbits first");
  EXPECT_EQ(field(sphere("parent"), "deleting"), "<absent>");
  // All three refusals come before the claim is written; a mark on "parent" would have closed a
  // folder that is not going to be deleted.
  EXPECT_EQ(count(FakeFirestore::kCommit), 0u);
}

TEST_F(OrbCloudTest, CountersNeverFallBelowZero) {
  // A file that no counter knows about: the folder and the user say 0 of everything.
  seedFolder("s1", "Uncounted");
  seedFile("f1", "s1", "a.txt", 10, false);
  run(cloud_->deleteSphere("s1"));
  // Subtracting one file of 10 bytes from 0 must give 0, not -1 and -10. The whole document is
  // compared, so its time has to come from the fixture's manual clock, which nothing advances
  // here.
  EXPECT_EQ(db_.document(kUser)->plain(),
            (Json{{"uid", "alice"}, {"storageUsed", "0"}, {"fileCount", "0"}, {"sphereCount", "0"},
                  {"updatedAt", "2026-01-01T00:00:00.000Z"}}));
  EXPECT_FALSE(db_.document(fileDoc("f1")));
}

TEST_F(OrbCloudTest, DeletingAFolderLeavesObjectsOfFilesCombinedAway) {
  seedFolder("old", "Old");
  seedFolder("new", "New");
  seedFile("f1", "old", "a.txt", 2);
  run(cloud_->mergeSpheres("old", "new"));
  run(cloud_->deleteSphere("old"));
  EXPECT_FALSE(db_.document(sphere("old")));
  // The object's path still begins with the old folder, but its document now belongs to "new".
  // Deletion must therefore go by the documents, since clearing everything under the folder's path
  // would destroy a file still in use.
  EXPECT_TRUE(storage_.object("orb/alice/old/up0/f1-a.txt"));
  EXPECT_EQ(count(FakeObjectStorage::kDelete), 0u);
}

}  // namespace
}  // namespace diro::cloud
