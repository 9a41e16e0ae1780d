#pragma once

// DiroRingPressTabHost: the application's home route. It draws the home view in a layer of
// its own and turns every page the shell opens into a retained tab with a navigator of its
// own. The tabs form one linear history, as in a web browser: opening a page discards the
// tabs ahead of the active one, back returns to the previous tab without closing the page,
// forward returns to it. At most 11 tabs are kept (the home tab and the 10 most recent
// pages); a tab that stays hidden for 600 s is retired. Screen-edge swipes, mouse-edge
// buttons and the pages' own back actions move through the history. The order of the tabs is
// a DiroTabHistory and the swipes a DiroEdgeSwipeRecognizer, both free of the toolkit.

#include <diro/platform/lifetime.h>
#include <diro/shell/edge_swipe.h>
#include <diro/shell/tab_history.h>
#include <diro/platform/timer.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/page_services/shell_gesture.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/navigator.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/route_result.h>

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::shell {

class DiroRingPressTabHost : public Gtk::EventBox, public page_services::DiroRingPressPageHost {
 public:
  static constexpr std::size_t kMaxTabs = 11;
  static constexpr platform::Milliseconds kRetireAfter{600000};
  static constexpr double kHoverZone = 10;
  static constexpr double kHoverZoneWithButton = 56;
  // The name of the route every tab starts on: a page that shows nothing, under the page the
  // tab was opened for (which it takes after its first frame).
  static constexpr const char* kTabRootRoute = "retained-workspace-root";

  struct Configuration {
    std::function<std::unique_ptr<Gtk::Widget>()> homeBuilder;
    // The session controller; the host listens to it for a change of user.
    platform::Listenable* session = nullptr;
    std::function<std::optional<std::string>()> currentUid;
    // Further observers for each new tab's navigator.
    std::function<ui::Navigator::Observers()> observerFactory;
    platform::Clock* clock = nullptr;  // nothing: the system clock
  };

  explicit DiroRingPressTabHost(Configuration configuration);
  ~DiroRingPressTabHost() override;

  // A different home builder rebuilds the home view, a different session moves the listener;
  // then the user is checked again.
  void reconfigure(Configuration configuration);

  // What the binding and the pages use.
  void showHome() override;
  // Opens `frame` in the shell's page route as a new tab.
  void openPage(std::unique_ptr<Gtk::Widget> frame, ui::RouteSettings settings) override;
  // Opens `route` as a new tab after the active one. With an `owner` tab that is no longer
  // active, the route is dropped and the result completes with nothing.
  ui::RouteResult openRoute(std::shared_ptr<ui::Route> route);
  platform::Task<bool> popPage() override;
  void requestDesktopBack();
  void desktopForward();
  // The system's back action (the Back key, Alt+Left): closes the dialog or sheet shown over
  // the pages when there is one, else pops the shown page's top route. Returns whether there
  // was one of them to handle it.
  bool handleSystemBack();

  // What tests and diagnostics read.
  std::size_t tabCount() const { return history_.ids().size(); }
  // The index of the active tab (0: the home tab).
  std::size_t activeIndex() const;
  // Whether a page (or a page about to be shown) is shown over the home.
  bool showsPage() const;
  // The navigator of the active tab (null on the home tab's empty navigator it still exists).
  ui::Navigator* activeNavigator() const;
  std::vector<int> tabIds() const;
  Gtk::Widget& homeView() { return *home_; }
  page_services::DiroRingPressBinding& ownBinding() { return ownBinding_; }
  page_services::DiroRingPressBinding* attachedBinding() const { return binding_; }
  platform::ValueNotifier<bool>& pageCovered() { return pageCovered_; }
  int hoverEdge() const { return hoverEdge_; }

  // Pointer input as the host sees it (x relative to the left edge of the screen, time in
  // ms); wired to the pointer events of the host's tree, public for screens that forward
  // their own.
  void edgeDown(ui::PointerId pointer, double x, double y, std::uint32_t time);
  void edgeUp(ui::PointerId pointer, double x, double y, std::uint32_t time);
  void edgeCancel(ui::PointerId pointer);
  void edgeHover(double x);

  struct RetainedTab;

 private:
  class WorkspaceNavigator;
  class TabObserver;

  std::shared_ptr<RetainedTab> newTab();
  ui::RouteResult openDesktopRoute(std::shared_ptr<ui::Route> route, RetainedTab* owner);
  void select(const std::shared_ptr<RetainedTab>& tab);
  void retire(const std::shared_ptr<RetainedTab>& tab);
  void desktopBack(std::any result);
  void goHomeIfActive(RetainedTab& tab);
  void openingRoutePopped(RetainedTab& tab, std::any result);
  void visibilityChanged();
  void routeChanged();
  void identityChanged();
  void dependenciesChanged();
  void rebuild();
  bool hasPage(const RetainedTab& tab) const;
  bool isShown(const RetainedTab& tab) const;
  // The tab kept with `id` (taken out of the kept tabs), or null.
  std::shared_ptr<RetainedTab> takeTab(int id);
  std::shared_ptr<RetainedTab> keptTab(int id) const;
  // The kept tabs in history order.
  std::vector<std::shared_ptr<RetainedTab>> keptTabs() const;
  void releasePointer(ui::PointerId pointer);
  double screenWidth() const;
  void pointerEvent(const ui::PointerEvent& event);
  bool leaveHost(GdkEventCrossing* event);
  bool systemBackKey(const GdkEventKey& event);
  void buildHistoryButton(Gtk::Button& button, bool back);

  Configuration configuration_;
  platform::Clock& clock_;

  DiroTabHistory history_{kMaxTabs};
  // The kept tabs by id; history_ has their order.
  std::map<int, std::shared_ptr<RetainedTab>> tabs_;
  std::shared_ptr<RetainedTab> active_;
  int nextTabId_ = 0;
  std::optional<std::string> lastUid_;

  page_services::DiroRingPressBinding ownBinding_;
  page_services::DiroRingPressBinding* binding_ = nullptr;
  bool dependenciesResolved_ = false;
  page_services::DiroRingPressScope* outerScope_ = nullptr;
  platform::Subscription outerScopeSubscription_;
  platform::Subscription outerCoveredSubscription_;
  platform::ValueNotifier<bool>* outerCovered_ = nullptr;
  platform::ValueNotifier<bool> pageCovered_{false};
  platform::Subscription sessionSubscription_;

  DiroEdgeSwipeRecognizer swipes_;
  int hoverEdge_ = 0;

  Gtk::Overlay overlay_;
  Gtk::Stack layers_;
  Gtk::Box homeLayer_;
  std::unique_ptr<Gtk::Widget> home_;
  page_services::DiroRingPressScope homeScope_{nullptr, &pageCovered_, true};
  ui::ScopeAttachment homeScopeAttachment_;
  Gtk::EventBox backCard_;
  Gtk::EventBox forwardCard_;
  Gtk::Button backButton_;
  Gtk::Button forwardButton_;
  std::unique_ptr<page_services::DiroShellGestureHost> gestureHost_;
  platform::Subscription pointers_;
  platform::Subscription anchoring_;
  platform::Subscription systemBackKeys_;
  // Ends first in the destructor: deferred steps and tab navigators find the host gone.
  platform::Lifetime lifetime_;
};

}  // namespace diro::shell
