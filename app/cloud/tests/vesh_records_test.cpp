/*
 * Checks the rules for reading a share document and its download address: ids, recipient labels,
 * accepted URLs and field formats. The fixture builds one valid Firestore document from alice to
 * bob, and each case changes a field or two, so a failure points at that change. The readers
 * report trouble by throwing, and formatFailure turns this into text, with "accepted" when nothing
 * was thrown. The tables therefore compare messages, which tells apart the kinds of refusal.
 */
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/cloud/vesh_records.h>
#include <diro/testing/look_alikes.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cloud_test_fixture.h"

namespace diro::cloud {
namespace {

using platform::Json;

class VeshRecordsTest : public ::testing::Test {
 protected:
  VeshRecordsTest() : config_(accounts::testing::testProjectConfig()) {}

  std::string base() const {
    // Ends in "/o/", so a case appends the object path as one segment, with its slashes written as
    // %2F.
    return "https://firebasestorage.googleapis.com/v0/b/" + config_.storageBucket + "/o/";
  }

  // A share document from alice to bob, with fields changed or removed (a null value).
  Json document(const Json& changes = Json::object()) const {
    // Valid as it stands: the last part of the object path equals fileId, and its owner part
    // equals senderUid. A case that changes one of a pair must change the other, unless the
    // mismatch is the point.
    Json plain = {{"shareId", "vesh_1"},
                  {"senderUid", "alice"},
                  {"receiverUid", "bob"},
                  {"senderName", "Alice"},
                  {"fileId", "1700000000000_a.txt"},
                  {"fileName", "a.txt"},
                  {"downloadUrl", base() + "orb_vesh%2Falice%2Fup1%2F1700000000000_a.txt?alt=media&token=t1"},
                  {"sizeBytes", "12"},
                  {"message", "hi"},
                  {"opened", "false"},
                  {"deleted", "false"},
                  {"createdAt", "2026-01-01T00:00:00.000Z"},
                  {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    for (const auto& [key, value] : changes.items()) {
      // Null removes the field, which is how a case describes a document that lacks it.
      if (value.is_null()) {
        plain.erase(key);
      } else {
        plain[key] = value;
      }
    }
    Json fields = Json::object();
    // Strings are wrapped as Firestore string values. Other values pass through as they are, so a
    // case can supply its own typed value, such as {"integerValue": "12"}, to get a field of the
    // wrong type.
    for (const auto& [key, value] : plain.items()) fields[key] = value.is_string() ? Json{{"stringValue", value}} : value;
    // The document name is fixed and does not follow the changes, so changing shareId makes the
    // two disagree.
    return {{"name", config_.documentsName() + "/orb_vesh/vesh_1"}, {"fields", fields}};
  }

  std::string readFailure(const Json& doc, DiroVeshSide side = DiroVeshSide::receiver, const std::string& uid = "bob") {
    return formatFailure([&] { diroReadVeshShare(config_, doc, side, uid); });
  }

  accounts::FirebaseProjectConfig config_;
};

TEST_F(VeshRecordsTest, ShareIdsAreTheDigestOfTheFourIds) {
  // The id depends on sender, receiver, upload and file id alone, so sending the same copy again
  // arrives at the same document.
  EXPECT_EQ(diroVeshShareId("alice", "bob", "up1", "1700000000000_a.txt"),
            "vesh_55568157fb8b1a8e22147b5cafdfc4e9862d9c05dd2f68eaf6343e168ddae50d");
  // A valid id has 1 to 128 characters; the dot is one of the characters it may not contain.
  EXPECT_TRUE(diroVeshValidId(std::string(128, 'a')));
  EXPECT_FALSE(diroVeshValidId(std::string(129, 'a')));
  EXPECT_FALSE(diroVeshValidId(""));
  EXPECT_FALSE(diroVeshValidId("a.b"));
}

TEST_F(VeshRecordsTest, RecipientsAreLabelledByTheirUsername) {
  // The label carries the contact's own username.
  EXPECT_EQ((DiroVadovRecipient{"u1", "Zudi Rov", "anna"}.label()), "Zudi Rov (@anna)");
  // Without a username the bracketed part is dropped, so no empty "(@)" appears.
  EXPECT_EQ((DiroVadovRecipient{"u1", "Zudi Rov", ""}.label()), "Zudi Rov");
}

TEST_F(VeshRecordsTest, DownloadAddressesOfOtherPlacesAreRefused) {
  // The encoded path of a copy: area, owner, upload id and file name, four parts once decoded.
  const std::string copy = "orb_vesh%2Falice%2Fup1%2Ff1";
  struct Case {
    std::string url;
    bool accepted;
  };
  // An accepted address uses https on the default port, names the project's bucket, and has
  // exactly one alt=media and one nonempty token and no fragment. The decoded object must lie in
  // alice's part of "orb_vesh" with four segments or of "orb" with five. Segments are counted
  // after decoding, so "a%2Fb" adds one and is refused, just as a path with plain slashes is.
  std::vector<Case> cases = {
      {base() + copy + "?alt=media&token=t", true},
      {base() + "orb%2Falice%2Fs1%2Fup%2Ff1-a.txt?alt=media&token=t", true},
      {"https://firebasestorage.googleapis.com:443/v0/b/" + config_.storageBucket + "/o/" + copy + "?alt=media&token=t", true},
      {"https://firebasestorage.googleapis.com:8443/v0/b/" + config_.storageBucket + "/o/" + copy + "?alt=media&token=t", false},
      {base() + copy + "?alt=media&token=t#part", false},
      {base() + copy + "?alt=media&token=t&x=1", false},
      {base() + copy + "?alt=media&token=t&token=u", false},
      {base() + copy + "?alt=media&token=", false},
      {base() + copy + "?token=t", false},
      {"https://firebasestorage.googleapis.com/v0/b/other-bucket/o/" + copy + "?alt=media&token=t", false},
      {base() + "orb_vesh%2Fbob%2Fup1%2Ff1?alt=media&token=t", false},
      {base() + "orb%2Fbob%2Fs1%2Fup%2Ff1?alt=media&token=t", false},
      {base() + "orb_vesh%2Falice%2Fup1%2Fa%2Fb?alt=media&token=t", false},
      {base() + "orb%2Falice%2Fs1%2Fup?alt=media&token=t", false},
      {base() + "orb_vesh%2Falice%2F..%2Ff1%2Fx?alt=media&token=t", false},
      {base() + "orb_vesh%2Falice%2Fup1%2Fa%5Cb?alt=media&token=t", false},
      {"http://firebasestorage.googleapis.com/v0/b/" + config_.storageBucket + "/o/" + copy + "?alt=media&token=t", false},
      {"https://user@firebasestorage.googleapis.com/v0/b/" + config_.storageBucket + "/o/" + copy + "?alt=media&token=t", false},
      {"https://evil.example/v0/b/" + config_.storageBucket + "/o/" + copy + "?alt=media&token=t", false},
      {base() + "orb_vesh/alice/up1/f1?alt=media&token=t", false},
      {"not a url", false},
  };
  // Host names that merely resemble the storage host are added to the table as refusals.
  for (const std::string& host : diro::testing::lookAlikeHosts("firebasestorage.googleapis.com")) {
    cases.push_back({"https://" + host + "/v0/b/" + config_.storageBucket + "/o/" + copy + "?alt=media&token=t", false});
  }
  for (const Case& c : cases) {
    // Each refusal gives the same message, whichever part of the address was wrong.
    EXPECT_EQ(formatFailure([&] { diroValidateVeshDownloadUrl(config_, c.url, "alice"); }),
              c.accepted ? "accepted" : "Invalid shared file location")
        << c.url;
  }
  // A round trip: the address built from a path with a space and a token with a slash must pass
  // the check and give back the decoded path.
  EXPECT_EQ(diroValidateVeshDownloadUrl(config_, diroVeshDownloadUrl(config_, "orb_vesh/alice/up1/f 1", "t/1"), "alice"),
            "orb_vesh/alice/up1/f 1");
}

TEST_F(VeshRecordsTest, ShareDocumentsFollowTheReadingRules) {
  // Stored values are strings; "12" and "true" come out as a number and a bool.
  const DiroVeshShare share = diroReadVeshShare(config_, document({{"opened", "true"}}), DiroVeshSide::receiver, "bob");
  EXPECT_EQ(share.shareId, "vesh_1");
  EXPECT_EQ(share.sizeBytes, 12);
  EXPECT_TRUE(share.opened);
  EXPECT_FALSE(share.senderDirav) << "a missing flag reads as false";
  EXPECT_EQ(share.message, "hi");
  // The same document read from the sender's side needs alice as uid. It also shows that a missing
  // message is allowed.
  EXPECT_EQ(diroReadVeshShare(config_, document({{"message", nullptr}, {"receiverDirav", "true"}}),
                              DiroVeshSide::sender, "alice")
                .receiverDirav,
            true);

  struct Case {
    const char* what;
    Json changes;
    const char* failure;
  };
  // The cases keep pointers into this string, so it has to be declared before them and outlive
  // them.
  const std::string metadata = "Invalid VESH participants or metadata";
  // Format errors share one message, while a wrong value type, a file id that doesn't match the
  // object and a foreign object path each have their own. "deleted" must be present and false:
  // both its absence and "true" are refused.
  const Case cases[] = {
      {"opened yes", {{"opened", "yes"}}, metadata.c_str()},
      {"size -1", {{"sizeBytes", "-1"}}, metadata.c_str()},
      {"size 12.5", {{"sizeBytes", "12.5"}}, metadata.c_str()},
      {"no deleted", {{"deleted", nullptr}}, metadata.c_str()},
      {"deleted", {{"deleted", "true"}}, metadata.c_str()},
      {"a bad time", {{"updatedAt", "yesterday"}}, metadata.c_str()},
      {"no file name", {{"fileName", ""}}, metadata.c_str()},
      {"a share id that is not the name", {{"shareId", "vesh_2"}}, metadata.c_str()},
      {"a number field", {{"sizeBytes", {{"integerValue", "12"}}}}, "Invalid VESH field"},
      {"a 1,025-character file id", {{"fileId", std::string(1025, 'f')}}, metadata.c_str()},
      {"another file id than the object's", {{"fileId", "other"}}, "Invalid shared file identifier"},
      {"a copy outside the sender's area",
       {{"downloadUrl", base() + "orb_vesh%2Fbob%2Fup1%2F1700000000000_a.txt?alt=media&token=t1"}},
       "Invalid shared file location"},
  };
  for (const Case& c : cases) EXPECT_EQ(readFailure(document(c.changes)), c.failure) << c.what;
  // The document is valid, but carol is not its receiver.
  EXPECT_EQ(readFailure(document(), DiroVeshSide::receiver, "carol"), metadata);

  // A file id of 1,024 characters is accepted when the object says so.
  const std::string longId(1024, 'f');
  // Together with the 1,025-character case this pins the limit. Both fields change, because the
  // object's last part must equal the file id.
  const Json longest = document({{"fileId", longId},
                                 {"downloadUrl", base() + "orb_vesh%2Falice%2Fup1%2F" + longId + "?alt=media&token=t"}});
  EXPECT_EQ(readFailure(longest), "accepted");
  // A Cloud Orbit object needs a valid id as file id.
  const Json orbit = document({{"fileId", "f1"}, {"downloadUrl", base() + "orb%2Falice%2Fs%2Fu%2Ff1-a?alt=media&token=t"}});
  // Here the object's last part is "f1-a" while the file id is "f1": objects in "orb" need not be
  // named exactly after the file id, as copies in "orb_vesh" are.
  EXPECT_EQ(readFailure(orbit), "accepted");
  EXPECT_EQ(readFailure(document({{"fileId", "f.1"}, {"downloadUrl", base() + "orb%2Falice%2Fs%2Fu%2Ff1-a?alt=media&token=t"}})),
            "Invalid shared file identifier");
}

}  // namespace
}  // namespace diro::cloud
