/*
 * Starts, connects and releases the home's sound: the speaker-contour filter, the OS sound runtime
 * and the sound glow. start() launches one coroutine for each, and the glow waits for the filter's
 * start to end. Completers tell waiting callers when each start is over, whether or not it
 * produced anything. dispose() sets disposed_, which the starts check after their waits, and then
 * releases the runtime before the filter. Coroutines hold the stack strongly while they run, and
 * callbacks given to the services hold it weakly.
 */
#include <diro/shell/home_sound_stack.h>

#include <diro/platform/errors.h>
#include <diro/sound/sound_glow_monitor.h>
#include <diro/sound/sound_owner.h>

#include <unistd.h>

namespace diro::shell {

namespace fs = std::filesystem;
using platform::Task;

namespace {

// The steps handed to the services take what they use as parameters: a coroutine's lambda
// captures would go with the lambda while the coroutine still waits.
Task<bool> callBusyOf(std::weak_ptr<DiroHomeSoundStack> weak, std::function<bool()> busy) {
  // A stack that is gone counts as not busy, and its callback is then not called.
  co_return !weak.expired() && busy();
}

Task<void> soundReadyOf(std::weak_ptr<DiroHomeSoundStack> weak) {
  // With the stack gone there is nothing to wait for, so the task ends at once.
  if (auto stack = weak.lock()) co_await stack->soundReady();
}

Task<bool> loadGlow(sound::DiroSoundGlowPreferences* preferences) {
  // Null when there is no HOME: the glow then loads as off, and saving it does nothing.
  if (!preferences) co_return false;
  co_return co_await preferences->load();
}

Task<void> saveGlow(sound::DiroSoundGlowPreferences* preferences, bool enabled) {
  if (preferences) co_await preferences->save(enabled);
}

}  // namespace

Task<void> DiroHomeSoundStack::persistOf(std::weak_ptr<DiroHomeSoundStack> weak, int frequency, int contour) {
  auto stack = weak.lock();
  // Throws so that a setting which could not be stored is not taken for a saved one.
  if (!stack) throw StateError(kFiltersUnavailable);
  co_await stack->persist(frequency, contour);
}

std::shared_ptr<DiroHomeSoundStack> DiroHomeSoundStack::create(Setup setup) {
  // The stack must be owned by a shared pointer, because start() and the callbacks rely on
  // shared_from_this() and weak_from_this().
  return std::shared_ptr<DiroHomeSoundStack>(new DiroHomeSoundStack(std::move(setup)));
}

DiroHomeSoundStack::DiroHomeSoundStack(Setup setup) : setup_(std::move(setup)) {
  // An empty HOME counts as none, which keeps the settings paths below from becoming relative to
  // the working directory.
  if (setup_.home && setup_.home->empty()) setup_.home.reset();
  if (!setup_.homeShown) setup_.homeShown = [] { return true; };
  if (!setup_.callBusy) setup_.callBusy = [] { return false; };
}

DiroHomeSoundStack::~DiroHomeSoundStack() = default;

// Takes the completer by value, so the waiting coroutine has its own copy.
Task<void> DiroHomeSoundStack::wait(platform::Completer<void> done) { co_await done; }

void DiroHomeSoundStack::start() {
  // A second start, or one after dispose(), does nothing.
  if (started_ || disposed_) return;
  started_ = true;
  auto self = shared_from_this();
  platform::spawn(initializeSound(self), "Speaker-contour filter start");
  // Must exist before the next coroutine is spawned, as that one calls start() on it unless a
  // runtime was given. In the same way createSoundGlow() comes before the glow's coroutine.
  osSoundBootstrap_ = std::make_unique<sound::DiroOsSoundRuntimeBootstrap>(
      setup_.bootstrap.value_or(sound::DiroOsSoundRuntimeBootstrap::Setup{}));
  platform::spawn(initializeOsSoundRuntime(self), "OS sound runtime start");
  createSoundGlow();
  platform::spawn(initializeSoundGlow(self), "Sound glow start");
}

// Any failure after HOME was found leaves the shell without the filter (and so without OS
// sounds); the readiness completes whatever happened.
Task<void> DiroHomeSoundStack::initializeSound(std::shared_ptr<DiroHomeSoundStack> self) {
  // Every local lives at the function's scope: none of a nested block spans a wait.
  std::shared_ptr<sound::DiroSoundService> service;
  sound::DiroSoundSetting stored;
  fs::path plugin;
  std::error_code missing;
  if (self->disposed_ || !self->setup_.home) {
    // Completed on this early way out too, otherwise the glow would wait for the filter forever.
    self->soundReady_.tryComplete();
    co_return;
  }
  try {
    self->soundPreferences_ = std::make_unique<sound::DiroSoundPreferences>(
        fs::path(*self->setup_.home) / ".local/share/diro/sound.json");
    try {
      stored = co_await self->soundPreferences_->load();
    } catch (const FormatError&) {
      // A damaged file: go on without a filter and replace it at the first setting saved, so
      // the filter and the OS sounds are not lost for good.
      self->recoverOnSave_ = true;
    }
    if (self->setup_.libraryDirectory) plugin = *self->setup_.libraryDirectory / kPluginName;
    // The error_code overload makes a failed lookup count as a missing plugin instead of throwing.
    // disposed_ is checked again because loading the settings was a wait.
    if (plugin.empty() || !fs::exists(plugin, missing) || self->disposed_) {
      self->soundReady_.tryComplete();
      co_return;
    }
    service = self->makeService(plugin);
    // Published before it is ready, so dispose() can find it during the waits below.
    // soundServiceReady_ turns true only after the stored setting has been applied.
    self->soundService_ = service;
    co_await service->reconcile();
    co_await service->apply(stored.frequency, stored.contour);
    self->soundServiceReady_ = true;
    // The stack may have been stopped while the service was being set up; then it is disposed of
    // and never starts watching.
    if (self->stopped()) {
      self->soundServiceReady_ = false;
      co_await service->dispose();
    } else {
      service->watch();
    }
  } catch (const std::exception& error) {
    g_warning("The speaker-contour filter did not start: %s", error.what());
    self->soundServiceReady_ = false;
    // Clearing the member marks the service as failed: the check below then sees two different
    // pointers and releases it.
    if (self->soundService_ == service) self->soundService_.reset();
  }
  // A service that failed is released here (a dispose after a failure cannot fail the start).
  if (service && service != self->soundService_) {
    try {
      co_await service->dispose();
    } catch (const std::exception&) {
    }
  }
  self->soundReady_.tryComplete();
}

// Built outside the coroutines, whose block-scoped locals must not span a wait.
std::shared_ptr<sound::DiroSoundService> DiroHomeSoundStack::makeService(const fs::path& plugin) {
  // A process id of 0 means none was given, and the program's own id is used.
  auto owner = std::make_shared<sound::DiroSoundOwner>(
      setup_.soundService.processId ? setup_.soundService.processId : static_cast<int>(getpid()));
  // The stack owns the service, so a strong pointer in its callbacks would form a cycle and
  // neither would be freed.
  std::weak_ptr<DiroHomeSoundStack> weak = weak_from_this();
  return sound::DiroSoundService::create(sound::DiroSoundServiceSetup{
      .callBusy = [weak, busy = setup_.callBusy] { return callBusyOf(weak, busy); },
      .pluginPath = plugin,
      .ownerIdentity = [owner](const sound::DiroSoundEntry& input) { return owner->identity(input); },
      .persist = [weak](int frequency, int contour) { return persistOf(weak, frequency, contour); },
      .dependencies = setup_.soundService});
}

// The callbacks look at the stack when they are called, not now, so they follow the filter as it
// becomes ready, fails or is disposed of. Once the stack is gone the yes-or-no ones answer false.
Task<sound::DiroOsSoundRuntimeStartResult> DiroHomeSoundStack::startBootstrap() {
  std::weak_ptr<DiroHomeSoundStack> weak = weak_from_this();
  return osSoundBootstrap_->start(
      [weak] {
        auto stack = weak.lock();
        return stack && stack->setup_.callBusy();
      },
      [weak] { return soundReadyOf(weak); },
      [](std::string path, double gain) { return sound::DiroSoundService::playOsSound(std::move(path), gain); },
      [weak] {
        auto stack = weak.lock();
        return stack && !stack->disposed_ && stack->soundServiceReady_ && stack->soundService_;
      },
      [weak] {
        auto stack = weak.lock();
        return stack && stack->soundService_ && stack->soundService_->activeFilterSink().has_value();
      });
}

Task<void> DiroHomeSoundStack::persist(int frequency, int contour) {
  if (recoverOnSave_) {
    co_await soundPreferences_->recoverAndSave(frequency, contour);
    // Cleared only after the recovery has succeeded; if it throws, the next save tries it again.
    // lastSoundFilter_ likewise changes only after a completed save.
    recoverOnSave_ = false;
  } else {
    co_await soundPreferences_->save(frequency, contour);
  }
  lastSoundFilter_ = {frequency, contour};
}

Task<void> DiroHomeSoundStack::initializeOsSoundRuntime(std::shared_ptr<DiroHomeSoundStack> self) {
  sound::DiroOsSoundRuntimeStartResult result;
  if (self->setup_.givenRuntime) {
    // A given runtime belongs to whoever supplied it, so neither this function nor
    // disposeSoundStack() disposes of it.
    result.runtime = self->setup_.givenRuntime;
  } else {
    result = co_await self->startBootstrap();
  }
  // A runtime that arrives after the stop is not published. It is released here, because the
  // stack's own release may already have passed it by.
  if (self->stopped()) {
    if (result.runtime && result.runtime != self->setup_.givenRuntime) {
      try {
        co_await result.runtime->dispose();
      } catch (const std::exception&) {
      }
    }
  } else {
    self->osSoundStart_ = result;
    self->osSoundRuntime_ = result.runtime;
    if (self->setup_.onOsSoundRuntime) self->setup_.onOsSoundRuntime(result);
  }
  self->osSoundReady_.tryComplete();
}

bool DiroHomeSoundStack::glowAllowed() const { return !disposed_ && !setup_.callBusy(); }

void DiroHomeSoundStack::createSoundGlow() {
  std::weak_ptr<DiroHomeSoundStack> weak = weak_from_this();
  auto allowed = [weak] {
    auto stack = weak.lock();
    return stack && stack->glowAllowed();
  };
  sound::DiroSoundGlowInputStarter input = setup_.glowInput;
  // The native input is used only when the setup gives none.
  if (!input) input = [](std::string sink) { return sound::startNativeSoundGlowInput(std::move(sink)); };
  soundGlowMeter_ = sound::DiroSoundGlowMeter::create(sound::DiroSoundGlowMeterSetup{
      .isGlowAllowed = allowed,
      .currentSink = [weak]() -> std::optional<std::string> {
        auto stack = weak.lock();
        // No filter means no sink for the meter to follow.
        if (!stack || !stack->soundService_) return std::nullopt;
        return stack->soundService_->activeFilterSink();
      },
      .start = std::move(input)});
  if (setup_.home) {
    soundGlowPreferences_ = std::make_unique<sound::DiroSoundGlowPreferences>(
        fs::path(*setup_.home) / ".local/share/diro/sound-glow.json");
  }
  sound::DiroSoundGlowPreferences* preferences = soundGlowPreferences_.get();
  soundGlow_ = std::make_shared<sound::DiroSoundGlowController>(sound::DiroSoundGlowControllerSetup{
      .isGlowAllowed = allowed,
      .load = [preferences] { return loadGlow(preferences); },
      .save = [preferences](bool enabled) { return saveGlow(preferences, enabled); },
      .meter = soundGlowMeter_});
}

// The glow starts once the filter's start has ended; a failure there never stops the home.
Task<void> DiroHomeSoundStack::initializeSoundGlow(std::shared_ptr<DiroHomeSoundStack> self) {
  co_await self->soundReady();
  try {
    // The stack may have been disposed of while this waited for the filter.
    if (!self->disposed_) co_await self->soundGlow_->initialize();
  } catch (const std::exception&) {
  }
  self->soundGlowReady_.tryComplete();
}

// Gives null when the start has ended without a runtime; osSoundUnavailableMessage() then has the
// sentence to show.
Task<std::shared_ptr<sound::DiroOsSoundRuntime>> DiroHomeSoundStack::readyOsSoundRuntime() {
  co_await osSoundReady();
  co_return osSoundRuntime_;
}

std::string DiroHomeSoundStack::osSoundUnavailableMessage() const {
  // Without a recorded reason the message reads "System Sounds are unavailable (not_ready)."
  const std::string status = osSoundStart_ && osSoundStart_->reason ? *osSoundStart_->reason : "not_ready";
  return "System Sounds are unavailable (" + status + ").";
}

Task<void> DiroHomeSoundStack::apply(int frequency, int contour) {
  if (!soundService_ || disposed_) throw StateError(kFiltersUnavailable);
  // Keeps the stack alive over both waits, since its members are used after each. The service is
  // copied for the same reason: the member may be cleared meanwhile.
  auto self = shared_from_this();
  std::shared_ptr<sound::DiroSoundService> service = soundService_;
  co_await service->apply(frequency, contour);
  // Applying a setting can change the sink the filter plays through, so the meter looks it up
  // again.
  co_await soundGlowMeter_->refreshSink();
  if (!disposed_) service->watch();
}

Task<void> DiroHomeSoundStack::readState() {
  if (!soundService_ || disposed_) throw StateError(kFiltersUnavailable);
  std::shared_ptr<sound::DiroSoundService> service = soundService_;
  (void)co_await service->readState();
}

// Safe to repeat. The flags are set first, so the callbacks already answer no while the parts are
// being released. It needs a live shared owner, as the release coroutine takes one.
void DiroHomeSoundStack::dispose() {
  if (disposed_) return;
  disposed_ = true;
  soundServiceReady_ = false;
  if (!started_) {
    // Nothing was started: whoever waits hears that nothing will come.
    for (platform::Completer<void>* done : {&soundReady_, &osSoundReady_, &soundGlowReady_, &released_}) {
      done->tryComplete();
    }
    return;
  }
  if (soundGlow_) soundGlow_->dispose();
  if (soundGlowMeter_) platform::spawn(soundGlowMeter_->dispose(), "Sound glow meter release");
  platform::spawn(disposeSoundStack(shared_from_this()), "Sound stack release");
}

Task<void> DiroHomeSoundStack::disposed() { co_await released_; }

// The OS sound runtime first, then the filter; every failure is ignored.
Task<void> DiroHomeSoundStack::disposeSoundStack(std::shared_ptr<DiroHomeSoundStack> self) {
  if (self->osSoundRuntime_ && self->osSoundRuntime_ != self->setup_.givenRuntime) {
    try {
      co_await self->osSoundRuntime_->dispose();
    } catch (const std::exception&) {
    }
  }
  if (self->soundService_) {
    try {
      co_await self->soundService_->dispose();
    } catch (const std::exception&) {
    }
  }
  // Completed even if a release failed, so disposed() still returns.
  self->released_.tryComplete();
}

}  // namespace diro::shell
