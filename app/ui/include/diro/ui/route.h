#pragma once

// Routes: what a Navigator holds. A page route shows a page widget in the navigator's stack; a
// modal route (sheet, dialog) shows over the window in its overlay host. Every route completes
// its RouteResult exactly once: with the value it is popped with, or with nothing when it is
// removed, replaced or disposed.

#include <diro/platform/listener_list.h>
#include <diro/ui/page_storage.h>
#include <diro/ui/route_result.h>
#include <diro/ui/route_transition.h>
#include <diro/ui/scope.h>

#include <gtkmm/widget.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::ui {

class Navigator;

struct RouteSettings {
  std::string name;
  std::any arguments;
  // A page shown as a full-screen dialog: its app bar offers a close button instead of back.
  bool fullscreenDialog = false;
};

// What a pop request does with the current route (see Navigator::maybePop).
enum class PopDisposition {
  pop,       // the route is popped
  doNotPop,  // the route refuses; the request counts as handled
  bubble,    // the route is the first one; the request is left to an enclosing navigator
};

class Route : public std::enable_shared_from_this<Route> {
 public:
  explicit Route(RouteSettings settings = {});
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;
  virtual ~Route();

  // The route whose page or surface holds `widget`, or null.
  static Route* maybeOf(const Gtk::Widget& widget);

  const RouteSettings& settings() const { return settings_; }
  // Page routes make up a navigator's history of pages; modal routes show over them.
  virtual bool isPage() const = 0;

  // The navigator that holds the route; null before it is pushed and after it left.
  Navigator* navigator() const { return navigator_; }
  bool isActive() const { return navigator_ != nullptr; }
  bool isCurrent() const;
  bool isFirst() const;
  bool isDisposed() const { return disposed_; }

  // Completes once; see the top of this file.
  RouteResult popped() const { return popped_; }

  // Adds a guard that maybePop asks while this route is current; false refuses the pop. Each
  // part of a page may add its own: the route refuses while any of them refuses (they are asked
  // in the order they were added, up to the first refusal). A guard holds until its
  // subscription ends.
  [[nodiscard]] platform::Subscription addWillPop(std::function<bool()> willPop);
  PopDisposition popDisposition() const;

  // The values the route's widgets keep by key (see page_storage.h), for as long as the route
  // lives.
  PageStorage& pageStorage() { return storage_; }

  // Ends this route with `result`: a pop when it is the current route, else a removal.
  // Throws StateError when the route is not in a navigator.
  void close(std::any result = {});

  // Drops a route that will not be pushed after all: it completes with nothing and lets its
  // widgets go. Throws StateError while it is in a navigator (remove it there instead).
  // Calling it again does nothing.
  void dispose();

 protected:
  // When uninstall() lets the route's widgets go: on the next turn of the main loop, for a route
  // may leave from a handler inside them; or at once, when the navigator that holds them is
  // itself destroyed (which is never done from inside its pages, see Navigator).
  enum class WidgetRelease { later, now };

  // Shows the route in `navigator` (called once, by the navigator, when it is pushed).
  virtual void install(Navigator& navigator) = 0;
  // Takes the route off the screen and lets its widgets go (when it leaves its navigator, or
  // when it is disposed without having been pushed).
  virtual void uninstall(WidgetRelease release) = 0;
  // Told after each change of the navigator whether a page route lies above this route.
  virtual void setCovered(bool covered) {}
  // Makes the route findable from the widgets under `root` (Route::maybeOf), and its page
  // storage theirs, until detachScope().
  void attachScope(Gtk::Widget& root);
  void detachScope();

 private:
  friend class Navigator;
  RouteSettings settings_;
  Navigator* navigator_ = nullptr;
  bool disposed_ = false;
  RouteResult popped_;
  class WillPopGuards;
  std::shared_ptr<WillPopGuards> willPop_;
  PageStorage storage_;
  ScopeAttachment scope_;
  ScopeAttachment storageScope_;
};

// A route that shows `page` as the navigator's current page while it is the top page route.
// The route owns the page; pass a widget that is not managed by a container. The page is
// shown with show_all() when pushed (children that must stay hidden use set_no_show_all).
class PageRoute : public Route {
 public:
  explicit PageRoute(std::unique_ptr<Gtk::Widget> page, RouteSettings settings = {});
  bool isPage() const override { return true; }
  // The page; null once the route has left its navigator.
  Gtk::Widget* page() const { return page_.get(); }

  // The page moves on this transition when pushed and popped (set before the push); without
  // one, or with animations disabled, it appears and leaves at once.
  void setTransition(RouteTransition transition) { transition_ = std::move(transition); }
  const std::optional<RouteTransition>& transition() const { return transition_; }

 protected:
  void install(Navigator& navigator) override;
  void uninstall(WidgetRelease release) override;

 private:
  friend class Navigator;
  // Hands the page to the navigator, which keeps it on screen while it plays the reverse.
  std::unique_ptr<Gtk::Widget> releasePageForExit();

  std::unique_ptr<Gtk::Widget> page_;
  std::optional<RouteTransition> transition_;
};

}  // namespace diro::ui
