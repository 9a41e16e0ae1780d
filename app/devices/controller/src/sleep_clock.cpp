#include <diro/devices/sleep_clock.h>

#include "clock_artwork.h"
#include "clock_stage.h"

#include <diro/devices/hour_orb.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/keys.h>
#include <diro/ui/time_of_day_format.h>

#include <atkmm/object.h>

#include <cmath>
#include <numbers>

namespace diro::devices {
namespace {

using namespace std::chrono_literals;

constexpr double kOrbDiameter = 0.027;
constexpr double kCurrentOrbScale = 1.9;
constexpr double kCurrentOrbSwell = 0.25;

DiroClockMoment momentOf(const platform::Clock& clock) {
  return DiroClockMoment::from(diroLocalTimeOf(clock.now()));
}

}  // namespace

DiroSleepClock::DiroSleepClock(platform::Clock& clock, ui::FrameSource& frames)
    : clock_(clock), moment_(momentOf(clock)),
      minutePulse_(*this, 180ms, 240ms, [this] { rebuild(); }, frames),
      hourPulse_(*this, 850ms, 1200ms, [this] { rebuild(); }, frames), lifecycle_(*this) {
  ui::setKey(*this, "diro-sleep-clock");
  // A new side sizes the orbs while the stage lays them out.
  stage_ = Gtk::make_managed<clock::ClockStage>([this](int) { rebuild(false); });
  add(*stage_);
  stage_->show();
  // Unknown counts as resumed; each later report decides.
  resumed_ = !lifecycle_.state() || *lifecycle_.state() == ui::AppLifecycleState::resumed;
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState state) {
    resumed_ = state == ui::AppLifecycleState::resumed;
    configureTimer();
  });
  // A pulse under way when animations are disabled ends at once rather than stand half lit.
  animationChanges_ = ui::listenToAnimationsDisabled([this](bool disabled) {
    if (!disabled) return;
    minutePulse_.setValue(0);
    hourPulse_.setValue(0);
  });
  rebuild();
}

DiroSleepClock::~DiroSleepClock() {
  timer_.cancel();
  lifecycleChanges_ = {};
  animationChanges_ = {};
}

std::string DiroSleepClock::spokenLabel() const {
  return "Sleep clock mode. Local time " +
         ui::formatTimeOfDay(moment_.hour(), moment_.minute(), ui::use24HourFormat()) + ".";
}

DiroHourOrb& DiroSleepClock::orb(int index) { return stage_->orb(index); }

int DiroSleepClock::facePaints() const { return stage_->face().paints(); }

void DiroSleepClock::on_map() {
  Gtk::EventBox::on_map();
  configureTimer();
}

void DiroSleepClock::on_unmap() {
  Gtk::EventBox::on_unmap();
  configureTimer();
}

bool DiroSleepClock::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The whole screen is black under the face.
  cr->set_source_rgb(0, 0, 0);
  cr->paint();
  return Gtk::EventBox::on_draw(cr);
}

void DiroSleepClock::configureTimer() {
  // Ticking needs the application resumed and the clock where it may animate (shown).
  if (resumed_ && get_mapped()) {
    if (timer_.active()) return;
    tick();
    timer_ = clock_.startTimer(kTick, [this] {
      timer_ = {};
      configureTimer();
    });
  } else {
    timer_.cancel();
  }
}

void DiroSleepClock::tick() {
  const DiroClockMoment now = momentOf(clock_);
  const bool minuteChanged = now.minute() != moment_.minute();
  const bool hourChanged = now.hour() != moment_.hour();
  moment_ = now;
  rebuild();
  if (ui::animationsDisabled()) return;
  if (minuteChanged) minutePulse_.forward(0.0, [this] { minutePulse_.reverse(); });
  if (hourChanged) hourPulse_.forward(0.0, [this] { hourPulse_.reverse(); });
}

void DiroSleepClock::rebuild(bool relayout) {
  const int second = moment_.second();
  glow_ = moment_.twelveGlow ? 0.78 + 0.22 * std::sin(second / 10.0 * std::numbers::pi) : 0;
  if (!artwork_) artwork_ = std::make_unique<clock::ClockArtwork>();
  stage_->face().setPainter(clock::DiroClockPainter{artwork_.get(), moment_, minutePulse(), hourPulse(), glow_});
  const int side = stage_->side();
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  bool resized = false;
  for (int i = 0; i < clock::ClockStage::kOrbs; ++i) {
    const double before = stage_->orb(i).diameter();
    placeOrb(i, side, glow_, awake);
    resized = resized || stage_->orb(i).diameter() != before;
  }
  // The hour pulse swells the current orb: its box grows with it.
  if (resized && relayout) stage_->queue_allocate();
  if (Glib::RefPtr<Atk::Object> accessible = get_accessible()) accessible->set_name(spokenLabel());
}

void DiroSleepClock::placeOrb(int index, double side, double glow, bool awake) {
  const bool current = index == moment_.hourSlot;
  const double scale = current ? kCurrentOrbScale + kCurrentOrbSwell * hourPulse() : 1;
  stage_->orb(index).update(kOrbDiameter * side * scale, current,
                            DiroOrbLight::resolve(current, hourPulse(), minutePulse(), glow), awake);
}

}  // namespace diro::devices
