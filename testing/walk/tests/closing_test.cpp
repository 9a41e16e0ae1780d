// Every destination closed while its first load still runs: a tap opens it, the back key
// follows at once, and the next destination's tap discards the tab the shell kept for it, so
// its page is destroyed while what it started (requests, worker jobs, timers) is still out.
// Work that resumes into its destroyed page afterwards is a use after free, which the
// sanitizer reports; a warning logged meanwhile fails the walk too.

#include <diro/testing/walk/home_walk.h>
#include <diro/testing/walk/warning_watch.h>

#include <diro/dashboard/dash_favorites_bar.h>
#include <diro/dashboard/dash_favorites_store.h>
#include <diro/platform/task.h>
#include <diro/shell/orvonix_os_pinephone_app.h>
#include <diro/shell/real_home.h>
#include <diro/testing/screen.h>
#include <diro/ui/overlay_host.h>

#include <gdk/gdkkeysyms.h>

#include <glib-object.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace diro::testing {
namespace {

using namespace std::chrono_literals;

// Whether a widget has been destroyed (GTK's "destroy", which comes before it is freed).
class DestroyWatch {
 public:
  explicit DestroyWatch(Gtk::Widget& widget) : object_(G_OBJECT(widget.gobj())) {
    handler_ = g_signal_connect(object_, "destroy", G_CALLBACK(&DestroyWatch::onDestroy), this);
  }
  ~DestroyWatch() {
    if (!destroyed_) g_signal_handler_disconnect(object_, handler_);
  }
  DestroyWatch(const DestroyWatch&) = delete;
  DestroyWatch& operator=(const DestroyWatch&) = delete;

  bool destroyed() const { return destroyed_; }

 private:
  static void onDestroy(GObject* object, gpointer self) {
    auto* watch = static_cast<DestroyWatch*>(self);
    watch->destroyed_ = true;
    g_signal_handler_disconnect(object, watch->handler_);
  }

  GObject* object_;
  gulong handler_ = 0;
  bool destroyed_ = false;
};

// Lets what the closed pages left waiting come back: real time for the workers and the
// loopback servers, the shell's clock for the timers (past the retention of hidden tabs).
void letEveryWaitReturn(WalkedShell& shell) {
  for (int step = 0; step < 40; ++step) {
    shell.clock().advance(30s);
    const auto until = std::chrono::steady_clock::now() + 50ms;
    while (std::chrono::steady_clock::now() < until) {
      pump();
      std::this_thread::sleep_for(5ms);
    }
  }
}

// Opens destinations from the favourite slots and closes each at once. The slots are filled
// beforehand, a batch at a time, so that nothing but the back key and the next tap lies
// between a destination's opening and the destruction of its page.
class QuickCloser {
 public:
  QuickCloser(WalkedShell& shell, HomeWalk& walk) : shell_(shell), walk_(walk) {}

  // Puts `ids` (at most the bar's slots) into the slots 0, 1, ... in order.
  void fill(const std::vector<std::string>& ids) {
    auto* bar = firstOfType<dashboard::DiroDashFavoritesBar>(shell_.home());
    if (!bar) throw ScreenTestFailure("The home shows no favourites bar.");
    for (std::size_t slot = 0; slot < ids.size(); ++slot) {
      if (!platform::runUntilComplete(bar->assign(static_cast<int>(slot), ids[slot]))) {
        throw ScreenTestFailure("The favourites bar did not take \"" + ids[slot] + "\".");
      }
    }
    pumpFrame(shell_.window());
  }

  // Taps the slot and returns what its destination shows, once it covers the home.
  Gtk::Widget& open(int slot, const std::string& id) {
    press(shell_.home(), "dash-favorite-slot-" + std::to_string(slot));
    if (!pumpUntil([&] { return walk_.shownOverHome() != nullptr; }, "\"" + id + "\" opening", 15s)) {
      throw ScreenTestFailure("A tap on the favourite of \"" + id + "\" opened nothing.");
    }
    return *walk_.shownOverHome();
  }

  // The back key at once (Escape for a dialog); the walk's own back then closes what is left
  // and lets a message the page left over the home go.
  void close() {
    if (shell_.root().overlayHost().topModal()) {
      pressKey(shell_.window(), GDK_KEY_Escape);
    } else {
      pressKey(shell_.window(), GDK_KEY_Left, GDK_MOD1_MASK);
    }
    walk_.back();
  }

 private:
  WalkedShell& shell_;
  HomeWalk& walk_;
};

TEST(ClosingTest, EveryDestinationClosedDuringItsFirstLoad) {
  const auto& destinations = HomeWalk::destinations();
  ASSERT_FALSE(destinations.empty());
  WalkedShell shell;
  HomeWalk walk(shell);
  QuickCloser closer(shell, walk);
  WarningWatch warnings;
  std::unique_ptr<DestroyWatch> previous;
  std::string previousId;
  // Batches of the slots' number overlap by one: the last of a batch, whose page lives on while
  // the next batch is put into the slots, opens again first in the next one. The first
  // destination once more at the end discards the last one's tab.
  constexpr std::size_t kBatch = dashboard::kDiroDashFavoriteSlotCount;
  for (std::size_t first = 0; first < destinations.size(); first += kBatch - 1) {
    std::vector<std::string> batch;
    for (std::size_t i = first; i < first + kBatch && i <= destinations.size(); ++i) {
      batch.push_back(destinations[i % destinations.size()].id);
    }
    closer.fill(batch);
    for (std::size_t slot = 0; slot < batch.size(); ++slot) {
      const std::string& id = batch[slot];
      SCOPED_TRACE(id);
      try {
        Gtk::Widget& shown = closer.open(static_cast<int>(slot), id);
        if (previous) {
          EXPECT_TRUE(pumpUntil([&] { return previous->destroyed(); }, "the tab before destroyed"))
              << "Opening \"" << id << "\" did not destroy what \"" << previousId << "\" showed.";
        }
        previous = std::make_unique<DestroyWatch>(shown);
        previousId = id;
        closer.close();
      } catch (const ScreenTestFailure& failure) {
        ADD_FAILURE() << failure.what();
        if (!walk.atHome()) return;
      }
      for (const std::string& warning : warnings.take()) ADD_FAILURE() << "\"" << id << "\": " << warning;
    }
  }
  previous.reset();
  letEveryWaitReturn(shell);
  for (const std::string& warning : warnings.take()) ADD_FAILURE() << "After the walk: " << warning;
  EXPECT_TRUE(walk.atHome());
}

}  // namespace
}  // namespace diro::testing
