#pragma once

// The runner's side of "diro/wendril" played by a test: every request is recorded and answered
// by the test's script (or held until the test answers it), over a real engine messenger.

#include <diro/correction/wendril_channel_engine.h>
#include <diro/correction/wendril_text.h>
#include <diro/platform/task.h>
#include <diro_engine/method_channel.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::correction::testing {

struct ScriptedEdit {
  std::int64_t start;
  std::int64_t end;
  std::string replacement;
};

// A well-formed reply of the runner.
inline engine::EncodableValue reply(std::int64_t textLength, const std::vector<ScriptedEdit>& edits,
                                    engine::EncodableValue pending = engine::EncodableValue(false)) {
  engine::EncodableList list;
  for (const ScriptedEdit& edit : edits) {
    list.emplace_back(engine::EncodableMap{
        {"start", edit.start}, {"end", edit.end}, {"replacement", edit.replacement}});
  }
  return engine::EncodableMap{{"version", 1}, {"textLength", textLength}, {"edits", list}, {"hasPendingWork", pending}};
}

struct WendrilRequest {
  std::string text;
  std::int64_t contextFlags;
};

class ScriptedWendril {
 public:
  using Script = std::function<engine::MethodResponse(const WendrilRequest& request)>;

  explicit ScriptedWendril(platform::Clock* clock = &platform::systemClock());

  Script script;
  bool hold = false;
  std::vector<std::unique_ptr<engine::MethodResult>> held;
  // Stops holding and answers every held request with no edits.
  void releaseHeld();
  std::vector<WendrilRequest> requests;
  DiroMethodChannelWendrilTextEngine channelEngine;

 private:
  engine::BinaryMessenger messenger_;
  engine::MethodChannel native_{engine::MessengerEndpoint(messenger_, engine::MessengerSide::native),
                                DiroMethodChannelWendrilTextEngine::kChannel};
};

// A script answering every request with the edits `edits(text)` proposes for its UTF-16 text.
inline ScriptedWendril::Script proposing(std::function<std::vector<ScriptedEdit>(const std::u16string& text)> edits,
                                         bool pending = false) {
  return [edits = std::move(edits), pending](const WendrilRequest& request) {
    const std::u16string units = toUtf16(request.text);
    return engine::MethodResponse::success(
        reply(static_cast<std::int64_t>(units.size()), edits(units), engine::EncodableValue(pending)));
  };
}

// Runs `task` on its own and keeps its value in `out` (which outlives it) once it ends.
template <class T>
platform::Task<void> keepInto(platform::Task<T> task, std::optional<T>& out) {
  out.emplace(co_await std::move(task));
}

// Runs `task` on its own and sets `done` (which outlives it) once it ends.
inline platform::Task<void> markDone(platform::Task<void> task, bool& done) {
  co_await std::move(task);
  done = true;
}

// The UTF-16 offset of the first `word` in `text` (UTF-8 word).
inline std::int64_t offsetOf(const std::u16string& text, const std::string& word) {
  return static_cast<std::int64_t>(text.find(toUtf16(word)));
}

}  // namespace diro::correction::testing
