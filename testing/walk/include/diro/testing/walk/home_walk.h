#pragma once

// The walk over every destination of the home's dispatch table, as its user makes it: the
// destination goes into the first favourite slot of the dashboard (as the favourites dialog
// puts it there), a tap on the slot through the window system opens it, the walk waits until
// the screen stands still, and the system's back key (Alt+Left, through the window system)
// brings the home back. Each step fails with a ScreenTestFailure that names the destination.

#include <diro/testing/walk/walked_shell.h>

#include <gtkmm/widget.h>

#include <chrono>
#include <string>
#include <vector>

namespace diro::testing {

struct WalkDestination {
  std::string id;     // "utility/calculator"
  std::string title;  // the catalogue's title, "Calculator"
  // A name fit for a file or a test ("utility-calculator").
  std::string slug() const;
};

class HomeWalk {
 public:
  explicit HomeWalk(WalkedShell& shell);

  // Every destination the favourites can open that the dispatch table routes to a page or an
  // opener of the home, in the catalogue's order (the persona panes of the dashboard itself and
  // the ids that open nothing are not destinations).
  static const std::vector<WalkDestination>& destinations();
  // The destinations of shard `index` of `count` (round robin), for tests split over programs.
  static std::vector<WalkDestination> shard(int index, int count);

  // Taps the destination's favourite and returns once something new is on screen over the
  // home: a page, a dialog or a sheet (what was opened is shownOverHome()). Does not wait for
  // it to stand still.
  void tapOpen(const std::string& id);
  // Waits until two frames a moment apart are the same, at most `bound`; answers whether the
  // screen stood still (a page with an endless animation never does).
  bool waitUntilStill(std::chrono::milliseconds bound = std::chrono::seconds(6));
  // tapOpen, then waitUntilStill; returns what is shown over the home.
  Gtk::Widget& open(const std::string& id);

  // What covers the home now: the top route's page of the active tab (not the empty root page
  // a tab shows until it takes the opened page), or the top overlay (dialog, sheet) when one
  // is up; null when the home is shown bare.
  Gtk::Widget* shownOverHome();
  // Whether the home's dashboard is shown with nothing over it.
  bool atHome();
  // Alt+Left through the window system until the home is back (a page that opened a dialog
  // over itself may take two); fails when the home does not come back.
  void back();

  WalkedShell& shell() { return shell_; }

 private:
  WalkedShell& shell_;
  std::string current_;
};

}  // namespace diro::testing
