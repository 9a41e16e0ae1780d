#pragma once

// Fakes for the root view's tests: a session whose status and user the test sets, a device
// controller that records what it was asked, and a sound engine that records what it played.

#include <diro/devices/device_controller.h>
#include <diro/shell/shell_session.h>
#include <diro/sound/os_sound_engine.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/ui/route_result.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <vector>

namespace diro::shell::testing_support {

class FakeSession : public DiroShellSession {
 public:
  class Notifier : public platform::ChangeNotifier {
   public:
    using platform::ChangeNotifier::notifyListeners;
  };

  DiroAuthStatus status() const override { return status_; }
  std::optional<std::string> uid() const override { return uid_; }
  platform::Listenable& changes() override { return notifier_; }
  // The token of the user the test signed in, as the controller's: none for anyone else.
  platform::Task<std::string> requireIdTokenForUid(std::string uid) override {
    tokensAsked.push_back(uid);
    if (!uid_ || uid != *uid_) throw StateError("The signed-in account changed before the request.");
    co_return "token-" + uid;
  }
  platform::Task<platform::Json> callAuthenticated(std::string, platform::Json) override {
    co_return platform::Json::object();
  }
  platform::Task<platform::Json> callAuthenticatedForUid(std::string, std::string, platform::Json) override {
    co_return platform::Json::object();
  }

  void set(DiroAuthStatus status, std::optional<std::string> uid) {
    status_ = status;
    uid_ = std::move(uid);
    notifier_.notifyListeners();
  }

  std::vector<std::string> tokensAsked;

 private:
  DiroAuthStatus status_ = DiroAuthStatus::signedOut;
  std::optional<std::string> uid_;
  Notifier notifier_;
};

class FakeDeviceController : public devices::DiroDeviceController {
 public:
  int volume = 50;
  std::optional<bool> muted = false;
  bool failPower = false;
  // How many of the next snapshots carry no volume.
  int missingReadings = 0;
  // How the next volume changes end (applied once these are used up).
  enum class VolumeOutcome { applied, refused, throws };
  std::vector<VolumeOutcome> volumeOutcomes;
  std::vector<int> volumeRequests;
  // While set, a volume change waits until it completes.
  std::optional<ui::RouteResult> volumeGate;
  std::vector<std::string> powerRequests;

  platform::Task<devices::DiroDeviceSnapshot> read() override {
    if (missingReadings > 0) {
      --missingReadings;
      co_return devices::DiroDeviceSnapshot{std::nullopt, muted};
    }
    co_return devices::DiroDeviceSnapshot{volume, muted};
  }
  platform::Task<devices::DiroDeviceOperation> setVolume(int level) override {
    volumeRequests.push_back(level);
    if (volumeGate) {
      ui::RouteResult gate = *volumeGate;
      co_await gate;
    }
    VolumeOutcome outcome = VolumeOutcome::applied;
    if (!volumeOutcomes.empty()) {
      outcome = volumeOutcomes.front();
      volumeOutcomes.erase(volumeOutcomes.begin());
    }
    if (outcome == VolumeOutcome::throws) throw std::runtime_error("The mixer went away.");
    if (outcome == VolumeOutcome::refused) {
      co_return devices::DiroDeviceOperation{false, "The volume was not changed.", std::nullopt};
    }
    volume = level;
    co_return devices::DiroDeviceOperation{true, "Volume confirmed.", level};
  }
  platform::Task<devices::DiroDeviceOperation> setMuted(bool value) override {
    muted = value;
    co_return devices::DiroDeviceOperation{true, value ? "Sound mute confirmed." : "Sound output confirmed.",
                                           std::nullopt};
  }
  platform::Task<devices::DiroDeviceOperation> sleep() override { return power("sleep"); }
  platform::Task<devices::DiroDeviceOperation> restart() override { return power("restart"); }
  platform::Task<devices::DiroDeviceOperation> powerOff() override { return power("powerOff"); }

 private:
  platform::Task<devices::DiroDeviceOperation> power(std::string what) {
    powerRequests.push_back(what);
    if (failPower) co_return devices::DiroDeviceOperation{false, "systemd-logind did not accept the " + what + " request.", std::nullopt};
    co_return devices::DiroDeviceOperation{true, what + " requested.", std::nullopt};
  }
};

// A real OS sound engine over a generated package whose player records what played. No
// cooldown applies, so every event that is emitted is heard and counted.
class RecordingSoundEngine {
 public:
  RecordingSoundEngine() { harness.clock.advanceOnEveryReading(); }
  sound::DiroOsSoundEngine& engine() { return *harness.engine; }
  std::vector<sound::DiroOsSoundEvent> events() const { return harness.playedEvents(); }
  int count(sound::DiroOsSoundEvent event) const { return harness.count(event); }
  void clear() { harness.player.calls.clear(); }

  diro::testing::OsSoundEngineHarness harness;
};

}  // namespace diro::shell::testing_support
