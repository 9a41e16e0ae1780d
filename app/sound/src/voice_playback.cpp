/*
 * Plays one recording at a time through a separate player process and notifies listeners as the
 * state changes. A play starts the tool, watches it briefly for an early end and then leaves an
 * exit callback behind. A stop raises generation_, signals the tool and waits for its end. Both
 * ways lead to completeProcess, which clears process_ once for each adopted tool. Closing refuses
 * new plays, waits for the stop and then disposes.
 */
#include <diro/sound/voice_playback.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <csignal>
#include <exception>

namespace diro::sound {
namespace {

constexpr platform::Milliseconds kStartCheck{150};
constexpr const char* kPlayer = "/usr/bin/paplay";

// The suffix is compared in lower case: "/a/B.WAV" passes, "a/b.wav" does not, as it is not
// absolute. An embedded NUL would cut the path short as a process argument.
bool playablePath(const std::string& path) {
  return path.starts_with('/') && path.size() <= DiroVoicePlayback::kMaxPathLength &&
         platform::diroLowerCased(path).ends_with(".wav") && path.find('\0') == std::string::npos;
}

}  // namespace

std::shared_ptr<DiroVoicePlayback> DiroVoicePlayback::create(Options options) {
  return std::shared_ptr<DiroVoicePlayback>(new DiroVoicePlayback(std::move(options)));
}

DiroVoicePlayback::DiroVoicePlayback(Options options)
    : options_(std::move(options)), clock_(options_.clock ? *options_.clock : platform::systemClock()) {
  // Only the built-in starter receives stopTimeout and the clock; a starter given by the caller is
  // used as it is.
  if (!options_.processStarter) {
    options_.processStarter = diroSoundToolStarter({.signalWait = options_.stopTimeout, .clock = options_.clock});
  }
}

DiroVoicePlayback::~DiroVoicePlayback() = default;

void DiroVoicePlayback::changed() {
  if (!disposed_) notifyListeners();
}

platform::Task<void> DiroVoicePlayback::play(std::string path) { return playOf(shared_from_this(), std::move(path)); }

platform::Task<void> DiroVoicePlayback::playOf(std::shared_ptr<DiroVoicePlayback> self, std::string path) {
  // A play is dropped without a message while another start, stop or tool is under way, so
  // process_ is never overwritten by a second tool.
  if (self->closed_ || self->starting_ || self->stopping() || self->process_) co_return;
  if (!playablePath(path)) {
    self->message_ = "This recording could not be played.";
    self->changed();
    co_return;
  }
  // The listeners told below may call stop() before the tool exists. That raises generation_, so
  // the check after the start finds a number other than mine.
  const std::uint64_t mine = ++self->generation_;
  self->starting_ = true;
  self->message_.reset();
  self->changed();
  try {
    std::shared_ptr<DiroVoicePlaybackProcess> process = self->options_.processStarter(
        kPlayer, {"--client-name=DIRO Voice Recorder", "--stream-name=Voice Recording",
                  "--property=media.role=music", path});
    if (self->closed_ || self->generation_ != mine) {
      // A stop or close came while the tool started: it is ended, not adopted.
      co_await endProcess(self, process);
    } else {
      self->process_ = process;
      self->currentPath_ = path;
      // A tool that ends within 150 ms is settled here, for example one that refuses the file; a
      // longer-lived one gets the exit callback instead.
      const std::optional<int> early = co_await diroSoundToolExitWithin(*process, self->clock_, kStartCheck);
      if (early) {
        self->completeProcess(process, *early);
      } else {
        // Weak both ways: the tool's exit result must not keep the tool or the playback alive.
        std::weak_ptr<DiroVoicePlayback> weak = self;
        std::weak_ptr<DiroVoicePlaybackProcess> watched = process;
        process->exitCode().then([weak, watched](const int& code) {
          auto playback = weak.lock();
          auto ended = watched.lock();
          if (playback && ended) playback->completeProcess(ended, code);
        });
      }
    }
  } catch (const std::exception&) {
    self->message_ = "Audio playback is unavailable. Tap Play to try again.";
  }
  // Reached after a failure too; left set, it would refuse every later play.
  self->starting_ = false;
  self->changed();
}

void DiroVoicePlayback::completeProcess(const std::shared_ptr<DiroVoicePlaybackProcess>& process, int exitCode) {
  // The exit callback and a stop can both report the same end. The first clears process_, and the
  // second leaves here without touching a newer tool.
  if (process_ != process) return;
  process_.reset();
  currentPath_.reset();
  // A stop's own ending of the tool is no failure.
  if (exitCode != 0 && !stopping()) message_ = "This recording could not be played. Tap Play to try again.";
  changed();
}

platform::Task<void> DiroVoicePlayback::stop() {
  // Raised during the call itself, even with no tool yet, so that a start under way notices the
  // stop.
  ++generation_;
  return [](std::shared_ptr<DiroVoicePlayback> self) -> platform::Task<void> {
    if (!self->stopping() && !self->process_) co_return;
    platform::Task<bool> shared = self->pendingStop_.get([self] { return runStop(self); });
    co_await std::move(shared);
    // The stop is over now: listeners see it no longer pending.
    self->changed();
  }(shared_from_this());
}

platform::Task<bool> DiroVoicePlayback::runStop(std::shared_ptr<DiroVoicePlayback> self) {
  self->changed();
  std::shared_ptr<DiroVoicePlaybackProcess> process = self->process_;
  try {
    co_await endProcess(self, process);
    self->completeProcess(process, 0);
  } catch (const std::exception&) {
    // process_ stays set after a failed stop, so the next stop still has a tool to end.
    self->message_ = "Playback may still be active. Tap Stop again.";
  }
  co_return true;
}

platform::Task<void> DiroVoicePlayback::endProcess(std::shared_ptr<DiroVoicePlayback> self,
                                                   std::shared_ptr<DiroVoicePlaybackProcess> process) {
  // The tool gets two waits of stopTimeout, one for each signal: with 2 seconds set, the error
  // comes after about 4.
  process->kill(SIGTERM);
  std::optional<int> ended = co_await diroSoundToolExitWithin(*process, self->clock_, self->options_.stopTimeout);
  if (ended) co_return;
  process->kill(SIGKILL);
  ended = co_await diroSoundToolExitWithin(*process, self->clock_, self->options_.stopTimeout);
  if (ended) co_return;
  throw platform::TimeoutError("The playback tool did not stop.");
}

platform::Task<void> DiroVoicePlayback::close() {
  return [](std::shared_ptr<DiroVoicePlayback> self) -> platform::Task<void> {
    if (self->disposed_) co_return;
    self->closed_ = true;
    co_await self->stop();
    self->dispose();
  }(shared_from_this());
}

void DiroVoicePlayback::dispose() {
  if (disposed_) return;
  closed_ = true;
  // This comes before disposed_ is set and needs a living shared_ptr, because stop() calls
  // shared_from_this(); the spawned task then keeps the playback alive until the tool is dealt
  // with.
  platform::spawn(stop(), "Stopping voice playback");
  disposed_ = true;
  ChangeNotifier::dispose();
}

}  // namespace diro::sound
