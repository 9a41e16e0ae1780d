#pragma once

// What the model screen's tests share: the loopback public library serving a real textured
// cube, a model cache in a temporary directory, the manual clock, and the calls the runner's
// side of "diro/native_model" received.

#include <diro/codex/codex_model_cache.h>
#include <diro/codex/pages/codex_model_screen.h>
#include <diro/testing/fake_public_library.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/theme_host.h>

#include <diro_engine/method_channel.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace diro::codex::testing {

// One call the runner's side received.
struct RunnerCall {
  std::string method;
  engine::EncodableMap arguments;

  std::int64_t owner() const;
  double number(const std::string& key) const;
  bool flag(const std::string& key) const;
  // "open 3", "visibility 3 false", "zoom 3 1.25", "close 3": the method, the owner and the
  // value that matters.
  std::string brief() const;
};

// The address of a model on the fake library.
std::string modelUrl(const std::string& name);

class ModelLibrary {
 public:
  ModelLibrary();
  // Serves a cube in one colour under `name`.
  void putCube(const std::string& name, std::array<std::uint8_t, 3> colour = {220, 40, 30});
  DiroCodexModelScreenDependencies dependencies() { return {&cache, &clock}; }

  diro::testing::FakeFirebaseBackend backend;
  diro::testing::FakePublicLibrary library;
  diro::testing::TemporaryDirectory temporary{"codex-model-screen"};
  DiroCodexModelCache cache;
  platform::ManualClock clock;
};

// Records every call of the channel on `runner`, then hands it to `answer` (success when none).
class RunnerRecorder {
 public:
  using Answer = std::function<void(const engine::MethodCall&, engine::MethodResult&)>;
  explicit RunnerRecorder(engine::MethodChannel& runner);
  void answerWith(Answer answer) { answer_ = std::move(answer); }
  // Puts the recording handler (back) on the channel.
  void record();
  void removeHandler();

  std::vector<RunnerCall> calls;
  // The brief forms of the calls since the last `take`.
  std::vector<std::string> take();
  // The brief forms of the calls so far with this method.
  std::vector<std::string> of(const std::string& method) const;

 private:
  engine::MethodChannel& runner_;
  Answer answer_;
  std::size_t taken_ = 0;
};

// The application's base look without the dashboard's mark, above `root` while it lives: the
// Codex screens then show their own dark theme, as outside the dashboard.
class PlainTheme {
 public:
  explicit PlainTheme(Gtk::Widget& root);

 private:
  ui::ThemeHost host_;
  ui::ScopeAttachment attached_;
};

// Sends "modelState" from the runner's side and waits for the answer.
void reportState(engine::MethodChannel& runner, std::int64_t owner, const std::string& state);

}  // namespace diro::codex::testing
