/*
 * Reads a product and a cart for shop sessions, changes the cart, and runs account and application
 * requests. Reading or changing first calls invalidateCheckout, which discards older observations
 * and moves the generation counters; product and cart replies are then checked against the
 * generation and session noted before the request. Observations last 30 seconds from the start of
 * their request. A quantity change is recorded in pendingCart before it is sent, and if its
 * outcome stays unknown, reconcileCart has to settle it before setCartQuantity accepts another in
 * that session.
 */
#include "controller_impl.h"

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/time_limit.h>

namespace diro::browser {

using platform::Json;
using platform::OrderedJson;
using platform::Task;
using Clock = std::chrono::steady_clock;

namespace {

constexpr platform::Milliseconds kObservationLife{30000};
constexpr platform::Milliseconds kStepLimit{15000};
constexpr platform::Milliseconds kAccountCloseLimit{5000};

}  // namespace

void OstrelBrowserController::Impl::requireShopMode() const {
  if (general) throw OstrelUnsupportedOperation("Shop actions are unavailable in Dodure.");
}

// Age is counted from when the request began, since the data may be as old as that; at exactly 30
// seconds it is stale.
bool OstrelBrowserController::Impl::observationFresh(Clock::time_point started) const {
  return clock->steadyNow() - started < kObservationLife;
}

// Raising the generation makes checkCartResult refuse a cart request still under way, so its reply
// cannot bring back the state cleared here.
void OstrelBrowserController::Impl::invalidateCartObservation() {
  ++cartGeneration;
  cartObservation.reset();
  cartWatch.sessionId.clear();
  cartWatch.expiry.cancel();
}

// Does nothing in a general session. control calls it for input it is about to send, and
// receiveImage when the origin changes, because either may alter the offer or cart that was read.
void OstrelBrowserController::Impl::invalidateCheckout() {
  if (general) return;
  // Noted before clearing, so listeners are notified only if something was really dropped.
  const bool held = productObservation || cartObservation;
  invalidateCartObservation();
  productObservation.reset();
  productWatch.sessionId.clear();
  productWatch.expiry.cancel();
  ++reviewGeneration;
  if (held) notify();
}

// Either observation's timer ends both.
void OstrelBrowserController::Impl::watchExpiry(Observation& watch) {
  // Only the rest of the 30 seconds is waited: a reply that took 4 seconds leaves a timer of 26.
  const auto elapsed =
      std::chrono::duration_cast<platform::Milliseconds>(clock->steadyNow() - watch.started);
  std::weak_ptr<Impl> weak = weak_from_this();
  auto expire = [weak] {
    if (auto self = weak.lock()) self->invalidateCheckout();
  };
  const auto left = kObservationLife - elapsed;
  if (left.count() <= 0) {
    // Posted rather than called, so the caller finishes publishing before its observation is
    // cleared.
    platform::postToMainLoop(expire);
    return;
  }
  watch.expiry = clock->startTimer(left, expire);
}

void OstrelBrowserController::Impl::publishCart(OstrelCartSnapshotRef snapshot, std::string session,
                                                Clock::time_point started) {
  cartObservation = std::move(snapshot);
  cartWatch.sessionId = std::move(session);
  cartWatch.started = started;
  cartWatch.expiry.cancel();
  watchExpiry(cartWatch);
  notify();
}

// Runs before the token is fetched, after it, and again on the reply, because each wait gives
// input, another read or the clock time to void the request.
void OstrelBrowserController::Impl::checkCartResult(const std::string& session,
                                                    std::int64_t generation,
                                                    Clock::time_point started) {
  check();
  if (sessionId != session || generation != cartGeneration || pressActive ||
      !observationFresh(started)) {
    throw StateError("Cart observation expired or changed");
  }
}

// Parameters are taken by value, since the coroutine may be suspended after the caller's arguments
// are gone. The token and the request each get 15 seconds. A failure voids the held observations
// and is rethrown in sanitized form.
Task<Json> OstrelBrowserController::Impl::cartRequest(std::string method, std::string path,
                                                      std::string session, std::int64_t generation,
                                                      Clock::time_point started,
                                                      std::optional<OrderedJson> body,
                                                      std::function<void()> onDispatch) {
  std::shared_ptr<Impl> self = shared_from_this();
  try {
    self->checkCartResult(session, generation, started);
    Task<std::string> fetching =
        platform::withTimeLimit(self->tokenSource(), *self->clock, kStepLimit, "Browser token");
    const std::string token = co_await std::move(fetching);
    self->checkCartResult(session, generation, started);
    // Called at the last moment before the request: if it has not run, the request did not leave.
    if (onDispatch) onDispatch();
    std::shared_ptr<OstrelBrowserTransport> transport = self->transport;
    Task<Json> asking = platform::withTimeLimit(
        transport->request(std::move(method), self->uri(path), token, std::move(body)), *self->clock,
        kStepLimit, "Browser cart request");
    co_return co_await std::move(asking);
  } catch (...) {
    self->invalidateCheckout();
    throw OstrelBrowserFailure::sanitize(std::current_exception());
  }
}

Task<OstrelProductSnapshotRef> OstrelBrowserController::reviewProduct() {
  std::shared_ptr<Impl> self = impl_;
  self->requireShopMode();
  self->check();
  if (!self->sessionId || self->pressActive) throw StateError("Browser not ready");
  self->invalidateCheckout();
  // Read after invalidateCheckout, which raises it; reading it earlier would make the check after
  // the reply fail every time.
  const std::int64_t generation = self->reviewGeneration;
  const std::string session = *self->sessionId;
  const Clock::time_point started = self->clock->steadyNow();
  Task<Json> asking = self->request("GET", "sessions/" + session + "/product");
  const Json reply = co_await std::move(asking);
  self->check();
  if (self->reviewGeneration != generation || self->sessionId != session ||
      !self->observationFresh(started)) {
    throw StateError("Product changed during review");
  }
  OstrelProductSnapshotRef snapshot = OstrelProductSnapshot::parse(reply);
  self->productObservation = snapshot;
  self->productWatch.sessionId = session;
  self->productWatch.started = started;
  self->watchExpiry(self->productWatch);
  self->notify();
  co_return snapshot;
}

// Null once the session, the binding or the 30 seconds no longer hold, even if the timer has not
// fired yet.
OstrelProductSnapshotRef OstrelBrowserController::productSnapshot() const {
  const Impl& impl = *impl_;
  if (impl.closed || !impl.bound() || !impl.productObservation ||
      impl.sessionId != impl.productWatch.sessionId || !impl.observationFresh(impl.productWatch.started)) {
    return nullptr;
  }
  return impl.productObservation;
}

OstrelCartSnapshotRef OstrelBrowserController::cartSnapshot() const {
  const Impl& impl = *impl_;
  if (impl.closed || !impl.bound() || !impl.cartObservation ||
      impl.sessionId != impl.cartWatch.sessionId || !impl.observationFresh(impl.cartWatch.started)) {
    return nullptr;
  }
  return impl.cartObservation;
}

// A change left over from another session is not reported, so it neither blocks a new change nor
// can be reconciled.
std::optional<std::string> OstrelBrowserController::pendingCartOperationId() const {
  const Impl& impl = *impl_;
  if (impl.closed || !impl.bound() || !impl.pendingCart || impl.sessionId != impl.pendingCart->sessionId) {
    return std::nullopt;
  }
  return impl.pendingCart->operationId;
}

Task<OstrelCartSnapshotRef> OstrelBrowserController::reviewCart() {
  std::shared_ptr<Impl> self = impl_;
  self->requireShopMode();
  self->check();
  if (!self->sessionId || self->pressActive || self->cartChangeInFlight) {
    throw StateError("Browser not ready");
  }
  self->invalidateCheckout();
  const std::string session = *self->sessionId;
  const std::int64_t generation = self->cartGeneration;
  const Clock::time_point started = self->clock->steadyNow();
  try {
    Task<Json> asking =
        self->cartRequest("GET", "sessions/" + session + "/cart", session, generation, started, std::nullopt, {});
    const Json reply = co_await std::move(asking);
    self->checkCartResult(session, generation, started);
    OstrelCartSnapshotRef cart = OstrelCartSnapshot::parse(reply);
    self->publishCart(cart, session, started);
    co_return cart;
  } catch (...) {
    // A failure inside cartRequest has already raised the generation; this covers later ones, such
    // as a reply that does not parse, without touching state a newer action set up.
    if (self->cartGeneration == generation) self->invalidateCheckout();
    throw OstrelBrowserFailure::sanitize(std::current_exception());
  }
}

Task<OstrelCartResultRef> OstrelBrowserController::setCartQuantity(OstrelProductSnapshotRef offer,
                                                                   int quantity) {
  std::shared_ptr<Impl> self = impl_;
  self->requireShopMode();
  self->check();
  if (self->cartChangeInFlight || pendingCartOperationId()) {
    throw OstrelBrowserFailure::fromCode("cart_reconciliation_required");
  }
  if (quantity < 1 || quantity > 99) throw ArgumentError("Invalid cart quantity");
  // The offer must be the very snapshot productSnapshot returns now, so an expired or replaced one
  // is refused.
  if (!self->sessionId || self->pressActive || !offer || offer != productSnapshot()) {
    throw StateError("Read the selected item again");
  }
  // Two start times apply. The request must leave within 30 seconds of reading the product: with
  // the read 25 seconds ago and a token taking 6, the second check fails at 31 and nothing is
  // sent. The reply is judged from changeWatch instead, so a change sent in time is not refused
  // merely because the offer aged meanwhile.
  const Clock::time_point dispatchWatch = self->productWatch.started;
  self->invalidateCheckout();
  const std::string session = *self->sessionId;
  const std::int64_t generation = self->cartGeneration;
  const Clock::time_point changeWatch = self->clock->steadyNow();
  const std::string id = platform::base64UrlEncode(platform::randomBytes(24));
  // Recorded before sending, so that a lost reply still leaves the id, offer and quantity for
  // reconcileCart.
  self->pendingCart = Impl::PendingCartChange{id, session, offer, quantity};
  self->cartChangeInFlight = true;
  auto dispatched = std::make_shared<bool>(false);
  try {
    OrderedJson body = OrderedJson::object();
    body["operationId"] = id;
    body["offer"] = offer->toJson();
    body["quantity"] = quantity;
    Task<Json> asking = self->cartRequest("POST", "sessions/" + session + "/cart/set-quantity", session,
                                          generation, dispatchWatch, std::move(body),
                                          [dispatched] { *dispatched = true; });
    const Json reply = co_await std::move(asking);
    self->checkCartResult(session, generation, changeWatch);
    OstrelCartResultRef result = OstrelCartResult::parse(reply);
    if (!result->verifies(id, *offer, quantity)) throw StateError("Cart quantity was not verified");
    if (self->pendingCart && self->pendingCart->operationId == id) self->pendingCart.reset();
    self->publishCart(result->snapshot(), session, changeWatch);
    self->cartChangeInFlight = false;
    // publishCart has already notified, but with cartChangeInFlight still set; this call shows the
    // change as finished.
    self->notify();
    co_return result;
  } catch (...) {
    const OstrelBrowserFailure failure = OstrelBrowserFailure::sanitize(std::current_exception());
    // Nothing left, or the service says the cart did not change: nothing is pending.
    const bool unchanged = !*dispatched || failure.code() == "cart_offer_changed" ||
                           failure.code() == "cart_capacity_reached";
    // Other failures after dispatch, a timeout for example, keep pendingCart, because the change
    // may have been made.
    if (unchanged && self->pendingCart && self->pendingCart->operationId == id) self->pendingCart.reset();
    if (self->cartGeneration == generation) self->invalidateCheckout();
    self->cartChangeInFlight = false;
    self->notify();
    throw failure;
  }
}

// Settles the pending change by sending only its id, and checks the answer against the stored
// offer and quantity. A failure here does not clear pendingCart, so the call can be repeated.
Task<OstrelCartResultRef> OstrelBrowserController::reconcileCart() {
  std::shared_ptr<Impl> self = impl_;
  self->requireShopMode();
  self->check();
  const std::optional<std::string> pendingId = pendingCartOperationId();
  if (!self->sessionId || self->pressActive || self->cartChangeInFlight || !pendingId ||
      !self->pendingCart->offer) {
    throw StateError("No cart change can be reconciled");
  }
  // The copy stays valid across the waits below, whatever happens to pendingCart.
  const Impl::PendingCartChange pending = *self->pendingCart;
  self->invalidateCheckout();
  const std::string session = *self->sessionId;
  const std::int64_t generation = self->cartGeneration;
  // The time starts afresh here: the offer's age no longer matters for a change that may already
  // have been sent.
  const Clock::time_point started = self->clock->steadyNow();
  self->cartChangeInFlight = true;
  try {
    OrderedJson body = OrderedJson::object();
    body["operationId"] = pending.operationId;
    Task<Json> asking = self->cartRequest("POST", "sessions/" + session + "/cart/reconcile", session,
                                          generation, started, std::move(body), {});
    const Json reply = co_await std::move(asking);
    self->checkCartResult(session, generation, started);
    OstrelCartResultRef result = OstrelCartResult::parse(reply);
    if (!result->verifies(pending.operationId, *pending.offer, pending.quantity)) {
      throw StateError("Cart quantity was not verified");
    }
    if (self->pendingCart && self->pendingCart->operationId == pending.operationId) {
      self->pendingCart.reset();
    }
    self->publishCart(result->snapshot(), session, started);
    self->cartChangeInFlight = false;
    self->notify();
    co_return result;
  } catch (...) {
    const OstrelBrowserFailure failure = OstrelBrowserFailure::sanitize(std::current_exception());
    if (self->cartGeneration == generation) self->invalidateCheckout();
    self->cartChangeInFlight = false;
    self->notify();
    throw failure;
  }
}

// An action may alter the cart or the page, so held observations are dropped first. The reply must
// repeat both the protocol name and the action id, which ties it to this call.
Task<Json> OstrelBrowserController::walmartAction(std::string actionId, std::string kind,
                                                  OrderedJson payload) {
  std::shared_ptr<Impl> self = impl_;
  self->requireShopMode();
  self->check();
  if (!self->sessionId) throw StateError("Browser not ready");
  self->invalidateCheckout();
  const std::string session = *self->sessionId;
  OrderedJson body = OrderedJson::object();
  body["protocol"] = "walmart.workflow.v1";
  body["actionId"] = actionId;
  body["kind"] = kind;
  body["payload"] = payload;
  Task<Json> asking = self->request("POST", "sessions/" + session + "/walmart/actions", std::move(body));
  Json reply = co_await std::move(asking);
  self->check();
  if (self->sessionId != session || !reply.contains("protocol") ||
      reply.at("protocol") != "walmart.workflow.v1" || !reply.contains("actionId") ||
      reply.at("actionId") != actionId) {
    throw FormatError("Walmart action changed.");
  }
  co_return reply;
}

Task<bool> OstrelBrowserController::remembered() {
  std::shared_ptr<Impl> self = impl_;
  self->requireShopMode();
  Task<Json> asking = self->request("GET", "accounts/walmart");
  const Json reply = co_await std::move(asking);
  co_return reply.contains("remembered") && reply.at("remembered").is_boolean() &&
      reply.at("remembered").get<bool>();
}

// Closes the session first, then deletes the account over a separate transport from
// accountTransportFactory. The binding is checked again after the reply, because it may change
// during the waits.
Task<void> OstrelBrowserController::forget() {
  std::shared_ptr<Impl> self = impl_;
  self->requireShopMode();
  if (self->disposed || !self->bound()) throw OstrelBrowserFailure::fromCode("identity_changed");
  Task<void> closing = self->startClose();
  co_await std::move(closing);
  std::shared_ptr<OstrelBrowserTransport> account = self->accountTransportFactory();
  std::exception_ptr failure;
  try {
    Task<std::string> fetching = self->credential(true);
    const std::string token = co_await std::move(fetching);
    if (self->disposed) throw OstrelBrowserFailure::fromCode("disconnected");
    Task<Json> deleting = platform::withTimeLimit(
        account->request("DELETE", self->uri("accounts/walmart"), token), *self->clock, kStepLimit,
        "Browser account request");
    const Json reply = co_await std::move(deleting);
    if (!self->bound()) throw OstrelBrowserFailure::fromCode("identity_changed");
    // The reply must hold forgotten as true and nothing else; otherwise the deletion is not taken
    // as confirmed.
    if (!reply.is_object() || reply.size() != 1 || !reply.contains("forgotten") ||
        reply.at("forgotten") != true) {
      throw OstrelBrowserFailure::fromCode("unknown");
    }
  } catch (...) {
    // Kept rather than thrown, as the account transport must still be closed; C++ does not allow
    // co_await inside a catch block, so the close happens after it.
    failure = std::make_exception_ptr(OstrelBrowserFailure::sanitize(std::current_exception()));
  }
  // The account transport is closed in every case; a failing close wins.
  std::exception_ptr closeFailure;
  try {
    Task<void> closingAccount =
        platform::withTimeLimit(account->close(), *self->clock, kAccountCloseLimit, "Browser account close");
    co_await std::move(closingAccount);
  } catch (...) {
    closeFailure = std::make_exception_ptr(OstrelBrowserFailure::sanitize(std::current_exception()));
  }
  if (closeFailure) std::rethrow_exception(closeFailure);
  if (failure) std::rethrow_exception(failure);
}

// Needs a general session with a current frame: no hold, no pending resize and no navigation still
// waiting for its picture. The session is compared again after the reply.
Task<Json> OstrelBrowserController::applicationAction(OrderedJson message) {
  std::shared_ptr<Impl> self = impl_;
  self->check();
  if (!self->general || !self->sessionId || self->pressActive || self->pendingViewport ||
      !self->navigationFrameReady()) {
    throw StateError("Application browser is not ready.");
  }
  const std::string session = *self->sessionId;
  Task<Json> asking = self->request("POST", "sessions/" + session + "/application",
                                    std::move(message));
  Json reply = co_await std::move(asking);
  self->check();
  if (self->sessionId != session || !reply.contains("protocol") ||
      reply.at("protocol") != "diro.application.v1") {
    throw FormatError("Application session changed.");
  }
  co_return reply;
}

}  // namespace diro::browser
