// What opening each destination of the home costs, as a user opens it: the destination goes
// into the first favourite slot, a click through the window system on the slot opens it, on
// the real home with the loopback fakes behind it (testing/walk), in a 360 x 720 window.
// For each destination:
//   - first frame: from the click to the end of the first frame painted with what it opened
//     on screen;
//   - the longest main-loop iteration from the click until a second after that frame (its
//     first load included), and during a second of wheel turning (a notch every 25 ms) over
//     its main list (its first ui::ListView, else its first scrolled area);
//   - the resident set that the first opening adds (measured a second after the first frame)
//     and what stays once the page is closed (its tab discarded by the next opening), each
//     after the allocator has handed back what it holds free.
// The yardstick of each destination, measured just before it the same way: a click on the same
// slot that opens an empty page through the home, as a destination's page is opened. Prints a
// Markdown table, slowest first, for docs/performance.md.
#include "../support/main_loop_stalls.h"
#include "walk_bench.h"

#include <diro/dashboard/dash_favorites_bar.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/shell/real_home.h>
#include <diro/testing/screen.h>
#include <diro/testing/walk/home_walk.h>
#include <diro/testing/walk/soak_step.h>
#include <diro/testing/window_input.h>

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using diro::testing::HomeWalk;
using diro::testing::WalkedShell;

constexpr const char* kSlot = "dash-favorite-slot-0";
constexpr auto kAfterFirstFrame = 1s;
constexpr auto kScrolling = 1s;
constexpr auto kNotchEvery = 25ms;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }
double megabytes(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Runs the main loop, blocking in its waits as the program does (so that the waits are not
// counted as iterations), until `done` holds or `bound` has passed. Answers whether it holds.
bool runUntil(const std::function<bool()>& done, Clock::duration bound) {
  const auto until = Clock::now() + bound;
  // Wakes the loop to look at the condition between events.
  const guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && Clock::now() < until) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

void runFor(Clock::duration span) {
  const auto until = Clock::now() + span;
  runUntil([&] { return Clock::now() >= until; }, span + 1s);
}

// The end of the first frame painted, from arming on, in which `ready` holds.
class FirstFrame {
 public:
  FirstFrame(Gtk::Window& window, std::function<bool()> ready)
      : clock_(gdk_window_get_frame_clock(window.get_window()->gobj())), ready_(std::move(ready)) {
    handler_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(&FirstFrame::painted), this);
  }
  ~FirstFrame() { g_signal_handler_disconnect(clock_, handler_); }
  FirstFrame(const FirstFrame&) = delete;
  FirstFrame& operator=(const FirstFrame&) = delete;

  std::optional<Clock::time_point> at;

 private:
  static void painted(GdkFrameClock*, gpointer data) {
    auto* self = static_cast<FirstFrame*>(data);
    if (!self->at && self->ready_()) self->at = Clock::now();
  }
  GdkFrameClock* clock_;
  std::function<bool()> ready_;
  gulong handler_ = 0;
};

// The slot's own handlers held back while it lives; a click on the slot opens an empty page
// through the home instead, as the home opens a destination's page.
class EmptyPageSlot {
 public:
  EmptyPageSlot(Gtk::Button& slot, diro::shell::RealDiroHome& home) : slot_(slot.gobj()) {
    g_object_ref(slot_);
    const guint clicked = g_signal_lookup("clicked", GTK_TYPE_BUTTON);
    while (gulong handler = g_signal_handler_find(slot_, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED),
                                                  clicked, 0, nullptr, nullptr, nullptr)) {
      g_signal_handler_block(slot_, handler);
      blocked_.push_back(handler);
    }
    opening_ = slot.signal_clicked().connect([&home] { home.open(std::make_unique<Gtk::Box>()); });
  }
  ~EmptyPageSlot() {
    opening_.disconnect();
    // A handler the slot dropped meanwhile (it rebuilt itself) is not there to unblock.
    for (gulong handler : blocked_) {
      if (g_signal_handler_is_connected(slot_, handler)) g_signal_handler_unblock(slot_, handler);
    }
    g_object_unref(slot_);
  }
  EmptyPageSlot(const EmptyPageSlot&) = delete;
  EmptyPageSlot& operator=(const EmptyPageSlot&) = delete;

 private:
  GtkButton* slot_;
  std::vector<gulong> blocked_;
  sigc::connection opening_;
};

struct Opening {
  bool opened = false;
  double firstFrameMs = 0;
  double openingStepMs = 0;
  std::optional<double> scrollingStepMs;  // none: nothing to scroll
  long long residentOpen = 0;
};

class Bench {
 public:
  // The slot holds a destination from the start: an empty slot shows no button to click.
  Bench() : walk_(shell_) { assign(HomeWalk::destinations().front().id); }

  // Puts `id` into the first slot, as the favourites dialog's picker does.
  bool assign(const std::string& id) {
    auto* bar = diro::testing::firstOfType<diro::dashboard::DiroDashFavoritesBar>(shell_.home());
    if (!bar || !diro::platform::runUntilComplete(bar->assign(0, id))) return false;
    diro::testing::pumpFrame(shell_.window());
    return true;
  }

  // Opens what a click on the first slot opens (the slot is filled already) and measures it;
  // the wheel turns over its main list, or over the whole of it when `overList` is false.
  Opening clickAndMeasure(bool overList) {
    Opening opening;
    Gtk::Button& slot = diro::testing::find<Gtk::Button>(shell_.home(), kSlot);
    const diro::testing::WindowPoint at = diro::testing::pointOnScreen(slot);
    runFor(100ms);
    FirstFrame frame(shell_.window(), [this] {
      Gtk::Widget* shown = walk_.shownOverHome();
      return shown && shown->get_mapped();
    });
    stalls_.reset();
    const auto clicked = Clock::now();
    diro::testing::input::click(GTK_WIDGET(shell_.window().gobj()), at);
    if (!runUntil([&] { return frame.at.has_value(); }, 15s)) return opening;
    opening.opened = true;
    opening.firstFrameMs = milliseconds(*frame.at - clicked);
    runFor(kAfterFirstFrame);
    opening.openingStepMs = stalls_.longestMilliseconds();
    opening.residentOpen = static_cast<long long>(diro::testing::residentBytes());
    if (Gtk::Widget* shown = walk_.shownOverHome()) {
      Gtk::Widget* under = overList ? diro::testing::mainListOf(*shown) : shown;
      if (under) opening.scrollingStepMs = scroll(*under);
    }
    return opening;
  }

  Opening emptyPage() {
    std::optional<EmptyPageSlot> replaced;
    replaced.emplace(diro::testing::find<Gtk::Button>(shell_.home(), kSlot), shell_.home());
    Opening opening = clickAndMeasure(false);
    replaced.reset();
    walk_.back();
    return opening;
  }

  Opening destination(const std::string& id) {
    if (!assign(id)) return {};
    Opening opening = clickAndMeasure(true);
    if (opening.opened) walk_.back();
    return opening;
  }

  long long resident() { return static_cast<long long>(diro::testing::residentBytes()); }

 private:
  // The longest iteration while the wheel turns over `under`.
  double scroll(Gtk::Widget& under) {
    const diro::testing::WindowPoint at = diro::testing::pointOnScreen(under);
    GtkWidget* window = GTK_WIDGET(shell_.window().gobj());
    runFor(100ms);
    stalls_.reset();
    const auto end = Clock::now() + kScrolling;
    auto next = Clock::now();
    while (Clock::now() < end) {
      if (Clock::now() >= next) {
        diro::testing::input::scroll(window, at, 1);
        next += kNotchEvery;
      }
      runUntil([&] { return Clock::now() >= next; }, kNotchEvery);
    }
    runFor(100ms);
    return stalls_.longestMilliseconds();
  }

  WalkedShell shell_;
  HomeWalk walk_;
  MainLoopStalls stalls_;
};

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", one);
  return text;
}

std::string figure(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

struct Row {
  std::string id;
  Opening opening;
  Opening yardstick;
  long long added = 0;
  long long kept = 0;
};

}  // namespace

int main(int argc, char** argv) {
  diro::bench::WalkBenchRun run(argc, argv);
  if (!run.ready()) return 1;
  const std::string loadBefore = loadAverage();
  std::vector<Row> rows;
  {
    Bench bench;
    // The first opening of anything pays for what every page shares (the route frame, the
    // fonts at their sizes): an empty page takes it first.
    bench.emptyPage();
    long long base = 0;
    for (const diro::testing::WalkDestination& destination : HomeWalk::destinations()) {
      Row row{destination.id};
      std::fprintf(stderr, "%s\n", destination.id.c_str());
      try {
        // The empty page's opening discards the tab kept for the destination before: what is
        // left after it is what that one kept.
        row.yardstick = bench.emptyPage();
        const long long now = bench.resident();
        if (!rows.empty()) rows.back().kept = now - base;
        base = now;
        row.opening = bench.destination(destination.id);
        row.added = row.opening.residentOpen - base;
      } catch (const diro::testing::ScreenTestFailure& failure) {
        std::fprintf(stderr, "  %s\n", failure.what());
      }
      rows.push_back(row);
    }
    bench.emptyPage();
    if (!rows.empty()) rows.back().kept = bench.resident() - base;
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.opening.firstFrameMs > b.opening.firstFrameMs; });
  std::printf("%s; load average %s at the start, %s at the end\n\n", diro::bench::dateAndCommit().c_str(),
              loadBefore.c_str(), loadAverage().c_str());
  std::printf("| destination | first frame | empty page | ratio | longest step opening | longest step scrolling | "
              "empty page scrolling | set added | set kept |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    if (!row.opening.opened) {
      std::printf("| %s | did not open | | | | | | | |\n", row.id.c_str());
      continue;
    }
    const Opening& o = row.opening;
    const Opening& y = row.yardstick;
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", row.id.c_str(), figure(o.firstFrameMs, "%.0f ms").c_str(),
                figure(y.firstFrameMs, "%.0f ms").c_str(), figure(o.firstFrameMs / y.firstFrameMs, "%.2f").c_str(),
                figure(o.openingStepMs, "%.1f ms").c_str(),
                o.scrollingStepMs ? figure(*o.scrollingStepMs, "%.1f ms").c_str() : "no list",
                figure(y.scrollingStepMs.value_or(0), "%.1f ms").c_str(),
                figure(megabytes(row.added), "%.1f MB").c_str(), figure(megabytes(row.kept), "%.1f MB").c_str());
  }
  return 0;
}
