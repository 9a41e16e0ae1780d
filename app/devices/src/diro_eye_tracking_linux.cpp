/*
 * Runs the eye-tracking worker as a child process and passes its output to the controller: samples
 * from standard output, status texts from standard error. Starting and stopping are queued in
 * steps_, so they take turns. Callbacks check a lifetime ticket before touching the object and a
 * generation number before trusting the worker they came from. Taps are handed to a separate,
 * short-lived run of the same script through learning_.
 */
#include <diro/devices/diro_eye_tracking_linux.h>

#include <diro/platform/process.h>

#include <glib.h>

#include <csignal>
#include <cstdlib>
#include <utility>

namespace diro::devices {
namespace {

using platform::Task;

constexpr std::size_t kMaxSampleLine = 4096;
constexpr std::size_t kMaxStatusLine = 255;
constexpr platform::Milliseconds kStopGrace{10000};
constexpr platform::Milliseconds kLearnLimit{3000};
constexpr std::chrono::milliseconds kFeatureFreshness{251};

bool isFile(const std::string& path) {
  // The error_code overload does not throw; a path that cannot be examined counts as absent.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

Task<void> nothing() { co_return; }

std::int64_t epochMilliseconds(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

DiroEyeTrackingLinux::DiroEyeTrackingLinux(DiroEyeTrackingController& controller, DiroEyeTrackingLinuxOptions options)
    : controller_(controller),
      home_(options.home ? *options.home : [] {
        const char* home = std::getenv("HOME");
        return std::string(home ? home : "");
      }()),
      clock_(options.clock ? *options.clock : controller.clock()) {}

DiroEyeTrackingLinux::~DiroEyeTrackingLinux() {
  // Tickets must lapse first, so that callbacks caused by the kill no longer reach this object.
  lifetime_.end();
  // Also a worker whose stop is still waiting for it: it must not outlive its page.
  if (process_) process_->kill();
  DiroCameraCoordination::clearBackgroundRelease(registration_);
}

std::string DiroEyeTrackingLinux::scriptPath() const { return home_ + "/.local/share/diro/eye-tracking-worker.py"; }

std::string DiroEyeTrackingLinux::interpreterPath() const {
  return home_ + "/.local/share/diro/eye-tracking-venv/bin/python";
}

std::optional<pid_t> DiroEyeTrackingLinux::workerPid() const {
  if (!process_) return std::nullopt;
  return process_->pid();
}

void DiroEyeTrackingLinux::registerRelease() {
  // The slot can outlive this object, so the ticket is checked before the object is used. Awaiting
  // stop makes a foreground capture wait until the worker has ended.
  registration_ = DiroCameraCoordination::registerBackgroundRelease([this, ticket = lifetime_.ticket()]() -> Task<void> {
    if (ticket.holds()) co_await stop();
  });
}

Task<void> DiroEyeTrackingLinux::start() {
  // Done before the step is queued, so a foreground capture can already ask for a stop while the
  // start waits its turn.
  if (!disposed_) registerRelease();
  // A step whose turn comes after the object went does nothing.
  Task<void> queued = steps_.run([this, ticket = lifetime_.ticket()] { return ticket.holds() ? startStep() : nothing(); });
  co_await std::move(queued);
}

Task<void> DiroEyeTrackingLinux::startStep() {
  // Conditions are read when the step runs, not when start was called: a second start finds
  // process_ set and launches nothing, and one overtaken by dispose gives up.
  if (disposed_ || process_ || !controller_.enabled()) co_return;
  const std::string script = scriptPath();
  const std::string interpreter = interpreterPath();
  if (!isFile(script) || !isFile(interpreter)) {
    controller_.setStatus("Eye tracking service is not installed");
    co_return;
  }
  if (!controller_.enabled() || disposed_) co_return;
  // Raised before the launch, so late lines or an exit report from an earlier worker no longer
  // match.
  const std::uint64_t generation = ++generation_;
  platform::ChildProcessOptions options;
  options.inheritEnvironment = true;
  // A sample line is at most 4,096 characters; one byte more marks a longer one.
  options.maxLineBytes = kMaxSampleLine + 1;
  options.stopGracePeriod = kStopGrace;
  options.clock = &clock_;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  options.onOutputLine = [this, ticket, generation](std::string line) {
    if (ticket.holds()) onSampleLine(generation, line);
  };
  options.onErrorLine = [this, ticket, generation](std::string line) {
    if (ticket.holds()) onErrorLine(generation, line);
  };
  try {
    process_ = platform::ChildProcess::start(interpreter, {script}, std::move(options));
  } catch (const std::exception&) {
    controller_.setStatus("Eye tracking service could not start");
    controller_.suspend();
    co_return;
  }
  // Someone else may have taken the slot while this step waited in the queue; registering again
  // makes this object the holder now that a worker is running.
  registerRelease();
  controller_.setStatus("Starting experimental eye tracking");
  // The values are passed as parameters, not captured, because a coroutine keeps its parameters in
  // its own frame, while this temporary lambda is gone when the wait resumes.
  platform::spawn(
      [](Task<platform::ChildExit> exited, platform::LifetimeTicket ticket, DiroEyeTrackingLinux* self,
         std::uint64_t generation) -> Task<void> {
        co_await std::move(exited);
        if (ticket.holds()) self->onExit(generation);
      }(process_->exited(), ticket, this, generation),
      "Watching the eye-tracking worker");
}

void DiroEyeTrackingLinux::onSampleLine(std::uint64_t generation, const std::string& line) {
  if (generation != generation_ || !process_) return;
  // Checked before parsing. Bytes that are not UTF-8 drop the current target and dwell, whereas
  // malformed or incomplete JSON below is merely ignored.
  if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) {
    controller_.suspend();
    return;
  }
  if (line.size() > kMaxSampleLine) return;
  const platform::Json sample = platform::parseJsonOrDiscarded(line);
  if (!sample.is_object()) return;
  const auto x = sample.find("x");
  const auto y = sample.find("y");
  const auto confidence = sample.find("confidence");
  const auto capturedAt = sample.find("captured_at");
  if (x == sample.end() || y == sample.end() || confidence == sample.end() || capturedAt == sample.end()) return;
  // The capture time must be a JSON integer, in milliseconds since the epoch; 1000.0 would be
  // refused.
  if (!x->is_number() || !y->is_number() || !confidence->is_number() || !capturedAt->is_number_integer()) return;
  const auto eye = sample.find("eye");
  const auto head = sample.find("head");
  // Kept for learnFromTap, whether or not the controller accepts the sample. A sample lacking
  // either array leaves the earlier features in place.
  if (eye != sample.end() && head != sample.end() && eye->is_array() && head->is_array()) features_ = sample;
  controller_.ingest(DiroEyeSample{
      .point = {x->get<double>(), y->get<double>()},
      .confidence = confidence->get<double>(),
      .capturedAt = std::chrono::system_clock::time_point(std::chrono::milliseconds(capturedAt->get<std::int64_t>())),
  });
}

void DiroEyeTrackingLinux::onErrorLine(std::uint64_t generation, const std::string& line) {
  if (generation != generation_ || !process_) return;
  if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) return;
  // The limit counts characters, not bytes: 255 two-byte characters, 510 bytes in all, still fit.
  // A longer line is dropped, not shortened.
  if (g_utf8_strlen(line.data(), static_cast<gssize>(line.size())) <= static_cast<glong>(kMaxStatusLine)) {
    controller_.setStatus(line);
  }
}

void DiroEyeTrackingLinux::onExit(std::uint64_t generation) {
  // If stopStep has already forgotten the process, the end was asked for, and the status it left
  // stays as it is.
  if (generation != generation_ || !process_) return;
  process_.reset();
  controller_.suspend();
  controller_.setStatus(controller_.enabled() ? "Eye tracking stopped; reopen Rorade Zizer to retry" : "Off");
}

Task<void> DiroEyeTrackingLinux::stop() {
  Task<void> queued = steps_.run([this, ticket = lifetime_.ticket()] { return ticket.holds() ? stopStep() : nothing(); });
  co_await std::move(queued);
}

Task<void> DiroEyeTrackingLinux::stopStep() {
  // A copy: the worker's end, reported meanwhile, forgets the current one.
  std::shared_ptr<platform::ChildProcess> process = process_;
  if (process) {
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    const platform::ChildExit exit = co_await process->stop();
    // The object may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!ticket.holds()) co_return;
    // An end by SIGKILL is taken to mean that the worker did not finish within the grace period.
    if (!exit.exited && exit.signal == SIGKILL) controller_.setStatus("Camera cleanup timed out");
    if (process_ == process) process_.reset();
  }
  // Otherwise a tap right after the stop could still be paired with the old worker's features.
  features_.reset();
  controller_.suspend();
}

Task<void> DiroEyeTrackingLinux::learnFromTap(std::string subject, DiroEyePoint point) {
  const std::int64_t now = epochMilliseconds(controller_.clock().now());
  if (!controller_.enabled() || !features_) co_return;
  const platform::Json& features = *features_;
  const std::int64_t capturedAt = features["captured_at"].get<std::int64_t>();
  // Features 250 ms old are still used, those 251 ms old are not: an older gaze may not belong to
  // this tap.
  if (now - capturedAt >= kFeatureFreshness.count()) co_return;
  // Pairs what the worker saw with the point that was tapped. It is turned into text when queued,
  // so samples arriving meanwhile cannot change a waiting record.
  platform::Json record = {
      {"eye", features["eye"]},
      {"head", features["head"]},
      {"captured_at", capturedAt},
      {"target", platform::Json::array({point.x, point.y})},
      {"subject", subject},
  };
  // Queued outside the co_await: a lambda with captures inside one is destroyed twice by GCC 12.
  Task<void> queued = learning_.run([this, ticket = lifetime_.ticket(), text = record.dump()] {
    return ticket.holds() ? learnStep(text) : nothing();
  });
  co_await std::move(queued);
}

Task<void> DiroEyeTrackingLinux::learnStep(std::string record) {
  try {
    platform::ProcessOptions options;
    // The record travels over standard input, so it does not appear among the process arguments.
    options.stdinText = record;
    options.timeout = kLearnLimit;
    options.clock = &clock_;
    options.outputLimit = 0;
    std::vector<std::string> arguments = {scriptPath(), "--learn"};
    co_await platform::runProcess(interpreterPath(), std::move(arguments), std::move(options));
  } catch (const std::exception&) {
    // A calibration record that could not be handed over is simply not learnt.
  }
}

Task<void> DiroEyeTrackingLinux::dispose() {
  // Set before stop is queued, so a start still waiting ahead of it does not launch a worker.
  disposed_ = true;
  co_await stop();
  // Released after the stop, so a foreground capture arriving meanwhile still finds an operation
  // to wait for.
  DiroCameraCoordination::clearBackgroundRelease(registration_);
  registration_ = 0;
}

}  // namespace diro::devices
