/*
 * Runs the user's Dorod 3O operations one at a time and keeps their results, message and busy
 * state for listeners. Public operations wrap a private coroutine in an Action and hand it to
 * step(), which takes a ticket, runs the action and turns a failure into a sentence. The private
 * coroutines call the client and check the ticket after each wait, before they store anything.
 * Cancellation, an account change and disposal each advance the generation, so late results are
 * dropped. A session whose account changed stays ended.
 */
#include <diro/university/dorod3o/dorod3o_session.h>

#include <diro/accounts/diro_api_engine.h>
#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/time_limit.h>

namespace diro::university {

using platform::LifetimeTicket;
using platform::Task;

namespace {

constexpr const char* kChooseContribution = "Choose whether to contribute this run before contacting the Brain.";
constexpr const char* kSaveUnverified =
    "Report received. Its save has not been verified. Retry verification without running it again.";
constexpr const char* kCanceled =
    "Request canceled. A server request may already have completed; check the existing report before starting another "
    "run.";
constexpr const char* kAccountChanged = "Your account changed. Reopen Science Center to continue.";
constexpr const char* kTimedOut = "The Dorod 3O request timed out. Your current report is retained.";
constexpr const char* kUnverified = "The Brain returned data that could not be verified. Your current report is retained.";
constexpr const char* kFailed = "The Dorod 3O request failed. Check your connection and try again.";
constexpr const char* kRunFirst = "Run an experience first.";

// The one sentence the user reads for a failed operation.
std::string sentenceFor(const std::exception_ptr& failure) {
  // Rethrown only to sort the failure by its type. The service's and the question's own sentences
  // are passed on; other failures get a fixed sentence.
  try {
    std::rethrow_exception(failure);
  } catch (const Dorod3oServiceException& refused) {
    return refused.message();
  } catch (const Dorod3oQuestionRefused& refused) {
    // The user's own words were refused before anything was sent: their sentence says why.
    return refused.what();
  } catch (const accounts::DiroApiDeadlineExceeded&) {
    return kTimedOut;
  } catch (const platform::TimeLimitExceeded&) {
    return kTimedOut;
  } catch (const platform::TimeoutError&) {
    return kTimedOut;
  } catch (const platform::HttpError& error) {
    // An HTTP failure counts as a timeout only when the transport says so; the rest are reported
    // as a failed request.
    return error.failure() == platform::HttpFailure::timedOut ? kTimedOut : kFailed;
  } catch (const FormatError&) {
    // Covers replies that break a record rule as well as replies that don't match what was asked.
    return kUnverified;
  } catch (...) {
    return kFailed;
  }
}

}  // namespace

// step() calls shared_from_this(), which needs a shared_ptr owner, so sessions are created here.
std::shared_ptr<Dorod3oSession> Dorod3oSession::create(std::shared_ptr<platform::Listenable> accountController,
                                                       std::shared_ptr<Dorod3oClient> client,
                                                       Dorod3oClient::AccountIdProvider accountIdProvider,
                                                       std::string accountId) {
  return std::shared_ptr<Dorod3oSession>(new Dorod3oSession(std::move(accountController), std::move(client),
                                                            std::move(accountIdProvider), std::move(accountId)));
}

Dorod3oSession::Dorod3oSession(std::shared_ptr<platform::Listenable> accountController,
                               std::shared_ptr<Dorod3oClient> client,
                               Dorod3oClient::AccountIdProvider accountIdProvider, std::string accountId)
    : accountController_(std::move(accountController)),
      client_(std::move(client)),
      accountIdProvider_(std::move(accountIdProvider)),
      accountId_(std::move(accountId)) {
  // The callback holds a bare this pointer, so dispose() must drop the subscription before the
  // object goes away.
  if (accountController_) accountChanges_ = accountController_->listen([this] { accountChanged(); });
  // A session for nobody, or for an account that is no longer current, starts ended and refuses
  // each operation.
  ended_ = accountId_.empty() || !sameAccount();
}

Dorod3oSession::~Dorod3oSession() { dispose(); }

// Signed out reads as an empty id and would equal an empty accountId_; the constructor therefore
// tests for emptiness separately.
bool Dorod3oSession::sameAccount() const {
  const std::optional<std::string> now = accountIdProvider_ ? accountIdProvider_() : std::nullopt;
  return now.value_or("") == accountId_;
}

// Called after each wait and before results are stored, so a superseded operation throws instead
// of overwriting newer state.
void Dorod3oSession::ensureCurrent(const LifetimeTicket& ticket) const {
  if (disposed_ || ended_ || !ticket.holds() || !sameAccount()) throw StateError("Dorod 3O request ended.");
}

void Dorod3oSession::notify() {
  if (!disposed_) notifyListeners();
}

// Returns true only if the action finished while still current. A call made while busy, ended or
// disposed returns false and leaves the message as it was.
Task<bool> Dorod3oSession::step(Action action) {
  if (disposed_ || ended_ || busy_) co_return false;
  if (!sameAccount()) {
    accountChanged();
    co_return false;
  }
  // The session stays alive until its operation has settled.
  const std::shared_ptr<Dorod3oSession> self = shared_from_this();
  const LifetimeTicket ticket = operations_.ticket();
  busy_ = true;
  // The old message goes before listeners are told, so they see a busy session without a stale
  // error.
  message_.reset();
  notify();

  std::exception_ptr failure;
  try {
    Task<void> acting = action(ticket);
    co_await std::move(acting);
    // Catches a cancellation or account change that came in while the action was finishing;
    // without it such an operation would count as a success.
    ensureCurrent(ticket);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    busy_ = false;
    notify();
    co_return true;
  }
  // Whoever superseded this operation has already set busy_ and message_, and a newer operation
  // may be using them, so neither is touched here.
  if (disposed_ || ended_ || !ticket.holds()) co_return false;
  if (!sameAccount()) {
    // The account moved on before its controller said so.
    accountChanged();
    co_return false;
  }
  message_ = sentenceFor(failure);
  busy_ = false;
  notify();
  co_return false;
}

Task<bool> Dorod3oSession::run(Dorod3oScenario scenario, bool contribute) {
  // Without consent nothing is sent. The reminder is shown only when idle, so it can't replace the
  // state of a running operation.
  if (!contribute) {
    if (!disposed_ && !ended_ && !busy_) {
      message_ = kChooseContribution;
      notify();
    }
    co_return false;
  }
  Action action = [this, scenario](LifetimeTicket ticket) { return simulateAndReadBack(std::move(ticket), scenario); };
  auto stepping = step(std::move(action));
  co_return co_await std::move(stepping);
}

Task<void> Dorod3oSession::simulateAndReadBack(LifetimeTicket ticket, Dorod3oScenario scenario) {
  auto simulating = client_->simulate(std::move(scenario));
  Dorod3oSimulation simulation = co_await std::move(simulating);
  ensureCurrent(ticket);
  // The report is stored before its save is verified, so a failed read-back does not lose it.
  // Interviews and the brain's answer are cleared because they belong to what was shown before
  // this run.
  experience_ = simulation.experience();
  saveVerified_ = false;
  duplicate_ = simulation.duplicate();
  responseId_ = simulation.responseId();
  recalledMemoryIds_ = simulation.recalledMemoryIds();
  interviews_.clear();
  brainAnswer_.reset();
  // Listeners can show the report now, while busy_ is still true and the save still unverified.
  notify();

  bool readBackFailed = false;
  try {
    auto reading = readBack(ticket);
    co_await std::move(reading);
  } catch (...) {
    readBackFailed = true;
  }
  if (readBackFailed) {
    // A superseded run ends here; otherwise the report stands, its save unconfirmed.
    ensureCurrent(ticket);
    // No exception leaves this point, so step() returns true and this message stays: a run with an
    // unconfirmed save still counts as completed.
    message_ = kSaveUnverified;
  }
}

Task<void> Dorod3oSession::readBack(LifetimeTicket ticket) {
  if (!experience_) throw StateError(kRunFirst);
  // A copy, because accountChanged() can reset experience_ while the request is waiting.
  const Dorod3oExperience current = *experience_;
  auto reading = client_->getExperience(current.scenario().entityId(), current.id());
  Dorod3oExperience saved = co_await std::move(reading);
  ensureCurrent(ticket);
  // On a mismatch or any earlier failure, experience_ and saveVerified_ keep their previous
  // values.
  if (!saved.sameRecord(current)) throw FormatError("Saved record mismatch.");
  // The stored copy replaces the local one, which also picks up its current rating and validation
  // status.
  experience_ = std::move(saved);
  saveVerified_ = true;
}

// Repeats only the read-back. Here a failure does reach step(), which returns false and shows its
// sentence.
Task<bool> Dorod3oSession::verifySave() {
  Action action = [this](LifetimeTicket ticket) { return readBack(std::move(ticket)); };
  auto stepping = step(std::move(action));
  co_return co_await std::move(stepping);
}

Task<bool> Dorod3oSession::rate(std::string signal) {
  Action action = [this, signal](LifetimeTicket ticket) { return sendRating(std::move(ticket), signal); };
  auto stepping = step(std::move(action));
  co_return co_await std::move(stepping);
}

Task<void> Dorod3oSession::sendRating(LifetimeTicket ticket, std::string signal) {
  if (!experience_) throw StateError(kRunFirst);
  auto rating = client_->feedback(*experience_, std::move(signal));
  Dorod3oExperience rated = co_await std::move(rating);
  ensureCurrent(ticket);
  // Replaced only by a reply the client has matched to this run and signal; after a failure the
  // old rating stays visible.
  experience_ = std::move(rated);
}

Task<bool> Dorod3oSession::interview(std::string question) {
  Action action = [this, question](LifetimeTicket ticket) { return askAboutRun(std::move(ticket), question); };
  auto stepping = step(std::move(action));
  co_return co_await std::move(stepping);
}

Task<void> Dorod3oSession::askAboutRun(LifetimeTicket ticket, std::string question) {
  if (!experience_) throw StateError(kRunFirst);
  // Passes a copy, since the question is needed again once the answer arrives.
  auto asking = client_->interview(*experience_, question);
  Dorod3oAnswer answer = co_await std::move(asking);
  ensureCurrent(ticket);
  // Trimmed again so that the list shows the text that was sent; the client trims only its own
  // copy. A failed question adds no entry.
  interviews_.push_back(Dorod3oInterview{.question = platform::diroTrimmedText(question), .answer = std::move(answer)});
}

Task<bool> Dorod3oSession::query(std::string question, Dorod3oScenario scenario) {
  Action action = [this, question, scenario](LifetimeTicket ticket) {
    return askBrain(std::move(ticket), question, scenario);
  };
  auto stepping = step(std::move(action));
  co_return co_await std::move(stepping);
}

// Needs no earlier run, and a new answer replaces the last one, whereas interviews accumulate.
Task<void> Dorod3oSession::askBrain(LifetimeTicket ticket, std::string question, Dorod3oScenario scenario) {
  auto asking = client_->query(std::move(question), std::move(scenario));
  Dorod3oAnswer answer = co_await std::move(asking);
  ensureCurrent(ticket);
  brainAnswer_ = std::move(answer);
}

Task<bool> Dorod3oSession::loadStatus() {
  Action action = [this](LifetimeTicket ticket) { return fetchStatus(std::move(ticket)); };
  auto stepping = step(std::move(action));
  co_return co_await std::move(stepping);
}

Task<void> Dorod3oSession::fetchStatus(LifetimeTicket ticket) {
  auto fetching = client_->status();
  Dorod3oStatus status = co_await std::move(fetching);
  ensureCurrent(ticket);
  // A new run leaves the status in place; an account change clears it.
  status_ = std::move(status);
}

void Dorod3oSession::cancel() {
  if (disposed_ || ended_) return;
  // Advanced before the client is canceled, so the waiting step() finds its ticket stale and does
  // not replace the canceled message with a failure.
  operations_.nextGeneration();
  client_->cancel();
  busy_ = false;
  message_ = kCanceled;
  notify();
}

void Dorod3oSession::accountChanged() {
  // Controllers may also signal changes that keep the same account; those are ignored.
  if (disposed_ || sameAccount()) return;
  operations_.nextGeneration();
  ended_ = true;
  busy_ = false;
  // Closing is final for the client, and ended_ is never set back, so the next account needs a new
  // session. The results below belong to the old account and must not stay visible.
  client_->close();
  experience_.reset();
  interviews_.clear();
  recalledMemoryIds_.clear();
  brainAnswer_.reset();
  status_.reset();
  saveVerified_ = false;
  responseId_.reset();
  message_ = kAccountChanged;
  notify();
}

void Dorod3oSession::dispose() {
  if (disposed_) return;
  // Set first, so notify() stays silent during the teardown. The early return lets the destructor
  // call this again after an explicit dispose().
  disposed_ = true;
  operations_.nextGeneration();
  accountChanges_ = {};
  client_->close();
  platform::ChangeNotifier::dispose();
}

}  // namespace diro::university
