/*
 * Runs API jobs in two lanes, each with its own HTTP client and its own limit on jobs running at
 * once. admit() checks a job, arms its deadline timer and then starts or queues it. A job ends
 * through its own body, its deadline, a cancel or the closing of the engine; while the engine
 * lives, these paths meet in finish(), which records the timing, signals completion and starts
 * queued work. Timers and running bodies hold the shared state weakly, so they do not keep a
 * dropped engine alive.
 */
#include <diro/accounts/diro_api_engine.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <array>
#include <list>

namespace diro::accounts {

using platform::Milliseconds;

namespace detail {

struct ApiLane {
  std::string name;
  int limit = 1;
  std::deque<std::shared_ptr<ApiJob>> waiting;
  std::list<std::shared_ptr<ApiJob>> running;  // in start order
  std::shared_ptr<platform::HttpClient> client;
};

struct ApiJob {
  std::string label;
  // Points into ApiEngineState::lanes, so it is valid only while that state lives.
  ApiLane* lane = nullptr;
  Milliseconds deadline{0};
  std::function<platform::Task<void>(DiroApiSession&)> run;
  std::chrono::steady_clock::time_point created;
  // Empty until the job starts; finish() then counts the whole life of the job as queue time.
  std::optional<Milliseconds> queueTime;
  platform::TimerHandle deadlineTimer;
  std::shared_ptr<DiroApiSession> session;
  bool completed = false;
  std::exception_ptr error;
  // Completed without an error even when the job failed; the failure stays in error, and
  // rethrowFailure() raises it.
  platform::Completer<void> done;
};

struct ApiEngineState : std::enable_shared_from_this<ApiEngineState> {
  platform::Clock* clock = nullptr;
  int queueLimit = 0;
  bool closed = false;
  // A fixed array keeps the lane addresses stable for the pointers that jobs hold.
  std::array<ApiLane, 2> lanes;
  std::deque<DiroApiSample> history;

  ApiLane* findLane(const std::string& name) {
    for (ApiLane& lane : lanes) {
      if (lane.name == name) return &lane;
    }
    return nullptr;
  }

  Milliseconds elapsed(const ApiJob& job) const {
    return std::chrono::duration_cast<Milliseconds>(clock->steadyNow() - job.created);
  }

  void start(const std::shared_ptr<ApiJob>& job) {
    if (job->completed) return;
    // Counted as running before the body is spawned, so the lane limit already includes this job.
    job->lane->running.push_back(job);
    job->queueTime = elapsed(*job);
    job->session = std::make_shared<DiroApiSession>(job->lane->client, *clock, job->deadline);
    platform::spawn(drive(weak_from_this(), job), "API job " + job->label);
  }

  // Runs the body; its outcome finishes the job unless something else finished it first.
  static platform::Task<void> drive(std::weak_ptr<ApiEngineState> engine,
                                    std::shared_ptr<ApiJob> job) {
    // The frame holds the job, and with it the run function and the session, until the body has
    // ended.
    std::exception_ptr error;
    try {
      platform::Task<void> running = job->run(*job->session);
      co_await std::move(running);
    } catch (...) {
      error = std::current_exception();
    }
    if (auto alive = engine.lock()) {
      alive->finish(job, error);
    } else if (!job->completed) {
      // With the engine gone the lane pointer is dead, so this branch settles the job without
      // touching a lane or the history.
      job->session->end();
      job->completed = true;
      job->error = error;
      job->done.tryComplete();
    }
  }

  void finish(const std::shared_ptr<ApiJob>& job, std::exception_ptr error) {
    // The first outcome wins. After a deadline, for example, ending the session makes the body
    // fail too, and that second call stops here.
    if (job->completed) return;
    job->completed = true;
    job->deadlineTimer.cancel();
    ApiLane& lane = *job->lane;
    std::erase(lane.waiting, job);
    lane.running.remove(job);
    if (job->session) job->session->end();
    DiroApiSample sample;
    sample.total = elapsed(*job);
    // A job that never started has equal queue and total times: one that hits a 500 ms deadline
    // while waiting records 500 for both and no phases.
    sample.queue = job->queueTime.value_or(sample.total);
    if (job->session) sample.phases = job->session->phaseTotals();
    if (history.size() >= kApiTimingHistory) history.pop_front();
    history.push_back(std::move(sample));
    // Stored before completion is signalled, so that a woken waiter finds the failure.
    job->error = error;
    job->done.tryComplete();
    if (closed) return;
    // start() adds to running, which moves this loop towards the limit; taking from the front
    // keeps the order of admission.
    while (static_cast<int>(lane.running.size()) < lane.limit && !lane.waiting.empty()) {
      std::shared_ptr<ApiJob> next = lane.waiting.front();
      lane.waiting.pop_front();
      start(next);
    }
  }

  void cancel(ApiLane& lane, const std::optional<std::string>& label) {
    // Copied out first because finish() changes both containers. The matching waiting jobs also
    // leave the queue before any slot is freed, otherwise finish() would start jobs that are about
    // to be cancelled. Jobs with another label stay queued and may start in the freed slots.
    std::vector<std::shared_ptr<ApiJob>> collected;
    auto matches = [&label](const std::shared_ptr<ApiJob>& job) {
      return !label || job->label == *label;
    };
    std::copy_if(lane.waiting.begin(), lane.waiting.end(), std::back_inserter(collected), matches);
    std::copy_if(lane.running.begin(), lane.running.end(), std::back_inserter(collected), matches);
    std::erase_if(lane.waiting, matches);
    for (const auto& job : collected) {
      finish(job, std::make_exception_ptr(StateError("API request cancelled.")));
    }
  }
};

}  // namespace detail

DiroApiEngine::DiroApiEngine(Setup setup) {
  // A queue limit of 0 is allowed: a job is then refused whenever its lane is full.
  if (setup.foregroundLimit < 1 || setup.queueLimit < 0) {
    throw ArgumentError("API engine bounds must be positive.");
  }
  state_ = std::make_shared<detail::ApiEngineState>();
  state_->clock = setup.dependencies.clock ? setup.dependencies.clock : &platform::systemClock();
  state_->queueLimit = setup.queueLimit;
  HttpClientFactory factory = setup.dependencies.httpClientFactory;
  if (!factory) {
    factory = [](const platform::HttpClientOptions& options) {
      return std::make_shared<platform::HttpClient>(options);
    };
  }
  const std::array<std::pair<const char*, int>, 2> lanes{
      {{kApiForegroundLane, setup.foregroundLimit}, {kApiImagesLane, 2}}};
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    detail::ApiLane& lane = state_->lanes[i];
    lane.name = lanes[i].first;
    lane.limit = lanes[i].second;
    platform::HttpClientOptions options;
    options.connectTimeout = std::chrono::seconds(20);
    options.idleTimeout = std::chrono::seconds(30);
    // Matches the lane's limit, so that its running jobs can each have a connection to the same
    // host.
    options.maxConnectionsPerHost = lane.limit;
    lane.client = factory(options);
  }
}

DiroApiEngine::DiroApiEngine() : DiroApiEngine(Setup{}) {}

DiroApiEngine::~DiroApiEngine() { close(); }

std::shared_ptr<detail::ApiJob> DiroApiEngine::admit(
    const std::string& laneName, const std::string& label, Milliseconds deadline,
    std::function<platform::Task<void>(DiroApiSession&)> run) {
  detail::ApiEngineState& state = *state_;
  if (state.closed) throw StateError("API engine is closed.");
  detail::ApiLane* lane = state.findLane(laneName);
  if (!lane || !isDiroApiLabel(label) || deadline <= Milliseconds(0)) {
    throw ArgumentError("Invalid API lane, label or deadline.");
  }
  const bool busy = static_cast<int>(lane->running.size()) >= lane->limit;
  if (busy && static_cast<int>(lane->waiting.size()) >= state.queueLimit) {
    throw StateError("API queue is full.");
  }
  auto job = std::make_shared<detail::ApiJob>();
  job->label = label;
  job->lane = lane;
  job->deadline = deadline;
  job->run = std::move(run);
  job->created = state.clock->steadyNow();
  // The job owns the timer handle, so a strong pointer in the callback would let the job keep
  // itself alive.
  std::weak_ptr<detail::ApiEngineState> engine = state_;
  std::weak_ptr<detail::ApiJob> weakJob = job;
  // The deadline runs from admission, so waiting uses it up: of 5000 ms, a job queued for 3000 ms
  // has 2000 ms left to run.
  job->deadlineTimer = state.clock->startTimer(deadline, [engine, weakJob, deadline] {
    auto alive = engine.lock();
    auto timedOut = weakJob.lock();
    if (alive && timedOut) {
      alive->finish(timedOut, std::make_exception_ptr(DiroApiDeadlineExceeded(deadline)));
    }
  });
  if (busy) {
    lane->waiting.push_back(job);
  } else {
    state.start(job);
  }
  return job;
}

platform::Completer<void> DiroApiEngine::completion(const std::shared_ptr<detail::ApiJob>& job) {
  return job->done;
}

void DiroApiEngine::rethrowFailure(const std::shared_ptr<detail::ApiJob>& job) {
  if (job->error) std::rethrow_exception(job->error);
}

void DiroApiEngine::cancelLane(const std::string& lane) {
  detail::ApiLane* found = state_->findLane(lane);
  if (!found) throw ArgumentError("lane: \"" + lane + "\" is not a lane of this engine.");
  state_->cancel(*found, std::nullopt);
}

void DiroApiEngine::cancelRoute(const std::string& label) {
  // Reaches the foreground lane only; a job with the same label in the images lane goes on. The
  // constructor names both lanes, so the lookup succeeds.
  state_->cancel(*state_->findLane(kApiForegroundLane), label);
}

void DiroApiEngine::close() {
  if (state_->closed) return;
  // Set before cancelling, so that finish() starts nothing new and admit() refuses further jobs.
  state_->closed = true;
  for (detail::ApiLane& lane : state_->lanes) {
    state_->cancel(lane, std::nullopt);
    lane.client->abortAll();
  }
}

bool DiroApiEngine::isClosed() const { return state_->closed; }

// A reference to the live history, oldest first, which changes as further jobs finish.
const std::deque<DiroApiSample>& DiroApiEngine::timingHistory() const { return state_->history; }

}  // namespace diro::accounts
