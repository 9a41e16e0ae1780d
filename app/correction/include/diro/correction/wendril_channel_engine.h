#pragma once

// DiroMethodChannelWendrilTextEngine: asks the runner's rule engine over the method channel
// "diro/wendril" (method "correct") and checks its reply strictly. Every doubt, error or
// silence longer than 2 s yields the invalid result; nothing is logged or shown.

#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_result.h>
#include <diro/platform/timer.h>
#include <diro_engine/binary_messenger.h>

#include <chrono>
#include <optional>

namespace diro::correction {

class DiroMethodChannelWendrilTextEngine : public DiroWendrilTextEngine {
 public:
  static constexpr const char* kChannel = "diro/wendril";
  static constexpr std::chrono::milliseconds kTimeout{2000};

  struct Dependencies {
    platform::Clock* clock = &platform::systemClock();
  };

  // The process-wide engine; it asks nobody until the application attaches its messenger.
  static DiroMethodChannelWendrilTextEngine& instance();

  DiroMethodChannelWendrilTextEngine();
  explicit DiroMethodChannelWendrilTextEngine(Dependencies dependencies);

  // The application's side of the engine's messenger (none: every request is invalid).
  void attach(std::optional<engine::MessengerEndpoint> endpoint) { endpoint_ = endpoint; }

  platform::Task<DiroWendrilResult> correct(std::string text, DiroWendrilContext context) override;

  // The contextFlags of a request: 1 for conversational writing plus 2 for dictation.
  static int contextFlags(const DiroWendrilContext& context);

 private:
  Dependencies dependencies_;
  std::optional<engine::MessengerEndpoint> endpoint_;
};

}  // namespace diro::correction
