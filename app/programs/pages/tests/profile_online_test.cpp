// The profile page over the community client the home hands it: the document "users/" + the
// user id read with loadPersonalStats and written with savePersonalProfile, against the
// loopback document database.

#include "online_fixture.h"
#include "programs_pages_fixture.h"

#include <diro/accounts/online/online_adapter.h>
#include <diro/messenger/social_collaboration.h>
#include <diro/programs/pages/native_profile_page.h>
#include <diro/ui/text_field.h>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;

// Runs the profile page against a real online adapter and a fake document database, so a value
// typed into a field is followed down to the stored document. The constructor seeds the user's
// document before it creates the adapter, and adapters() wraps that adapter in the two callbacks
// the page takes. The test then loads, edits and saves as one user, changes the shared signedIn_
// value, and repeats refresh and save to see both refused. Page work is asynchronous, so pumpUntil
// waits for a visible result before a step relies on it.
class ProfileOnlineTest : public accounts::OnlineTest {
 protected:
  ProfileOnlineTest() {
    db_.seed("users/alice", {{"uid", "alice"},
                             {"displayName", "Alice"},
                             {"templeName", "Salem"},
                             {"handle", "alice"},
                             {"aboutMe", "Hello"},
                             {"city", "Salem"},
                             {"ringCount", 12},
                             {"templeTemperature", 36.6}});
    // The messenger's collaboration is not used by the profile: it calls nothing here.
    collaboration_ = std::make_shared<messenger::DiroSocialCollaboration>(
        [](std::string, Json) -> platform::Task<Json> { co_return Json::object(); },
        [](Gtk::Widget&, std::string) -> platform::Task<void> { co_return; }, [this] { return signedIn_; });
    // The lambda reads signedIn_ through the fixture at the time of each call, so assigning
    // another user later in the test reaches an adapter that already exists.
    online_ = accounts::DiroOnlineAdapter::create(service_, collaboration_, nullptr, [this] { return signedIn_; });
  }
  ~ProfileOnlineTest() override { online_->close(); }

  // The connected profile page as the home builds it.
  DiroNativeProfileAdapters adapters() {
    // The callbacks capture this shared pointer and not the fixture, so the adapter object lives
    // as long as a page still holds them.
    std::shared_ptr<accounts::DiroOnlineAdapter> online = online_;
    return {.load = [online] { return online->loadPersonalStats(); },
            .save = [online](std::string name, std::string temple, std::string handle, std::string about) {
              return online->savePersonalProfile(std::move(name), std::move(temple), std::move(handle),
                                                 std::move(about));
            }};
  }

  std::string field(ProgramScreen& screen, const std::string& key) {
    // The cast to a reference throws std::bad_cast when the key belongs to another kind of widget,
    // so a wrong key cannot pass as an empty text.
    return dynamic_cast<ui::EditableText&>(find(screen.screen(), key, ui::Reach::all)).controller().text();
  }

  std::shared_ptr<messenger::DiroSocialCollaboration> collaboration_;
  std::shared_ptr<accounts::DiroOnlineAdapter> online_;
};

TEST_F(ProfileOnlineTest, LoadsAndSavesTheSignedInUsersProfileDocument) {
  ProgramScreen screen;
  screen.open(std::make_unique<DiroNativeProfilePage>(screen.back(), screen.home(), adapters()));
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return field(screen, "profile-display-name") == "Alice"; }, "the stored profile"));
  screen.settle();
  EXPECT_EQ(field(screen, "profile-temple-name"), "Salem");
  EXPECT_EQ(field(screen, "profile-handle"), "alice");
  EXPECT_EQ(field(screen, "profile-about-me"), "Hello");
  EXPECT_EQ(screen.text("profile-stat-rings-value"), "12");
  EXPECT_EQ(screen.text("profile-stat-temperature-value"), "36.6");

  // Typing adds to the loaded text: "Alice" becomes "Alice Lovelace ". The save stores it without
  // the outer space, while the field keeps that space, as the check after the refused refresh
  // shows.
  screen.type("profile-display-name", " Lovelace ");
  screen.type("profile-about-me", " again");
  screen.tap("profile-keep-session");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return screen.text("profile-status-text") == "Shared profile saved."; }, "the save"));
  std::optional<diro::testing::FakeDocument> stored = db_.document("users/alice");
  ASSERT_TRUE(stored);
  const Json plain = stored->plain();
  EXPECT_EQ(plain["displayName"], "Alice Lovelace");
  EXPECT_EQ(plain["aboutMe"], "Hello again");
  EXPECT_EQ(plain["templeName"], "Salem");
  EXPECT_EQ(plain["handle"], "alice");
  EXPECT_EQ(plain["city"], "Salem") << "every other field of the document is kept";
  EXPECT_EQ(plain["ringCount"], 12);
  EXPECT_TRUE(plain.contains("updatedAt"));

  // Another user signs in: the adapter refuses, and the page keeps what is typed.
  signedIn_ = "bob";
  screen.tap("profile-refresh");
  // The sentence of the earlier save may still be showing, so waiting for a text that is merely
  // not empty could end before the refresh has been answered.
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !screen.text("profile-status-text").empty() &&
                                     screen.text("profile-status-text") != "Shared profile saved."; },
                        "the refused refresh"));
  EXPECT_EQ(screen.text("profile-status-text"), "Profile could not refresh. Your edits are kept.");
  EXPECT_EQ(field(screen, "profile-display-name"), "Alice Lovelace ");
  screen.tap("profile-keep-session");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return screen.text("profile-status-text") == "Profile save was not confirmed."; },
                        "the refused save"));
  EXPECT_EQ(db_.document("users/alice")->plain()["displayName"], "Alice Lovelace");
  // The refused save carried "Hello again" as its introduction, so an aboutMe key here would mean
  // that the write had followed the new sign-in.
  EXPECT_FALSE(db_.document("users/bob")->plain().contains("aboutMe")) << "nothing reached the other account";
}

}  // namespace
}  // namespace diro::programs
