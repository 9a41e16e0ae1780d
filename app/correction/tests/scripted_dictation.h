#pragma once

// The dictation plug-in's side of "dictavox" played by a test on a real engine messenger: it
// records the calls, answers them as scripted (or holds them until the test answers) and
// sends events to the application, with a Dictavox client attached to the other side.

#include <diro/correction/dictavox.h>
#include <diro_engine/method_channel.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::correction::testing {

class ScriptedDictation {
 public:
  explicit ScriptedDictation(Dictavox::Dependencies dependencies) : client(application(), std::move(dependencies)) {
    native_.setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      calls.push_back(call);
      if (holdNext) {
        holdNext = false;
        held.push_back(std::move(result));
        return;
      }
      if (call.method == "initialize") {
        result->success(initializeReply);
      } else if (call.method == "listen") {
        result->success(listenReply);
      } else if (failEndCapture) {
        result->error("capture_cleanup_failed", "Microphone cleanup failed");
      } else {
        result->success();
      }
    });
  }

  // Sends an event to the application, as the plug-in does.
  void emit(const std::string& method, engine::EncodableValue value) const { native_.invokeMethod(method, value); }

  std::vector<std::string> methods() const {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.method);
    return names;
  }

  engine::EncodableValue initializeReply{true};
  engine::EncodableValue listenReply{true};
  bool failEndCapture = false;
  bool holdNext = false;
  std::vector<std::unique_ptr<engine::MethodResult>> held;
  std::vector<engine::MethodCall> calls;

 private:
  engine::MessengerEndpoint application() { return engine::MessengerEndpoint(messenger_, engine::MessengerSide::application); }

  engine::BinaryMessenger messenger_;
  engine::MethodChannel native_{engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), Dictavox::kChannel};

 public:
  Dictavox client;
};

}  // namespace diro::correction::testing
