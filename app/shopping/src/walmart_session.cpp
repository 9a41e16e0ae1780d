/*
 * Drives a merchant browsing session and keeps the state the interface shows: stage, observation,
 * checkpoint, message and busy flag. Public calls change that state at once and spawn a step that
 * talks to the browser controller. Actions take a generation ticket first, and a reply is applied
 * only while its ticket is current, so hiding, closing or an account change makes late replies
 * harmless to the state. connect() has to come before actions, and visibility changes wait for it.
 * Failures of steps end up in the message, except that close() passes its failure on.
 */
#include <diro/shopping/walmart_session.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>

namespace diro::shopping {

using platform::Completer;
using platform::Json;
using platform::LifetimeTicket;
using platform::OrderedJson;
using platform::Task;

namespace {

Task<void> waitFor(Completer<void> done) { co_await done; }

Task<void> nothing() { co_return; }

// Runs `step` now, on its own, and completes `done` when it has ended, whoever awaits.
Task<void> finishing(Task<void> step, Completer<void> done) {
  try {
    co_await std::move(step);
  } catch (...) {
    // Steps keep their failures in the session's message.
  }
  done.tryComplete();
}

// `step` started now; the task waits for its end. Dropping the task does not stop the step.
Task<void> started(Task<void> step) {
  Completer<void> done;
  platform::spawn(finishing(std::move(step), done), "Walmart session step");
  return waitFor(done);
}

// The failure travels as an ordinary value, so each waiter can rethrow it.
Task<void> closingOutcome(Completer<std::exception_ptr> closing) {
  std::exception_ptr failure = co_await closing;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

Task<void> OstrelWalmartApi::connect() {
  // The local copy keeps the controller alive across the suspensions below, and the api object's
  // own members are not touched after this line.
  std::shared_ptr<browser::OstrelBrowserController> controller = controller_;
  // A controller that already has a session is used as it is, with no second open.
  if (controller->sessionId()) co_return;
  Task<bool> asking = controller->remembered();
  const bool remembered = co_await std::move(asking);
  Task<void> opening = controller->open("account", remembered);
  co_await std::move(opening);
}

Task<Json> OstrelWalmartApi::command(std::string kind, OrderedJson payload) {
  std::shared_ptr<browser::OstrelBrowserController> controller = controller_;
  // Each call makes a new ID, so the same command sent twice carries two different IDs.
  Task<Json> sending = controller->walmartAction(platform::uuidV4(), std::move(kind), std::move(payload));
  co_return co_await std::move(sending);
}

Task<void> OstrelWalmartApi::close() {
  std::shared_ptr<browser::OstrelBrowserController> controller = controller_;
  Task<void> closing = controller->close();
  co_await std::move(closing);
}

std::shared_ptr<WalmartSession> WalmartSession::create(std::string ownerScope, ScopeProbe scopeProbe,
                                                       std::shared_ptr<OstrelWalmartApi> api) {
  return std::make_shared<WalmartSession>(Private(), std::move(ownerScope), std::move(scopeProbe), std::move(api));
}

WalmartSession::WalmartSession(Private, std::string ownerScope, ScopeProbe scopeProbe,
                               std::shared_ptr<OstrelWalmartApi> api)
    : ownerScope_(std::move(ownerScope)), scopeProbe_(std::move(scopeProbe)), api_(std::move(api)) {
  // The chain starts completed, so the first visibility step has nothing to wait for.
  visibilityChain_.complete();
}

// The probe is asked on each call until the session is closed, so an account switch takes effect
// without any notification.
bool WalmartSession::owned() const { return !closed_ && scopeProbe_() == ownerScope_; }

void WalmartSession::notify() {
  if (!isDisposed()) notifyListeners();
}

void WalmartSession::nextGeneration() { generation_.nextGeneration(); }

std::string WalmartSession::observationKind() const {
  if (!observation_ || !observation_->contains("kind") || !observation_->at("kind").is_string()) return {};
  return observation_->at("kind").get<std::string>();
}

OrderedJson WalmartSession::challengeId() const {
  if (!observation_ || !observation_->contains("challengeId")) return nullptr;
  // Goes through text to turn the observation's JSON type into the ordered one that commands take
  // as payload.
  return OrderedJson::parse(observation_->at("challengeId").dump());
}

Task<void> WalmartSession::connect() {
  if (!owned()) return nothing();
  // connection_ is set before the step is spawned, so a second call waits for the same attempt. It
  // stays set after a failure, so a later call does not try again.
  if (!connection_) {
    Completer<void> done;
    connection_ = done;
    platform::spawn(connectStep(shared_from_this(), done), "Connecting Walmart");
  }
  return waitFor(*connection_);
}

Task<void> WalmartSession::connectStep(std::shared_ptr<WalmartSession> self, Completer<void> done) {
  const LifetimeTicket ticket = self->generation_.ticket();
  self->busy_ = true;
  self->notify();
  bool failed = false;
  try {
    Task<void> connecting = self->api_->connect();
    co_await std::move(connecting);
    if (self->current(ticket)) {
      // setVisible(false) before connect() sends nothing because there is no connection yet, so
      // the browser is told here that it is hidden, and no page is observed.
      if (!self->visible_) {
        Task<Json> hiding = self->api_->command("visibility", OrderedJson{{"visible", false}});
        co_await std::move(hiding);
      } else {
        Task<Json> observing = self->api_->command("observe", OrderedJson::object());
        const Json reply = co_await std::move(observing);
        self->apply(reply, ticket);
      }
    }
  } catch (...) {
    failed = true;
  }
  if (failed && self->current(ticket)) {
    self->message_ = kWalmartCouldNotConnect;
    self->stage_ = WalmartStage::unavailable;
  }
  // With an outdated ticket the flag is left alone: whatever moved the generation on has cleared
  // it already, and a newer action may have set it again.
  if (self->current(ticket)) {
    self->busy_ = false;
    self->notify();
  }
  // Completed whatever the outcome, because visibility steps wait on it as well as callers of
  // connect().
  done.tryComplete();
}

Task<void> WalmartSession::act(std::string kind, OrderedJson payload) {
  // A call while another action runs is dropped, not queued, and its task finishes without an
  // error.
  if (!owned() || busy_ || !connection_) return nothing();
  busy_ = true;
  message_.reset();
  // The old observation is cleared before the command goes out, so its challenge ID cannot be read
  // while the page is changing.
  observation_.reset();
  LifetimeTicket ticket = generation_.ticket();
  notify();
  return started(actStep(shared_from_this(), std::move(ticket), std::move(kind), std::move(payload)));
}

Task<void> WalmartSession::actStep(std::shared_ptr<WalmartSession> self, LifetimeTicket ticket, std::string kind,
                                   OrderedJson payload) {
  bool failed = false;
  try {
    Task<Json> sending = self->api_->command(std::move(kind), std::move(payload));
    const Json reply = co_await std::move(sending);
    // A malformed reply makes apply() throw, which is treated below just like a command that
    // failed.
    self->apply(reply, ticket);
  } catch (...) {
    failed = true;
  }
  if (failed && self->current(ticket)) {
    self->stage_ = WalmartStage::unavailable;
    self->message_ = kWalmartStepNotConfirmed;
  }
  if (self->current(ticket)) {
    self->busy_ = false;
    self->notify();
  }
}

Task<void> WalmartSession::search(std::string query) { return act("search", OrderedJson{{"query", std::move(query)}}); }

Task<void> WalmartSession::navigate(WalmartTab tab) {
  return act("navigate", OrderedJson{{"section", std::string(nameOf(tab))}});
}

// Reads and checks every member before the first assignment, so a reply that throws leaves the
// former state whole. The stage is required; a missing or null observation or checkpoint clears
// the stored one.
void WalmartSession::apply(const Json& reply, const LifetimeTicket& ticket) {
  if (!current(ticket)) return;
  const auto member = [&](const char* key) -> const Json* {
    return reply.is_object() && reply.contains(key) ? &reply.at(key) : nullptr;
  };
  const Json* stage = member("stage");
  std::optional<WalmartStage> named;
  if (stage && stage->is_string()) named = walmartStageNamed(stage->get<std::string>());
  if (!named) throw FormatError("Invalid Walmart state.");
  const Json* observation = member("observation");
  if (observation && !observation->is_null() && !observation->is_object()) throw FormatError("Invalid Walmart state.");
  const Json* checkpoint = member("checkpoint");
  std::optional<WalmartCheckpoint> reached;
  if (checkpoint && !checkpoint->is_null()) {
    if (checkpoint->is_string()) reached = walmartCheckpointNamed(checkpoint->get<std::string>());
    if (!reached) throw FormatError("Invalid verification state.");
  }
  stage_ = *named;
  checkpoint_ = reached;
  if (observation && observation->is_object()) {
    observation_ = *observation;
  } else {
    observation_.reset();
  }
  if (stage_ == WalmartStage::unavailable) {
    message_ = kWalmartUnsupportedPage;
  } else {
    message_.reset();
  }
}

Task<void> WalmartSession::setVisible(bool visible) {
  // Asking for the present visibility sends nothing but still waits for changes already under way.
  if (!owned() || visible == visible_) return waitFor(visibilityChain_);
  visible_ = visible;
  if (!visible) {
    // Hiding gives up on actions in flight: their tickets lapse, so busy_ has to be cleared here
    // because their steps will no longer do it.
    nextGeneration();
    busy_ = false;
    observation_.reset();
  }
  if (!connection_) return waitFor(visibilityChain_);
  // Each change waits for the one before it, so the browser hears of them in order. The previous
  // link has to be copied before visibilityChain_ is replaced.
  Completer<void> previous = visibilityChain_;
  Completer<void> done;
  visibilityChain_ = done;
  platform::spawn(visibilityStep(shared_from_this(), previous, done), "Walmart visibility");
  return waitFor(done);
}

Task<void> WalmartSession::visibilityStep(std::shared_ptr<WalmartSession> self, Completer<void> previous,
                                          Completer<void> done) {
  co_await previous;
  // Set for certain, since setVisible() spawns this step only when there is a connection. Waiting
  // on it keeps the command from overtaking the opening of the session.
  Completer<void> connection = *self->connection_;
  co_await connection;
  if (self->owned()) {
    bool failed = false;
    try {
      // Sends the value as it is now, not as it was when the step was queued: after a quick hide
      // and show, both steps may send true.
      Task<Json> telling = self->api_->command("visibility", OrderedJson{{"visible", self->visible_}});
      co_await std::move(telling);
    } catch (...) {
      failed = true;
    }
    if (failed && self->owned()) {
      self->stage_ = WalmartStage::unavailable;
      self->message_ = kWalmartReopenConnection;
    }
  }
  if (self->owned()) self->notify();
  done.tryComplete();
}

Task<void> WalmartSession::rememberSession() {
  if (!owned() || busy_ || !connection_) return nothing();
  LifetimeTicket ticket = generation_.ticket();
  // Shares the busy flag with act(), so the two cannot overlap; unlike act(), it leaves the
  // observation in place.
  busy_ = true;
  notify();
  return started(rememberStep(shared_from_this(), std::move(ticket)));
}

Task<void> WalmartSession::rememberStep(std::shared_ptr<WalmartSession> self, LifetimeTicket ticket) {
  bool failed = false;
  try {
    Task<Json> asking = self->api_->command("rememberSession", OrderedJson::object());
    co_await std::move(asking);
  } catch (...) {
    failed = true;
  }
  if (self->current(ticket)) {
    // Success and failure both leave a message, and the stage stays as it was, since the page
    // itself has not changed.
    self->message_ = failed ? kWalmartSessionNotRemembered : kWalmartSessionRemembered;
    self->busy_ = false;
    self->notify();
  }
}

void WalmartSession::identityChanged() {
  // Does nothing while the probe still reports the session's own scope, so it may be called on any
  // account event.
  if (owned()) return;
  nextGeneration();
  observation_.reset();
  checkpoint_.reset();
  busy_ = false;
  stage_ = WalmartStage::unavailable;
  message_ = kWalmartAccountChanged;
  // close() starts at once, while started() absorbs its failure, as nobody waits for the result
  // here. The stage and message set above survive, because close() does not touch them.
  platform::spawn(started(close()), "Closing Walmart after an account change");
  notify();
}

Task<void> WalmartSession::close() {
  // Only the first call closes the controller; later calls wait for that same attempt and get the
  // same outcome, including its exception.
  if (!closing_) {
    // Makes owned() false from here on, so connect() and the actions return without doing
    // anything.
    closed_ = true;
    nextGeneration();
    observation_.reset();
    checkpoint_.reset();
    Completer<std::exception_ptr> done;
    closing_ = done;
    platform::spawn(closeStep(shared_from_this(), done), "Closing Walmart");
  }
  return closingOutcome(*closing_);
}

Task<void> WalmartSession::closeStep(std::shared_ptr<WalmartSession> self, Completer<std::exception_ptr> done) {
  std::exception_ptr failure;
  try {
    Task<void> closing = self->api_->close();
    co_await std::move(closing);
  } catch (...) {
    failure = std::current_exception();
  }
  done.tryComplete(failure);
}

}  // namespace diro::shopping
