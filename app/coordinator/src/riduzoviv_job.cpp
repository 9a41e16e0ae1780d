/*
 * Runs a report in the background on behalf of the page, keeps the device awake meanwhile and
 * stores the result. run starts drive, which executes body and then publishes the outcome to
 * everyone waiting in awaitRun. body loads the store, saves the journal, acquires the keep-alive,
 * runs the client and saves the finished report. The job closes itself when the account changes or
 * the keep-alive is lost, and closing also closes the client. Since closed_ can change during any
 * wait, body tests it again after most of them.
 */
#include <diro/coordinator/riduzoviv_job.h>

#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>
#include <diro/platform/local_time_zone.h>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace diro::coordinator {

using platform::OrderedJson;
using platform::Task;
namespace sentences = riduzoviv_job_sentences;

// Shared by drive, the callbacks and every caller waiting for the same run. lost records that the
// keep-alive ended by itself, which changes how drive reports the failure.
struct RiduzovivJob::Running {
  struct Result {
    std::optional<std::string> text;
    std::exception_ptr error;
  };
  std::string reportId;
  std::string journal;
  RiduzovivProgress onProgress;
  bool lost = false;
  platform::Completer<std::shared_ptr<Result>> done;
};

namespace {

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

std::shared_ptr<RiduzovivJob> RiduzovivJob::create(RiduzovivJobSetup setup) {
  auto job = std::make_shared<RiduzovivJob>(Private(), std::move(setup));
  if (job->setup_.session) {
    // The listener holds only a weak pointer, because the job owns the subscription and a shared
    // one would keep the job alive. This is set up here and not in the constructor, where no
    // shared pointer to the job exists yet.
    std::weak_ptr<RiduzovivJob> weak = job;
    job->sessionSubscription_ = job->setup_.session->listen([weak] {
      auto held = weak.lock();
      if (held && !held->ownerSignedIn()) held->close();
    });
  }
  return job;
}

// Without a keepAlive in the setup the real sleep lock is used.
RiduzovivJob::RiduzovivJob(Private, RiduzovivJobSetup setup) : setup_(std::move(setup)) {
  if (!setup_.keepAlive) {
    setup_.keepAlive = [](std::function<void()> onLost) { return acquireRiduzovivKeepAlive(std::move(onLost)); };
  }
}

RiduzovivJob::~RiduzovivJob() = default;

// Nobody signed in, or no signedInUid callback, counts as not being the owner.
bool RiduzovivJob::ownerSignedIn() const {
  const std::optional<std::string> uid = setup_.signedInUid ? setup_.signedInUid() : std::nullopt;
  return uid && *uid == setup_.store->owner();
}

void RiduzovivJob::requireOpenFor(const char* sentence) const {
  if (closed_ || !ownerSignedIn()) throw StateError(sentence);
}

void RiduzovivJob::notifyUnlessClosed() {
  if (!closed_ && !isDisposed()) notifyListeners();
}

Task<std::string> RiduzovivJob::run(std::string reportId, std::string journal, RiduzovivProgress onProgress) {
  auto self = shared_from_this();
  self->requireOpenFor(sentences::kSignIn);
  // The same report id with the same journal joins the run in progress, and anything else is
  // refused. A joining caller gets the latest progress line once, while later lines go to the
  // first caller's callback.
  if (self->running_) {
    if (self->running_->reportId != reportId || self->running_->journal != journal) {
      throw StateError(sentences::kStillRunning);
    }
    if (onProgress) onProgress(self->progress_);
    auto joining = self->awaitRun(self->running_);
    co_return co_await std::move(joining);
  }
  auto running = std::make_shared<Running>();
  running->reportId = std::move(reportId);
  running->journal = std::move(journal);
  running->onProgress = std::move(onProgress);
  self->failure_.reset();
  // Set before drive is spawned and listeners are told, so a second call made from either finds
  // this run and does not start its own.
  self->running_ = running;
  self->notifyUnlessClosed();
  platform::spawn(self->drive(running), "Riduzoviv report");
  auto waiting = self->awaitRun(running);
  co_return co_await std::move(waiting);
}

// The outcome is shared through one completer, so each waiting caller gets the same text or the
// same exception. drive fills in one of the two before completing it.
Task<std::string> RiduzovivJob::awaitRun(std::shared_ptr<Running> running) {
  std::shared_ptr<Running::Result> result = co_await running->done;
  if (result->error) std::rethrow_exception(result->error);
  co_return *result->text;
}

Task<void> RiduzovivJob::drive(std::shared_ptr<Running> running) {
  auto self = shared_from_this();
  auto result = std::make_shared<Running::Result>();
  try {
    auto working = self->body(running);
    result->text = co_await std::move(working);
  } catch (const StateError& error) {
    result->error = std::current_exception();
    // A StateError carries a sentence meant for the user, while any other failure becomes the
    // general paused message. After a lost keep-alive, keepAliveLost has already set the reason,
    // and the error that follows from closing must not replace it.
    if (!running->lost) self->failure_ = error.what();
  } catch (...) {
    result->error = std::current_exception();
    if (!running->lost) self->failure_ = sentences::kPaused;
  }
  if (self->release_) {
    // Taken out of the member before the wait, so a close() during that wait finds nothing left to
    // release. A failing release is ignored and does not alter the report's outcome.
    RiduzovivKeepAliveRelease release = std::move(self->release_);
    self->release_ = nullptr;
    try {
      auto releasing = release();
      co_await std::move(releasing);
    } catch (...) {
    }
  }
  // Cleared before listeners are notified, so they see the job as idle and may start another run.
  self->running_ = nullptr;
  if (running->lost && !self->isDisposed()) {
    // Closed by the lost lock, not by the user or an account change: the page still open on
    // this account has to learn that the run is over and why.
    self->notifyListeners();
  } else {
    self->notifyUnlessClosed();
  }
  // Completed last, so waiting callers continue only after the keep-alive is released and the
  // state is up to date.
  running->done.tryComplete(result);
}

Task<std::string> RiduzovivJob::body(std::shared_ptr<Running> running) {
  auto self = shared_from_this();
  RiduzovivStore& store = *self->setup_.store;
  auto loading = store.load();
  co_await std::move(loading);
  if (self->closed_) throw StateError(sentences::kSessionEnded);

  // The report id is stored with the journal before the long work begins. The save at the end
  // passes nullopt in its place.
  auto saving = store.save(running->journal, store.reports(), running->reportId);
  co_await std::move(saving);

  std::weak_ptr<RiduzovivJob> weak = self;
  std::weak_ptr<Running> weakRunning = running;
  auto acquiring = self->setup_.keepAlive([weak, weakRunning] {
    auto held = weak.lock();
    if (!held) return;
    // Must be set before keepAliveLost closes the job, because drive reads it to decide which
    // message stays.
    if (auto current = weakRunning.lock()) current->lost = true;
    held->keepAliveLost();
  });
  try {
    // If the job was closed during this wait, the release is still stored here and the check below
    // throws. drive then lets the lock go.
    self->release_ = co_await std::move(acquiring);
  } catch (const StateError& error) {
    // Only a refused lock speaks to the user; a holder that could not start is a pause.
    if (std::string(error.what()) != kRiduzovivLeaseNotGranted) throw std::runtime_error(error.what());
    throw;
  }
  if (self->closed_) throw StateError(sentences::kSessionEnded);

  auto reporting = self->setup_.client->run(running->reportId, running->journal, [weak, weakRunning](const std::string& line) {
    auto held = weak.lock();
    if (!held) return;
    // The line is remembered even after closing, but neither the listeners nor the caller hear of
    // it then.
    held->progress_ = line;
    if (held->closed_) return;
    held->notifyUnlessClosed();
    auto current = weakRunning.lock();
    if (current && current->onProgress) current->onProgress(line);
  });
  std::string text = co_await std::move(reporting);
  // The account may have changed while the report was being written, and the text must not be
  // stored under the wrong session.
  if (self->closed_ || !self->ownerSignedIn()) throw StateError(sentences::kSessionEnded);

  const RiduzovivClient& client = *self->setup_.client;
  platform::Clock& clock = self->setup_.clock ? *self->setup_.clock : platform::systemClock();
  OrderedJson record = OrderedJson::object();
  record["id"] = running->reportId;
  record["text"] = text;
  record["createdAt"] = platform::DiroLocalTimeZone().format(
      std::chrono::time_point_cast<std::chrono::microseconds>(clock.now()));
  record["topics"] = joinedLines(client.topics());
  record["completion"] = client.completion();
  record["recommendations"] = OrderedJson(client.recommendations()).dump();
  record["usage"] = client.usage().dump();
  // The new record goes first and an older one with the same id is left out, so repeating report
  // "r1" replaces it instead of listing it twice.
  std::vector<OrderedJson> reports{record};
  for (const OrderedJson& report : store.reports()) {
    if (!report.contains("id") || report.at("id") != running->reportId) reports.push_back(report);
  }
  auto storing = store.save(running->journal, std::move(reports), std::nullopt);
  co_await std::move(storing);
  if (self->closed_ || !self->ownerSignedIn()) throw StateError(sentences::kSessionEnded);
  co_return text;
}

void RiduzovivJob::keepAliveLost() {
  failure_ = sentences::kInterrupted;
  close();
}

// Runs its steps once, however often it is called. closed_ is set first, so a call that comes back
// in through onClose or the client returns at once.
void RiduzovivJob::close() {
  if (closed_) return;
  closed_ = true;
  sessionSubscription_.cancel();
  if (setup_.onClose) setup_.onClose();
  if (setup_.client) setup_.client->close();
  // The release runs as a task of its own because close() cannot wait for it.
  if (release_) {
    RiduzovivKeepAliveRelease release = std::move(release_);
    release_ = nullptr;
    platform::spawn(release(), "Riduzoviv sleep lock release");
  }
}

void RiduzovivJob::dispose() {
  close();
  ChangeNotifier::dispose();
}

}  // namespace diro::coordinator
