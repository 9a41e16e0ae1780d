#pragma once

// An adaptive engine over the scripted runner, with a presence of its own and its profiles in
// a temporary home.

#include <diro/correction/wendril_adaptive_engine.h>
#include <diro/testing/temporary_directory.h>

#include <diro/correction/testing/scripted_wendril.h>

namespace diro::correction::testing {

inline platform::Task<bool> storedFalse(std::string) { co_return false; }

struct AdaptiveFixture {
  explicit AdaptiveFixture(platform::Clock* clock = &platform::systemClock()) : runner(clock) {}

  DiroWendrilResult correct(const std::string& text, DiroWendrilContext context = {}) {
    return platform::runUntilComplete(engine.correct(text, std::move(context)));
  }
  std::filesystem::path defaultFile() const { return home / ".local/share/diro/wendril-profile-v1.json"; }

  diro::testing::TemporaryDirectory home{"wendril-home"};
  ScriptedWendril runner;
  DiroWendrilPresence presence{&storedFalse};
  DiroWendrilAdaptiveTextEngine engine{DiroWendrilAdaptiveTextEngine::Setup{
      &runner.channelEngine, &presence, home / ".local/share/diro/wendril-profile-v1.json", {}}};
};

}  // namespace diro::correction::testing
