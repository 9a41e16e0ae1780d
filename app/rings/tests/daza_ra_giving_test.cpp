// The giving service against the fake backend's giving functions, its documents in a real
// vault in a temporary directory and its status watch on a manual clock.

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/daza_ra_giving.h>
#include <diro/rings/testing/fake_daza_ra_functions.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

namespace diro::rings {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeFirebaseBackend;
using diro::testing::failureOf;
using diro::testing::startTask;
using platform::Json;
using platform::OrderedJson;
using platform::runUntilComplete;

constexpr const char* kResolveFirst = "Resolve the existing purchase before creating another gift.";
constexpr const char* kUncertain = "The purchase result is uncertain. Do not purchase again; reconcile this gift first.";
constexpr const char* kNotVerified =
    "Status could not be verified. Your existing gift is saved; no new purchase was sent.";

// The provider token is not part of this document but a separate argument. paymentMethod,
// approvedDetailsDigest and billingAddress belong to the call alone: the invoice test lists the
// members a saved record has, and these are not among them.
OrderedJson request(const std::string& giftId) {
  OrderedJson made = OrderedJson::object();
  made["giftId"] = giftId;
  made["countryCode"] = "KE";
  made["productId"] = "amazon-ke";
  made["denomination"] = "10.50";
  made["currency"] = "USD";
  made["recipientEmail"] = rings::testing::FakeDazaRaFunctions::kCustodianEmail;
  made["paymentMethod"] = "fiat_card";
  made["approvedDetailsDigest"] = std::string(64, 'a');
  made["billingAddress"] = {{"country", "US"}, {"city", "Austin"}, {"postal_code", "78701"}, {"address_line1", "1 Main"}};
  return made;
}

platform::Task<std::string> tokenOf(std::string token) { co_return token; }

platform::Task<std::string> countedToken(int* count) {
  ++*count;
  co_return "fresh-token";
}

platform::Task<std::string> noToken() {
  throw StateError("Connect your account");
  // Never reached, but it makes the function a coroutine. Without it the exception would leave the
  // call itself instead of being handed to the task.
  co_return "";
}

OrderedJson gift(const std::string& id, const std::string& status, OrderedJson extra = OrderedJson::object()) {
  OrderedJson record{{"giftId", id}, {"countryCode", "KE"}, {"productId", "amazon-ke"}, {"status", status},
                     {"ringsEarned", 0}};
  for (const auto& [key, value] : extra.items()) record[key] = value;
  return record;
}

// Runs one giving service against a backend, a vault and a clock that the test controls. Tests
// drive the service, then compare its memory with what a separate vault reads from the same
// directory. The service is created in the constructor body, when the members it refers to already
// exist.
class DazaRaGivingTest : public ::testing::Test {
 protected:
  DazaRaGivingTest() { giving_ = make(); }

  // Asks the controller for the uid on each call instead of keeping the uid, so the service and
  // the vault can notice when another account signs in.
  DazaRaVault::OwnerProbe probe() {
    return [controller = account_.controller] { return controller->uid(); };
  }
  // Backend calls are bound to the uid of the test account, not to whoever is signed in. Assigning
  // the result to giving_ drops the previous service and its memory, while the vault directory
  // stays.
  std::unique_ptr<DazaRaGiving> make() {
    auto made = std::make_unique<DazaRaGiving>(
        [this](std::string function, Json data) {
          return account_.controller->callAuthenticatedForUid(account_.uid, std::move(function), std::move(data));
        },
        probe(), account_.uid, std::make_unique<DazaRaVault>(vaultDirectory_.path(), probe()),
        DazaRaGiving::Dependencies{.clock = &clock_});
    notices_ = made->listen([this] { ++notified_; });
    return made;
  }
  // What a second vault on the same directory reads for the account.
  std::optional<OrderedJson> stored() {
    // The probe reports the account signed in at that moment, and the account switch test signs
    // the owner in again before it reads.
    DazaRaVault vault(vaultDirectory_.path(), probe());
    return runUntilComplete(vault.read(account_.uid));
  }
  // Replaces the whole document without telling the service. Tests whose service has already
  // loaded build a new one afterwards and load that.
  void store(OrderedJson document) {
    DazaRaVault vault(vaultDirectory_.path(), probe());
    runUntilComplete(vault.write(account_.uid, std::move(document)));
  }
  std::size_t called(const char* function) { return account_.backend.calls(function).size(); }
  std::string status(const std::string& id) {
    for (const DazaRaGift& g : giving_->gifts()) {
      if (g.id() == id) return g.status();
    }
    return "(none)";
  }
  std::optional<DazaRaGift> find(const std::string& id) {
    for (const DazaRaGift& g : giving_->gifts()) {
      if (g.id() == id) return g;
    }
    return std::nullopt;
  }
  // A restored service with one gift awaiting payment.
  void awaitingGift(const std::string& id) {
    // Loading comes first because createInvoice refuses to run on a history that is not restored.
    // The ASSERT below leaves only this helper, not the test that called it.
    runUntilComplete(giving_->load());
    runUntilComplete(giving_->createInvoice(request(id), "provider-token"));
    ASSERT_EQ(status(id), "awaiting_payment");
  }
  // Changes the signed-in account but does not tell the service; the test has to call
  // identityChanged itself.
  void signInAnother() {
    account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"),
                                accounts::testing::SignedInTestAccount::kPassword);
    ASSERT_TRUE(runUntilComplete(account_.controller->signIn("other", accounts::testing::SignedInTestAccount::kPassword)));
  }

  accounts::testing::SignedInTestAccount account_;
  rings::testing::FakeDazaRaFunctions functions_{account_.backend};
  diro::testing::TemporaryDirectory vaultDirectory_{"daza-ra-vault"};
  // 1767225600 seconds is 2026-01-01T00:00:00Z, the createdAt the invoice test expects. The clock
  // stands still until a test advances it, so watches fire only on demand.
  platform::ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::seconds(1767225600))};
  int notified_ = 0;
  platform::Subscription notices_;
  // Being declared last, it is destroyed first, while the clock it points to and the counter its
  // notices change still exist.
  std::unique_ptr<DazaRaGiving> giving_;
};

TEST_F(DazaRaGivingTest, AFreshAccountStartsAnEmptyHistoryAndKeepsItsGrant) {
  // Before the load the service cannot know what the vault holds, so a write now could replace a
  // history it has not read.
  EXPECT_EQ(failureOf(giving_->saveGrant(OrderedJson{{"uid", account_.uid}})),
            "Restore local gift history before changing it");
  runUntilComplete(giving_->load());
  EXPECT_TRUE(giving_->restored());
  EXPECT_TRUE(giving_->gifts().empty());
  EXPECT_EQ(stored(), (OrderedJson{{"gifts", OrderedJson::array()}}));
  EXPECT_GE(notified_, 1);

  runUntilComplete(giving_->saveGrant(OrderedJson{{"uid", account_.uid}, {"accessToken", "a"}}));
  EXPECT_EQ(giving_->grant(), (OrderedJson{{"uid", account_.uid}, {"accessToken", "a"}}));
  EXPECT_EQ(stored()->at("grant"), giving_->grant());
  runUntilComplete(giving_->saveGrant(std::nullopt));
  EXPECT_FALSE(giving_->grant());
  // Removing the grant stores null under "grant" instead of leaving the member out.
  EXPECT_TRUE(stored()->at("grant").is_null());
}

TEST_F(DazaRaGivingTest, AnUnreadableHistoryStaysUnrestoredAndRefusesChanges) {
  const std::vector<std::pair<const char*, OrderedJson>> documents = {
      {"a string among the gifts", OrderedJson{{"gifts", {gift("g1", "pending"), "g2"}}}},
      {"a gift without a status", OrderedJson{{"gifts", {{{"giftId", "g1"}}}}}},
      {"a gift without an id", OrderedJson{{"gifts", {{{"status", "pending"}}}}}},
      {"gifts that are no list", OrderedJson{{"gifts", "none"}}},
  };
  for (const auto& [label, document] : documents) {
    SCOPED_TRACE(label);
    store(document);
    // The same service tries again with each document, and a failed load leaves it unrestored.
    // Saving or buying in that state could replace records that were not read, so both are
    // refused.
    EXPECT_EQ(failureOf(giving_->load()), "Local gift history is unreadable");
    EXPECT_FALSE(giving_->restored());
    EXPECT_EQ(failureOf(giving_->saveGrant(std::nullopt)), "Restore local gift history before changing it");
    EXPECT_EQ(failureOf(giving_->createInvoice(request("new"), "t")), "Restore local gift history before changing it");
    EXPECT_EQ(stored(), document) << "nothing was written over it";
  }
  EXPECT_EQ(called("createDazaRaGiftInvoice"), 0u);
}

TEST_F(DazaRaGivingTest, AnInterruptedCreationBecomesUncertainAndBlocksTheNextInvoice) {
  // "creating" in a loaded history means that the outcome of the call was never saved. Whether a
  // purchase exists is then unknown, so the gift becomes uncertain and a new invoice is held back.
  store(OrderedJson{{"gifts", {gift("old", "creating"), gift("done", "fulfilled", {{"ringsEarned", 1000000}})}}});
  runUntilComplete(giving_->load());
  EXPECT_EQ(status("old"), "uncertain");
  EXPECT_EQ(stored()->at("gifts")[0].at("status"), "uncertain") << "saved at once";

  runUntilComplete(giving_->createInvoice(request("new"), "provider-token"));
  EXPECT_EQ(giving_->statusMessage(), kResolveFirst);
  EXPECT_EQ(called("createDazaRaGiftInvoice"), 0u);
  EXPECT_FALSE(find("new"));
  EXPECT_FALSE(giving_->busy());

  // Unlike the refusal above, which only leaves a status message, this one throws. It does so
  // although the unresolved gift is still there, so the identity is checked before the block.
  EXPECT_EQ(failureOf(giving_->createInvoice(OrderedJson{{"giftId", ""}}, "t")), "Gift identity missing");
}

TEST_F(DazaRaGivingTest, AnInvoiceIsRecordedBeforeTheCallAndItsOutcomeAfter) {
  struct Case {
    const char* label;
    std::optional<diro::testing::ScriptedResponse> reply;  // none: the fake's own invoice
    const char* status;
    const char* message;
  };
  // Only "not_started" in the error details shows that nothing was bought and allows "failed". The
  // two refusals share the code FAILED_PRECONDITION, so the detail decides and not the code. A
  // reply without a usable invoice id or a lost connection may still hide a purchase, hence
  // uncertain.
  const std::vector<Case> cases = {
      {"an invoice", std::nullopt, "awaiting_payment", "Invoice created. Complete payment to send this gift."},
      {"no invoice id", FakeFirebaseBackend::result({{"paymentLink", "https://www.bitrefill.com/pay/1"}}), "uncertain",
       kUncertain},
      {"an empty invoice id", FakeFirebaseBackend::result({{"invoiceId", ""}}), "uncertain", kUncertain},
      {"refused before submission",
       FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Not enabled.", std::nullopt,
                                          Json{{"giftSubmission", "not_started"}}),
       "failed", "No invoice was created. Review the selection and try again."},
      {"refused after submission",
       FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Unknown.", std::nullopt,
                                          Json{{"giftSubmission", "submitted"}}),
       "uncertain", kUncertain},
      {"the network", diro::testing::ScriptedResponse{.dropConnection = true}, "uncertain", kUncertain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // An uncertain gift from one case would block the invoice of the next, so each case starts
    // with an empty history and a new service.
    store(OrderedJson{{"gifts", OrderedJson::array()}});
    giving_ = make();
    runUntilComplete(giving_->load());
    if (c.reply) account_.backend.scriptNext("createDazaRaGiftInvoice", *c.reply);
    // Holding the reply stops the service in the middle of the call, where busy and the saved
    // "creating" can be seen. A process that ends at this point leaves the kind of record that the
    // next load turns into uncertain.
    account_.backend.holdNext("createDazaRaGiftInvoice");
    auto creating = startTask(giving_->createInvoice(request("g1"), "provider-token"));
    ASSERT_TRUE(platform::pumpMainLoopUntil(
        [&] { return account_.backend.heldCount("createDazaRaGiftInvoice") == 1; }, 10s));
    EXPECT_TRUE(giving_->busy());
    EXPECT_EQ(stored()->at("gifts")[0].at("status"), "creating") << "saved before the call";
    account_.backend.release("createDazaRaGiftInvoice");
    ASSERT_TRUE(creating.finish());
    EXPECT_EQ(creating.failure(), "");
    EXPECT_FALSE(giving_->busy());
    EXPECT_EQ(status("g1"), c.status);
    EXPECT_EQ(giving_->statusMessage(), c.message);
    const OrderedJson saved = stored()->at("gifts")[0];
    EXPECT_EQ(saved.at("status"), c.status);
    EXPECT_FALSE(saved.contains("accessToken")) << "the provider token never reaches the record";
  }
  const Json sent = account_.backend.calls("createDazaRaGiftInvoice").back().data;
  EXPECT_EQ(sent.at("accessToken"), "provider-token");
  EXPECT_EQ(sent.at("billingAddress").at("postal_code"), "78701");
  // The last case lost its connection, so the record has no members from a reply. The comparison
  // is exact and ordered: a request member that slips into the record, such as billingAddress,
  // fails it.
  const OrderedJson record = find("g1")->record();
  std::vector<std::string> members;
  for (const auto& [key, value] : record.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"giftId", "countryCode", "productId", "denomination", "currency",
                                               "recipientEmail", "createdAt", "status", "ringsEarned"}));
  EXPECT_EQ(record.at("createdAt"), "2026-01-01T00:00:00.000Z");
}

TEST_F(DazaRaGivingTest, StatusRepliesMoveTheGiftOnOnlyWhenConfirmed) {
  struct Case {
    const char* label;
    Json status;
    std::optional<Json> award;  // none: no award is asked for
    const char* after;
    const char* message;
    bool linkKept;
    bool watching;
  };
  // "fulfilled" counts only together with an award that names a receipt and the full 1000000
  // Rings; 999999 or no receipt leaves the gift at awaiting_payment, still watched. An unknown
  // status or a reply that is no object changes nothing either. Among these cases the watch ends
  // with fulfilled and failed, and only failed takes the payment link away.
  const std::vector<Case> cases = {
      {"awarded", {{"status", "fulfilled"}}, Json{{"status", "awarded"}, {"receiptId", "r1"}, {"ringsEarned", 1000000}},
       "fulfilled", "Gift fulfilled. 1,000,000 Rings credited. Organization acknowledgment is still separate.", true,
       false},
      {"already awarded", {{"status", "fulfilled"}},
       Json{{"status", "already_awarded"}, {"receiptId", "r1"}, {"ringsEarned", 1000000}}, "fulfilled",
       "Gift fulfilled. 1,000,000 Rings credited. Organization acknowledgment is still separate.", true, false},
      {"an award one short", {{"status", "fulfilled"}},
       Json{{"status", "awarded"}, {"receiptId", "r1"}, {"ringsEarned", 999999}}, "awaiting_payment", kNotVerified,
       true, true},
      {"an award without receipt", {{"status", "fulfilled"}}, Json{{"status", "awarded"}, {"ringsEarned", 1000000}},
       "awaiting_payment", kNotVerified, true, true},
      {"failed", {{"status", "failed"}}, std::nullopt, "failed", "Gift status updated.", false, false},
      {"verification", {{"status", "verification_required"}, {"invoiceId", "inv-9"}}, std::nullopt,
       "verification_required", "Bitrefill requires your verification.", true, true},
      {"pending", {{"status", "pending"}}, std::nullopt, "pending", "Gift status updated.", true, true},
      {"an unknown status", {{"status", "shipped"}}, std::nullopt, "awaiting_payment", kNotVerified, true, true},
      {"no object", Json::array(), std::nullopt, "awaiting_payment", kNotVerified, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    store(OrderedJson{{"gifts", OrderedJson::array()}});
    giving_ = make();
    awaitingGift("g1");
    // The clock does not move in this test, so the watch never fires; it is there to show which
    // replies end it.
    giving_->watchGift("g1", [] { return tokenOf("t"); });
    const std::size_t awards = called("awardDazaRaFulfillment");
    account_.backend.scriptNext("getDazaRaGiftStatus", FakeFirebaseBackend::result(c.status));
    if (c.award) account_.backend.scriptNext("awardDazaRaFulfillment", FakeFirebaseBackend::result(*c.award));
    runUntilComplete(giving_->refreshGift("g1", "provider-token"));
    EXPECT_EQ(called("awardDazaRaFulfillment") - awards, c.award ? 1u : 0u);
    const DazaRaGift after = *find("g1");
    EXPECT_EQ(after.status(), c.after);
    EXPECT_EQ(giving_->statusMessage(), c.message);
    EXPECT_EQ(after.paymentLink().has_value(), c.linkKept);
    EXPECT_EQ(giving_->watching("g1"), c.watching);
    EXPECT_EQ(stored()->at("gifts")[0].at("status"), c.after);
    if (std::string(c.after) == "fulfilled") {
      EXPECT_EQ(after.record().at("ringsEarned"), 1000000);
      EXPECT_EQ(after.record().at("receiptId"), "r1");
    }
    if (std::string(c.label) == "failed") EXPECT_TRUE(after.record().at("paymentLink").is_null());
    if (std::string(c.label) == "verification") EXPECT_EQ(after.record().at("invoiceId"), "inv-9");
  }
  // A fulfilled gift is final: it is never asked about again.
  const std::size_t asked = called("getDazaRaGiftStatus");
  store(OrderedJson{{"gifts", {gift("done", "fulfilled", {{"ringsEarned", 1000000}})}}});
  giving_ = make();
  runUntilComplete(giving_->load());
  runUntilComplete(giving_->refreshGift("done", "provider-token"));
  // An id the history lacks ends quietly, without a call and without a failure.
  runUntilComplete(giving_->refreshGift("missing", "provider-token"));
  EXPECT_EQ(called("getDazaRaGiftStatus"), asked);
}

TEST_F(DazaRaGivingTest, AWaitingGiftIsAskedSixtyTimesThirtySecondsApartThenNever) {
  awaitingGift("g1");
  int tokens = 0;
  // The watch is given a function instead of a token, so it can ask for a new one at each firing;
  // sixty status calls end with sixty tokens.
  giving_->watchGift("g1", [&tokens] { return countedToken(&tokens); });
  clock_.advance(29s);
  platform::drainMainLoop();
  EXPECT_EQ(called("getDazaRaGiftStatus"), 0u);
  // With 29 seconds gone, one more reaches the first firing at 30; the later ones need 30 each, so
  // the sixtieth comes at 1800 seconds.
  for (std::size_t firing = 1; firing <= 60; ++firing) {
    const int before = notified_;
    clock_.advance(firing == 1 ? 1s : 30s);
    // Each refresh ends (saved and told) before the next firing comes.
    ASSERT_TRUE(platform::pumpMainLoopUntil(
        [&] { return called("getDazaRaGiftStatus") == firing && notified_ > before; }, 10s))
        << firing;
  }
  EXPECT_EQ(giving_->statusMessage(), "Gift status updated.");
  EXPECT_EQ(account_.backend.calls("getDazaRaGiftStatus").back().data.at("accessToken"), "fresh-token");
  // The sixtieth reply does not end the watch. The next firing does, and it asks for neither a
  // token nor a status, so both counts stay at 60.
  EXPECT_TRUE(giving_->watching("g1"));
  clock_.advance(30s);
  // The condition is never true, so the loop runs for the whole 200 ms and an unwanted call has
  // time to appear.
  platform::pumpMainLoopUntil([] { return false; }, 200ms);
  EXPECT_EQ(called("getDazaRaGiftStatus"), 60u);
  EXPECT_FALSE(giving_->watching("g1"));
  EXPECT_EQ(tokens, 60);
  clock_.advance(300s);
  platform::pumpMainLoopUntil([] { return false; }, 100ms);
  EXPECT_EQ(called("getDazaRaGiftStatus"), 60u);
}

TEST_F(DazaRaGivingTest, AWatchStopsWhenNoTokenCanBeHad) {
  awaitingGift("g1");
  giving_->watchGift("g1", [] { return noToken(); });
  clock_.advance(30s);
  // One failure to get a token ends the watch; it does not wait for the next firing to try again.
  // The token comes before the status call, so the backend hears nothing.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !giving_->watching("g1"); }, 10s));
  EXPECT_EQ(called("getDazaRaGiftStatus"), 0u);
}

TEST_F(DazaRaGivingTest, AnAccountSwitchDiscardsAStatusCallAndStopsTheWatches) {
  awaitingGift("g1");
  giving_->watchGift("g1", [] { return tokenOf("t"); });
  // Clears the message left by the invoice, so that an empty message at the end proves the
  // discarded reply wrote none.
  giving_->setStatusMessage(std::nullopt);
  functions_.statuses["g1"] = {{"status", "failed"}};
  account_.backend.holdNext("getDazaRaGiftStatus");
  auto refreshing = startTask(giving_->refreshGift("g1", "provider-token"));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account_.backend.heldCount("getDazaRaGiftStatus") == 1; }, 10s));
  // The switch happens while the status call is held, so its "failed" reply arrives for an account
  // that has left and would visibly change the gift if it were applied.
  signInAnother();
  giving_->identityChanged();
  EXPECT_FALSE(giving_->watching("g1"));
  EXPECT_FALSE(giving_->owned());
  EXPECT_TRUE(giving_->visibleGifts().empty());
  account_.backend.release("getDazaRaGiftStatus");
  ASSERT_TRUE(refreshing.finish());
  EXPECT_EQ(refreshing.failure(), "");
  EXPECT_EQ(giving_->statusMessage(), std::nullopt) << "no message for the account that left";
  EXPECT_EQ(status("g1"), "awaiting_payment");
  ASSERT_TRUE(runUntilComplete(account_.controller->signIn("tester", accounts::testing::SignedInTestAccount::kPassword)));
  EXPECT_EQ(stored()->at("gifts")[0].at("status"), "awaiting_payment") << "nothing was written";
  // No new load is needed: the service kept its restored history and accepts changes once the
  // owner is signed in.
  EXPECT_EQ(failureOf(giving_->saveGrant(std::nullopt)), "") << "the owner is back";
}

}  // namespace
}  // namespace diro::rings
