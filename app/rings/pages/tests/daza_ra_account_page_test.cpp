// The giving account page as its user meets it under Xvfb, against the fake backend's giving
// functions, the loopback provider fake and a vault under a temporary HOME; the remote browser
// is a double that the test completes with the provider's callback or closes without one.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/crypto.h>
#include <diro/platform/http.h>
#include <diro/platform/main_loop.h>
#include <diro/rings/pages/daza_ra_account_page.h>
#include <diro/rings/testing/fake_daza_ra_functions.h>
#include <diro/testing/fake_bitrefill_provider.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <fstream>

namespace diro::rings::pages {
namespace {

using diro::testing::FakeBitrefillProvider;
using diro::testing::FakeFirebaseBackend;
using platform::Json;
using platform::runUntilComplete;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;

// Opens the giving account page, presses its controls by key and reads back its texts, its message
// and the calls the fakes recorded. A press starts an asynchronous step, so a case normally waits
// until the page is no longer busy before it checks anything. The helpers build on each other:
// open() pushes the page, connectThroughBrowser() answers the provider's sign-in, and openChosen()
// adds a search, a chosen product and the billing fields, which is where the invoice cases start.
// The fixture's members hold the scripted replies and what was recorded, so a reply must be set
// before the press that uses it.
DazaRaCountry kenya() {
  DazaRaCountry made;
  made.code = "KE";
  made.name = "Kenya";
  made.longitude = 38;
  made.organization.name = "Kenya Relief";
  return made;
}

// Carries the same data twice, as dumped text and as structured content, in the shape of a tool's
// result.
Json toolResult(const Json& structured) {
  Json made = FakeBitrefillProvider::textResult(structured.dump());
  made["structuredContent"] = structured;
  return made;
}

class DazaRaAccountPageTest : public ::testing::Test {
 protected:
  DazaRaAccountPageTest() {
    provider_.server().configure(http_);
    for (const char* tool : {"list-invoices", "get-balances"}) {
      provider_.addTool(tool, [](const Json&) { return FakeBitrefillProvider::textResult("ok"); });
    }
    // The reply is read from searchReply_ at the time of the call, so a test can change it between
    // two searches on the same page.
    provider_.addTool("search-products", [this](const Json& arguments) {
      searches_.push_back(arguments);
      return toolResult(searchReply_);
    });
    provider_.addTool("get-product-details", [](const Json&) {
      return toolResult({{"name", "Amazon Kenya"}, {"denominations", {10, 25}}, {"currency", "USD"}});
    });
    // The account page is pushed over this one, so popping it leaves the navigator with a page to
    // show.
    root_.pack_start(navigator_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("World"), ui::RouteSettings{"world"}));
  }
  ~DazaRaAccountPageTest() override {
    while (navigator_.canPop()) navigator_.pop();
    // The pages are gone before the members are: the browser callback in options() writes to
    // browsed_, handoff_ and completion_, which are declared after navigator_ and would be
    // destroyed before it. Pumping and draining then lets work already queued finish while the
    // fixture is whole.
    diro::testing::pumpFrame(navigator_);
    platform::drainMainLoop();
  }

  DazaRaAccountPageOptions options() {
    DazaRaAccountPageOptions made;
    // Nothing is answered here. The completion is kept for the test, which either calls it with a
    // callback or pops the returned page without calling it, as a user closing the browser would.
    made.openBrowser = [this](const std::string& address, const std::optional<accounts::DiroBrowserOAuthRedirect>& handoff,
                              DazaRaAccountPageOptions::BrowserCompletion completion) {
      browsed_.push_back(address);
      handoff_ = handoff;
      completion_ = std::move(completion);
      auto page = std::make_unique<Gtk::Label>("Remote browser");
      ui::setKey(*page, "browser-double");
      return page;
    };
    made.session.provider.http = &http_;
    // The provider and giving parts share one manual clock, so they agree on the time and it does
    // not run on by itself.
    made.session.provider.clock = &clock_;
    made.session.giving.clock = &clock_;
    made.session.notifySend = home_ / "no-notify-send";
    return made;
  }
  // With `settle` false the page is returned while it may still be loading, for a test that holds
  // the load back. The reference stays good only until the page is popped.
  DazaRaAccountPage& open(std::string owner, std::optional<DazaRaCountry> country = kenya(), bool settle = true) {
    if (!root_.get_parent()) window_.show(root_);
    auto made = std::make_unique<DazaRaAccountPage>(account_.controller, std::move(owner), std::move(country), options());
    // Taken before the page moves into its route, which owns it from then on.
    page_ = made.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"account"}));
    diro::testing::pumpFrame(navigator_);
    if (settle) EXPECT_TRUE(pumpUntil([&] { return !page_->busy(); }, "the account loaded"));
    return *page_;
  }
  std::string text(const std::string& key) { return find<Gtk::Label>(holder(key), key).get_text(); }
  // The row widget holding `key`, scrolled into view.
  Gtk::Widget& holder(const std::string& key) { return diro::testing::findRow(window_, rowOf(key)); }
  // Maps a control's key to the key of the list row that contains it, because findRow() looks for
  // rows. A key not named here is taken to be a row itself. The prefix "bitrefill-pay-" has 14
  // characters, so "bitrefill-pay-abc" is sought in the row "bitrefill-gift-abc".
  static std::string rowOf(const std::string& key) {
    if (key == "bitrefill-heading") return "bitrefill-intro";
    if (key == "bitrefill-connect" || key == "bitrefill-connection" || key == "bitrefill-disconnect") {
      return "bitrefill-account";
    }
    if (key == "bitrefill-find") return "bitrefill-catalog";
    if (key == "bitrefill-blocked-text") return "bitrefill-blocked";
    if (key == "bitrefill-create-invoice") return "bitrefill-details";
    if (key == "bitrefill-message") return "bitrefill-message-row";
    if (key.rfind("bitrefill-pay-", 0) == 0) return "bitrefill-gift-" + key.substr(14);
    return key;
  }
  void pressKey(const std::string& key) {
    press(holder(key), key);
    diro::testing::pump();
  }
  // Returns at once when the page is not busy, so the step has to have begun; pressKey() pumps the
  // loop after its press before a caller gets here.
  bool settled() { return pumpUntil([&] { return !page_->busy(); }, "the step"); }
  // Presses "Connect Bitrefill" and answers in the browser with the provider's callback.
  void connectThroughBrowser() {
    pressKey("bitrefill-connect");
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "browser-double") != nullptr; }, "the browser"));
    ASSERT_TRUE(handoff_);
    // The last address is the one this attempt opened; earlier attempts leave theirs in the list.
    // The callback's query yields the state and code, and at() throws if either is absent.
    const std::string callback = runUntilComplete(provider_.authorizeAsBrowser(http_, browsed_.back()));
    const auto fields = FakeBitrefillProvider::formFields(callback.substr(callback.find('?') + 1));
    // The message is read against the redirect handed over with this same attempt, as handoff_ is
    // overwritten each time a browser opens.
    completion_(accounts::DiroBrowserOAuthCallback::fromMessage(
        {{"type", "oauth_callback"}, {"state", fields.at("state")}, {"code", fields.at("code")}}, *handoff_));
    ASSERT_TRUE(settled());
  }
  // A connected page with Amazon Kenya chosen.
  void openChosen() {
    // The order matters: the product's row comes from the search, and the search follows the
    // connection. Billing country and package value are not set here; the invoice test finds 10,
    // the first of the product's denominations, already in place.
    open(account_.uid);
    connectThroughBrowser();
    pressKey("bitrefill-find");
    ASSERT_TRUE(settled());
    pressKey("bitrefill-product-amazon-ke");
    ASSERT_TRUE(settled());
    page_->billingCity().setText("Nairobi");
    page_->billingPostalCode().setText("00100");
    page_->billingAddress().setText("1 Aid Road");
  }
  // Counts the calls that reached the backend, so a cancelled or refused invoice adds nothing.
  std::size_t invoices() { return account_.backend.calls("createDazaRaGiftInvoice").size(); }
  bool dialogShown() { return maybeFind(window_, "bitrefill-invoice-create") != nullptr; }

  // The directory and then HOME come before the account, the functions and the page, so that
  // whatever looks up HOME finds the temporary one. Destruction runs the other way: HOME is
  // restored before the directory object goes.
  diro::testing::TemporaryDirectory home_{"daza-ra-account-home"};
  diro::testing::ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  accounts::testing::SignedInTestAccount account_;
  rings::testing::FakeDazaRaFunctions functions_{account_.backend};
  FakeBitrefillProvider provider_;
  platform::HttpClient http_;
  platform::ManualClock clock_;
  diro::testing::TestWindow window_;
  Gtk::Box root_;
  diro::testing::Presented presented_{root_, diro::testing::allPresentations().front()};
  ui::Navigator navigator_;
  std::vector<std::string> browsed_;
  std::optional<accounts::DiroBrowserOAuthRedirect> handoff_;
  DazaRaAccountPageOptions::BrowserCompletion completion_;
  std::vector<Json> searches_;
  // One product, two levels down under "results" and "page". Its id is the end of the key
  // "bitrefill-product-amazon-ke" that the tests press.
  Json searchReply_ = {{"results", {{"page", {{{"id", "amazon-ke"}, {"name", "Amazon Kenya"}}}}}}};
  // Not owned; it dangles once the page's route is popped.
  DazaRaAccountPage* page_ = nullptr;
};

TEST_F(DazaRaAccountPageTest, OpenedForAnAccountNotSignedInShowsOnlyTheInvitation) {
  open("someone-else");
  EXPECT_EQ(text("bitrefill-heading"), "Sign in to connect Bitrefill");
  // No session is made for an owner other than the signed-in account, so tests that go through
  // session() must open the page with account_.uid.
  EXPECT_EQ(page_->session(), nullptr);
  EXPECT_EQ(maybeFind(window_, "bitrefill-connect", ui::Reach::all), nullptr);
  EXPECT_EQ(maybeFind(window_, "bitrefill-message", ui::Reach::all), nullptr);
}

TEST_F(DazaRaAccountPageTest, ACallbackConnectsAndAClosedBrowserLeavesItDisconnected) {
  open(account_.uid);
  EXPECT_EQ(text("bitrefill-heading"), "Your giving account");
  EXPECT_EQ(text("bitrefill-connection"), "Bitrefill account not connected");

  // Closed without a callback.
  pressKey("bitrefill-connect");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "browser-double") != nullptr; }, "the browser"));
  ASSERT_TRUE(handoff_);
  // Only the start is compared, since the port that follows belongs to the attempt.
  EXPECT_EQ(handoff_->redirectUri().rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_NE(browsed_.back().find("/oauth/authorize"), std::string::npos) << browsed_.back();
  // The browser page goes away with its completion never called. The step must still end, or
  // settled() would time out.
  navigator_.pop();
  ASSERT_TRUE(settled());
  EXPECT_EQ(text("bitrefill-connection"), "Bitrefill account not connected");
  EXPECT_FALSE(page_->session()->client().connected());

  // A second attempt on the same page shows that the abandoned one left nothing that stops a
  // connection.
  connectThroughBrowser();
  EXPECT_EQ(text("bitrefill-connection"), "Personal Bitrefill account connected");
  EXPECT_EQ(text("bitrefill-message"), "Your personal Bitrefill account is connected.");
  EXPECT_EQ(find<Gtk::Button>(holder("bitrefill-connect"), "bitrefill-connect").get_label(), "Reconnect Bitrefill");

  pressKey("bitrefill-find");
  ASSERT_TRUE(settled());
  ASSERT_EQ(searches_.size(), 1u);
  EXPECT_EQ(searches_[0]["country"], "KE");
  EXPECT_EQ(searches_[0]["intent"],
            "Find locally redeemable merchant gift cards for humanitarian giving in Kenya");
  pressKey("bitrefill-product-amazon-ke");
  ASSERT_TRUE(settled());
  // The list 10, 25 from the product's details is shown joined with a semicolon.
  EXPECT_TRUE(diro::testing::showsText(holder("bitrefill-details"), "denominations: 10; 25"));

  pressKey("bitrefill-disconnect");
  ASSERT_TRUE(settled());
  EXPECT_EQ(text("bitrefill-connection"), "Bitrefill account not connected");
}

TEST_F(DazaRaAccountPageTest, AHistoryThatCannotBeRestoredBlocksConnecting) {
  const std::filesystem::path vault = home_ / ".local/share/diro/daza-ra";
  // The history has to be in place before open(), because the page reads it while loading. The
  // file is named by the SHA-256 of the account's id, and the inner block closes the stream so
  // that the text is on disk by then.
  std::filesystem::create_directories(vault);
  { std::ofstream(vault / (platform::sha256Hex(account_.uid) + ".json")) << "not an envelope"; }
  open(account_.uid);
  EXPECT_EQ(text("bitrefill-blocked-text"),
            "Local gift history could not be restored. Connection and purchases are blocked to preserve existing orders.");
  EXPECT_FALSE(find<Gtk::Button>(holder("bitrefill-connect"), "bitrefill-connect").get_sensitive());
  EXPECT_EQ(maybeFind(window_, "bitrefill-disconnect", ui::Reach::all), nullptr);
  // The failed load is also reported as the general step failure, beside the row that explains the
  // block.
  EXPECT_EQ(page_->message().value_or(""), DazaRaAccountPage::kStepFailed);
}

TEST_F(DazaRaAccountPageTest, WhileAStepRunsEveryControlIsOff) {
  // Held before the page opens, since loading makes this call. open() is told not to settle, as
  // the page would stay busy until the release further down.
  account_.backend.holdNext("dazaRaCapabilities");
  open(account_.uid, kenya(), false);
  // Once the backend holds the request the load cannot finish, so the checks that follow see a
  // page that is certainly busy.
  ASSERT_TRUE(pumpUntil([&] { return account_.backend.heldCount("dazaRaCapabilities") == 1; }, "the held load"));
  EXPECT_TRUE(page_->busy());
  EXPECT_NE(maybeFind(window_, "bitrefill-busy"), nullptr);
  EXPECT_FALSE(find<Gtk::Button>(holder("bitrefill-connect"), "bitrefill-connect").get_sensitive());
  account_.backend.release("dazaRaCapabilities");
  ASSERT_TRUE(settled());
  EXPECT_EQ(maybeFind(window_, "bitrefill-busy"), nullptr);
  EXPECT_TRUE(find<Gtk::Button>(holder("bitrefill-connect"), "bitrefill-connect").get_sensitive());
}

TEST_F(DazaRaAccountPageTest, ASearchWithoutProductsSaysSo) {
  open(account_.uid);
  connectThroughBrowser();
  // Products nested deeper than eight levels are not looked for.
  Json deep = {{"id", "deep"}, {"name", "Too deep"}};
  // Nine arrays are wrapped around the product, which puts it past eight levels even before
  // "items" is counted. Json::array() is spelled out so that each turn surely adds an array around
  // the value.
  for (int level = 0; level < 9; ++level) deep = Json::array({deep});
  // An empty reply and one whose product lies too deep must end in the same message.
  for (Json reply : {Json::object(), Json{{"items", deep}}}) {
    searchReply_ = reply;
    pressKey("bitrefill-find");
    ASSERT_TRUE(settled());
    EXPECT_EQ(page_->message().value_or(""),
              "No usable catalog results were returned. Availability must be confirmed for this country.");
    EXPECT_EQ(maybeFind(window_, "bitrefill-product-deep", ui::Reach::all), nullptr);
  }
}

TEST_F(DazaRaAccountPageTest, TheCustodianSeesTheIncomingGifts) {
  // Set before open(), because the capabilities are fetched while the page loads.
  functions_.capabilities["isCustodian"] = true;
  functions_.custodianGifts = Json::array({{{"countryCode", "KE"}, {"organizationName", "Kenya Relief"},
                                            {"productId", "amazon-ke"}, {"denomination", "10"},
                                            {"status", "delivered"}},
                                           "not a gift"});
  // Opened without a country: the custodian's part does not depend on one being chosen.
  open(account_.uid, std::nullopt);
  EXPECT_TRUE(diro::testing::showsText(
      holder("bitrefill-custodian"),
      std::string("Current gift delivery goes to ") + rings::testing::FakeDazaRaFunctions::kCustodianEmail +
          ". Confirm card suitability and forward each gift privately. Organization acknowledgment is separate."));
  press(holder("bitrefill-custodian"), "bitrefill-custodian-refresh");
  ASSERT_TRUE(settled());
  Gtk::Widget& gift = holder("bitrefill-custodian-gift-0");
  EXPECT_TRUE(diro::testing::showsText(gift, "KE · Kenya Relief"));
  EXPECT_TRUE(diro::testing::showsText(gift, "amazon-ke · 10 · delivered"));
  EXPECT_EQ(maybeFind(window_, "bitrefill-custodian-gift-1", ui::Reach::all), nullptr) << "only objects are gifts";
  // Opening the page and pressing refresh make one listing call between them.
  EXPECT_EQ(account_.backend.calls("listDazaRaCustodianGifts").size(), 1u);
}

TEST_F(DazaRaAccountPageTest, BillingAndPackageValueChecksComeBeforeTheDialog) {
  openChosen();
  struct Case {
    const char* label;
    std::string country, city, address, value;
    const char* outcome;  // "dialog", "billing" or "failed"
  };
  // The pairs sit on the limits: a city of 200 characters passes and 201 does not; " ke " passes
  // despite its spaces and lower case, while three letters do not; an address of spaces counts as
  // empty. A package value may have up to two decimals and must be above zero. Billing cases keep
  // the value at 10, so the value cannot be what stopped them.
  const std::vector<Case> cases = {
      {"201-character city", "US", std::string(201, 'c'), "1 Aid Road", "10", "billing"},
      {"200-character city", "US", std::string(200, 'c'), "1 Aid Road", "10", "dialog"},
      {"three-letter code", "USA", "Nairobi", "1 Aid Road", "10", "billing"},
      {"lower-case code", " ke ", "Nairobi", "1 Aid Road", "10", "dialog"},
      {"empty address", "US", "Nairobi", "   ", "10", "billing"},
      {"10.5", "US", "Nairobi", "1 Aid Road", "10.5", "dialog"},
      {"10.50", "US", "Nairobi", "1 Aid Road", "10.50", "dialog"},
      {"10.555", "US", "Nairobi", "1 Aid Road", "10.555", "failed"},
      {"0", "US", "Nairobi", "1 Aid Road", "0", "failed"},
      {"0.00", "US", "Nairobi", "1 Aid Road", "0.00", "failed"},
  };
  for (const Case& c : cases) {
    // The same page serves all the cases, so the four varied fields are written every time and
    // nothing carries over from the case before.
    page_->billingCountry().setText(c.country);
    page_->billingCity().setText(c.city);
    page_->billingAddress().setText(c.address);
    page_->packageValue().setText(c.value);
    pressKey("bitrefill-create-invoice");
    const std::string outcome = c.outcome;
    if (outcome == "dialog") {
      ASSERT_TRUE(pumpUntil([&] { return dialogShown(); }, c.label)) << c.label;
      press(window_, "bitrefill-invoice-cancel");
      ASSERT_TRUE(settled());
      // Also shows that an earlier refusal's message is cleared: the second case follows one that
      // ended in the billing message.
      EXPECT_FALSE(page_->message()) << c.label;
    } else {
      ASSERT_TRUE(settled());
      EXPECT_FALSE(dialogShown()) << c.label;
      // The message tells which check stopped the step: incomplete billing has its own text, a bad
      // package value ends in the general failure.
      EXPECT_EQ(page_->message().value_or(""), outcome == "billing" ? DazaRaAccountPage::kBillingIncomplete
                                                                     : DazaRaAccountPage::kStepFailed)
          << c.label;
    }
  }
  EXPECT_EQ(invoices(), 0u) << "Cancel sends nothing";
  EXPECT_TRUE(page_->session()->giving().gifts().empty());
}

TEST_F(DazaRaAccountPageTest, AnInvoiceIsCreatedAndPaidOnlyOnTheProvidersHosts) {
  openChosen();
  struct Case {
    std::string link;
    bool opens;
  };
  // Only the last link is https, has no user part and is on the provider's host. The others fail
  // by another host, by plain http, by a user before the host, and by a host that merely begins
  // with the provider's name.
  const Case cases[] = {
      {"https://evil.example/pay/1", false},
      {"http://www.bitrefill.com/pay/1", false},
      {"https://user@www.bitrefill.com/pay/1", false},
      {"https://bitrefill.com.evil.example/pay/1", false},
      {"https://www.bitrefill.com/pay/1", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Queued before the dialog is confirmed, for the one call that follows. `n` numbers the
    // invoices from 1 to 5 and is also the number of calls expected so far.
    account_.backend.scriptNext("createDazaRaGiftInvoice",
                                FakeFirebaseBackend::result({{"invoiceId", "invoice-" + std::to_string(++n)},
                                                             {"paymentLink", c.link}}));
    // The gift before must be resolved for a new invoice: it is failed on the backend.
    for (const DazaRaGift& gift : page_->session()->giving().gifts()) {
      // The status is changed on the backend first and then fetched, so the page's own record of
      // the gift turns to failed. In the first round there are no gifts and the loop does nothing.
      functions_.statuses[gift.id()] = {{"status", "failed"}};
      runUntilComplete(page_->session()->giving().refreshGift(gift.id(), runUntilComplete(page_->session()->token())));
    }
    pressKey("bitrefill-create-invoice");
    ASSERT_TRUE(pumpUntil([&] { return dialogShown(); }, "the review"));
    EXPECT_TRUE(diro::testing::showsText(window_, "Package value: 10 (provider denomination)"));
    press(window_, "bitrefill-invoice-create");
    ASSERT_TRUE(settled());
    ASSERT_EQ(invoices(), static_cast<std::size_t>(n));
    const Json sent = account_.backend.calls("createDazaRaGiftInvoice").back().data;
    EXPECT_EQ(sent["billingAddress"]["city"], "Nairobi");
    // The card is sent to the custodian, who forwards it, and not to the organization.
    EXPECT_EQ(sent["recipientEmail"], rings::testing::FakeDazaRaFunctions::kCustodianEmail);
    std::string id;
    for (const DazaRaGift& gift : page_->session()->giving().gifts()) {
      // Gifts of earlier rounds have been marked failed, so the one still awaiting payment is this
      // round's.
      if (gift.status() == "awaiting_payment") id = gift.id();
    }
    ASSERT_FALSE(id.empty()) << c.link;
    // Connecting has already put an address in the list, so the change in its size is what counts.
    const std::size_t before = browsed_.size();
    pressKey("bitrefill-pay-" + id);
    if (c.opens) {
      ASSERT_TRUE(pumpUntil([&] { return browsed_.size() == before + 1; }, "the payment page"));
      EXPECT_EQ(browsed_.back(), c.link);
      // Set before the payment page is closed, because the gift's status is looked up again once
      // the user comes back.
      functions_.statuses[id] = {{"status", "fulfilled"}};
      navigator_.pop();
      ASSERT_TRUE(settled());
      EXPECT_EQ(page_->session()->giving().statusMessage().value_or(""),
                "Gift fulfilled. 1,000,000 Rings credited. Organization acknowledgment is still separate.");
      Gtk::Widget& card = holder("bitrefill-gift-" + id);
      EXPECT_TRUE(diro::testing::showsText(card, "1,000,000 Rings credited · organization acknowledgment pending"));
      // Searched within this gift's card, so another gift's button could not be mistaken for it.
      EXPECT_EQ(maybeFind(card, "bitrefill-pay-" + id), nullptr) << "a credited gift is not paid again";
    } else {
      // The refusal is a step of its own, so its end is awaited before the list of opened
      // addresses is compared.
      ASSERT_TRUE(settled());
      EXPECT_EQ(browsed_.size(), before) << c.link;
    }
  }
}

}  // namespace
}  // namespace diro::rings::pages
