/*
 * Drives the share service from end to end against a fake Firestore and a fake object storage:
 * uploading a copy, announcing it, listing, opening and downloading. Each test makes services for
 * one or more users, and these share the fixture's clock, upload counter and current_ flag.
 * Documents are seeded straight into the database or answers are scripted, so that odd rows and
 * odd timing can be produced at will. Failures are compared by message through failureOf, which
 * gives an empty string on success.
 */
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/cloud/vesh_service.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/temporary_directory.h>

#include "cloud_test_fixture.h"
#include "files_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace diro::cloud {
namespace {

using diro::files::testing::failureOf;
using diro::testing::FakeFirestore;
using diro::testing::FakeObjectStorage;
using diro::testing::ScriptedResponse;
using platform::Json;

class VeshServiceTest : public CloudBackendTest {
 protected:
  VeshServiceTest() {
    for (const char* uid : {"alice", "bob", "carol"}) tokens_[uid] = backend_.issueTokens(uid).idToken;
    // The list is untidy on purpose: " bob " needs trimming and then repeats "bob", "alice" is the
    // user herself, "bad id" is no valid id, and dave has no profile. Only bob and carol can be
    // offered.
    db_.seed("users/alice", {{"displayName", "Alice"}, {"vadovIds", Json::array({" bob ", "alice", "bad id", "bob", "carol", "dave"})}});
    // The blank display name makes the service fall back to the username, from which it strips the
    // "@".
    db_.seed("users/bob", {{"displayName", "  "}, {"username", "@bobby"}});
    db_.seed("users/carol", {{"displayName", "Carol"}});
    alice_ = make("alice");
  }
  // Work still queued on the main loop may use lambdas that capture this fixture, so it is run out
  // before the members are destroyed.
  ~VeshServiceTest() override { platform::drainMainLoop(); }

  std::shared_ptr<DiroVeshService> make(const std::string& uid) {
    DiroVeshDependencies dependencies;
    dependencies.config = config_;
    dependencies.clock = &clock_;
    // The fixed clock and this fixed number make the multipart boundary predictable, so tests can
    // compare it literally.
    dependencies.random = [] { return 7u; };
    // Upload ids count up across the services of a test: up1, up2 and so on.
    dependencies.uploadId = [this] { return "up" + std::to_string(++uploads_); };
    DiroVeshServiceSetup setup;
    setup.uid = uid;
    setup.idToken = [this, uid]() -> platform::Task<std::string> { co_return tokens_[uid]; };
    setup.client = backend_.httpClientFactory()();
    // Looked up at each call, so setting current_ to false affects services that already exist,
    // even in the middle of an operation.
    setup.isCurrentAccount = [this] { return current_; };
    return DiroVeshService::create(std::move(setup), std::move(dependencies));
  }

  // A share document from alice to bob as the sender writes it.
  void seedShare(const std::string& shareId, const Json& changes = Json::object()) {
    // The file id is also the last part of the object path below; a share whose two parts differ
    // would not be read as valid.
    const std::string fileId = "1700000000000_" + shareId + ".txt";
    Json fields = {{"shareId", shareId}, {"senderUid", "alice"}, {"receiverUid", "bob"}, {"senderName", "Alice"},
                   {"fileId", fileId}, {"fileName", shareId + ".txt"},
                   {"downloadUrl", diroVeshDownloadUrl(config_, "orb_vesh/alice/up0/" + fileId, "t")},
                   {"sizeBytes", "3"}, {"message", ""}, {"opened", "false"}, {"deleted", "false"},
                   {"createdAt", "2026-01-01T00:00:00.000Z"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    Json typed = Json::object();
    for (const auto& [key, value] : fields.items()) typed[key] = {{"stringValue", value}};
    // Changes go on after the defaults are typed. A string is wrapped, anything else is taken as a
    // finished typed value, so a test can plant a number field. Seeding an id again replaces the
    // earlier document.
    for (const auto& [key, value] : changes.items()) typed[key] = value.is_string() ? Json{{"stringValue", value}} : value;
    db_.seedTyped("orb_vesh/" + shareId, typed);
  }

  std::map<std::string, std::string> tokens_;
  int uploads_ = 0;
  std::shared_ptr<DiroVeshService> alice_;
};

TEST_F(VeshServiceTest, ACopyIsUploadedOnceAndAnnouncedByOneDocument) {
  const DiroVeshFileCopy copy = run(alice_->uploadFileCopy(localFile("My notes?.txt", "abc")));
  // "?" is replaced in the name, and the cleaned name is used for the file id, the object path and
  // the stored metadata alike.
  EXPECT_EQ(copy.fileName, "My notes_.txt");
  // The file id starts with the clock in milliseconds; the boundary checked below uses
  // microseconds, hence the three extra zeros.
  EXPECT_EQ(copy.fileId, "1767225600000_My notes_.txt");
  EXPECT_EQ(copy.storagePath, "orb_vesh/alice/up1/1767225600000_My notes_.txt");
  EXPECT_EQ(storage_.object(copy.storagePath)->bytes, "abc");
  EXPECT_EQ(storage_.object(copy.storagePath)->customMetadata,
            (Json{{"uid", "alice"}, {"reservationId", "up1"}, {"originalName", "My notes_.txt"}}));
  const auto upload = backend_.requests(FakeObjectStorage::kUpload).at(0);
  EXPECT_EQ(upload.headers.get("Content-Type"), "multipart/related; boundary=diro_vesh_1767225600000000_7");
  EXPECT_EQ(DiroVeshService::validateDownloadUrl(copy.downloadUrl, "alice"), copy.storagePath);

  run(alice_->sendFileCopy(copy, "for you", "bob", "Alice"));
  // Sending again, as after a lost reply, succeeds without a second write, because the share id is
  // derived from the same four ids.
  run(alice_->sendFileCopy(copy, "for you", "bob", "Alice"));
  const std::string shareId = diroVeshShareId("alice", "bob", "up1", copy.fileId);
  EXPECT_EQ(db_.appliedCommits(), 1u) << "the same copy to the same person is one document";
  EXPECT_EQ(db_.document("orb_vesh/" + shareId)->plain()["message"], "for you");
  // The same ids with another message meet the existing document, which differs. The send fails
  // and the stored message is not overwritten.
  EXPECT_EQ(failureOf(alice_->sendFileCopy(copy, "another note", "bob", "Alice")), "Shared transfer confirmation mismatch");

  // Bob finds it, marks it opened and saves it.
  auto bob = make("bob");
  const auto incoming = run(bob->incoming());
  ASSERT_EQ(incoming.size(), 1u);
  EXPECT_EQ(incoming[0].shareId, shareId);
  EXPECT_EQ(run(alice_->sent()).size(), 1u);
  run(bob->markOpened(incoming[0]));
  EXPECT_EQ(db_.document("orb_vesh/" + shareId)->plain()["opened"], "true");
  const auto saved = run(bob->downloadTo(incoming[0], directory_.path()));
  EXPECT_EQ(saved.filename(), "My notes_.txt");
  // Alice sent the share, and only its receiver may mark it opened.
  EXPECT_EQ(failureOf(alice_->markOpened(incoming[0])), "Not the recipient");
}

TEST_F(VeshServiceTest, TheFakeRefusesAShareInAnotherSendersName) {
  // Bob writes a share document that says alice sent it, straight to the database.
  auto client = backend_.httpClientFactory()();
  const std::string name = config_.documentsName() + "/orb_vesh/forged";
  // The commit is built by hand, because the service would not write another sender's name. The
  // token is a valid one for bob, so the 403 comes from the senderUid in the document.
  platform::HttpRequest request = platform::HttpRequest::postJson(
      config_.firestoreOrigin + "/v1/" + config_.documentsName() + ":commit",
      Json{{"writes", {{{"update", {{"name", name}, {"fields", {{"senderUid", {{"stringValue", "alice"}}}}}}},
                        {"currentDocument", {{"exists", false}}}}}}});
  request.headers.set("Authorization", "Bearer " + tokens_["bob"]);
  EXPECT_EQ(run(client->send(request)).status, 403);
  // Checks the fake itself: the other tests rely on it to enforce this rule as they run the
  // service against it.
  EXPECT_FALSE(db_.document("orb_vesh/forged"));
}

TEST_F(VeshServiceTest, TheVadovListOffersValidOtherContactsByLabel) {
  const auto recipients = run(alice_->vadovRecipients());
  ASSERT_EQ(recipients.size(), 2u) << "dave has no profile";
  // Both fields read "bobby": the name comes from the username, since the display name is blank.
  EXPECT_EQ(recipients[0], (DiroVadovRecipient{"bob", "bobby", "bobby"}));
  EXPECT_EQ(recipients[0].label(), "bobby (@bobby)");
  EXPECT_EQ(recipients[1].label(), "Carol");
  // A profile that exists but holds no usable name is still offered, under a general label.
  db_.seed("users/carol", {{"other", 1}});
  EXPECT_EQ(run(alice_->vadovRecipients())[1].label(), "Vadov");
  // requireVadov goes by the list, so dave passes although he has no profile and is not offered
  // above. Alice is refused even though her own id is in the list.
  EXPECT_EQ(failureOf(alice_->requireVadov("dave")), "");
  EXPECT_EQ(failureOf(alice_->requireVadov("alice")),
            "Choose someone on your Vadov List. This person is no longer available for sharing.");
  // A list of the wrong type counts as unavailable; it is not treated as an empty list or as a
  // single contact.
  db_.seed("users/alice", {{"vadovIds", "bob"}});
  EXPECT_EQ(failureOf(alice_->requireVadov("bob")), "Vadov List unavailable");
}

TEST_F(VeshServiceTest, ListingsPageSkipMalformedRowsAndStopAtBrokenOnes) {
  char id[16];
  for (int i = 0; i < 100; ++i) {
    // Three digits keep the order of names equal to the order of numbers; the cursor depends on
    // name order.
    std::snprintf(id, sizeof id, "s%03d", i);
    seedShare(id);
  }
  // These two replace rows seeded in the loop, so 100 documents remain, of which 2 are malformed
  // and 98 can be returned.
  seedShare("s050", {{"opened", "maybe"}});
  seedShare("s051", {{"sizeBytes", {{"integerValue", "3"}}}});
  auto bob = make("bob");
  const auto shares = run(bob->incoming());
  EXPECT_EQ(shares.size(), 98u) << "the rows with opened \"maybe\" and with a number field are left out";
  // A full page of 100 rows calls for another request. The malformed rows count towards the page,
  // or the listing would have ended after the first one.
  ASSERT_EQ(backend_.requests(FakeFirestore::kRunQuery).size(), 2u);
  // The second request starts from the last name of the first page.
  EXPECT_EQ(backend_.requests(FakeFirestore::kRunQuery)[1].json()["structuredQuery"]["startAt"]["values"][0]["referenceValue"],
            config_.documentsName() + "/orb_vesh/s099");
}

TEST_F(VeshServiceTest, ANameAtOrBeforeTheCursorIsRefused) {
  Json rows = Json::array();
  // The rows carry little more than a name and a receiver. They would be skipped as malformed
  // shares, yet their names are still checked against the cursor.
  auto row = [&](const std::string& id) {
    return Json{{"document", {{"name", config_.documentsName() + "/orb_vesh/" + id},
                              {"fields", {{"receiverUid", {{"stringValue", "bob"}}}}}}}};
  };
  for (int i = 0; i < 100; ++i) rows.push_back(row("s" + std::to_string(100 + i)));
  // The scripted answers are used in the order queued: a full page ending in s199, then a page
  // that offers s199 again. Accepting it could repeat a page without end.
  backend_.scriptNext(FakeFirestore::kRunQuery, ScriptedResponse::json(rows));
  backend_.scriptNext(FakeFirestore::kRunQuery, ScriptedResponse::json(Json::array({row("s199")})));
  auto bob = make("bob");
  EXPECT_EQ(failureOf(bob->incoming()), "Invalid VESH cursor");
  // Within one page the names must rise as well: "a" after "b" is refused.
  backend_.scriptNext(FakeFirestore::kRunQuery, ScriptedResponse::json(Json::array({row("b"), row("a")})));
  EXPECT_EQ(failureOf(bob->incoming()), "Invalid VESH cursor");
  // A row addressed to someone else ends the listing with an error, whereas a malformed row is
  // merely left out.
  backend_.scriptNext(FakeFirestore::kRunQuery,
                      ScriptedResponse::json(Json::array({Json{{"document", {{"name", config_.documentsName() + "/orb_vesh/x"},
                                                                             {"fields", {{"receiverUid", {{"stringValue", "carol"}}}}}}}}})));
  EXPECT_EQ(failureOf(bob->incoming()), "Invalid VESH participants");
}

TEST_F(VeshServiceTest, CopiesOfUpTo5GiBAreSentWithTheirLength) {
  // Sparse files: gigabytes that take no disk.
  auto sparse = [this](const std::string& name, std::uint64_t size) {
    const auto path = directory_ / name;
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    // ftruncate sets the length without writing data, which leaves a hole that reads as zeros.
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
    return path;
  };
  constexpr std::uint64_t kMax = DiroVeshService::kMaxCopyBytes;
  // One byte over the limit and an empty file fail with the same message, and both before a
  // request is made.
  EXPECT_EQ(failureOf(alice_->uploadFileCopy(sparse("over", kMax + 1))), "Select a nonempty file up to 5 GiB");
  EXPECT_EQ(failureOf(alice_->uploadFileCopy(localFile("empty", ""))), "Select a nonempty file up to 5 GiB");
  EXPECT_EQ(backend_.requestCount(FakeObjectStorage::kUpload), 0u);

  // The largest copy goes out as one request declaring its whole multipart length; the fake,
  // which holds objects in memory, refuses it after the headers and the client sends nothing.
  EXPECT_EQ(failureOf(alice_->uploadFileCopy(sparse("big", kMax))),
            "The shared-file transfer could not finish. Check your connection and retry.");
  const auto upload = backend_.requests(FakeObjectStorage::kUpload).at(0);
  const std::string boundary = "diro_vesh_1767225600000000_7";
  // This must match the client's bytes exactly, including the key order in the JSON part, because
  // its length goes into the expected Content-Length.
  const std::string preamble =
      "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n" +
      R"({"name":"orb_vesh/alice/up1/1767225600000_big","contentType":"application/octet-stream",)"
      R"("metadata":{"uid":"alice","reservationId":"up1","originalName":"big"}})" +
      "\r\n--" + boundary + "\r\nContent-Type: application/octet-stream\r\n\r\n";
  const std::string closing = "\r\n--" + boundary + "--";
  // The declared length covers the whole multipart body: part headers, file and closing boundary,
  // not just the file's size.
  EXPECT_EQ(upload.headers.get("Content-Length"), std::to_string(kMax + preamble.size() + closing.size()));
  EXPECT_EQ(upload.query, "name=orb_vesh%2Falice%2Fup1%2F1767225600000_big");
  EXPECT_TRUE(upload.bodyUnread);
  EXPECT_EQ(backend_.server().bodyBytesDiscarded(), 0u);
  EXPECT_FALSE(storage_.object("orb_vesh/alice/up1/1767225600000_big"));
}

TEST_F(VeshServiceTest, AnAccountChangeBetweenTwoPiecesOfADownloadSavesNothing) {
  seedShare("s1");
  auto bob = make("bob");
  const auto incoming = run(bob->incoming());
  ASSERT_EQ(incoming.size(), 1u);
  ScriptedResponse pieces;
  pieces.headers.set("Content-Type", "application/octet-stream");
  pieces.chunks = {"ab", "c"};
  // The first piece goes out at once and the second waits for release(), which leaves a gap in
  // which the account can change.
  pieces.holdChunksUntil = "second piece";
  backend_.scriptNext(FakeObjectStorage::kMedia, pieces);
  const std::filesystem::path folder = directory_.path() / "Downloads";
  std::filesystem::create_directories(folder);
  // Shared with the coroutine, so the result has a place to go even if the test returns early on a
  // failed ASSERT.
  auto outcome = std::make_shared<std::optional<std::string>>();
  // Everything is passed as a parameter and nothing is captured: parameters are copied into the
  // coroutine's frame, while captures would be gone once the temporary lambda is destroyed.
  platform::spawn([](std::shared_ptr<DiroVeshService> service, DiroVeshShare share, std::filesystem::path into,
                     std::shared_ptr<std::optional<std::string>> out) -> platform::Task<void> {
    try {
      co_await service->downloadTo(share, into);
      *out = "saved";
    } catch (const std::exception& error) {
      *out = error.what();
    }
  }(bob, incoming[0], folder, outcome));
  // Waits until the server is holding back the second piece, so the download is certain to be
  // under way.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend_.server().heldCount("second piece") == 1; },
                                          std::chrono::milliseconds(5000)));
  // The condition never becomes true, so this just runs the loop for 50 ms to let the client take
  // in the first piece. The result is ignored for that reason.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  // The flag has to change before the release; otherwise the download could finish under the old
  // account.
  current_ = false;
  backend_.server().release("second piece");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return outcome->has_value(); }, std::chrono::milliseconds(5000)));
  EXPECT_EQ(**outcome, "Account changed");
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "neither the file nor its staging folder is left";
}

TEST_F(VeshServiceTest, AFalseProbeEndsEveryOperation) {
  // Made while the account is still current, so that sendFileCopy below has a real copy and can
  // fail only because of the probe.
  const DiroVeshFileCopy copy = run(alice_->uploadFileCopy(localFile("a.txt", "abc")));
  current_ = false;
  EXPECT_EQ(failureOf(alice_->incoming()), "Account changed");
  EXPECT_EQ(failureOf(alice_->vadovRecipients()), "Account changed");
  EXPECT_EQ(failureOf(alice_->uploadFileCopy(localFile("b.txt", "abc"))), "Account changed");
  EXPECT_EQ(failureOf(alice_->sendFileCopy(copy, "", "bob", "")), "Account changed");
  // A change while the upload is in flight returns no copy.
  current_ = true;
  // The flag flips once the fake has handled the upload. The request itself went through, so the
  // error shows that the account is checked again after the reply.
  backend_.afterEach(FakeObjectStorage::kUpload, [this](const auto&) { current_ = false; });
  EXPECT_EQ(failureOf(alice_->uploadFileCopy(localFile("c.txt", "abc"))), "Account changed");
}

}  // namespace
}  // namespace diro::cloud
