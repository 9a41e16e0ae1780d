/*
 * Builds a window, a navigator and a fake backend, opens the Shared Files screen among them and
 * gives tests helpers to seed it, touch it and read it back. Seeded shares go to the fake
 * Firestore and storage, remembered copies to the preference store, and the screen reaches both
 * through what open() and options() hand it. Frames, the clock, touch times, store writes and
 * mount reads are driven or held by hand. A change to the store file or to the screen's clients
 * has to come before open(), which builds the store and the options.
 */
#pragma once

// The Shared Files screen under test: a user signed in to the loopback backend (a second account
// to switch to on the same fake), its records in a store of the test's own, manual frames.

#include <diro/testing/preference_written.h>
#include <diro/cloud/pages/vesh_orbs_screen.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/completer.h>
#include <diro/platform/preferences.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_dirav_service.h>
#include <diro/testing/fake_firestore.h>
#include <diro/testing/held_flush.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/window_state.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace diro::cloud::pages::test {

using platform::Json;
using platform::OrderedJson;
using ::testing::ElementsAre;

inline std::vector<std::string> idsOf(const DiroVeshOrb& orb) {
  std::vector<std::string> ids;
  for (const DiroVeshShare& share : orb) ids.push_back(share.shareId);
  return ids;
}

// Takes the completer by value, so the coroutine frame holds its own handle and the caller's may
// go out of scope. Completing another copy ends the wait, which is how the tests finish a held
// sheet or storage check.
inline platform::Task<void> until(platform::Completer<void> done) { co_await done; }

// The co_return after the throw is never reached, but it makes this a coroutine: the error travels
// in the task and meets whoever awaits it. Without it the call itself would throw before a task
// existed.
inline platform::Task<void> refuseCard() {
  throw StateError("The selected SD card is unavailable or changed. Reopen it before continuing.");
  co_return;
}

// Reads in binary, so two readings can be compared byte for byte. A file that cannot be opened
// gives an empty string, the same as an empty file.
inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The Shared Files screen of a user signed in to the loopback backend (a second account to
// switch to on the same fake), its records in a store of the test's own, manual frames.
class VeshOrbsScreenTest : public ::testing::Test {
 public:
  // presented_ takes root_, which works because root_ is declared, and so built, before it.
  explicit VeshOrbsScreenTest(const testing::PresentationCase& look = testing::allPresentations().front(),
                              int width = 360, int height = 720)
      : window_(width, height), presented_(root_, look) {
    otherUid_ = account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"),
                                            accounts::testing::SignedInTestAccount::kPassword);
    // The first page pushed stays beneath the screen, so a test can pop the screen and still have
    // a page in the navigator.
    root_.pack_start(navigator_);
    window_.show(root_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Dara"), ui::RouteSettings{"dara"}));
    testing::pumpFrame(window());
  }
  // The body runs while the members are still alive. Held store writes are let go first, so that
  // tasks waiting on them can end while the main loop is drained. The GTK settings object outlives
  // the fixture, so animations turned on by one test are turned off before the next.
  ~VeshOrbsScreenTest() override {
    storeWrites_.release();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    platform::drainMainLoop();
  }

  DiroVeshOrbsOptions options() {
    DiroVeshOrbsOptions made;
    if (clientsOfItsOwn_) made.makeHttpClient = account_.backend.httpClientFactory();
    made.preferences = &store();
    made.frames = &frames_;
    made.dirav = diravServices();
    // The captured pointer lives in the closure, not in the coroutine frame, so the stored
    // callable must outlive a read that is still waiting.
    made.sd.readMountInfo = [this]() -> platform::Task<std::string> {
      // The count goes down before the wait, so a second read that starts meanwhile takes its own
      // turn and its own entry.
      if (mountReadsToHold_ > 0) {
        --mountReadsToHold_;
        platform::Completer<void> held = heldMountReads_.emplace_back();
        co_await until(held);
      }
      // Lines in the form of Linux mountinfo: the root as mount 22 and, below it, the card as
      // mount 40 at card_. cardIn() is asked after the hold, so a held read reports the card as it
      // is when released, not when the read began.
      std::string table = "22 1 0:21 / / rw - ext4 /dev/root rw\n";
      if (cardIn()) table += "40 22 179:1 / " + card_.string() + " rw shared:7 - vfat /dev/mmcblk0p1 rw\n";
      co_return table;
    };
    return made;
  }
  // The service and its client share one manual clock. Clients are handed over here even when
  // clientsOfItsOwn_ is false, and temporaryRoot is the directory that leftOver() counts in.
  protection::pages::DiroDiravServices diravServices() {
    protection::pages::DiroDiravServices services;
    services.clock = &clock_;
    services.client.config = account_.config;
    services.client.clock = &clock_;
    services.client.makeHttpClient = account_.backend.httpClientFactory();
    services.temporaryRoot = temporary_.path();
    return services;
  }
  // ---- Dirav ----
  static constexpr const char* kDiravPassword = "correct horse battery";
  static testing::FakeDiravPolicy diravPolicy() {
    testing::FakeDiravPolicy policy;
    policy.layers = {1};
    policy.password = kDiravPassword;
    policy.questions = {{"First pet?", "Rex"}, {"First street?", "Elm Road"}, {"First teacher?", "Ms Ada"}};
    return policy;
  }
  // Answers the open unlock dialog with the password and the answers of diravPolicy().
  void answerDirav() {
    // A failed ASSERT leaves just this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(waitFor("dirav-verify-password-input"));
    testing::typeInto(testing::find(window(), "dirav-verify-password-input"), kDiravPassword);
    const std::vector<std::string> answers{"Rex", "Elm Road", "Ms Ada"};
    for (std::size_t i = 0; i < answers.size(); ++i) {
      // The input keys count from 1 while the vector counts from 0: answers[0], "Rex", goes into
      // dirav-verify-answer-1-input. The order must stay that of the questions in diravPolicy().
      testing::typeInto(testing::find(window(), "dirav-verify-answer-" + std::to_string(i + 1) + "-input"), answers[i]);
    }
    testing::press(window(), "dirav-verify-unlock");
  }

  // The card is in until `cardOutAfter` copies were saved on it and remembered.
  bool cardIn() {
    // With no limit set the card never leaves. With a limit of 2 it is in for 0 or 1 remembered
    // copies and out from the second; a limit of 0 has it out from the start. The signed-in test
    // account's own record is what counts.
    if (!cardOutAfter_) return true;
    const OrderedJson copies = decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey(account_.uid)).value_or("{}"));
    return copies.size() < *cardOutAfter_;
  }
  // The private directories of `prefix` left in the temporary directory.
  std::size_t leftOver(const std::string& prefix) const {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temporary_.path())) {
      // rfind with position 0 can match nowhere but at the start, so this is a starts-with test.
      // The iterator does not descend into subdirectories.
      count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
  }
  // Made on first use, so a derived fixture can still replace storeFile_ in its constructor, and a
  // test can put a file there beforehand. After the first call a change of storeFile_ has no
  // effect on the store.
  platform::PreferenceStore& store() {
    if (!store_) store_ = std::make_unique<platform::PreferenceStore>(storeFile_, storeWrites_.flush());
    return *store_;
  }

  // Returns once the screen is found, its load has ended, well or badly, and three more frames
  // have run. The checks are EXPECT because ASSERT needs a function that returns void.
  DiroVeshOrbsScreen& open(std::shared_ptr<accounts::DiroAuthController> auth = nullptr) {
    auto screen = std::make_unique<DiroVeshOrbsScreen>(
        auth ? auth : account_.controller, home_.path().string(),
        [this]() -> platform::Task<std::vector<std::string>> {
          std::vector<std::string> mounts;
          if (cardIn()) mounts.push_back(card_.string());
          co_return mounts;
        },
        [](std::string home) -> platform::Task<std::string> { co_return home + "/Downloads"; }, files::loadDiroDirectory,
        options());
    // The raw pointer is taken before the move gives the screen to the route. It dangles once the
    // page is popped and destroyed.
    screen_ = screen.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(screen), ui::RouteSettings{"shared-files"}));
    EXPECT_TRUE(waitFor("shared-files-screen"));
    EXPECT_TRUE(testing::pumpUntil([&] { return !screen_->loading(); }, "the listing"));
    settle();
    return *screen_;
  }

  void settle() {
    for (int i = 0; i < 3; ++i) testing::pumpFrame(window());
  }

  // A share document sent to `receiver` as its sender writes it.
  void seedShare(const std::string& id, const std::string& sender, const std::string& senderName,
                 const std::string& fileName, bool opened = false, std::optional<std::string> receiver = std::nullopt) {
    // One id serves the document, the download address and the stored object, so they have to
    // agree: "notes.txt" from alice becomes orb_vesh/alice/up0/1700000000000_notes.txt in both
    // places.
    const std::string fileId = "1700000000000_" + fileName;
    // Numbers and booleans are written as strings too. The size of 3 matches the object stored
    // below: id "s1" gives the bytes "s1.".
    Json fields = {{"shareId", id},
                   {"senderUid", sender},
                   {"receiverUid", receiver.value_or(account_.uid)},
                   {"senderName", senderName},
                   {"fileId", fileId},
                   {"fileName", fileName},
                   {"downloadUrl", diroVeshDownloadUrl(account_.config, "orb_vesh/" + sender + "/up0/" + fileId, "t")},
                   {"sizeBytes", "3"},
                   {"message", ""},
                   {"opened", opened ? "true" : "false"},
                   {"deleted", "false"},
                   {"createdAt", "2026-01-01T00:00:00.000Z"},
                   {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    Json typed = Json::object();
    // Firestore's typed form wraps a value in its type, so "s1" is stored as {"stringValue":
    // "s1"}.
    for (const auto& [key, value] : fields.items()) typed[key] = {{"stringValue", value}};
    account_.backend.firestore().seedTyped("orb_vesh/" + id, typed);
    // The sender's copy, as its upload left it: three bytes that begin with the share id.
    account_.backend.storage().put("orb_vesh/" + sender + "/up0/" + fileId, (id + "...").substr(0, 3), "t");
  }

  // A permanent copy of a share kept by `receiver`.
  void rememberInStore(const std::string& id, const std::string& sender, const std::string& fileName,
                       const std::string& receiver) {
    DiroVeshShare share;
    share.shareId = id;
    share.senderUid = sender;
    share.senderName = sender == "alice" ? "Alice" : sender;
    share.fileId = "1700000000000_" + fileName;
    share.fileName = fileName;
    share.sizeBytes = 3;
    share.createdAt = "2026-01-01T00:00:00.000Z";
    // The receiver's record is read, extended and written back whole, so copies remembered earlier
    // stay, while the same id replaces its entry. A screen already open shows the copy after a
    // refresh.
    OrderedJson copies = decodeDiroVeshRememberedCopies(store().getString(diroVeshOwnedKey(receiver)).value_or("{}"));
    copies[id] = diroVeshRememberedCopyRecord(share, receiver, std::filesystem::path("/home/me/" + fileName),
                                              std::nullopt, false);
    ASSERT_TRUE(diro::testing::written(store().setString(diroVeshOwnedKey(receiver), copies.dump())));
  }

  // A finger held on the orb until it is selected.
  void holdOrb(const std::string& key) { touchOrb(key, 700); }
  // A finger that taps the orb.
  void tapOrb(const std::string& key) { touchOrb(key, 60); }
  void touchOrb(const std::string& key, std::uint32_t heldMs) {
    // The optional is dereferenced unchecked: the canvas must exist and show an orb under this
    // key, which is its share ids joined by "|".
    const DiroOrbPoint at = *screen_->canvas()->orbOnScreen(key);
    int x = 0;
    int y = 0;
    screen_->canvas()->translate_coordinates(window(), static_cast<int>(at.x), static_cast<int>(at.y), x, y);
    testing::touch(*screen_->canvas(), testing::TouchPhase::begin, 1, {double(x), double(y)}, touchTime_);
    // The hold lasts in event time alone; nothing sleeps. The first hold begins at 1000 and ends
    // at 1700, and the next touch begins at 2400.
    touchTime_ += heldMs;
    testing::touch(*screen_->canvas(), testing::TouchPhase::end, 1, {double(x), double(y)}, touchTime_);
    touchTime_ += 700;
    testing::pump();
  }

  void switchUser() {
    // The wait below ends when the uid changes, which may be before the sign-in task is done, so
    // the task is kept in the fixture rather than dropped here.
    switching_.push_back(testing::startTask(
        account_.controller->signIn("other", accounts::testing::SignedInTestAccount::kPassword)));
    ASSERT_TRUE(testing::pumpUntil([&] { return account_.controller->uid() == otherUid_; }, "the other user"));
  }

  Gtk::Widget& window() { return window_.window(); }
  bool waitFor(const std::string& key) {
    return testing::pumpUntil([&] { return testing::maybeFind(window(), key) != nullptr; }, key);
  }
  bool waitForText(const std::string& text) {
    return testing::pumpUntil([&] { return testing::showsText(window(), text); }, text);
  }
  std::string snackBar() {
    // With no notice showing the answer is an empty string. The text helper ends its pieces with a
    // newline, stripped here so that a test can compare the bare sentence.
    Gtk::Widget* bar = window_.host().currentSnackBar();
    std::string text = bar ? testing::textOf(*bar) : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // The order of the members matters. dirav_ needs account_ and clock_, card_ needs media_, and
  // storeFile_ needs storeFolder_. Destruction runs backwards, so the navigator and its pages go
  // before the frames and the store that the screen points to.
  accounts::testing::SignedInTestAccount account_;
  platform::ManualClock clock_;
  testing::FakeDiravService dirav_{account_.backend, clock_};
  testing::TemporaryDirectory temporary_{"diro-vesh-tmp"};
  testing::TemporaryDirectory media_{"diro-vesh-media"};
  std::filesystem::path card_ = media_.path();
  std::optional<std::size_t> cardOutAfter_;
  // Whether the screen is given clients of its own; else it takes the account's.
  bool clientsOfItsOwn_ = true;
  // The next reads of the mount table, this many, each wait until its entry of heldMountReads_
  // (in the order of the reads) completes.
  int mountReadsToHold_ = 0;
  std::deque<platform::Completer<void>> heldMountReads_;
  std::string otherUid_;
  testing::TemporaryDirectory home_{"diro-vesh-home"};
  testing::TemporaryDirectory storeFolder_{"diro-vesh-store"};
  std::filesystem::path storeFile_ = storeFolder_ / "preferences.json";
  // Holds the store's file writes when told (hold(), release()).
  testing::HeldFlush storeWrites_;
  std::unique_ptr<platform::PreferenceStore> store_;
  ui::ManualFrameSource frames_;
  testing::TestWindow window_;
  Gtk::Box root_;
  testing::Presented presented_;
  ui::Navigator navigator_;
  DiroVeshOrbsScreen* screen_ = nullptr;
  std::uint32_t touchTime_ = 1000;
  std::vector<testing::StartedTask<bool>> switching_;
};

}  // namespace diro::cloud::pages::test
