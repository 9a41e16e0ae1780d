/*
 * Runs parec on a sink's monitor and passes its raw output to a listener. The factory starts the
 * child before it returns, and the caller then attaches its callbacks; output that comes earlier
 * is dropped. The output callback and the exit watcher hold weak references, so they do not keep
 * the input alive.
 */
#include <diro/sound/sound_glow_monitor.h>

#include <diro/platform/child_process.h>
#include <diro/platform/shared_result.h>

namespace diro::sound {
namespace {

using platform::Task;

class ParecInput : public DiroSoundGlowInput, public std::enable_shared_from_this<ParecInput> {
 public:
  void begin(const std::filesystem::path& parec, const std::string& sink, platform::Clock* clock) {
    std::weak_ptr<ParecInput> weak = weak_from_this();
    platform::ChildProcessOptions options;
    // parec finds the sound server as the application does.
    options.inheritEnvironment = true;
    options.onOutputBytes = [weak](std::string_view bytes) {
      if (auto self = weak.lock(); self && self->listener_.bytes) self->listener_.bytes(bytes);
    };
    options.onErrorLine = [](std::string) {};
    options.stopGracePeriod = kSoundGlowMonitorGrace;
    options.clock = clock;
    // Mono signed 16-bit little-endian samples are the form that diroSoundGlowMagnitude decodes;
    // another format here would give false levels.
    child_ = platform::ChildProcess::start(
        parec, {"--device=" + sink + ".monitor", "--format=s16le", "--rate=8000", "--channels=1", "--raw"}, options);
    platform::spawn(watchEnd(weak, child_->exited()), "Watching the sound glow monitor");
  }

  void listen(Listener listener) override { listener_ = std::move(listener); }
  void unlisten() override { listener_ = {}; }
  Task<void> stop() override {
    // Keeps the input, and with it child_, alive until the child has stopped.
    auto self = shared_from_this();
    Task<bool> stopping = stopped_.get([self]() -> Task<bool> {
      co_await self->child_->stop();
      co_return true;
    });
    // The task is a parameter, so it lives in the coroutine's frame and not in the lambda, which
    // is gone once stop returns.
    return [](Task<bool> stopping) -> Task<void> { co_await std::move(stopping); }(std::move(stopping));
  }

 private:
  static Task<void> watchEnd(std::weak_ptr<ParecInput> weak, Task<platform::ChildExit> exited) {
    co_await std::move(exited);
    // After unlisten the callback is empty, so a stop that follows it reports no end.
    if (auto self = weak.lock(); self && self->listener_.end) self->listener_.end();
  }

  std::unique_ptr<platform::ChildProcess> child_;
  Listener listener_;
  platform::SharedPending<bool> stopped_;
};

}  // namespace

Task<std::shared_ptr<DiroSoundGlowInput>> startNativeSoundGlowInput(std::string sink,
                                                                    DiroSoundGlowMonitorOptions options) {
  const platform::ToolResolver& tools = options.tools ? *options.tools : platform::ToolResolver::shared();
  auto input = std::make_shared<ParecInput>();
  input->begin(tools.require("parec"), sink, options.clock);
  co_return input;
}

}  // namespace diro::sound
