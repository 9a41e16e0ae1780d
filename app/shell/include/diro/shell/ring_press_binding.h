#pragma once

// How pages reach the workspace tab host: the binding (open a page as a new tab, pop the
// shown page, go home, native-surface owners) and the scope above the home and every tab.

#include <diro/platform/task.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/platform/change_notifier.h>
#include <diro/ui/scope.h>
#include <diro/platform/value_notifier.h>

#include <gtkmm/widget.h>

#include <memory>
#include <set>

namespace diro::shell {

class DiroRingPressTabHost;

class DiroRingPressBinding {
 public:
  DiroRingPressBinding();
  ~DiroRingPressBinding();
  DiroRingPressBinding(const DiroRingPressBinding&) = delete;
  DiroRingPressBinding& operator=(const DiroRingPressBinding&) = delete;

  // Selects the home tab; false when detached.
  bool showHome();
  // Opens `frame` (a route frame around a page) as a new tab; false when detached (the caller
  // then shows the page itself).
  bool openPage(std::unique_ptr<Gtk::Widget> frame, sound::DiroOsSoundRouteSettings soundRouteSettings = {});
  // Asks the shown page's navigator to pop its top route; false when detached, when no page is
  // shown, or when the route refused.
  platform::Task<bool> popPage();

  // The native media player says while it shows a native video surface.
  void setNativeSurfaceActive(const void* owner, bool active);
  platform::ValueNotifier<bool>& nativeSurfaceActive() { return nativeSurfaceActive_; }

  // Detaches the binding when `host` is the attached one.
  void detachSavedPages(const DiroRingPressTabHost* host);
  DiroRingPressTabHost* attachedHost() const { return host_; }

 private:
  friend class DiroRingPressTabHost;
  void attach(DiroRingPressTabHost* host) { host_ = host; }

  std::set<const void*> nativeSurfaceOwners_;
  platform::ValueNotifier<bool> nativeSurfaceActive_{false};
  DiroRingPressTabHost* host_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Above the home layer and above each tab: the binding in use, the layer's covered value and
// whether the layer is the visible page. Listeners hear of every change.
class DiroRingPressScope : public platform::ChangeNotifier {
 public:
  DiroRingPressScope(DiroRingPressBinding* binding, platform::ValueNotifier<bool>* covered, bool visible)
      : binding_(binding), covered_(covered), visible_(visible) {}

  static DiroRingPressScope* maybeOf(const Gtk::Widget& context) {
    return ui::Scope<DiroRingPressScope>::maybeOf(context);
  }

  DiroRingPressBinding* binding() const { return binding_; }
  platform::ValueNotifier<bool>* covered() const { return covered_; }
  bool visible() const { return visible_; }

  void update(DiroRingPressBinding* binding, platform::ValueNotifier<bool>* covered, bool visible);

 private:
  DiroRingPressBinding* binding_;
  platform::ValueNotifier<bool>* covered_;
  bool visible_;
};

}  // namespace diro::shell
