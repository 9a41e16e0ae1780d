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
//     after the allocator has handed back what it holds free;
//   - left open with nothing moving (after it has settled; DIRO_IDLE_SECONDS, 10 s unless
//     that says otherwise, 0 for none): the main thread's CPU share and wake-ups (voluntary
//     context switches), the write system calls (most of them requests to the X server) and
//     the frames painted, each per second. Wake-ups, writes and frames hardly depend on the
//     machine's load; the CPU share does, so the home and an empty page, watched the same way
//     at the start and at the end of the run, stand above them.
// The yardstick of each destination, measured just before it the same way: a click on the same
// slot that opens an empty page through the home, as a destination's page is opened. Prints a
// Markdown table, slowest first, for docs/performance.md. DIRO_DESTINATIONS (ids separated by
// commas) measures only those.
//
// Under callgrind (bench/walk/count_openings.sh) each opening's instructions from the click to
// its first frame are dumped on their own, named after what was opened, and nothing is timed.
// With DIRO_COUNT_SCROLLING=1 the wheel then turns forty notches over the page, each followed
// by its frame and by what the main loop has left to do after it, and the instructions of the
// forty are dumped as "scrolling: " and what was opened.
#include "../support/main_loop_stalls.h"
#include "../support/proc_figures.h"
#include "walk_bench.h"

#include <diro/dashboard/dash_favorites_bar.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/shell/real_home.h>
#include <diro/testing/screen.h>
#include <diro/testing/walk/home_walk.h>
#include <diro/testing/walk/soak_step.h>
#include <diro/testing/window_input.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <valgrind/callgrind.h>

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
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
constexpr auto kSettle = 2s;
constexpr int kCountedNotches = 40;

// Under callgrind every step is some fifty times slower and only instructions are counted.
bool counting() {
  static const bool underValgrind = [] { return RUNNING_ON_VALGRIND != 0; }();
  return underValgrind;
}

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
  // `what` names the opening's instructions under callgrind.
  FirstFrame(Gtk::Window& window, std::string what, std::function<bool()> ready)
      : clock_(gdk_window_get_frame_clock(window.get_window()->gobj())), what_(std::move(what)), ready_(std::move(ready)) {
    handler_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(&FirstFrame::painted), this);
  }
  ~FirstFrame() { g_signal_handler_disconnect(clock_, handler_); }
  FirstFrame(const FirstFrame&) = delete;
  FirstFrame& operator=(const FirstFrame&) = delete;

  std::optional<Clock::time_point> at;

 private:
  static void painted(GdkFrameClock*, gpointer data) {
    auto* self = static_cast<FirstFrame*>(data);
    if (!self->at && self->ready_()) {
      self->at = Clock::now();
      CALLGRIND_DUMP_STATS_AT(self->what_.c_str());
    }
  }
  GdkFrameClock* clock_;
  std::string what_;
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

// What the program does per second while nothing moves on screen.
struct Idle {
  double mainCpuShare = 0;
  double wakeups = 0;
  double writes = 0;
  double frames = 0;
};

// User and system time of the main thread, in seconds.
double mainThreadCpuSeconds() { return cpuSecondsOf("/proc/self/task/" + std::to_string(getpid()) + "/stat"); }

// Runs the main loop for `span`, counting the frames that the window paints meanwhile. Its own
// wake-ups: the one that ends it and one a second that moves the walk's manual clock on by a
// second, so that what waits on the time of day (the clock on screen, the ticks of the home)
// runs as in the program. Under callgrind what ran meanwhile is dumped on
// its own, named "still: `what`".
Idle watchIdle(Gtk::Window& window, diro::platform::ManualClock& manualClock, const std::string& what,
               Clock::duration span) {
  GdkFrameClock* clock = gdk_window_get_frame_clock(window.get_window()->gobj());
  long frames = 0;
  const gulong painted = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](long* count) { ++*count; }), &frames);
  const std::string status = "/proc/self/task/" + std::to_string(getpid()) + "/status";
  const double cpuBefore = mainThreadCpuSeconds();
  const long switchesBefore = numberAfter(status, "voluntary_ctxt_switches:").value_or(0);
  const long writesBefore = numberAfter("/proc/self/io", "syscw:").value_or(0);
  CALLGRIND_ZERO_STATS;
  const auto from = Clock::now();
  const guint seconds = g_timeout_add_seconds(1, [](gpointer clock) -> gboolean {
    static_cast<diro::platform::ManualClock*>(clock)->advance(std::chrono::seconds(1));
    return G_SOURCE_CONTINUE;
  }, &manualClock);
  bool over = false;
  g_timeout_add(static_cast<guint>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()),
                [](gpointer done) -> gboolean {
                  *static_cast<bool*>(done) = true;
                  return G_SOURCE_REMOVE;
                },
                &over);
  while (!over) g_main_context_iteration(nullptr, TRUE);
  // Named before the request: the macro reads the name after the statement that takes it has
  // ended, and a temporary's text was gone by then.
  const std::string dumped = "still: " + what;
  CALLGRIND_DUMP_STATS_AT(dumped.c_str());
  g_source_remove(seconds);
  const double elapsed = std::chrono::duration<double>(Clock::now() - from).count();
  Idle idle{(mainThreadCpuSeconds() - cpuBefore) / elapsed,
            static_cast<double>(numberAfter(status, "voluntary_ctxt_switches:").value_or(0) - switchesBefore) / elapsed,
            static_cast<double>(numberAfter("/proc/self/io", "syscw:").value_or(0) - writesBefore) / elapsed,
            static_cast<double>(frames) / elapsed};
  g_signal_handler_disconnect(clock, painted);
  return idle;
}

// Under callgrind only when DIRO_COUNT_SCROLLING asks for it.
bool countScrolling() {
  const char* given = std::getenv("DIRO_COUNT_SCROLLING");
  return given && std::string(given) == "1";
}

// Under callgrind only when DIRO_IDLE_SECONDS asks for it.
Clock::duration idleSpan() {
  const char* given = std::getenv("DIRO_IDLE_SECONDS");
  return std::chrono::seconds(given ? std::atoi(given) : counting() ? 0 : 10);
}

struct Opening {
  std::optional<Idle> idle;  // none: not watched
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
  Opening clickAndMeasure(const std::string& what, bool overList, bool watchStill) {
    Opening opening;
    Gtk::Button& slot = diro::testing::find<Gtk::Button>(shell_.home(), kSlot);
    const diro::testing::WindowPoint at = diro::testing::pointOnScreen(slot);
    runFor(100ms);
    FirstFrame frame(shell_.window(), what, [this] {
      // Not a tab's empty root page, which a tab shows in its first frame (see shownOverHome).
      Gtk::Widget* shown = walk_.shownOverHome();
      return shown && shown->get_mapped();
    });
    stalls_.reset();
    CALLGRIND_ZERO_STATS;
    const auto clicked = Clock::now();
    diro::testing::input::click(GTK_WIDGET(shell_.window().gobj()), at);
    if (!runUntil([&] { return frame.at.has_value(); }, counting() ? 600s : 15s)) return opening;
    opening.opened = true;
    opening.firstFrameMs = milliseconds(*frame.at - clicked);
    if (counting()) {
      if (watchStill) opening.idle = idle(what);
      if (countScrolling()) scrollCounted(overList, what);
      return opening;
    }
    runFor(kAfterFirstFrame);
    opening.openingStepMs = stalls_.longestMilliseconds();
    opening.residentOpen = static_cast<long long>(diro::testing::residentBytes());
    if (watchStill) opening.idle = idle(what);
    if (Gtk::Widget* shown = walk_.shownOverHome()) {
      Gtk::Widget* under = overList ? diro::testing::mainListOf(*shown) : shown;
      if (under) opening.scrollingStepMs = scroll(*under);
    }
    return opening;
  }

  // What is shown now, left still.
  std::optional<Idle> idle(const std::string& what) {
    if (idleSpan() == Clock::duration::zero()) return std::nullopt;
    runFor(kSettle);
    return watchIdle(shell_.window(), shell_.clock(), what, idleSpan());
  }

  // `watchStill`: also watched while left open and still.
  Opening emptyPage(const std::string& before, bool watchStill = false) {
    return aimedAgain([&] {
      std::optional<EmptyPageSlot> replaced;
      replaced.emplace(diro::testing::find<Gtk::Button>(shell_.home(), kSlot), shell_.home());
      Opening opening = clickAndMeasure("empty page before " + before, false, watchStill);
      replaced.reset();
      walk_.back();
      return opening;
    });
  }

  Opening destination(const std::string& id) {
    return aimedAgain([&] {
      if (!assign(id)) return Opening{};
      Opening opening = clickAndMeasure("opened " + id, true, true);
      if (opening.opened) walk_.back();
      return opening;
    });
  }

  long long resident() { return static_cast<long long>(diro::testing::residentBytes()); }

 private:
  // The home rebuilds its favourites bar when replies of its start come in (much later under
  // callgrind), and a slot taken apart while it was aimed at cannot be clicked: the step is
  // taken again (before the click, so nothing has been measured yet) on the new slot.
  template <class Step>
  Opening aimedAgain(Step step) {
    for (int attempt = 1;; ++attempt) {
      try {
        return step();
      } catch (const diro::testing::ScreenTestFailure& failure) {
        if (attempt == 3) throw;
        std::fprintf(stderr, "%s Aiming again.\n", failure.what());
        runFor(1s);
      }
    }
  }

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

  // Under callgrind: the instructions of kCountedNotches notches over what is shown, each
  // waited out to its frame and to what is left after it (the rows built between frames).
  void scrollCounted(bool overList, const std::string& what) {
    Gtk::Widget* shown = walk_.shownOverHome();
    if (!shown) return;
    Gtk::Widget* under = shown;
    if (overList) {
      // The first frame may still show the page loading: its list comes with its load.
      runUntil([&] { return (under = diro::testing::mainListOf(*shown)) != nullptr; }, 120s);
      if (!under) return;
      runFor(1s);
    }
    const diro::testing::WindowPoint at = diro::testing::pointOnScreen(*under);
    GtkWidget* window = GTK_WIDGET(shell_.window().gobj());
    // What is ready to run, within bounds: a page that animates always has something.
    auto settle = [] {
      for (int step = 0; step < 100 && g_main_context_pending(nullptr); ++step) g_main_context_iteration(nullptr, FALSE);
    };
    diro::testing::pumpFrame(shell_.window());
    settle();
    CALLGRIND_ZERO_STATS;
    for (int notch = 0; notch < kCountedNotches; ++notch) {
      diro::testing::input::scroll(window, at, 1);
      diro::testing::pumpFrame(shell_.window());
      settle();
    }
    const std::string dumped = "scrolling: " + what;
    CALLGRIND_DUMP_STATS_AT(dumped.c_str());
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

std::string idleFigures(const std::optional<Idle>& idle) {
  if (!idle) return "| | | | |";
  return "| " + figure(100 * idle->mainCpuShare, "%.2f %%") + " | " + figure(idle->wakeups, "%.1f") + " | " +
         figure(idle->writes, "%.1f") + " | " + figure(idle->frames, "%.1f") + " |";
}

}  // namespace

int main(int argc, char** argv) {
  diro::bench::WalkBenchRun run(argc, argv);
  if (!run.ready()) return 1;
  const std::string loadBefore = loadAverage();
  std::vector<Row> rows;
  std::optional<Idle> homeIdle;
  Opening firstEmpty;
  Opening lastEmpty;
  {
    Bench bench;
    homeIdle = bench.idle("the home");
    // The first opening of anything pays for what every page shares (the route frame, the
    // fonts at their sizes): an empty page takes it first. Left open and still, it is the
    // yardstick of every destination left so, with the one at the end.
    firstEmpty = bench.emptyPage("the first destination", true);
    long long base = 0;
    for (const diro::testing::WalkDestination& destination : diro::bench::chosenDestinations()) {
      Row row{destination.id};
      std::fprintf(stderr, "%s\n", destination.id.c_str());
      try {
        // The empty page's opening discards the tab kept for the destination before: what is
        // left after it is what that one kept.
        row.yardstick = bench.emptyPage(destination.id);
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
    lastEmpty = bench.emptyPage("the end", true);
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
  if (!homeIdle) return 0;
  // Left open and still, most wake-ups first.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return (a.opening.idle ? a.opening.idle->wakeups : 0) > (b.opening.idle ? b.opening.idle->wakeups : 0);
  });
  std::printf("\nLeft open and still for %lld s after %lld s of settling, per second (main thread's CPU as a share of "
              "a core, its wake-ups, write system calls, frames painted)\n\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(idleSpan()).count()),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kSettle).count()));
  std::printf("| shown | main CPU | wake-ups | writes | frames |\n");
  std::printf("|---|---|---|---|---|\n");
  std::printf("| the home %s\n", idleFigures(homeIdle).c_str());
  std::printf("| empty page, at the start %s\n", idleFigures(firstEmpty.idle).c_str());
  std::printf("| empty page, at the end %s\n", idleFigures(lastEmpty.idle).c_str());
  for (const Row& row : rows) {
    if (row.opening.opened) std::printf("| %s %s\n", row.id.c_str(), idleFigures(row.opening.idle).c_str());
  }
  return 0;
}
