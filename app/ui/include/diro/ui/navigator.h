#pragma once

// Navigator: a stack of routes. Page routes are kept alive in a stack of page widgets of
// which only the top one is shown; modal routes (sheets, dialogs) show over the window, and
// hide while a page route of the same navigator lies above them.
//
//   auto route = std::make_shared<PageRoute>(std::make_unique<SettingsPage>(),
//                                            RouteSettings{"settings"});
//   std::optional<bool> saved = co_await navigator.push(route).as<bool>();
//   ...
//   Navigator::of(*saveButton).pop(true);
//
// push, pop, popUntil, removeRoute and replace are virtual so that a navigator with its own
// rules (a tab host's) can change them; Navigator::push etc. stay the plain operations.
// No operation may be started from inside an observer's report (StateError).

#include <diro/ui/navigator_observer.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::ui {

class FrameTicker;
namespace detail {
class PageStack;
}

using RoutePredicate = std::function<bool(const Route&)>;

// A predicate that accepts the route of that name (for popUntil).
RoutePredicate withName(std::string name);

class Navigator : public Gtk::Box {
 public:
  using Observers = std::vector<std::shared_ptr<NavigatorObserver>>;

  // Throws StateError when an observer already belongs to another navigator.
  explicit Navigator(Observers observers = {});
  // Disposes every route still held: each completes with nothing, and its page (or sheet or
  // dialog) is destroyed with the navigator; observers are not told. So a navigator is never
  // destroyed from inside one of its pages' handlers: destroyLater() it from there.
  ~Navigator() override;

  // The nearest navigator at or above `widget` (through logical parents), or null.
  static Navigator* maybeOf(const Gtk::Widget& widget);
  // As maybeOf; throws StateError when there is none.
  static Navigator& of(const Gtk::Widget& widget);
  // The outermost navigator above `widget`; throws StateError when there is none.
  static Navigator& rootOf(const Gtk::Widget& widget);

  // Adds `route` on top and returns its result. Throws StateError for a route that is already
  // in a navigator or disposed, and for a modal route without an overlay host above.
  virtual RouteResult push(std::shared_ptr<Route> route);
  // Pops the current route, completing it with `result`. Throws StateError when empty.
  virtual void pop(std::any result = {});
  // Pops until `predicate` accepts the current route (or none is left).
  virtual void popUntil(const RoutePredicate& predicate);
  // Takes `route` out wherever it is, completing it with `result`.
  // Throws ArgumentError when the route is not in this navigator.
  virtual void removeRoute(const std::shared_ptr<Route>& route, std::any result = {});
  // Puts `newRoute` in `oldRoute`'s place; `oldRoute` completes with nothing.
  virtual void replace(const std::shared_ptr<Route>& oldRoute, std::shared_ptr<Route> newRoute);

  // Asks the current route (see PopDisposition); returns whether the request was handled.
  bool maybePop(std::any result = {});
  // True when more than one route is held.
  bool canPop() const;

  // Bottom first.
  const std::vector<std::shared_ptr<Route>>& history() const { return history_; }
  std::shared_ptr<Route> currentRoute() const;
  bool contains(const Route& route) const;
  const Observers& observers() const { return observers_; }

  // Where the frames of route transitions come from (tests pass a ManualFrameSource). The
  // source must outlive the navigator.
  void setFrameSource(FrameSource& frames);

  // Whether the navigator stands hidden behind another view (a tab that is not shown). Its
  // modal routes are then covered: their dialogs and sheets live in the window's overlay host,
  // outside the navigator, and would stay on screen over whatever is shown instead.
  void setOffstage(bool offstage);
  bool offstage() const { return offstage_; }

 private:
  friend class PageRoute;
  void addPage(Gtk::Widget& page);
  void removePage(Gtk::Widget& page);
  void showTopPage();
  Gtk::Widget* topPage() const;
  void popTop(std::any result);
  // Route transitions: one runs at a time; a new change first ends the running one.
  struct RunningTransition;
  void startTransition(std::unique_ptr<RunningTransition> transition);
  void stepTransition(FrameTime elapsed);
  void finishTransition();
  void requireUnlocked() const;
  static void markLeft(Route& route);
  template <class Report>
  void tellObservers(Report report);

  std::unique_ptr<detail::PageStack> pages_;
  std::vector<std::shared_ptr<Route>> history_;
  Observers observers_;
  int reporting_ = 0;
  FrameSource* frames_;
  std::unique_ptr<RunningTransition> transition_;
  std::unique_ptr<FrameTicker> ticker_;
  bool offstage_ = false;
  // The keyboard focus going into the page just pushed, once it is drawn.
  ScheduledStep pageFocus_;
};

// For a page's own back and home controls, from any widget of the page; they pop outright,
// whatever the route's own pop would say (the page asked first). Nothing happens without a
// navigator above, or when only its first route is left.
// Pops the current route of the nearest navigator.
void popPageFrom(const Gtk::Widget& widget);
// Pops the routes of the nearest navigator until its first one is on top.
void popToFirstPageFrom(const Gtk::Widget& widget);

}  // namespace diro::ui
