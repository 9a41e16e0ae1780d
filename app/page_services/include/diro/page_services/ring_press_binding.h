#pragma once

// How pages reach the workspace tab host: the binding (open a page as a new tab, pop the
// shown page, go home, native-surface owners) and the scope above the home and every tab.
// A page finds the scope from any of its widgets:
//
//   if (auto* scope = DiroRingPressScope::maybeOf(*this); scope && scope->binding()) {
//     scope->binding()->openPage(std::make_unique<DetailPage>(), soundSettings.toRouteSettings());
//   }
//
// The tab host (in the shell) implements DiroRingPressPageHost and attaches itself to the
// binding, so pages depend on this library only, never on the shell.

#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/value_notifier.h>
#include <diro/ui/route.h>
#include <diro/ui/scope.h>

#include <gtkmm/widget.h>

#include <memory>
#include <set>

namespace diro::page_services {

// What the binding asks of the tab host it is attached to.
class DiroRingPressPageHost {
 public:
  virtual ~DiroRingPressPageHost() = default;
  // Selects the home tab.
  virtual void showHome() = 0;
  // Opens `frame` in the shell's page route, named and carrying `settings`, as a new tab.
  virtual void openPage(std::unique_ptr<Gtk::Widget> frame, ui::RouteSettings settings) = 0;
  // Asks the shown page's navigator to pop its top route; false when no page is shown or the
  // route refused.
  virtual platform::Task<bool> popPage() = 0;
};

class DiroRingPressBinding {
 public:
  DiroRingPressBinding();
  ~DiroRingPressBinding();
  DiroRingPressBinding(const DiroRingPressBinding&) = delete;
  DiroRingPressBinding& operator=(const DiroRingPressBinding&) = delete;

  // Selects the home tab; false when detached.
  bool showHome();
  // Opens `frame` (a route frame around a page) as a new tab; false when detached (the caller
  // then shows the page itself). `settings` may carry the OS sound of the opening
  // (sound::DiroOsSoundRouteSettings::toRouteSettings).
  bool openPage(std::unique_ptr<Gtk::Widget> frame, ui::RouteSettings settings = {});
  // Asks the shown page's navigator to pop its top route; false when detached, when no page is
  // shown, or when the route refused.
  platform::Task<bool> popPage();

  // The native media player says while it shows a native video surface.
  void setNativeSurfaceActive(const void* owner, bool active);
  // Holds while this binding lives: a page that keeps a pointer to it (and may outlive the tab
  // host that owns it) checks it before using the pointer.
  platform::LifetimeTicket ticket() const { return lifetime_.ticket(); }
  platform::ValueNotifier<bool>& nativeSurfaceActive() { return nativeSurfaceActive_; }

  // The tab host attaches itself when it starts using this binding.
  void attach(DiroRingPressPageHost* host) { host_ = host; }
  // Detaches the binding when `host` is the attached one.
  void detachSavedPages(const DiroRingPressPageHost* host);
  DiroRingPressPageHost* attachedHost() const { return host_; }

 private:
  std::set<const void*> nativeSurfaceOwners_;
  platform::ValueNotifier<bool> nativeSurfaceActive_{false};
  DiroRingPressPageHost* host_ = nullptr;
  platform::Lifetime lifetime_;
};

// Above the home layer and above each tab: the binding in use, the layer's covered value and
// whether the layer is the visible page. Listeners hear of every change.
class DiroRingPressScope : public platform::ChangeNotifier {
 public:
  DiroRingPressScope(DiroRingPressBinding* binding, platform::ValueNotifier<bool>* covered, bool visible)
      : binding_(binding), covered_(covered), visible_(visible) {}

  static ui::ScopeAttachment attach(Gtk::Widget& host, DiroRingPressScope& scope) {
    return ui::Scope<DiroRingPressScope>::attach(host, scope);
  }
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

}  // namespace diro::page_services
