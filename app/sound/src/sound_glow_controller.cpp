/*
 * Turns raw levels from the meter into snapshots that listeners can draw. initialize loads the
 * setting, subscribes to the meter and starts it if the glow may run; after that, onLevel smooths
 * incoming levels and take publishes changes. Suppression and lost eligibility stop the meter and
 * bring the level back to zero. The lifetime ticket and disposed_ are checked before state changes
 * that follow an await, since the controller may be gone by then.
 */
#include <diro/sound/sound_glow_controller.h>

#include <algorithm>

namespace diro::sound {

using platform::Task;

DiroSoundGlowController::DiroSoundGlowController(DiroSoundGlowControllerSetup setup) : setup_(std::move(setup)) {}

DiroSoundGlowController::~DiroSoundGlowController() = default;

DiroSoundGlowSnapshot DiroSoundGlowController::make(bool enabled, double level) const {
  // The setting stays in the snapshot even when the glow may not run, so it survives suppression
  // while the level shows as 0.
  const bool runs = enabled && setup_.isGlowAllowed() && !suppressed_;
  const double shown = runs ? std::clamp(level, 0.0, 1.0) : 0.0;
  return DiroSoundGlowSnapshot{enabled, shown > 0, shown, DiroSoundGlowPalette::at(shown)};
}

void DiroSoundGlowController::take(const DiroSoundGlowSnapshot& next, bool tellAlways) {
  const bool changed =
      next.visible != snapshot_.visible || next.level != snapshot_.level || next.color != snapshot_.color;
  snapshot_ = next;
  if ((changed || tellAlways) && !disposed_) notifyListeners();
}

Task<void> DiroSoundGlowController::initialize() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const bool enabled = co_await setup_.load();
  if (!ticket.holds() || disposed_) co_return;
  snapshot_ = make(enabled, 0);
  // A repeated initialize keeps the first subscription, so levels do not arrive twice.
  if (!levels_.active()) {
    levels_ = setup_.meter->listen([this](const double& level) { onLevel(level); });
  }
  if (enabled && setup_.isGlowAllowed() && !suppressed_) co_await setup_.meter->refreshSink();
  if (ticket.holds() && !disposed_) notifyListeners();
}

void DiroSoundGlowController::onLevel(double level) {
  if (disposed_) return;
  // Smoothing starts from the level last shown: from 0, two readings of 1 give 0.65 and then
  // 0.8775.
  const double next = diroSoundGlowSmooth(snapshot_.level, level);
  take(make(snapshot_.enabled, next), false);
}

Task<void> DiroSoundGlowController::setSuppressed(bool on) {
  if (disposed_ || on == suppressed_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Set before the await, so that a level arriving while the meter stops already counts as 0.
  suppressed_ = on;
  if (on) {
    co_await setup_.meter->stop();
  } else if (snapshot_.enabled && setup_.isGlowAllowed()) {
    co_await setup_.meter->refreshSink();
  }
  if (ticket.holds() && !disposed_) take(make(snapshot_.enabled, 0), false);
}

Task<void> DiroSoundGlowController::refreshEligibility() {
  if (disposed_ || !snapshot_.enabled) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!setup_.isGlowAllowed() || suppressed_) {
    co_await setup_.meter->stop();
    if (ticket.holds() && !disposed_) take(make(true, 0), false);
    co_return;
  }
  co_await setup_.meter->refreshSink();
}

void DiroSoundGlowController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  levels_ = platform::Subscription();
  platform::spawn(setup_.meter->stop(), "Stopping the sound glow meter");
  platform::ChangeNotifier::dispose();
}

}  // namespace diro::sound
