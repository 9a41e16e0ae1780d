// The inventory gift screen as its user meets it, against the fake backend's inventory and gift
// functions, with the application's preference store under a temporary home: the request saved
// before the call, retried unchanged after a lost reply, cleared after a refusal, and the saved
// values that put the screen into review.

#include <diro/testing/preference_written.h>
#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/preferences.h>
#include <diro/rings/pages/inventory_airdrop_page.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <regex>

namespace diro::rings::pages {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using platform::Json;
using platform::PreferenceStore;
using testing::find;
using testing::maybeFind;
using testing::press;
using testing::pumpUntil;

// The id contains a slash, so the preference key is built from a chat id that is not a plain word.
constexpr const char* kChat = "chat/7";
constexpr const char* kFriend = "friend-uid";

// Each test drives one or more screens on navigator_ against the backend inside account_. The
// preference file is what links a screen to the next one, and the tests reload it before checking
// what was really kept.
class AirdropTest : public ::testing::Test {
 protected:
  // Runs before any fixture object exists, so HOME is changed before the tests ask for the shared
  // store. With XDG_DATA_HOME unset, the data directory falls back to .local/share under that
  // home.
  static void SetUpTestSuite() {
    home_ = new diro::testing::TemporaryDirectory("airdrop-home");
    ::setenv("HOME", home_->path().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  }
  static void TearDownTestSuite() { delete home_; }

  AirdropTest() {
    // Reads inventory_ when called, so a test can change the items before the next load.
    account_.backend.function("listDiroInventory", [this](const FakeCallableRequest&) {
      ++inventoryLoads_;
      return FakeFirebaseBackend::result({{"items", inventory_}});
    });
    account_.backend.function("airdropDiroInventoryItem", [this](const FakeCallableRequest& call) {
      // What the store held when the backend was asked.
      preferences().reload();
      // Adds one entry per call, an empty string if nothing was saved. The reload just before
      // makes this the stored value and not merely what memory holds.
      savedAtCall_.push_back(preferences().getString(key()).value_or(""));
      const Json& d = call.data;
      // Echoes the chat, recipient, product and quantity of the request, so the receipt matches
      // whatever the screen sent.
      return FakeFirebaseBackend::result({{"status", "delivered"}, {"chatId", d["chatId"]},
                                          {"recipientUid", d["recipientUid"]}, {"productId", d["productId"]},
                                          {"quantity", d["quantity"]}, {"inventoryId", "inv-1"}, {"messageId", "m-1"}});
    });
    preferences().reload();
    // The home is shared by the whole suite, so a gift left pending by an earlier test would
    // otherwise turn up in this one.
    preferences().remove(key());
    // The "Chat" label pushed next is the route underneath, which the gift screen returns to when
    // it closes.
    root_.pack_start(navigator_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Chat"), ui::RouteSettings{"chat"}));
    window_.show(root_);
  }
  ~AirdropTest() override {
    while (navigator_.canPop()) navigator_.pop();
    // Work still queued by the popped screens runs here, while the backend, the account and the
    // other members are alive.
    platform::drainMainLoop();
  }

  static PreferenceStore& preferences() { return PreferenceStore::shared(); }
  // Built from the account and the chat. account_.uid stays that of the first account even after
  // another signs in, which the account-change test relies on.
  std::string key() const { return diroPendingGiftKey(account_.uid, kChat); }
  // Lists the calls the backend received, including one whose reply was lost.
  std::vector<FakeCallableRequest> gifts() { return account_.backend.calls("airdropDiroInventoryItem"); }

  // Opens the screen for the chat; its result lands in `result`.
  DiroInventoryAirdropPage& open() {
    // The callback compares the controller's current uid with the one the screen was opened for,
    // so it turns false as soon as another account signs in.
    auto page = std::make_unique<DiroInventoryAirdropPage>(
        std::make_shared<DiroStoreService>(account_.controller), account_.uid, kChat, kFriend, "Bob",
        [this] { return account_.controller->uid() == account_.uid; }, account_.controller);
    DiroInventoryAirdropPage& shown = *page;
    auto route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"airdrop"});
    // One result per opened screen, so results_.back() belongs to the latest.
    results_.push_back(navigator_.push(route));
    testing::pumpFrame(navigator_);
    return shown;
  }
  // Says only that nothing is running. It is also true after a failed load and before a press has
  // taken effect, so tests pair it with a message or a widget where the outcome matters.
  bool settled(DiroInventoryAirdropPage& page) { return !page.loading() && !page.sending(); }
  std::string status() { return find<Gtk::Label>(window_, "airdrop-status").get_text(); }
  Gtk::Button& confirmButton() { return find<Gtk::Button>(window_, "airdrop-confirm"); }
  // Chooses the candles, twice as many as one, and answers the dialog.
  void chooseTwoCandles() {
    // Choosing an item starts at a quantity of one, so a single press on add makes two.
    testing::tap(testing::findRow(window_, "airdrop-item-candle"));
    press(window_, "airdrop-quantity-add");
    EXPECT_EQ(find<Gtk::Label>(window_, "airdrop-quantity").get_text(), "2");
  }
  void answerDialog(const char* key) {
    press(window_, "airdrop-confirm");
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // waits still run after it.
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, key) != nullptr; }, "the dialog"));
    press(window_, key);
  }

  static diro::testing::TemporaryDirectory* home_;
  accounts::testing::SignedInTestAccount account_;
  // Three candles leave room to step up and down. The single lamp is at its upper and lower limit
  // at once.
  Json inventory_ = Json::array({{{"id", "candle"}, {"name", "Altar candle"}, {"quantity", 3}},
                                 {{"id", "lamp"}, {"name", "Oil lamp"}, {"quantity", 1}}});
  int inventoryLoads_ = 0;
  std::vector<std::string> savedAtCall_;
  // Holds what push() returned for every screen opened, completed or not.
  std::vector<ui::RouteResult> results_;
  testing::TestWindow window_;
  Gtk::Box root_;
  testing::Presented presented_{root_, testing::allPresentations().front()};
  ui::Navigator navigator_;
};

diro::testing::TemporaryDirectory* AirdropTest::home_ = nullptr;

TEST_F(AirdropTest, AGiftIsSavedBeforeItsCallAndClosesTheScreenOnceDelivered) {
  // Fatal and first: it proves that the store writes under the temporary home before anything is
  // saved.
  ASSERT_EQ(preferences().file(), home_->path() / ".local/share/diro/preferences.json");
  DiroInventoryAirdropPage& page = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(page); }, "the inventory"));
  EXPECT_TRUE(testing::showsText(window_, "Gift inventory to Bob"));
  EXPECT_FALSE(confirmButton().get_sensitive()) << "nothing chosen yet";
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "airdrop-item-candle"), "Available: 3"));
  chooseTwoCandles();
  press(window_, "airdrop-quantity-add");
  EXPECT_EQ(find<Gtk::Label>(window_, "airdrop-quantity").get_text(), "3");
  // Three are held, so at 3 the add button must be disabled. Two presses on remove then lead to 1,
  // where the other button stops.
  EXPECT_FALSE(find<Gtk::Button>(window_, "airdrop-quantity-add").get_sensitive()) << "never above what is held";
  press(window_, "airdrop-quantity-remove");
  press(window_, "airdrop-quantity-remove");
  EXPECT_EQ(find<Gtk::Label>(window_, "airdrop-quantity").get_text(), "1");
  EXPECT_FALSE(find<Gtk::Button>(window_, "airdrop-quantity-remove").get_sensitive()) << "never below one";
  // Another item starts again from one.
  testing::tap(testing::findRow(window_, "airdrop-item-lamp"));
  EXPECT_EQ(find<Gtk::Label>(window_, "airdrop-quantity").get_text(), "1");
  // Only one lamp is held, so the quantity can go neither up nor down.
  EXPECT_FALSE(find<Gtk::Button>(window_, "airdrop-quantity-add").get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>(window_, "airdrop-quantity-remove").get_sensitive());
  chooseTwoCandles();

  // This press only opens the question. The request is saved and sent after the dialog's own
  // button is pressed.
  press(window_, "airdrop-confirm");
  ASSERT_TRUE(pumpUntil([&] { return testing::showsText(window_, "Gift 2 Altar candle to Bob?"); }, "the question"));
  EXPECT_TRUE(testing::showsText(window_, "These items will leave your inventory. Your chat receives an AirDrop "
                                          "receipt when delivery is confirmed."));
  press(window_, "airdrop-send-confirmed");
  ASSERT_TRUE(pumpUntil([&] { return results_.back().isCompleted(); }, "the screen closes"));
  // The route's value tells the screen underneath that a gift was delivered.
  EXPECT_EQ(ui::resultAs<bool>(results_.back().value()), true);
  ASSERT_EQ(gifts().size(), 1u);
  const Json sent = gifts()[0].data;
  EXPECT_EQ(sent["chatId"], kChat);
  EXPECT_EQ(sent["recipientUid"], kFriend);
  EXPECT_EQ(sent["productId"], "candle");
  EXPECT_EQ(sent["quantity"], 2);
  const std::string giftKey = sent["idempotencyKey"];
  // regex_match must cover the whole string: "gift_" and then exactly 32 lowercase hexadecimal
  // digits, 37 characters in all.
  EXPECT_TRUE(std::regex_match(giftKey, std::regex("gift_[0-9a-f]{32}"))) << giftKey;
  ASSERT_EQ(savedAtCall_.size(), 1u);
  // decode gives an optional, so a value that does not read fails the comparison too. The key is
  // compared as well, which shows that it was chosen before the call and not during it.
  EXPECT_EQ(DiroPendingGift::decode(savedAtCall_[0]),
            (DiroPendingGift{"candle", "Altar candle", 2, kFriend, giftKey}))
      << "the whole request was kept before the call";
  preferences().reload();
  EXPECT_FALSE(preferences().contains(key())) << "a confirmed delivery clears it";
}

TEST_F(AirdropTest, ALostReplyIsRetriedWithTheSameKeyFromAReopenedScreen) {
  DiroInventoryAirdropPage& first = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(first); }, "the inventory"));
  chooseTwoCandles();
  // Must be set before the dialog is answered. The backend records the call, but the screen does
  // not get its answer and so cannot know whether the gift went out.
  account_.backend.loseNextReply("airdropDiroInventoryItem");
  answerDialog("airdrop-send-confirmed");
  // Both parts are needed: the screen counts as settled before sending starts, and the message
  // shows that the attempt has ended.
  ASSERT_TRUE(pumpUntil([&] { return settled(first) && first.message(); }, "the unknown outcome"));
  EXPECT_EQ(status(), "Delivery was not confirmed. Check / retry this same gift to recover its receipt.");
  const std::string firstKey = gifts().at(0).data["idempotencyKey"];
  navigator_.pop();
  testing::pumpFrame(navigator_);
  // Leaving the screen may complete the route, but it must not carry a value that could be taken
  // for a delivery.
  EXPECT_FALSE(results_.back().isCompleted() && results_.back().value().has_value()) << "no result";

  // Nothing is handed from the first screen to this one; it finds the gift through the saved
  // request.
  DiroInventoryAirdropPage& again = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(again); }, "the reopened screen"));
  EXPECT_EQ(find<Gtk::Label>(window_, "airdrop-pending").get_text(), "Pending gift: Altar candle × 2");
  EXPECT_TRUE(testing::showsText(confirmButton(), "Check / retry gift"));
  EXPECT_FALSE(maybeFind(window_, "airdrop-list")) << "the inventory is hidden behind the pending gift";
  // No question is asked this time. The user has already agreed to this gift, and the press sends
  // it directly.
  press(window_, "airdrop-confirm");
  ASSERT_TRUE(pumpUntil([&] { return results_.back().isCompleted(); }, "the delivered retry"));
  ASSERT_EQ(gifts().size(), 2u);
  // Comparing the whole data catches a change in any field. A new key would make the retry look
  // like a second gift instead of the same one.
  EXPECT_EQ(gifts()[1].data, gifts()[0].data) << "the retry repeats the first request, its key included";
  EXPECT_EQ(gifts()[1].data["idempotencyKey"], firstKey);
}

TEST_F(AirdropTest, ARefusalClearsTheSavedRequestAndReloads) {
  DiroInventoryAirdropPage& page = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(page); }, "the inventory"));
  chooseTwoCandles();
  // Unlike a lost reply, this is a definite answer that nothing was sent, so the saved request may
  // be dropped and a new gift chosen.
  account_.backend.scriptNext("airdropDiroInventoryItem",
                              FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Bob cannot receive this item."));
  answerDialog("airdrop-send-confirmed");
  ASSERT_TRUE(pumpUntil([&] { return settled(page) && page.message(); }, "the refusal"));
  EXPECT_EQ(status(), "Gift was not sent. Bob cannot receive this item.");
  preferences().reload();
  EXPECT_FALSE(preferences().contains(key()));
  // One load when the screen opened and one after the refusal.
  EXPECT_EQ(inventoryLoads_, 2) << "the inventory is read again";
  EXPECT_FALSE(page.pending());
  EXPECT_FALSE(maybeFind(window_, "airdrop-quantity")) << "nothing is chosen any more";
  EXPECT_TRUE(testing::showsText(confirmButton(), "AirDrop item"));
}

TEST_F(AirdropTest, ASavedValueThatDoesNotReadPutsTheScreenIntoReview) {
  struct Case {
    const char* label;
    std::string saved;
  };
  // The first three values hold every field with one of them wrong, so a failure points to that
  // field. The last cannot be parsed at all.
  const std::vector<Case> cases = {
      {"quantity 0",
       R"({"productId":"candle","name":"Altar candle","quantity":0,"recipientUid":"friend-uid","key":"gift_abcdefgh"})"},
      {"seven-character key", DiroPendingGift{"candle", "Altar candle", 2, kFriend, "abcdefg"}.encode()},
      {"another recipient", DiroPendingGift{"candle", "Altar candle", 2, "someone-else", "gift_abcdefgh"}.encode()},
      {"not JSON", "{candle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Waits until the value is written, so the screen cannot open before there is something to
    // find.
    ASSERT_TRUE(diro::testing::written(preferences().setString(key(), c.saved)));
    const int loadsBefore = inventoryLoads_;
    DiroInventoryAirdropPage& page = open();
    // Waits for loading alone, as nothing is sent in this test.
    ASSERT_TRUE(pumpUntil([&] { return !page.loading(); }, "the review"));
    EXPECT_TRUE(page.needsReview());
    EXPECT_EQ(status(), "The saved gift needs review before another can be sent.");
    EXPECT_EQ(inventoryLoads_, loadsBefore) << "no inventory is loaded";
    EXPECT_FALSE(confirmButton().get_sensitive());
    // Retry is disabled too: reading the inventory again would not settle what became of the saved
    // gift.
    EXPECT_FALSE(find<Gtk::Button>(window_, "airdrop-retry").get_sensitive());
    navigator_.pop();
    testing::pumpFrame(navigator_);
    preferences().reload();
    // Compared as text, so even rewriting the value in a tidier form would fail.
    EXPECT_EQ(preferences().getString(key()), c.saved) << "the screen offers no way to discard it";
  }
  // Over the four cases no request may have reached the gift function.
  EXPECT_TRUE(gifts().empty());
}

TEST_F(AirdropTest, AnInventoryThatDidNotLoadOffersARetry) {
  account_.backend.scriptNext("listDiroInventory", FakeFirebaseBackend::callableError("UNAVAILABLE", "down"));
  DiroInventoryAirdropPage& page = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(page); }, "the failed load"));
  EXPECT_EQ(status(), "Inventory could not be loaded. Check your connection and retry.");
  press(window_, "airdrop-retry");
  // The list is part of the condition because the screen is already settled from the failed load
  // when retry is pressed; waiting for settled alone could end too early.
  ASSERT_TRUE(pumpUntil([&] { return settled(page) && maybeFind(window_, "airdrop-list"); }, "the inventory"));
  EXPECT_EQ(status(), "Inventory could not be loaded. Check your connection and retry.")
      << "a load never clears the status";
  // From here the inventory is empty, and the screen is reopened to load it. An empty list must
  // show its own text and not count as a failure.
  inventory_ = Json::array();
  account_.backend.scriptNext("listDiroInventory", FakeFirebaseBackend::result({{"items", inventory_}}));
  navigator_.pop();
  DiroInventoryAirdropPage& empty = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(empty); }, "the empty inventory"));
  EXPECT_TRUE(testing::showsText(window_, "No items in inventory"));
}

TEST_F(AirdropTest, ADeliveryWhoseRequestCouldNotBeClearedSaysSo) {
  DiroInventoryAirdropPage& page = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(page); }, "the inventory"));
  chooseTwoCandles();
  // While the backend delivers, another screen's request takes the chat's place.
  const DiroPendingGift other{"lamp", "Oil lamp", 1, kFriend, "gift_0123456789"};
  // Runs once the backend has handled the call, so the stored value changes between the delivery
  // and the moment the screen tries to clear its own request.
  account_.backend.afterEach("airdropDiroInventoryItem", [&](const diro::testing::RecordedRequest&) {
    preferences().setString(key(), other.encode());
  });
  answerDialog("airdrop-send-confirmed");
  // Waits for either outcome, so a screen that wrongly closes fails at the next line with its
  // reason and does not run into the timeout.
  ASSERT_TRUE(pumpUntil([&] { return results_.back().isCompleted() || (settled(page) && page.message()); },
                        "the delivery"));
  ASSERT_FALSE(results_.back().isCompleted()) << "the screen stays while its request is not cleared";
  EXPECT_EQ(status(), "Gift delivered. Reopen this gift to finish keeping its receipt.");
  preferences().reload();
  // Clearing must compare before it removes. Deleting whatever is under the key would lose the
  // lamp gift, whose outcome is still open.
  EXPECT_EQ(preferences().getString(key()), other.encode()) << "another request is left alone";
}

TEST_F(AirdropTest, CancelSavesAndSendsNothing) {
  DiroInventoryAirdropPage& page = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(page); }, "the inventory"));
  chooseTwoCandles();
  answerDialog("airdrop-send-cancel");
  // Gives a call started by mistake the chance to show up before the checks.
  testing::pump();
  EXPECT_TRUE(gifts().empty());
  preferences().reload();
  EXPECT_FALSE(preferences().contains(key()));
  // Cancelling keeps the chosen item and quantity, so the user can press again at once.
  EXPECT_TRUE(confirmButton().get_sensitive());
}

TEST_F(AirdropTest, ASecondScreenOfTheChatFindsTheFirstOnesGift) {
  // Opened while nothing is saved, so this screen has loaded the inventory and knows of no pending
  // gift.
  DiroInventoryAirdropPage& second = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(second); }, "the inventory"));
  // Meanwhile another screen of the same chat saved its gift and is waiting for the backend.
  const DiroPendingGift waiting{"lamp", "Oil lamp", 1, kFriend, "gift_0123456789"};
  ASSERT_TRUE(diro::testing::written(preferences().setString(key(), waiting.encode())));
  chooseTwoCandles();
  // The store has to be looked at again when sending, since what the screen read on opening is out
  // of date by now.
  answerDialog("airdrop-send-confirmed");
  ASSERT_TRUE(pumpUntil([&] { return settled(second) && second.message(); }, "the other gift"));
  EXPECT_EQ(status(), "Another gift is already pending. Check / retry that gift before choosing another.");
  // The screen takes over the gift it found, so its button now retries the lamp and not the
  // candles chosen here.
  EXPECT_EQ(second.pending(), waiting);
  EXPECT_EQ(find<Gtk::Label>(window_, "airdrop-pending").get_text(), "Pending gift: Oil lamp × 1");
  EXPECT_TRUE(gifts().empty());
}

TEST_F(AirdropTest, AnAccountChangeDuringTheCallEndsTheScreenAndKeepsTheRequest) {
  DiroInventoryAirdropPage& page = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(page); }, "the inventory"));
  chooseTwoCandles();
  // The call arrives but stays unanswered until release(), which leaves time to change the account
  // in the middle of it.
  account_.backend.holdNext("airdropDiroInventoryItem");
  answerDialog("airdrop-send-confirmed");
  ASSERT_TRUE(pumpUntil([&] { return account_.backend.heldCount("airdropDiroInventoryItem") == 1; }, "the call"));
  EXPECT_TRUE(testing::showsText(confirmButton(), "Checking gift…"));
  // The second account has to exist before it can sign in. Its sign-in is what makes the screen's
  // account callback return false.
  account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"), accounts::testing::SignedInTestAccount::kPassword);
  ASSERT_TRUE(platform::runUntilComplete(account_.controller->signIn("other", accounts::testing::SignedInTestAccount::kPassword)));
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "airdrop-account-changed-text") != nullptr; }, "the account-changed view"));
  EXPECT_EQ(find<Gtk::Label>(window_, "airdrop-account-changed-text").get_text(),
            "The account changed. Reopen AirDrop from your current account.");
  // Released only after the account-changed view is up, so the reply reaches a screen that no
  // longer belongs to the current account.
  account_.backend.release("airdropDiroInventoryItem");
  // The condition is never true, so this simply runs the main loop for 300 ms. The test expects
  // nothing to change, so there is no event to wait for.
  platform::pumpMainLoopUntil([] { return false; }, 300ms);
  preferences().reload();
  // key() still uses the first account's uid, so this is the entry its owner will find on coming
  // back.
  EXPECT_TRUE(preferences().contains(key())) << "the request stays saved for its own user";
  EXPECT_FALSE(results_.back().isCompleted());
  EXPECT_FALSE(page.message()) << "what came back changed nothing";
  // The late reply is ignored altogether, so the sending state is not reset either; waiting for
  // settled() here would not end.
  EXPECT_TRUE(page.sending());
}

TEST_F(AirdropTest, TheScreenWithAnItemChosen) {
  DiroInventoryAirdropPage& page = open();
  ASSERT_TRUE(pumpUntil([&] { return settled(page); }, "the inventory"));
  chooseTwoCandles();
  // A frame is drawn after the last press, so the picture shows the quantity of 2 and the enabled
  // button.
  testing::pumpFrame(window_);
  testing::saveScreenshot(window_.window(), "airdrop-inventory-360x720");
}

}  // namespace
}  // namespace diro::rings::pages
