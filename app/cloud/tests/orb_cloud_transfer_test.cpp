/*
 * Checks uploads, downloads and object deletes of cloud_ against fakes of the object storage and
 * of Firestore. An upload checks the folder, sends the file as one multipart body, compares the
 * storage's reply with what was sent and then records the file and the counters in a commit. If a
 * step after the sending fails, the stored object is deleted again, so many tests look at both
 * storage_ and db_. Replies scripted on backend_ answer the next request of their kind and must be
 * set before the call.
 */
#include "orb_cloud_fixture.h"

#include <diro/testing/nested_json.h>

#include <sys/stat.h>

namespace diro::cloud {
namespace {

// 1767225600 seconds after the epoch is 2026-01-01T00:00:00Z, the time the folder tests find in
// createdAt; the id holds it in microseconds. The suffix tells apart ids made at that same
// instant.
constexpr const char* kFirstId = "1767225600000000_1";

// The object of the n-th upload of a test.
std::string objectOf(const std::string& sphereId, const std::string& safeName, int upload = 1) {
  // The upload's number appears twice, in its own directory and in the file id: objectOf("s1",
  // "a.txt", 2) gives "orb/alice/s1/up2/1767225600000000_2-a.txt". This holds while the uploads
  // are the test's sole users of new ids.
  return "orb/alice/" + sphereId + "/up" + std::to_string(upload) + "/1767225600000000_" +
         std::to_string(upload) + "-" + safeName;
}

// Reads until next() yields no value. An empty chunk is still a value and does not end the loop.
std::string readAll(const std::shared_ptr<DiroByteStream>& stream) {
  std::string bytes;
  while (auto chunk = platform::runUntilComplete(stream->next())) bytes += *chunk;
  return bytes;
}

TEST_F(OrbCloudTest, AnUploadStreamsOneMultipartBodyAndRecordsTheFile) {
  seedFolder("s1", "One", {{"mergedInto", "s9"}});
  const std::string content = "hello, cloud";
  const auto path = localFile("My photo (1)!.txt", content);
  const DiroOrbFile file = run(cloud_->uploadFile("s1", path));

  // In the object's name a run of unsuitable characters becomes one underscore: " (" and ")!" turn
  // into "_" each. The name as the user knows it is kept in the metadata and in the record.
  const std::string object = objectOf("s1", "My_photo_1_.txt");
  EXPECT_EQ(file, (DiroOrbFile{false, kFirstId, "alice", "s1", "My photo (1)!.txt",
                               static_cast<std::int64_t>(content.size()), object, "application/octet-stream"}));
  const auto upload = backend_.requests(FakeObjectStorage::kUpload).at(0);
  // The file id makes the boundary, so the whole body can be predicted here byte by byte.
  const std::string boundary = std::string("diro_") + kFirstId;
  const std::string preamble =
      "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n"
      "{\"name\":\"" + object + "\",\"contentType\":\"application/octet-stream\",\"metadata\":{\"uid\":\"alice\","
      "\"sphereId\":\"s1\",\"fileId\":\"" + kFirstId + "\",\"originalName\":\"My photo (1)!.txt\"}}"
      "\r\n--" + boundary + "\r\nContent-Type: application/octet-stream\r\n\r\n";
  const std::string epilogue = "\r\n--" + boundary + "--";
  EXPECT_EQ(upload.body, preamble + content + epilogue);
  // The length covers the framing as well as the content. It must be exact, since the receiver
  // takes that many bytes as the body.
  EXPECT_EQ(upload.headers.get("Content-Length"), std::to_string(preamble.size() + content.size() + epilogue.size()));
  EXPECT_EQ(upload.headers.get("Content-Type"), "multipart/related; boundary=" + boundary);
  EXPECT_EQ(upload.headers.get("X-Goog-Upload-Protocol"), "multipart");
  EXPECT_EQ(upload.headers.get("Authorization"), "Firebase " + token_);
  EXPECT_EQ(upload.query, "name=" + diroPercentEncoded(object));
  EXPECT_EQ(storage_.object(object)->bytes, content);

  const Json recorded = db_.document(fileDoc(kFirstId))->plain();
  EXPECT_EQ(recorded["name"], "My photo (1)!.txt");
  EXPECT_EQ(recorded["sizeBytes"], std::to_string(content.size()));
  // The address is put together from the origin, the bucket, the encoded object name and the token
  // that the storage gave this object.
  EXPECT_EQ(recorded["downloadUrl"], config_.storageOrigin + "/v0/b/" + config_.storageBucket + "/o/" +
                                         diroPercentEncoded(object) + "?alt=media&token=" +
                                         storage_.object(object)->downloadTokens);
  EXPECT_EQ(field(sphere("s1"), "fileCount"), "\"1\"");
  // "hello, cloud" has 12 bytes; the framing of the multipart body is not counted as used storage.
  EXPECT_EQ(field(sphere("s1"), "storageUsed"), "\"12\"");
  EXPECT_EQ(field(sphere("s1"), "mergedInto"), "\"\"") << "a combined folder that receives a file is ordinary again";
  EXPECT_EQ(field(kUser, "fileCount"), "\"1\"");

  // And the content comes back as a stream.
  EXPECT_EQ(readAll(run(cloud_->download(file))), content);
  const auto media = backend_.requests(FakeObjectStorage::kMedia).at(0);
  EXPECT_EQ(media.query, "alt=media");
}

TEST_F(OrbCloudTest, EmptyFilesAndUnusableFoldersSendNothing) {
  seedFolder("s1", "One");
  seedFolder("gone", "Gone", {{"deleting", "true"}});
  EXPECT_EQ(failureOf(cloud_->uploadFile("s1", localFile("empty.txt", ""))), "Select a nonempty file");
  EXPECT_EQ(failureOf(cloud_->uploadFile("gone", localFile("a.txt", "a"))), "Sphere unavailable");
  EXPECT_EQ(failureOf(cloud_->uploadFile("missing", localFile("a.txt", "a"))), "Sphere unavailable");
  EXPECT_EQ(failureOf(cloud_->uploadFile("S1", localFile("a.txt", "a"))), "Invalid sphere or file ID");
  // Neither count can be negative, so a sum of zero proves both are zero: with nothing sent, there
  // is nothing to clean up.
  EXPECT_EQ(count(FakeObjectStorage::kUpload) + count(FakeObjectStorage::kDelete), 0u);
}

TEST_F(OrbCloudTest, AReplyOfAnotherSizeRemovesTheObject) {
  seedFolder("s1", "One");
  // The first reply claims 4 bytes for the 3 sent. In the second the size is right, so the name
  // alone must cause the refusal, and reading it must not exhaust the stack.
  const ScriptedResponse replies[] = {
      ScriptedResponse::json({{"name", objectOf("s1", "a.txt", 1)}, {"size", "4"}, {"downloadTokens", "t"}}),
      // A name nested far deeper than a stack goes is no name either.
      ScriptedResponse::text("{\"name\":" + diro::testing::nestedJson(300000) + ",\"size\":\"3\"}", 200,
                             "application/json"),
  };
  int upload = 0;
  for (const ScriptedResponse& reply : replies) {
    const std::string object = objectOf("s1", "a.txt", ++upload);
    // The scripted reply stands in for the storage's own handling, so the object is placed by
    // hand. Without it, the check that the object is gone would hold even if no delete had been
    // sent.
    storage_.put(object, "abc");
    backend_.scriptNext(FakeObjectStorage::kUpload, reply);
    EXPECT_EQ(failureOf(cloud_->uploadFile("s1", localFile("a.txt", "abc"))), "Uploaded object mismatch");
    EXPECT_FALSE(storage_.object(object));
    // The count grows by one with every pass: each refused upload sends one delete.
    EXPECT_EQ(count(FakeObjectStorage::kDelete), static_cast<std::size_t>(upload));
  }
  EXPECT_EQ(count(FakeFirestore::kCommit), 0u);
}

TEST_F(OrbCloudTest, WithoutDownloadTokensTheMetadataIsAskedOnce) {
  seedFolder("s1", "One");
  storage_.setIssueDownloadTokens(false);
  run(cloud_->uploadFile("s1", localFile("a.txt", "abc")));
  // The upload's reply brought no token, so the object's metadata is fetched to find one; the
  // address recorded below carries it.
  EXPECT_EQ(count(FakeObjectStorage::kMetadata), 1u);
  const std::string object = objectOf("s1", "a.txt");
  EXPECT_NE(field(fileDoc(kFirstId), "downloadUrl").find("token=" + storage_.object(object)->downloadTokens),
            std::string::npos);

  // A metadata reply without a token either: no address can be formed, and the object goes.
  backend_.scriptNext(FakeObjectStorage::kMetadata, ScriptedResponse::json({{"name", objectOf("s1", "b.txt", 2)}}));
  EXPECT_EQ(failureOf(cloud_->uploadFile("s1", localFile("b.txt", "abc"))), "Tamblo file URL unavailable");
  // The object left is a.txt from the first upload. That of b.txt was removed, as no record will
  // ever point to it.
  EXPECT_EQ(storage_.names().size(), 1u);
}

TEST_F(OrbCloudTest, ARecordingWhoseReplyIsLostStillYieldsTheFileOnce) {
  seedFolder("s1", "One");
  // The record is written although the upload never hears of it. It has to look for the file's
  // document before it decides between success and cleaning up.
  backend_.loseNextReply(FakeFirestore::kCommit);
  const DiroOrbFile file = run(cloud_->uploadFile("s1", localFile("a.txt", "abcd")));
  EXPECT_EQ(file.id, kFirstId);
  EXPECT_EQ(db_.appliedCommits(), 1u);
  // The commit is not sent again; applied twice, it would count the same file twice.
  EXPECT_EQ(count(FakeFirestore::kCommit), 1u);
  EXPECT_EQ(field(sphere("s1"), "fileCount"), "\"1\"");
  EXPECT_EQ(field(kUser, "storageUsed"), "\"4\"");
  // Had the lost reply been taken for a failure, the object would be deleted and the record would
  // point to nothing.
  EXPECT_TRUE(storage_.object(file.storagePath));
  std::size_t files = 0;
  // rfind with position 0 tests for a prefix, and the comparison adds 1 or 0 to the count.
  for (const auto& path : db_.paths()) files += path.rfind("orb_files/", 0) == 0;
  EXPECT_EQ(files, 1u);
}

TEST_F(OrbCloudTest, AFolderDeletedBeforeRecordingRemovesTheObject) {
  seedFolder("s1", "One");
  // The folder passes the check before the upload and vanishes while the bytes are under way, so
  // it has to be read again before recording.
  backend_.afterEach(FakeObjectStorage::kUpload, [this](const auto&) { db_.remove(sphere("s1")); });
  EXPECT_EQ(failureOf(cloud_->uploadFile("s1", localFile("a.txt", "abc"))), "Sphere was deleted");
  EXPECT_TRUE(storage_.names().empty());
  EXPECT_EQ(count(FakeFirestore::kCommit), 0u);
}

TEST_F(OrbCloudTest, DeletingDuringAnUploadIsRefused) {
  seedFolder("s1", "One");
  backend_.holdNext(FakeObjectStorage::kUpload);
  Started<DiroOrbFile> upload(cloud_->uploadFile("s1", localFile("a.txt", "abc")));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend_.heldCount(FakeObjectStorage::kUpload) == 1; },
                                          std::chrono::milliseconds(5000)));
  // An upload holds the same running mark as the folder changes. This keeps the folder in place
  // until the file is recorded in it.
  EXPECT_EQ(failureOf(cloud_->deleteSphere("s1")), "An Orb operation is already running");
  backend_.release(FakeObjectStorage::kUpload);
  EXPECT_EQ(upload.failure(), "");
  EXPECT_EQ(field(sphere("s1"), "fileCount"), "\"1\"");
}

// The issue and the cause of an upload's failure, or "succeeded".
std::string issueOf(Started<DiroOrbFile>& upload) {
  try {
    // The value is of no interest; asking for it throws the failure, if there was one.
    upload.value();
  } catch (const DiroOrbUploadException& failure) {
    // Indexed by the enum's numeric value, so the order must match the enum's, and a further issue
    // needs its name added here.
    const char* names[] = {"signIn", "permission", "unavailable", "finalizationPending"};
    return std::string(names[static_cast<int>(failure.issue())]) + ": " + failure.cause();
  } catch (const std::exception& other) {
    return std::string("plain: ") + other.what();
  }
  return "succeeded";
}

TEST_F(OrbCloudTest, EachUploadFailureCarriesItsIssue) {
  seedFolder("s1", "One");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // Null where the wording is left open: then the outcome need just begin with "unavailable: ".
    const char* outcome;
  };
  const Case cases[] = {
      {"a refused token", [&] { backend_.scriptNext(FakeObjectStorage::kUpload, FakeObjectStorage::error(401, "no")); },
       "signIn: Upload failed"},
      {"no permission", [&] { backend_.scriptNext(FakeObjectStorage::kUpload, FakeObjectStorage::error(403, "no")); },
       "permission: Upload failed"},
      {"a server fault", [&] { backend_.scriptNext(FakeObjectStorage::kUpload, FakeObjectStorage::error(503, "busy")); },
       "unavailable: Upload failed"},
      {"a dropped connection",
       [&] {
         ScriptedResponse dropped;
         dropped.dropConnection = true;
         backend_.scriptNext(FakeObjectStorage::kUpload, dropped);
       },
       nullptr},
      {"a refused recording", [&] { backend_.scriptNext(FakeFirestore::kCommit, FakeFirestore::error(403, "PERMISSION_DENIED", "no")); },
       "permission: Orb change refused"},
      {"stored, but neither recorded nor removed",
       [&] {
         // Both the recording and the removal that follows it fail, so the object stays in storage
         // without a record. That state has an issue of its own, although the cause is still the
         // sentence of the failed commit.
         backend_.scriptNext(FakeFirestore::kCommit, FakeFirestore::error(500, "INTERNAL", "no"));
         backend_.scriptNext(FakeObjectStorage::kDelete, FakeObjectStorage::error(500, "no"));
       },
       "finalizationPending: Orb change refused"},
      {"a plain refusal keeps its sentence",
       [&] { backend_.scriptNext(FakeObjectStorage::kUpload, FakeObjectStorage::error(400, "bad")); },
       "plain: Upload failed"},
  };
  for (const Case& c : cases) {
    c.arrange();
    Started<DiroOrbFile> upload(cloud_->uploadFile("s1", localFile("a.txt", "abc")));
    const std::string outcome = issueOf(upload);
    if (c.outcome) {
      EXPECT_EQ(outcome, c.outcome) << c.what;
    } else {
      EXPECT_EQ(outcome.rfind("unavailable: ", 0), 0u) << c.what << ": " << outcome;
    }
    // The case is recognised by the word "neither" in its description, so rewording that text
    // changes which cases are checked.
    if (std::string(c.what).find("neither") == std::string::npos) {
      EXPECT_EQ(storage_.names().size(), 0u) << c.what << ": the object is removed";
    }
    // Removes what the unrecorded case leaves behind, or the next case would find an object that
    // is not its own.
    for (const auto& name : storage_.names()) storage_.remove(name);
  }
  token_ = "";
  Started<DiroOrbFile> signedOut(cloud_->uploadFile("s1", localFile("a.txt", "abc")));
  EXPECT_EQ(issueOf(signedOut), "signIn: Sign in required");
  // what() gives a sentence chosen by the issue; the text passed in is kept apart and comes back
  // from cause().
  EXPECT_EQ(DiroOrbUploadException(DiroOrbUploadIssue::permission, "x").what(),
            std::string("Cloud Dara refused access for this account. Check the signed-in account and its storage access."));
}

TEST_F(OrbCloudTest, DownloadsRefuseForeignOrEmptyRecordsBeforeAnyRequest) {
  const DiroOrbFile good{false, "f1", "alice", "s1", "a.txt", 3, "orb/alice/s1/u/f1-a.txt", ""};
  storage_.put(good.storagePath, "abc");
  // Changes one field in a copy of the good record, so a refusal can be laid to that field alone.
  auto with = [&](auto change) {
    DiroOrbFile file = good;
    change(file);
    return file;
  };
  const DiroOrbFile bad[] = {
      with([](DiroOrbFile& f) { f.sizeBytes = 0; }),
      with([](DiroOrbFile& f) { f.uid = "bob"; }),
      with([](DiroOrbFile& f) { f.storagePath = "orb/bob/s1/u/f1-a.txt"; }),
      with([](DiroOrbFile& f) { f.storagePath = "orb/alice/s1/../u/f1"; }),
      with([](DiroOrbFile& f) { f.sphereId = "dirav!"; }),
  };
  for (const DiroOrbFile& file : bad) EXPECT_EQ(failureOf(cloud_->download(file)), "Invalid Orb download");
  EXPECT_EQ(count(FakeObjectStorage::kMedia), 0u);
  // The good record passes the checks and fails at the storage, with another sentence than the
  // records refused beforehand.
  storage_.remove(good.storagePath);
  EXPECT_EQ(failureOf(cloud_->download(good)), "Orb download failed");
  ScriptedResponse moved = ScriptedResponse::text("", 302);
  moved.headers.set("Location", "https://elsewhere.example/x");
  backend_.scriptNext(FakeObjectStorage::kMedia, moved);
  EXPECT_EQ(failureOf(cloud_->download(good)), "Orb download failed") << "redirects are not followed";
}

TEST_F(OrbCloudTest, ObjectDeletesStayInsideTheUsersArea) {
  EXPECT_EQ(failureOf(cloud_->deleteObject("orb/bob/s/u/f")), "Invalid object owner");
  // The path begins with the user's own area and then climbs out of it with "..", so comparing the
  // prefix would not be enough.
  EXPECT_EQ(failureOf(cloud_->deleteObject("orb/alice/s/../../bob")), "Invalid object owner");
  EXPECT_EQ(count(FakeObjectStorage::kDelete), 0u);
  // failureOf returns an empty text on success. Counting a missing object as deleted lets a delete
  // be repeated after a lost reply.
  EXPECT_EQ(failureOf(cloud_->deleteObject("orb/alice/s/u/gone")), "") << "an object already gone is deleted";
  backend_.scriptNext(FakeObjectStorage::kDelete, FakeObjectStorage::error(500, "no"));
  EXPECT_EQ(failureOf(cloud_->deleteObject("orb/alice/s/u/f")), "Unable to delete cloud object");
}

}  // namespace
}  // namespace diro::cloud
