/*
 * Connects the System Sounds settings and tests of the profile adapters to the home's sound stack.
 * Each callback first goes through ready(), which waits for the stack's start and gives the
 * runtime or a sentence saying why there is none. It then works on the engine and turns the
 * outcome, exceptions included, into an adapter result. The callbacks hold the stack weakly, so
 * they can outlast it and then answer that sounds are unavailable.
 */
#include <diro/shell/home_system_sounds.h>

#include <diro/sound/os_sound_engine.h>
#include <diro/sound/os_sound_event.h>

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace diro::shell {
namespace {

using programs::DiroCanonicalAdapterResult;
using programs::DiroNoValue;
using sound::DiroOsSoundDiagnosticsSnapshot;
using sound::DiroOsSoundRuntime;
using sound::DiroOsSoundSettingsState;
using sound::DiroOsSoundTheme;

using Stack = std::weak_ptr<DiroHomeSoundStack>;

// The runtime once the stack's start has ended, or none (with the sentence to answer then).
struct Ready {
  std::shared_ptr<DiroOsSoundRuntime> runtime;
  std::string unavailable;
};

platform::Task<Ready> ready(Stack weak) {
  // Held strongly over the wait, because the message is read from the stack afterwards.
  std::shared_ptr<DiroHomeSoundStack> stack = weak.lock();
  if (!stack) co_return Ready{nullptr, "System Sounds are unavailable (not_ready)."};
  platform::Task<std::shared_ptr<DiroOsSoundRuntime>> waiting = stack->readyOsSoundRuntime();
  std::shared_ptr<DiroOsSoundRuntime> runtime = co_await std::move(waiting);
  // The sentence is filled in either way; callers read it only when the runtime is null.
  co_return Ready{std::move(runtime), stack->osSoundUnavailableMessage()};
}

platform::Task<DiroCanonicalAdapterResult<DiroOsSoundSettingsState>> applySettings(Stack stack,
                                                                                  DiroOsSoundSettingsState next) {
  using Result = DiroCanonicalAdapterResult<DiroOsSoundSettingsState>;
  platform::Task<Ready> waiting = ready(std::move(stack));
  Ready found = co_await std::move(waiting);
  if (!found.runtime) co_return Result::unavailable(found.unavailable);
  // Shared ownership keeps the engine alive through the wait and for the sounds played after it.
  std::shared_ptr<sound::DiroOsSoundEngine> engine = found.runtime->sharedEngine();
  // Copied before the change, since afterwards the engine no longer tells which theme was in use.
  const DiroOsSoundTheme before = engine->settings().theme;
  bool saved = true;
  try {
    platform::Task<void> applying = found.runtime->applySettings(std::move(next));
    co_await std::move(applying);
  } catch (const std::exception&) {
    saved = false;
  }
  if (!saved) {
    // A failed save is heard as well as reported.
    engine->emit(sound::DiroOsSoundEvent::operationFailed);
    co_return Result::failed(kSystemSoundsNotSaved);
  }
  // A new theme gets its own sound. A change that leaves the theme alone, or one that sets the
  // same theme again, plays the ordinary success sound.
  engine->emit(engine->settings().theme == before ? sound::DiroOsSoundEvent::commitSucceeded
                                                  : sound::DiroOsSoundEvent::soundThemeChanged);
  // Answers with the settings the engine now has, not with those that were asked for.
  co_return Result::success(kSystemSoundsSaved, engine->settings());
}

using EngineOperation = std::function<platform::Task<void>(sound::DiroOsSoundEngine& engine)>;

// One engine operation that answers nothing: `succeeded` or `failed` as it ends.
platform::Task<DiroCanonicalAdapterResult<DiroNoValue>> run(Stack stack, EngineOperation operation,
                                                            std::string succeeded, std::string failed) {
  using Result = DiroCanonicalAdapterResult<DiroNoValue>;
  platform::Task<Ready> waiting = ready(std::move(stack));
  Ready found = co_await std::move(waiting);
  if (!found.runtime) co_return Result::unavailable(found.unavailable);
  std::shared_ptr<sound::DiroOsSoundEngine> engine = found.runtime->sharedEngine();
  bool done = true;
  try {
    // The operation is a parameter and the engine a local shared pointer, so the captures and the
    // reference this task uses stay valid until it ends.
    platform::Task<void> running = operation(*engine);
    co_await std::move(running);
  } catch (const std::exception&) {
    done = false;
  }
  if (!done) co_return Result::failed(std::move(failed));
  co_return Result::success(std::move(succeeded));
}

platform::Task<DiroCanonicalAdapterResult<DiroOsSoundDiagnosticsSnapshot>> refresh(Stack stack) {
  using Result = DiroCanonicalAdapterResult<DiroOsSoundDiagnosticsSnapshot>;
  platform::Task<Ready> waiting = ready(std::move(stack));
  Ready found = co_await std::move(waiting);
  if (!found.runtime) co_return Result::unavailable(found.unavailable);
  co_return Result::success(kSystemSoundsRefreshed, found.runtime->engine().snapshot());
}

}  // namespace

void connectHomeSystemSounds(programs::DiroCanonicalProfileAdapters& adapters,
                             const std::shared_ptr<DiroHomeSoundStack>& stack) {
  // Fills in first values only if the runtime is already there; otherwise the fields stay as they
  // were. A null stack is accepted, and the callbacks below then answer that sounds are
  // unavailable.
  if (stack) {
    if (const std::shared_ptr<DiroOsSoundRuntime>& runtime = stack->osSoundRuntime()) {
      DiroOsSoundDiagnosticsSnapshot snapshot = runtime->engine().snapshot();
      adapters.soundSettings = snapshot.settings;
      adapters.soundDiagnostics = std::move(snapshot);
    }
  }
  Stack weak = stack;
  adapters.commitSoundSettings = [weak](DiroOsSoundSettingsState next) { return applySettings(weak, std::move(next)); };
  // Named locals: a temporary handed to a coroutine is not safe with this compiler.
  adapters.previewSoundTheme = [weak](DiroOsSoundTheme theme) {
    // The theme is captured by value because the preview runs only after the wait for the runtime.
    EngineOperation preview = [theme](sound::DiroOsSoundEngine& engine) { return engine.previewTheme(theme); };
    std::string played = std::string(sound::themeLabel(theme)) + " preview complete.";
    std::string failed = kSystemSoundsPreviewFailed;
    return run(weak, std::move(preview), std::move(played), std::move(failed));
  };
  adapters.runEssentialSoundTest = [weak] {
    EngineOperation test = [](sound::DiroOsSoundEngine& engine) { return engine.runEssentialTest(); };
    std::string completed = kEssentialTestCompleted;
    std::string failed = kEssentialTestFailed;
    return run(weak, std::move(test), std::move(completed), std::move(failed));
  };
  // Does not queue behind a running test: each callback starts its own run(), so a stop can reach
  // the engine while the test is still being awaited.
  adapters.stopEssentialSoundTest = [weak] {
    EngineOperation stop = [](sound::DiroOsSoundEngine& engine) { return engine.stopEssentialTest(); };
    std::string stopped = kEssentialTestStopped;
    std::string failed = kEssentialTestNotStopped;
    return run(weak, std::move(stop), std::move(stopped), std::move(failed));
  };
  // Takes a new snapshot at each call and leaves adapters.soundDiagnostics as it was; the caller
  // gets the snapshot in the result.
  adapters.refreshSoundDiagnostics = [weak] { return refresh(weak); };
}

}  // namespace diro::shell
