#include "browser_fixture.h"
#include "merchant_wire.h"

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::browser::testing {
namespace {

using namespace std::chrono_literals;
using diro::testing::RecordedRequest;
using platform::OrderedJson;

Json offer() { return merchantOffer(); }

Json cart(int quantity) {
  Json items = Json::array();
  if (quantity > 0) items.push_back(Json{{"offer", offer()}, {"quantity", quantity}});
  return merchantCart(items);
}

// A merchant session against the fake, with the shop's routes answering as a real cart would.
class BrowserMerchantTest : public ::testing::Test, public BrowserFixture {
 protected:
  void SetUp() override {
    service.route("sessions/*/product", [](const RecordedRequest&) {
      return ScriptedResponse::json(Json{{"protocol", "ostrel.product.v1"}, {"snapshot", offer()}});
    });
    service.route("sessions/*/cart", [this](const RecordedRequest&) {
      return ScriptedResponse::json(
          Json{{"protocol", "ostrel.cart.v1"}, {"snapshot", cart(quantity)}, {"orderPlaced", false}});
    });
    auto change = [this](const RecordedRequest& request) {
      const Json body = request.json();
      if (body.contains("quantity")) {
        lastOperation = body.at("operationId");
        quantity = body.at("quantity");
      }
      if (!heldChange.empty()) {
        ScriptedResponse held = ScriptedResponse::json(Json::object());
        held.holdUntil = heldChange;
        return held;
      }
      return ScriptedResponse::json(Json{{"protocol", "ostrel.cart.v1"},
                                         {"operationId", lastOperation},
                                         {"status", "quantity_verified"},
                                         {"snapshot", cart(quantity)},
                                         {"orderPlaced", false}});
    };
    service.route("sessions/*/cart/set-quantity", change);
    service.route("sessions/*/cart/reconcile", change);
    controller = makeController(false);
    platform::runUntilComplete(controller->open("account", false));
    ASSERT_TRUE(waitFor([this] { return service.stream() != nullptr; }));
  }

  std::string failureOf(const std::function<void()>& step) {
    try {
      step();
      return "";
    } catch (const OstrelBrowserFailure& failure) {
      return failure.code();
    } catch (const std::exception& error) {
      return error.what();
    }
  }

  OstrelBrowserController* controller = nullptr;
  int quantity = 1;
  std::string lastOperation;
  std::string heldChange;
};

TEST_F(BrowserMerchantTest, AProductObservationLastsThirtySeconds) {
  const auto product = platform::runUntilComplete(controller->reviewProduct());
  EXPECT_EQ(controller->productSnapshot(), product);
  clock.advance(29900ms);
  EXPECT_EQ(controller->productSnapshot(), product);
  clock.advance(100ms);
  EXPECT_EQ(controller->productSnapshot(), nullptr);
  EXPECT_EQ(failureOf([&] { platform::runUntilComplete(controller->setCartQuantity(product, 2)); }),
            "Read the selected item again");
}

TEST_F(BrowserMerchantTest, OnlyTheHeldProductObservationCanChangeTheCart) {
  const auto product = platform::runUntilComplete(controller->reviewProduct());
  const auto cartBefore = platform::runUntilComplete(controller->reviewCart());
  EXPECT_EQ(cartBefore->items().at(0).quantity, 1);
  EXPECT_EQ(controller->productSnapshot(), nullptr);  // reading the cart ended it
  EXPECT_EQ(failureOf([&] { platform::runUntilComplete(controller->setCartQuantity(product, 2)); }),
            "Read the selected item again");
  const auto again = platform::runUntilComplete(controller->reviewProduct());
  const auto equal = OstrelProductSnapshot::parse(Json{{"protocol", "ostrel.product.v1"}, {"snapshot", offer()}});
  EXPECT_EQ(failureOf([&] { platform::runUntilComplete(controller->setCartQuantity(equal, 2)); }),
            "Read the selected item again");
  EXPECT_EQ(failureOf([&] { platform::runUntilComplete(controller->setCartQuantity(again, 100)); }),
            "Invalid cart quantity");
  const auto result = platform::runUntilComplete(controller->setCartQuantity(again, 3));
  EXPECT_EQ(result->operationId().size(), 32u);
  EXPECT_EQ(controller->cartSnapshot(), result->snapshot());
  EXPECT_EQ(controller->pendingCartOperationId(), std::nullopt);
  const Json sent = service.server().requestsTo("/api/v1/ostrel/browser/sessions/session-1/cart/set-quantity").at(0).json();
  EXPECT_EQ(sent.at("offer"), offer());
  EXPECT_EQ(sent.at("quantity"), 3);
}

TEST_F(BrowserMerchantTest, AnUncertainChangeStaysPendingUntilReconciled) {
  const auto product = platform::runUntilComplete(controller->reviewProduct());
  heldChange = "never";
  auto outcome = std::make_shared<std::optional<std::string>>();
  auto change = [](OstrelBrowserController& c, OstrelProductSnapshotRef offer,
                   std::shared_ptr<std::optional<std::string>> out) -> platform::Task<void> {
    try {
      platform::Task<OstrelCartResultRef> changing = c.setCartQuantity(offer, 4);
      co_await std::move(changing);
      *out = "verified";
    } catch (const OstrelBrowserFailure& failure) {
      *out = failure.code();
    }
  };
  platform::spawn(change(*controller, product, outcome));
  ASSERT_TRUE(waitFor([&] { return service.server().heldCount("never") == 1; }));
  clock.advance(15000ms);
  ASSERT_TRUE(waitFor([&] { return outcome->has_value(); }));
  EXPECT_EQ(**outcome, "unknown");
  const auto pending = controller->pendingCartOperationId();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(*pending, lastOperation);

  const auto reread = platform::runUntilComplete(controller->reviewProduct());
  EXPECT_EQ(failureOf([&] { platform::runUntilComplete(controller->setCartQuantity(reread, 5)); }),
            "cart_reconciliation_required");
  heldChange.clear();
  const auto result = platform::runUntilComplete(controller->reconcileCart());
  EXPECT_EQ(result->operationId(), *pending);
  EXPECT_EQ(controller->pendingCartOperationId(), std::nullopt);
  EXPECT_EQ(controller->cartSnapshot()->items().at(0).quantity, 4);
  EXPECT_EQ(service.server().requestsTo("/api/v1/ostrel/browser/sessions/session-1/cart/reconcile").at(0).json(),
            (Json{{"operationId", *pending}}));
}

TEST_F(BrowserMerchantTest, AChangeWhoseTokenComesTooLateSendsNothing) {
  const auto product = platform::runUntilComplete(controller->reviewProduct());
  clock.advance(20000ms);
  holdTokens = true;
  auto outcome = std::make_shared<std::optional<std::string>>();
  auto change = [](OstrelBrowserController& c, OstrelProductSnapshotRef offer,
                   std::shared_ptr<std::optional<std::string>> out) -> platform::Task<void> {
    try {
      platform::Task<OstrelCartResultRef> changing = c.setCartQuantity(offer, 2);
      co_await std::move(changing);
      *out = "verified";
    } catch (const OstrelBrowserFailure& failure) {
      *out = failure.code();
    }
  };
  platform::spawn(change(*controller, product, outcome));
  settle();
  clock.advance(10100ms);  // the review that chose the offer is now 30.1 s old
  heldToken.tryComplete("token-ada");
  ASSERT_TRUE(waitFor([&] { return outcome->has_value(); }));
  EXPECT_EQ(**outcome, "unknown");
  EXPECT_EQ(controller->pendingCartOperationId(), std::nullopt);
  EXPECT_TRUE(service.server().requestsTo("/api/v1/ostrel/browser/sessions/session-1/cart/set-quantity").empty());
}

TEST_F(BrowserMerchantTest, ForgettingChecksItsReplyAndAlwaysClosesItsTransport) {
  service.route("accounts/walmart", [](const RecordedRequest& request) {
    if (request.method == "GET") return ScriptedResponse::json(Json{{"remembered", "true"}});
    return ScriptedResponse::json(Json{{"forgotten", true}, {"at", 1}});
  });
  EXPECT_FALSE(platform::runUntilComplete(controller->remembered()));
  EXPECT_EQ(failureOf([&] { platform::runUntilComplete(controller->forget()); }), "unknown");
  EXPECT_TRUE(controller->isClosed());
  ASSERT_EQ(accountTransports.size(), 1u);
  EXPECT_TRUE(accountTransports[0]->isClosed());
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kDelete).size(), 1u);  // the session
  EXPECT_EQ(service.server().requestsTo("/api/v1/ostrel/browser/accounts/walmart").back().method, "DELETE");
}

TEST_F(BrowserMerchantTest, WorkflowActionsAnswerForTheirOwnAction) {
  service.route("sessions/*/walmart/actions", [](const RecordedRequest& request) {
    const Json body = request.json();
    return ScriptedResponse::json(Json{{"protocol", "walmart.workflow.v1"}, {"actionId", body.at("actionId")},
                                       {"stage", "ready"}});
  });
  const Json reply =
      platform::runUntilComplete(controller->walmartAction("a-1", "search", OrderedJson{{"q", "milk"}}));
  EXPECT_EQ(reply.at("stage"), "ready");
  service.route("sessions/*/walmart/actions", [](const RecordedRequest&) {
    return ScriptedResponse::json(Json{{"protocol", "walmart.workflow.v1"}, {"actionId", "other"}});
  });
  EXPECT_EQ(failureOf([&] {
              platform::runUntilComplete(controller->walmartAction("a-2", "search", OrderedJson::object()));
            }),
            "Walmart action changed.");
}

TEST(BrowserMerchantModes, ShopActionsNeedMerchantModeAndApplicationsAReadyPage) {
  BrowserFixture fixture;
  auto general = fixture.makeController();
  fixture.openGeneral(*general);
  EXPECT_THROW(platform::runUntilComplete(general->reviewProduct()), OstrelUnsupportedOperation);
  fixture.service.sendFrame(Json::object(), testPng(4, 7));
  ASSERT_TRUE(fixture.waitFor([&] { return general->frame().has_value(); }));
  general->control("resize", Json{{"width", 800}, {"height", 900}});
  try {
    platform::runUntilComplete(general->applicationAction(OrderedJson{{"action", "scan"}}));
    FAIL() << "an application action during a resize";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Application browser is not ready.");
  }
  EXPECT_TRUE(fixture.service.server().requestsTo("/api/v1/ostrel/browser/sessions/session-1/application").empty());
}

}  // namespace
}  // namespace diro::browser::testing
