#include <diro/ui/scroll_behavior.h>

#include "widget_data.h"

#include <diro/ui/animation_settings.h>
#include <diro/ui/pointer_events.h>

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>

namespace diro::ui {

double DiroScrollPhysics::flingVelocity(double velocity) const {
  if (reduceMotion_) return 0.0;
  return std::clamp(velocity, -kMaxFlingVelocity, kMaxFlingVelocity);
}

bool DiroScrollBehavior::platformReducesMotion() { return animationsDisabled(); }

void DiroScrollBehavior::apply(Gtk::ScrolledWindow& scrollable) {
  // GTK 3 pans by touch only while kinetic scrolling is on, so it stays on. With reduce motion
  // the fling that GTK starts as the finger lifts ends at once (turning kinetic scrolling off
  // and on again cancels it): the list stops where the finger left it. The setting is read at
  // each lift, so a change of it holds from the next one.
  scrollable.set_kinetic_scrolling(true);
  scrollable.set_overlay_scrolling(true);
  static const GQuark key = g_quark_from_static_string("diro-scroll-behavior-lifts");
  Gtk::ScrolledWindow* target = &scrollable;
  detail::widgetData<platform::Subscription>(scrollable, key, [target] {
    return new platform::Subscription(listenToPointers(*target, [target](const PointerEvent& event) {
      if (event.kind != PointerKind::up || !event.touch || !platformReducesMotion()) return;
      auto stopFling = [target] {
        target->set_kinetic_scrolling(false);
        target->set_kinetic_scrolling(true);
      };
      Glib::signal_idle().connect_once(sigc::track_obj(stopFling, *target),
                                       Glib::PRIORITY_HIGH_IDLE);
    }));
  });
}

}  // namespace diro::ui
