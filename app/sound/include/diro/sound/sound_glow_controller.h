#pragma once

// DiroSoundGlowController: the sound glow's state. It follows the meter's levels while the
// glow is enabled (its preferences file), allowed (the home lives and no call is busy) and not
// suppressed (the university page asks for that), smooths them and publishes a snapshot with
// the palette's colour; listeners are told after every real change.

#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/sound/sound_glow_meter.h>
#include <diro/sound/sound_glow_model.h>

#include <functional>
#include <memory>

namespace diro::sound {

struct DiroSoundGlowControllerSetup {
  std::function<bool()> isGlowAllowed;
  // The preference (false when there is no store) and its save (nothing without a store).
  std::function<platform::Task<bool>()> load;
  std::function<platform::Task<void>(bool enabled)> save;
  std::shared_ptr<DiroSoundGlowMeter> meter;
};

class DiroSoundGlowController : public platform::ChangeNotifier {
 public:
  explicit DiroSoundGlowController(DiroSoundGlowControllerSetup setup);
  ~DiroSoundGlowController() override;

  const DiroSoundGlowSnapshot& snapshot() const { return snapshot_; }
  double level() const { return snapshot_.level; }

  platform::Task<void> initialize();
  platform::Task<void> setSuppressed(bool on);
  platform::Task<void> refreshEligibility();
  // Once: stops following the meter and stops it without waiting.
  void dispose();

 private:
  DiroSoundGlowSnapshot make(bool enabled, double level) const;
  void take(const DiroSoundGlowSnapshot& next, bool tellAlways);
  void onLevel(double level);

  DiroSoundGlowControllerSetup setup_;
  DiroSoundGlowSnapshot snapshot_;
  bool suppressed_ = false;
  bool disposed_ = false;
  platform::Subscription levels_;
  // Ends when the controller goes: a load or a meter's start or stop may end after that (the
  // meter lives on with whoever else holds it), and a ticket of this says so before `this` is used.
  platform::Lifetime lifetime_;
};

}  // namespace diro::sound
