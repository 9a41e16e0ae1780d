// The own and peer profile pages against the fake backend with the real online adapter.

#include "messenger_fixture.h"

#include <diro/messenger/pages/emoji_picker.h>
#include <diro/messenger/pages/prayer_share_picker.h>
#include <diro/messenger/pages/profile_pages.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/platform/errors.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;

// Each test opens a page on the fixture's session, edits through real key events, then checks
// three places separately: the status line, the session profile and the backend's stored document.
class ProfileTest : public ::testing::Test, public MessengerFixture {
 public:
  ProfileTest() : MessengerFixture(false) {
    // The three numbers differ (3, 120, 2.5), so each line the page shows can come from one field
    // alone. The nullopt is the absent number, which must not turn into a 0 on the page.
    session.profile = DiroSocialProfile{"Alice", "alice", "Hello", "Lyon, France", std::int64_t{3}, std::nullopt,
                                        std::int64_t{120}, 2.5};
  }
  // Replaces the whole text instead of adding to it: Ctrl+A selects the old value and the typed
  // characters overwrite the selection. Typing an empty string would leave the selected text
  // standing, so an empty `text` is sent as a backspace, which deletes it.
  void retype(const char* key, const std::string& text) {
    auto& field = find<ui::EditableText>(window, key);
    diro::testing::typeInto(field, "");
    diro::testing::pressKey(field.editingWidget(), GDK_KEY_a, GDK_CONTROL_MASK);
    diro::testing::typeInto(field, text.empty() ? std::string("\b") : text);
  }
  // Gives an empty string both when the label is missing and when it has no text, since the cast
  // of a null pointer is null. The tests can therefore wait on `!status().empty()` from the moment
  // of the press.
  std::string status() {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(window, "vesh-status-text"));
    return label ? std::string(label->get_text()) : std::string();
  }
};

TEST_F(ProfileTest, TheNumbersAndLocationShowAndABlankDisplayNameSavesNothing) {
  auto& page = open(std::make_unique<VeshProfilePage>(session, alice->adapter));
  EXPECT_TRUE(showsText(window, "Rings 3"));
  EXPECT_TRUE(showsText(window, "Points 120"));
  EXPECT_TRUE(showsText(window, "Reward level 2.5"));
  EXPECT_FALSE(showsText(window, "Offering level 0")) << "an absent number shows no line";
  EXPECT_TRUE(showsText(window, "Location: Lyon, France"));
  // A full copy, so the later comparison covers every field the profile's equality looks at and
  // not only the name.
  const DiroSocialProfile before = session.profile;
  const std::size_t commits = backend.requestCount(diro::testing::FakeFirestore::kCommit);
  // Three spaces are not empty, so retype really types them; the page itself has to treat them as
  // blank.
  retype("vesh-profile-name", "   ");
  press(window, "vesh-profile-save");
  ASSERT_TRUE(pumpUntil([&] { return !status().empty(); }, "the answer"));
  EXPECT_EQ(status(), "Add a display name before saving your profile.");
  EXPECT_EQ(session.profile, before);
  EXPECT_EQ(backend.requestCount(diro::testing::FakeFirestore::kCommit), commits);
  EXPECT_FALSE(page.saving());
}

TEST_F(ProfileTest, ASaveTrimsTheTextsKeepsTheNumbersAndStoresThemOnTheBackend) {
  open(std::make_unique<VeshProfilePage>(session, alice->adapter));
  retype("vesh-profile-name", "  Alice Example ");
  retype("vesh-profile-handle", " alice_ex ");
  press(window, "vesh-profile-save");
  // Waiting for the exact sentence means that any other answer ends in a failed wait and not in a
  // passing test.
  ASSERT_TRUE(pumpUntil([&] { return status() == "Shared profile saved."; }, "the save"));
  EXPECT_EQ(session.profile.displayName, "Alice Example");
  EXPECT_EQ(session.profile.handle, "alice_ex");
  // The location was not edited and must come through the save unchanged.
  EXPECT_EQ(session.profile.location, "Lyon, France");
  EXPECT_EQ(session.profile.points, DiroSocialNumber{std::int64_t{120}});
  // The session alone would only show what the phone believes; the document under alice's uid
  // shows what was stored.
  auto stored = db.document("users/" + alice->uid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->plain()["displayName"], "Alice Example");
  EXPECT_EQ(stored->plain()["handle"], "alice_ex");
}

TEST_F(ProfileTest, AFailedSaveKeepsTheEditInTheSessionAndSaysSo) {
  // Only saveProfile is replaced in this copy, so the page's other operations still reach the fake
  // backend.
  DiroSocialAdapter failing = alice->adapter;
  failing.saveProfile = [](DiroSocialProfile) -> platform::Task<DiroSocialActionResult> {
    throw StateError("Kaelo Online could not complete this request.");
    // Never reached, but it makes the lambda a coroutine. Without it the StateError would leave
    // the call itself and not come out of the awaited task, as a real failure does.
    co_return DiroSocialActionResult{};
  };
  open(std::make_unique<VeshProfilePage>(session, failing));
  retype("vesh-profile-name", "Ally");
  press(window, "vesh-profile-save");
  ASSERT_TRUE(pumpUntil([&] { return !status().empty(); }, "the failure"));
  EXPECT_EQ(status(), "The profile authority did not confirm this update. Your local changes remain.");
  // A save that was attempted and failed leaves the new name in the session, whereas a save
  // refused because the draft was still changing leaves the old value there.
  EXPECT_EQ(session.profile.displayName, "Ally");
  EXPECT_TRUE(find<Gtk::Button>(window, "vesh-profile-save").get_sensitive());
}

TEST_F(ProfileTest, TypingWhileTheIntroductionSettlesSavesNothingUntilSaveIsPressedAgain) {
  auto& runner = underCorrection().adaptive.runner;
  open(std::make_unique<VeshProfilePage>(session, alice->adapter));
  const std::size_t commits = backend.requestCount(diro::testing::FakeFirestore::kCommit);
  retype("vesh-profile-bio", "Thanks");
  // The hold starts only after "Thanks" is typed, and the wait below proves that the save has
  // reached the settling step before the text changes under it.
  runner.hold = true;
  press(window, "vesh-profile-save");
  ASSERT_TRUE(pumpUntil([&] { return !runner.held.empty(); }, "the introduction settling"));
  // The field now reads "Thanks again" while the pending save began with "Thanks", and this
  // mismatch is what the page refuses.
  typeAtTheEnd(find<ui::EditableText>(window, "vesh-profile-bio"), " again");
  runner.releaseHeld();
  ASSERT_TRUE(pumpUntil([&] { return !status().empty(); }, "the refusal"));
  EXPECT_EQ(status(), "Your draft is still changing. Try again when ready.");
  EXPECT_EQ(session.profile.aboutMe, "Hello") << "the session keeps the saved introduction";
  EXPECT_EQ(backend.requestCount(diro::testing::FakeFirestore::kCommit), commits);
  EXPECT_TRUE(find<Gtk::Button>(window, "vesh-profile-save").get_sensitive());

  press(window, "vesh-profile-save");
  ASSERT_TRUE(pumpUntil([&] { return status() == "Shared profile saved."; }, "the second save"));
  EXPECT_EQ(session.profile.aboutMe, "Thanks again");
  auto stored = db.document("users/" + alice->uid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->plain()["aboutMe"], "Thanks again");
}

TEST_F(ProfileTest, TheFriendsProfileOpensFromTheThreadAndAFailingLoaderSaysUnavailable) {
  open(std::make_unique<VeshThreadPage>(session, conversation(), alice->adapter, false, clock));
  press(window, "vesh-thread-peer-profile");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-peer-profile") != nullptr; }, "bob's profile"));
  diro::testing::pumpFrame(window.window());
  EXPECT_TRUE(showsText(window, "Bob"));
  EXPECT_TRUE(showsText(window, "No introduction shared."));
  // Two pops, one for the friend's profile and one for the thread beneath it, so the failing page
  // opens on its own.
  navigator.pop();
  navigator.pop();
  diro::testing::pump();

  int reads = 0;
  auto failing = [&reads](std::string) -> platform::Task<DiroSocialProfile> {
    // Counted before the throw, so failed reads count too; reaching 2 proves that the refresh
    // button asked the loader again.
    ++reads;
    throw StateError("Kaelo Online could not complete this request.");
    co_return DiroSocialProfile{};
  };
  auto& page = open(std::make_unique<VeshPeerProfilePage>(bob->uid, failing));
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-peer-profile-unavailable") != nullptr; }, "the failure"));
  EXPECT_TRUE(showsText(window, "Profile unavailable."));
  EXPECT_FALSE(page.loading());
  auto& refresh = find<Gtk::Button>(window, "vesh-peer-profile-refresh");
  EXPECT_TRUE(refresh.get_sensitive()) << "refresh is enabled again";
  press(refresh);
  ASSERT_TRUE(pumpUntil([&] { return reads == 2; }, "the second read"));
}

// The other pages of the kit on the phone, in the messenger's own colours.
TEST_F(ProfileTest, Screenshots) {
  open(std::make_unique<VeshProfilePage>(session, alice->adapter));
  pumpFrames();
  diro::testing::saveScreenshot(window.window(), "messenger-profile-360x720");
  // Each page is popped and the loop pumped before the next one opens, so a picture shows one page
  // only.
  navigator.pop();
  diro::testing::pump();
  open(std::make_unique<DiroPrayerSharePicker>());
  pumpFrames();
  diro::testing::saveScreenshot(window.window(), "messenger-prayer-share-360x720");
  navigator.pop();
  diro::testing::pump();
  open(std::make_unique<DiroAnimatedEmojiPicker>(
      [](std::string) -> platform::Task<DiroEmojiSendAnswer> { co_return DiroEmojiSendAnswer{true, ""}; }, clock));
  pumpFrames();
  diro::testing::saveScreenshot(window.window(), "messenger-emoji-picker-360x720");
  press(window, "vesh-emoji-tab-Create");
  // Picks three faces first, so that the picture shows the Create tab with choices made.
  for (int face : {0, 14, 30}) press(window, "vesh-emoji-face-" + std::to_string(face));
  pumpFrames();
  diro::testing::saveScreenshot(window.window(), "messenger-emoji-create-360x720");
}

}  // namespace
}  // namespace diro::messenger
