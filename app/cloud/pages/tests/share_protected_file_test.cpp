// Sending a file protected with Dirav: it is unlocked after the verification and the
// confirmation into a private "diro-dirav-share-" directory that lives as long as the share
// dialog, so the recipient gets the plain bytes and the user's own file stays as it was. And the
// share dialog goes with the session that opened it.

#include "vesh_orbs_screen_fixture.h"

#include <diro/cloud/pages/share_file.h>
#include <diro/platform/crypto.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/dirav_envelope.h>

namespace diro::cloud::pages {
namespace {

using namespace test;

// Seeds the signed-in account with otherUid_ among its vadovIds, the id a test later selects as
// recipient. The helpers lock a file, start the share without waiting for it, and list the
// resulting share documents.
class ShareProtectedFileTest : public VeshOrbsScreenTest {
 protected:
  ShareProtectedFileTest() {
    auto& db = account_.backend.firestore();
    db.seed("users/" + account_.uid, {{"displayName", "Me"}, {"vadovIds", Json::array({otherUid_})}});
    db.seed("users/" + otherUid_, {{"displayName", "Other"}, {"username", "other"}});
  }

  // notes.txt in the home, locked with a password and three answers.
  void protectNotes() {
    // Locks the file in the order configure, finishLocal, encrypt: the service first supplies an
    // identity and key, and the envelope is then built here with both.
    const testing::FakeDiravPolicy policy = diravPolicy();
    auto client = protection::DiroDiravClient::auth(account_.controller, diravServices().client);
    const std::string plain = "secret notes";
    // The size announced is that of the plain text, 12 bytes for "secret notes", not that of the
    // envelope.
    auto configuring = testing::startTask(client->request(
        "configure", {"local", "f1_notes"}, {{"policy", policy.toJson()}, {"bytes", plain.size()}}));
    EXPECT_TRUE(configuring.finish());
    // Guards the dereference below. A failing ASSERT leaves only this helper, which is why it
    // returns void.
    ASSERT_TRUE(configuring.state->value.has_value()) << configuring.failure();
    const Json configured = *configuring.state->value;
    const std::string identity = configured.at("identity").get<std::string>();
    const platform::Bytes key = platform::base64Decode(configured.at("key").get<std::string>());
    auto finishing = testing::startTask(client->request("finishLocal", {"local", "f1_notes"}, {{"identity", identity}}));
    EXPECT_TRUE(finishing.finish());
    const platform::Bytes envelope = protection::DiroDiravEnvelope::encrypt(platform::asBytes(plain), key, identity);
    // Binary mode keeps the envelope's bytes unchanged, and the temporary stream closes at the end
    // of the statement, so the file is complete when a share reads it.
    std::ofstream(notes_, std::ios::binary).write(reinterpret_cast<const char*>(envelope.data()),
                                                  static_cast<std::streamsize>(envelope.size()));
  }

  // Can use home_ in its initializer because the base fixture is constructed first.
  std::filesystem::path notes_ = home_.path() / "notes.txt";

  // Returns a task that is still running, so a test can answer the dialogs in between and call
  // finish() afterwards.
  testing::StartedTask<void> share(const std::filesystem::path& file) {
    DiroShareFileOptions options{account_.backend.httpClientFactory(), {}, {}, diravServices()};
    return testing::startTask(showDiroShareFile(*screen_, account_.controller, file, std::nullopt, options));
  }

  std::vector<std::string> sharePaths() {
    std::vector<std::string> shares;
    for (const std::string& path : account_.backend.firestore().paths()) {
      // rfind limited to position 0 is a prefix test: "orb_vesh/x" matches, "users/orb_vesh/x"
      // does not.
      if (path.rfind("orb_vesh/", 0) == 0) shares.push_back(path);
    }
    return shares;
  }
};

TEST_F(ShareProtectedFileTest, TheRecipientGetsThePlainBytesAndTheOriginalStaysLocked) {
  protectNotes();
  const std::filesystem::path file = notes_;
  // Read before sharing, as the baseline for the last check: these are the locked bytes.
  const std::string original = fileText(file);
  open();
  auto sharing = share(file);
  answerDirav();
  ASSERT_TRUE(waitFor("shared-file-unlocked-continue"));
  EXPECT_TRUE(testing::showsText(window(), "Share an unlocked copy?"));
  testing::press(window(), "shared-file-unlocked-continue");
  ASSERT_TRUE(waitFor("shared-file-vadov-none"));
  EXPECT_EQ(leftOver("diro-dirav-share-"), 1u) << "the copy lives while the dialog is open";
  // Selecting by id picks the seeded recipient; settle() then lets the dialog react before send is
  // pressed.
  testing::find<Gtk::ComboBoxText>(window(), "shared-file-vadov-none").set_active_id(otherUid_);
  settle();
  testing::press(window(), "shared-file-send");
  ASSERT_TRUE(sharing.finish());
  // The count falls from 1 to 0 only after the task has finished, which ties the private copy to
  // the dialog's life.
  EXPECT_EQ(leftOver("diro-dirav-share-"), 0u);
  const std::vector<std::string> shares = sharePaths();
  ASSERT_EQ(shares.size(), 1u);
  const Json document = account_.backend.firestore().document(shares[0])->plain();
  EXPECT_EQ(document["fileName"], "notes.txt");
  std::vector<std::string> objects;
  for (const std::string& name : account_.backend.storage().names()) {
    if (name.rfind("orb_vesh/" + account_.uid + "/", 0) == 0) objects.push_back(name);
  }
  ASSERT_EQ(objects.size(), 1u);
  // Comparing with the plain text shows that the upload came from the unlocked copy; the envelope
  // would not match.
  EXPECT_EQ(account_.backend.storage().object(objects[0])->bytes, "secret notes");
  EXPECT_EQ(fileText(file), original) << "the user's own file stays protected";
}

// Verification succeeds here and only the confirmation is refused, so no copy may have been
// written yet.
TEST_F(ShareProtectedFileTest, DecliningTheUnlockedCopyShowsNothingAndMakesNoDirectory) {
  protectNotes();
  const std::filesystem::path file = notes_;
  open();
  auto sharing = share(file);
  answerDirav();
  ASSERT_TRUE(waitFor("shared-file-unlocked-cancel"));
  testing::press(window(), "shared-file-unlocked-cancel");
  ASSERT_TRUE(sharing.finish());
  EXPECT_EQ(testing::maybeFind(window(), "shared-file-dialog-body"), nullptr);
  // Declining is the user's choice and stays silent, unlike the cancelled verification in the next
  // test.
  EXPECT_EQ(snackBar(), "");
  EXPECT_EQ(leftOver("diro-dirav-share-"), 0u);
  EXPECT_TRUE(sharePaths().empty());
}

// Stops one step earlier: answerDirav() is not called, so no confirmation is reached and the
// message is the only visible result.
TEST_F(ShareProtectedFileTest, ACancelledVerificationSaysTheFileCouldNotBeUnlocked) {
  protectNotes();
  const std::filesystem::path file = notes_;
  open();
  auto sharing = share(file);
  ASSERT_TRUE(waitFor("dirav-verify-close"));
  testing::press(window(), "dirav-verify-close");
  ASSERT_TRUE(sharing.finish());
  EXPECT_EQ(snackBar(), "This file could not be unlocked for sharing.");
  EXPECT_EQ(testing::maybeFind(window(), "shared-file-dialog-body"), nullptr);
  EXPECT_EQ(leftOver("diro-dirav-share-"), 0u);
}

TEST_F(ShareProtectedFileTest, ASignOutClosesTheShareDialog) {
  // An unprotected file, so the dialog opens without verification or confirmation.
  std::ofstream(home_.path() / "report.txt") << "plain bytes";
  // Over a page that does not close what is above it itself.
  auto page = std::make_unique<Gtk::Label>("Files");
  // Taken before the page moves into the route; the label itself stays the same object, now owned
  // by the route.
  Gtk::Label& context = *page;
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"files"}));
  settle();
  DiroShareFileOptions options{account_.backend.httpClientFactory(), {}, {}, diravServices()};
  auto sharing = testing::startTask(showDiroShareFile(context, account_.controller, home_.path() / "report.txt",
                                                      std::nullopt, options));
  ASSERT_TRUE(waitFor("shared-file-vadov-none"));
  // The controller has no sign-out: a failed sign-in ends the session.
  auto signingOut = testing::startTask(account_.controller->signIn("tester", "not the password"));
  // Nothing in the dialog is pressed, so the share can finish only because the ended session
  // closes it.
  ASSERT_TRUE(sharing.finish());
  EXPECT_EQ(testing::maybeFind(window(), "shared-file-dialog-body"), nullptr);
  EXPECT_TRUE(sharePaths().empty());
  // Awaited last, so the sign-in is not still running when the fixture is torn down.
  ASSERT_TRUE(signingOut.finish());
}

}  // namespace
}  // namespace diro::cloud::pages
