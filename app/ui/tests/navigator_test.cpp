/*
 * Drives a stack of routes through pushes, pops, removals and replacements, and compares the
 * outcome as seen in the history's names, in the widgets that can be found by key and in the lines
 * an observer logged. Each page built here carries the same string as its key and its route's
 * name, so one word identifies both. Pop results and the end of a popped page may come only after
 * the main loop has turned, so the tests pump until a flag is set instead of looking at once.
 * Later tests cover the keyboard focus, a derived navigator with its own pop, and pages pushed
 * before there is a window.
 */
#include <diro/ui/navigator.h>

#include <diro/platform/task.h>
#include <diro/testing/screen.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pump;
using diro::testing::pumpUntil;

// A page with a key, a button and a flag that tells when the page is gone.
class Page : public Gtk::Box {
 public:
  // The flag is shared with the test because the page no longer exists when the test reads it.
  // Without a flag the page's end goes unrecorded.
  Page(const std::string& key, std::shared_ptr<bool> gone = nullptr)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), gone_(std::move(gone)) {
    setKey(*this, key);
    // Derived from the page's key, so "details" gives "details-button" and the buttons of stacked
    // pages stay distinct.
    setKey(button_, key + "-button");
    pack_start(label_);
    pack_start(button_);
    label_.set_text(key);
  }
  ~Page() override {
    if (gone_) *gone_ = true;
  }
  Gtk::Button& button() { return button_; }

 private:
  std::shared_ptr<bool> gone_;
  Gtk::Label label_;
  Gtk::Button button_{"Go"};
};

std::shared_ptr<PageRoute> pageRoute(const std::string& name,
                                     std::shared_ptr<bool> gone = nullptr) {
  // The route owns the page from here on, so the flag turns true when the route lets its page go,
  // not when the test drops its own pointer to the route.
  return std::make_shared<PageRoute>(std::make_unique<Page>(name, std::move(gone)),
                                     RouteSettings{name, {}});
}

// A null route becomes "none". Observers get one when nothing lies below, as in "push home over
// none".
std::string nameOf(const std::shared_ptr<Route>& route) {
  return route ? route->settings().name : "none";
}

// Writes every report as "push b over a" and the like.
class RecordingObserver : public NavigatorObserver {
 public:
  // Open to the tests, which clear it after setting up the stack so that only the reports of the
  // change under test are compared.
  std::vector<std::string> log;
  void didPush(const std::shared_ptr<Route>& route, const std::shared_ptr<Route>& previous) override {
    log.push_back("push " + nameOf(route) + " over " + nameOf(previous));
  }
  void didPop(const std::shared_ptr<Route>& route, const std::shared_ptr<Route>& previous) override {
    log.push_back("pop " + nameOf(route) + " to " + nameOf(previous));
  }
  // The second route is the one below the removed route, not one that takes its place: removing a
  // from home, a, b logs "remove a above home".
  void didRemove(const std::shared_ptr<Route>& route, const std::shared_ptr<Route>& previous) override {
    log.push_back("remove " + nameOf(route) + " above " + nameOf(previous));
  }
  // The new route comes first in the parameters but last in the logged line.
  void didReplace(const std::shared_ptr<Route>& now, const std::shared_ptr<Route>& old) override {
    log.push_back("replace " + nameOf(old) + " by " + nameOf(now));
  }
};

// Keeps the order of history(), bottom first, so the last name is the current route.
std::vector<std::string> names(const Navigator& navigator) {
  std::vector<std::string> out;
  for (const auto& route : navigator.history()) out.push_back(route->settings().name);
  return out;
}

class NavigatorTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
  diro::testing::TestWindow window;
  // Comes after the observer, which its initialiser reads, and after the window, so that it is
  // destroyed while the window still exists.
  Navigator navigator{{observer}};

  void SetUp() override { window.show(navigator); }

  // Pushes routes named after `keys`, bottom first, and returns them.
  std::vector<std::shared_ptr<PageRoute>> pushAll(const std::vector<std::string>& keys) {
    std::vector<std::shared_ptr<PageRoute>> routes;
    for (const auto& key : keys) {
      // The routes are kept so that a test can still ask them for popped() after they have left
      // the navigator.
      routes.push_back(pageRoute(key));
      (void)navigator.push(routes.back());
    }
    return routes;
  }
};

// Follows one result from pop() back to the caller of push(), with the page popping itself from
// its own button.
TEST_F(NavigatorTest, ShowsOnlyTheTopPageAndDeliversThePopResultToItsPusher) {
  auto home = pageRoute("home");
  auto gone = std::make_shared<bool>(false);
  auto details = pageRoute("details", gone);
  (void)navigator.push(home);
  RouteResult pushed = navigator.push(details);
  // The plain search passes over hidden widgets, while Reach::all includes them. The pair of
  // checks tells a covered page from a destroyed one.
  EXPECT_EQ(maybeFind(window, "home"), nullptr);
  EXPECT_NE(maybeFind(window, "home", Reach::all), nullptr) << "a covered page is kept";
  EXPECT_NE(maybeFind(window, "details"), nullptr);
  EXPECT_TRUE(details->isCurrent());
  EXPECT_TRUE(home->isFirst());

  auto answer = std::make_shared<std::optional<std::string>>();
  // The result and the output are parameters, not captures. The lambda object dies at the end of
  // this statement, and a coroutine resumed later would read its captures from freed memory,
  // whereas parameters are copied into the coroutine's frame.
  platform::spawn([](RouteResult result, auto out) -> platform::Task<void> {
    *out = co_await result.as<std::string>();
  }(pushed, answer));

  // The page pops itself from its own button's handler.
  auto& button = find<Gtk::Button>(window, "details-button");
  // The pop runs while the button is still emitting its click, so the page's end is awaited
  // further down and not expected as soon as the press returns.
  button.signal_clicked().connect([&button] { Navigator::of(button).pop(std::string("saved")); });
  press(button);

  ASSERT_TRUE(pumpUntil([&] { return answer->has_value(); }, "the pop result"));
  // The first star goes through the shared pointer, the second through the optional.
  EXPECT_EQ(**answer, "saved");
  EXPECT_NE(maybeFind(window, "home"), nullptr);
  EXPECT_EQ(maybeFind(window, "details", Reach::all), nullptr);
  // The route is disposed by the pop and can be asked at once, even if its page is still waiting
  // to be destroyed.
  EXPECT_TRUE(details->isDisposed());
  EXPECT_FALSE(details->isActive());
  EXPECT_TRUE(pumpUntil([&] { return *gone; }, "the popped page to be destroyed"));
  EXPECT_EQ(observer->log, (std::vector<std::string>{"push home over none",
                                                     "push details over home",
                                                     "pop details to home"}));
}

TEST_F(NavigatorTest, PopUntilPopsFromTheTopUntilThePredicateHolds) {
  auto routes = pushAll({"home", "a", "b", "c"});
  observer->log.clear();
  // The stack is home, a, b, c: c and b fail the test and are popped in that order, then a
  // satisfies it and stays as the current route.
  navigator.popUntil(withName("a"));
  EXPECT_EQ(names(navigator), (std::vector<std::string>{"home", "a"}));
  EXPECT_EQ(observer->log, (std::vector<std::string>{"pop c to b", "pop b to a"}));
  for (auto& popped : {routes[2], routes[3]}) {
    // Completion is asserted before the value is read. An empty value then means "popped with
    // nothing" and cannot be mistaken for "not popped yet".
    ASSERT_TRUE(popped->popped().isCompleted());
    EXPECT_FALSE(popped->popped().value().has_value()) << "popUntil pops with nothing";
  }
  EXPECT_NE(maybeFind(window, "a"), nullptr);

  // A predicate that never holds empties the navigator.
  navigator.popUntil([](const Route&) { return false; });
  EXPECT_TRUE(navigator.history().empty());
  // An outright pop on an empty stack is an error, unlike maybePop(), which answers false when it
  // has nothing to pop.
  EXPECT_THROW(navigator.pop(), StateError);
}

// Removes from the middle, then the top, then the last route, which are the three places where the
// shown page and the reported neighbour differ.
TEST_F(NavigatorTest, RemoveRouteTakesOutAnyRouteAndReportsTheOneBelow) {
  auto routes = pushAll({"home", "a", "b"});
  observer->log.clear();
  // The removed route completes with this value just as a popped one would, so whoever pushed it
  // gets an answer.
  navigator.removeRoute(routes[1], std::string("dropped"));
  EXPECT_EQ(names(navigator), (std::vector<std::string>{"home", "b"}));
  EXPECT_EQ(std::any_cast<std::string>(routes[1]->popped().value()), "dropped");
  EXPECT_NE(maybeFind(window, "b"), nullptr) << "the shown page stays";

  navigator.removeRoute(routes[2]);
  EXPECT_NE(maybeFind(window, "home"), nullptr) << "removing the top shows the one below";
  navigator.removeRoute(routes[0]);
  EXPECT_EQ(observer->log, (std::vector<std::string>{"remove a above home", "remove b above home",
                                                     "remove home above none"}));
  // The route left the history three lines up in the test's story, and a route the navigator does
  // not hold is refused instead of ignored.
  EXPECT_THROW(navigator.removeRoute(routes[0]), ArgumentError);
}

TEST_F(NavigatorTest, ReplacePutsTheNewRouteInTheOldOnesPlace) {
  auto routes = pushAll({"home", "a", "b"});
  observer->log.clear();
  auto fresh = pageRoute("fresh");
  // A covered route is exchanged, so b stays shown above it, while the second replacement below
  // changes the top and must show the new page.
  navigator.replace(routes[1], fresh);
  EXPECT_EQ(names(navigator), (std::vector<std::string>{"home", "fresh", "b"}));
  // The old route completes although nobody popped it, so its pusher is not left waiting.
  EXPECT_TRUE(routes[1]->popped().isCompleted());
  EXPECT_NE(maybeFind(window, "b"), nullptr);
  navigator.replace(routes[2], pageRoute("top"));
  EXPECT_NE(maybeFind(window, "top"), nullptr);
  EXPECT_EQ(observer->log, (std::vector<std::string>{"replace a by fresh", "replace b by top"}));
  // Two different errors: routes[1] is no longer held here, so the argument is wrong, while fresh
  // is held but already in use and so cannot come in as the new route.
  EXPECT_THROW(navigator.replace(routes[1], pageRoute("x")), ArgumentError);
  EXPECT_THROW(navigator.replace(fresh, fresh), StateError);
}

TEST_F(NavigatorTest, MaybePopLeavesTheFirstRouteAndHonoursARefusal) {
  auto routes = pushAll({"home", "editor"});
  bool allowed = false;
  // The callback reads the flag by reference, so the test turns the refusal off without
  // registering again.
  platform::Subscription guard = routes[1]->addWillPop([&] { return allowed; });
  // True means the request was dealt with, not that a route was popped. An enclosing navigator
  // would act only on false.
  EXPECT_TRUE(navigator.maybePop()) << "a refusal counts as handled";
  EXPECT_EQ(names(navigator), (std::vector<std::string>{"home", "editor"}));
  allowed = true;
  EXPECT_TRUE(navigator.maybePop(7));
  // The 7 travels in a std::any as an int, and the cast must name exactly that type or it throws.
  EXPECT_EQ(std::any_cast<int>(routes[1]->popped().value()), 7);
  EXPECT_FALSE(navigator.canPop());
  EXPECT_FALSE(navigator.maybePop()) << "the first route is left to an enclosing navigator";
  EXPECT_EQ(names(navigator), (std::vector<std::string>{"home"}));
}

TEST_F(NavigatorTest, APagesOwnBackAndHomePopOutrightFromAnyOfItsWidgets) {
  auto routes = pushAll({"home", "list", "detail", "editor"});
  // The page asked its user already: a refusing route is popped all the same.
  platform::Subscription guard = routes[3]->addWillPop([] { return false; });
  pump();
  // This ignores the refusal registered above, where maybePop() would have honoured it.
  popPageFrom(find<Gtk::Button>(window, "editor-button"));
  EXPECT_EQ(names(navigator), (std::vector<std::string>{"home", "list", "detail"}));
  // Called from the third page of home, list, detail, it drops two routes in one call.
  popToFirstPageFrom(find<Gtk::Button>(window, "detail-button"));
  EXPECT_EQ(names(navigator), (std::vector<std::string>{"home"}));
  // The first route is left to an enclosing navigator; a widget without one is left alone.
  popPageFrom(find<Gtk::Button>(window, "home-button"));
  popToFirstPageFrom(find<Gtk::Button>(window, "home-button"));
  EXPECT_EQ(names(navigator), (std::vector<std::string>{"home"}));
  // This label has no parent, so there is no navigator to find. Both calls must return quietly,
  // where Navigator::of() would throw.
  Gtk::Label alone;
  popPageFrom(alone);
  popToFirstPageFrom(alone);
}

TEST_F(NavigatorTest, RoutesCannotBeReused) {
  auto routes = pushAll({"home", "a"});
  // Still in the stack here, then popped for the next two checks: a route serves for one push,
  // whichever state it is in.
  EXPECT_THROW((void)navigator.push(routes[1]), StateError);
  navigator.pop();
  EXPECT_THROW((void)navigator.push(routes[1]), StateError);
  EXPECT_THROW(routes[1]->close(), StateError);
}

TEST_F(NavigatorTest, RouteDroppedBeforeBeingPushedCompletesAndLetsItsPageGo) {
  auto gone = std::make_shared<bool>(false);
  auto unused = pageRoute("unused", gone);
  unused->dispose();
  // The second call is deliberate: disposing a route twice must change nothing.
  unused->dispose();
  // A route that was never pushed still completes, so code waiting on its result does not wait for
  // ever.
  EXPECT_TRUE(unused->popped().isCompleted());
  EXPECT_FALSE(unused->popped().value().has_value());
  EXPECT_TRUE(pumpUntil([&] { return *gone; }, "the dropped page to be destroyed"));
  EXPECT_THROW((void)navigator.push(unused), StateError);

  auto held = pageRoute("held");
  (void)navigator.push(held);
  // Once pushed, a route belongs to its navigator and leaves through it, so disposing it directly
  // is refused.
  EXPECT_THROW(held->dispose(), StateError);
}

TEST_F(NavigatorTest, ChangesFromInsideAReportAreRefused) {
  class PushingObserver : public NavigatorObserver {
   public:
    bool refused = false;
    void didPush(const std::shared_ptr<Route>&, const std::shared_ptr<Route>&) override {
      try {
        // Tries to pop the very route whose push is being reported. The error is caught here, so
        // the outer push goes on to its end.
        navigator()->pop();
      } catch (const StateError&) {
        refused = true;
      }
    }
  };
  auto pushing = std::make_shared<PushingObserver>();
  Navigator other{{pushing}};
  (void)other.push(pageRoute("home"));
  // The refusal concerns only the nested change: the reported push stands and home remains in the
  // history.
  EXPECT_TRUE(pushing->refused);
  EXPECT_EQ(names(other), (std::vector<std::string>{"home"}));
  // The first navigator is still alive and holds the observer, so a second one may not take it.
  EXPECT_THROW(Navigator({pushing}), StateError) << "an observer belongs to one navigator";
  EXPECT_THROW(Navigator({nullptr}), ArgumentError);
}

TEST_F(NavigatorTest, EveryKindOfChangeFromInsideAReportIsRefused) {
  using Change = std::function<void(Navigator&)>;
  class ChangingObserver : public NavigatorObserver {
   public:
    // Empty during the first push, so home arrives undisturbed, and filled before the second.
    std::vector<Change> changes;
    int refused = 0;
    void didPush(const std::shared_ptr<Route>&, const std::shared_ptr<Route>&) override {
      for (const Change& change : changes) {
        // Each change has its own try, so one refusal does not keep the following changes from
        // being tried.
        try {
          change(*navigator());
        } catch (const StateError&) {
          ++refused;
        }
      }
    }
  };
  auto changing = std::make_shared<ChangingObserver>();
  Navigator other{{changing}};
  auto home = pageRoute("home");
  (void)other.push(home);
  // The last two changes borrow home by reference, a route truly in the history, so an error
  // cannot come from an unknown argument.
  changing->changes = {
      [](Navigator& at) { (void)at.push(pageRoute("pushed")); },
      [](Navigator& at) { at.popUntil([](const Route&) { return false; }); },
      [&](Navigator& at) { at.removeRoute(home); },
      [&](Navigator& at) { at.replace(home, pageRoute("replacing")); },
  };
  (void)other.push(pageRoute("top"));
  // One push with four changes gives four refusals. A change that got through would lower the
  // count or alter the names below.
  EXPECT_EQ(changing->refused, 4);
  EXPECT_EQ(names(other), (std::vector<std::string>{"home", "top"}));
}

TEST_F(NavigatorTest, DestroyedNavigatorCompletesItsRoutesWithNothing) {
  auto observed = std::make_shared<RecordingObserver>();
  auto route = pageRoute("orphan");
  auto lowerGone = std::make_shared<bool>(false);
  auto topGone = std::make_shared<bool>(false);
  {
    Navigator shortLived{{observed}};
    (void)shortLived.push(pageRoute("lower", lowerGone));
    (void)shortLived.push(route);
    (void)shortLived.push(pageRoute("top", topGone));
    // Cleared just before the navigator goes, so the empty log checked later proves that its
    // destruction reports nothing.
    observed->log.clear();
  }
  // Before the loop turns again: a page must not outlive the navigator that held it (what it
  // refers to may go next).
  EXPECT_TRUE(*lowerGone);
  EXPECT_TRUE(*topGone);
  // The test still holds the route, which outlives its navigator but has given up its page.
  EXPECT_EQ(route->page(), nullptr);
  EXPECT_TRUE(route->popped().isCompleted());
  EXPECT_FALSE(route->popped().value().has_value());
  EXPECT_TRUE(observed->log.empty());
  EXPECT_EQ(observed->navigator(), nullptr);
  Navigator reuse{{observed}};  // free to join another navigator now
}

TEST_F(NavigatorTest, OfFindsTheNearestNavigatorAndRootOfTheOutermost) {
  auto inner = std::make_unique<Navigator>();
  // Taken before the move below, after which the test has no other handle on the inner navigator.
  Navigator* innerNavigator = inner.get();
  (void)navigator.push(std::make_shared<PageRoute>(std::move(inner), RouteSettings{"shell", {}}));
  (void)innerNavigator->push(pageRoute("leaf"));
  Gtk::Widget& leaf = find(window, "leaf-button");
  EXPECT_EQ(&Navigator::of(leaf), innerNavigator);
  EXPECT_EQ(&Navigator::rootOf(leaf), &navigator);
  // The nearest route is the leaf's own, not the "shell" route that holds the whole inner
  // navigator.
  EXPECT_EQ(Route::maybeOf(leaf), innerNavigator->currentRoute().get());
  Gtk::Label loose("outside");
  EXPECT_EQ(Navigator::maybeOf(loose), nullptr);
  EXPECT_THROW(Navigator::of(loose), StateError);
}

// A navigator with its own pop rule, as a tab host has: its first pushed page is never
// popped; a pop of it is recorded instead.
class KeepingNavigator : public Navigator {
 public:
  std::vector<std::string> kept;
  // The route's name is the marker. A result here must be empty or a std::string, since the cast
  // throws for other types.
  void pop(std::any result) override {
    if (currentRoute() && currentRoute()->settings().name == "kept") {
      kept.push_back(result.has_value() ? std::any_cast<std::string>(result) : "nothing");
      return;
    }
    Navigator::pop(std::move(result));
  }
};

// A page that opens takes the keyboard: its first control that is not a writing field (which
// would open the on-screen keyboard) has the focus, and Tab goes on within it.
TEST_F(NavigatorTest, APushedPageTakesTheFocusOnItsFirstControlThatIsNoField) {
  FocusManager::of(window.window());  // hands the focus back when a page goes, as in the shell
  // Shift moves no focus by itself, so what has the focus afterwards was chosen by the navigator.
  diro::testing::pressKey(window, GDK_KEY_Shift_L);  // the keyboard is in use
  auto fields = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Entry& search = *Gtk::make_managed<Gtk::Entry>();
  Gtk::Button& open = *Gtk::make_managed<Gtk::Button>("Open");
  Gtk::Button& share = *Gtk::make_managed<Gtk::Button>("Share");
  fields->pack_start(search);
  fields->pack_start(open);
  fields->pack_start(share);
  (void)navigator.push(std::make_shared<PageRoute>(std::move(fields), RouteSettings{"fields", {}}));
  // The entry comes first in the box, yet the button after it is chosen.
  ASSERT_TRUE(pumpUntil([&] { return window.window().get_focus() == &open; }, "the page's first control"));
  diro::testing::pressKey(window, GDK_KEY_Tab);
  // The focus is moved off the page's first control on purpose: coming back later must restore
  // share, not choose open afresh.
  EXPECT_EQ(window.window().get_focus(), &share);

  // Over it a page of writing fields alone takes none; back on the page below its control is
  // focused again.
  auto onlyFields = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  onlyFields->pack_start(*Gtk::make_managed<Gtk::Entry>());
  auto route = std::make_shared<PageRoute>(std::move(onlyFields), RouteSettings{"only-fields", {}});
  (void)navigator.push(route);
  // A frame and a turn of the loop give a late focus change time to happen, so the null below is
  // not just an early look.
  diro::testing::pumpFrame(window.window());
  pump();
  EXPECT_EQ(window.window().get_focus(), nullptr);
  navigator.pop();
  EXPECT_TRUE(pumpUntil([&] { return window.window().get_focus() == &share; }, "the focus back where it was"));
}

TEST_F(NavigatorTest, OnATouchScreenAPushedPageFocusesNothingAndTheFirstTabEntersIt) {
  // If the window already showed its focus, the push would take the path for keyboard users and
  // the test would prove nothing.
  ASSERT_FALSE(gtk_window_get_focus_visible(window.window().gobj())) << "no key pressed yet";
  pushAll({"a", "b"});
  diro::testing::pumpFrame(window.window());
  pump();
  EXPECT_EQ(window.window().get_focus(), nullptr) << "no control wears the focused look";
  diro::testing::pressKey(window, GDK_KEY_Tab);
  // Page a has a button too, but it is covered, and Tab must enter the page on top.
  EXPECT_EQ(window.window().get_focus(), &find(window, "b-button"));
}

TEST_F(NavigatorTest, AFieldThatAsksForTheFocusKeepsIt) {
  // With the keyboard in use the navigator would by itself focus the first button, which makes
  // this a real contest with the entry.
  diro::testing::pressKey(window, GDK_KEY_Shift_L);
  pushAll({"a"});
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Button& first = *Gtk::make_managed<Gtk::Button>("First");
  Gtk::Entry& wanted = *Gtk::make_managed<Gtk::Entry>();
  page->pack_start(first);
  page->pack_start(wanted);
  // The entry claims the focus as it comes on screen, and the navigator must not take it away
  // afterwards.
  wanted.signal_map().connect([&] { wanted.grab_focus(); });
  (void)navigator.push(std::make_shared<PageRoute>(std::move(page), RouteSettings{"b", {}}));
  diro::testing::pumpFrame(window.window());
  pump();
  EXPECT_EQ(window.window().get_focus(), &wanted);
}

// Runs without a window and checks that both ways of leaving a route reach the virtual pop(), so a
// derived navigator can hold a page back.
TEST(NavigatorOverrideTest, CloseAndMaybePopGoThroughTheOverriddenPop) {
  KeepingNavigator keeping;
  (void)keeping.push(pageRoute("root"));
  auto kept = pageRoute("kept");
  (void)keeping.push(kept);
  kept->close(std::string("by close"));
  // True although the route stays, because the override has dealt with the request.
  EXPECT_TRUE(keeping.maybePop(std::string("by back")));
  EXPECT_EQ(keeping.kept, (std::vector<std::string>{"by close", "by back"}));
  EXPECT_TRUE(kept->isCurrent());
}

}  // namespace
}  // namespace diro::ui

namespace diro::ui {
namespace {

// Pages pushed before the navigator is on screen are placed once it has its size: a page is
// never squeezed into the stack's one-pixel placeholder (a check button there is a GTK fault).
TEST(NavigatorBeforeShown, PagesPushedEarlyArePlacedAtTheNavigatorsSize) {
  diro::testing::TestWindow window;
  Navigator navigator;
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* check = Gtk::make_managed<Gtk::CheckButton>("Remember me");
  page->pack_start(*check, Gtk::PACK_SHRINK);
  // Taken before the page moves into the route, so its size can be read once it is shown.
  Gtk::Box& shown = *page;
  navigator.push(std::make_shared<PageRoute>(std::move(page)));
  // Shown only after the push: this order is what the test is about.
  window.show(navigator);
  diro::testing::pumpFrame(navigator);
  EXPECT_EQ(shown.get_allocated_width(), navigator.get_allocated_width());
  // A width of 1 would mean the check button was laid out in the placeholder.
  EXPECT_GT(check->get_allocated_width(), 1);
}

}  // namespace
}  // namespace diro::ui
