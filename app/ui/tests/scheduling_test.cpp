/*
 * Checks when deferred steps run: microtasks, rebuilds asked for through RebuildSoon, callbacks
 * after a frame, and coroutines waiting on NextFrame. Each step writes to a local record, and the
 * test pumps the main loop until the record fills or the loop has nothing more to do. Tests about
 * frames compare a widget's paint count from before the request with the count the step finds.
 * Cancelled steps are queued beside live ones, to show that they stay silent while the others run.
 */
#include <diro/ui/scheduling.h>
#include <diro/ui/rebuild_soon.h>

#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

using diro::testing::pumpUntil;

TEST(SchedulingTest, MicrotaskRunsBeforeStepsThatWereWaitingAlready) {
  std::vector<std::string> order;
  platform::postToMainLoop([&] { order.push_back("ordinary"); });
  scheduleMicrotask([&] { order.push_back("microtask"); });
  ScheduledStep cancelled = scheduleMicrotask([&] { order.push_back("cancelled"); });
  cancelled.cancel();
  ASSERT_TRUE(pumpUntil([&] { return order.size() >= 2; }, "both steps"));
  // Pumps once more after both entries are in, so a cancelled step that was merely late would
  // still show up.
  diro::testing::pump();
  EXPECT_EQ(order, (std::vector<std::string>{"microtask", "ordinary"}));
}

TEST(SchedulingTest, ARebuildAskedManyTimesRunsOnceAtItsPriorityAndNotAfterItIsDropped) {
  std::vector<std::string> order;
  RebuildSoon beforeLayout([&] { order.push_back("before layout"); });
  RebuildSoon afterLayout([&] { order.push_back("after layout"); }, Glib::PRIORITY_DEFAULT_IDLE);
  // Asked first but expected last: PRIORITY_DEFAULT_IDLE is less urgent than the priority
  // RebuildSoon uses when given none, so priority decides and not the order of asking.
  afterLayout.ask();
  for (int i = 0; i < 3; ++i) beforeLayout.ask();
  EXPECT_TRUE(beforeLayout.pending());
  diro::testing::pump();
  EXPECT_EQ(order, (std::vector<std::string>{"before layout", "after layout"}));
  EXPECT_FALSE(beforeLayout.pending());

  beforeLayout.ask();
  beforeLayout.cancel();
  {
    // Goes out of scope with its request still pending, and its destructor has to withdraw it.
    RebuildSoon dropped([&] { order.push_back("dropped"); });
    dropped.ask();
  }
  diro::testing::pump();
  EXPECT_EQ(order.size(), 2u) << "a cancelled or dropped rebuild does not run";
}

TEST(SchedulingTest, PostFrameCallbackOfAWidgetOffScreenRunsWhenIdle) {
  // In no window, the label has no frame coming that could trigger the callback, so it must run
  // without one, though not inside the call itself.
  Gtk::Label offScreen("not shown");
  bool ran = false;
  addPostFrameCallback(offScreen, [&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(pumpUntil([&] { return ran; }, "the post-frame callback"));
}

// Counts its paints, so a test can tell whether a frame was drawn before a callback.
class PaintCounter : public Gtk::DrawingArea {
 public:
  int paints = 0;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>&) override {
    ++paints;
    return true;
  }
};

TEST(SchedulingTest, PostFrameCallbackRunsAfterTheNextFrameIsPainted) {
  diro::testing::TestWindow window;
  PaintCounter canvas;
  canvas.set_size_request(50, 50);
  window.show(canvas);
  canvas.queue_draw();
  int paintsBefore = canvas.paints;
  // Means "not run yet". A paint count is never negative, so any value from 0 up shows that the
  // callback ran.
  int paintsSeen = -1;
  ScheduledStep cancelled = addPostFrameCallback(canvas, [] { FAIL() << "a cancelled step ran"; });
  cancelled.cancel();
  addPostFrameCallback(canvas, [&] { paintsSeen = canvas.paints; });
  ASSERT_TRUE(pumpUntil([&] { return paintsSeen >= 0; }, "the post-frame callback"));
  EXPECT_GT(paintsSeen, paintsBefore);
}

TEST(SchedulingTest, AnIdleStepAfterAFrameWaitsForThePaintAndForWhatIsMoreUrgent) {
  diro::testing::TestWindow window;
  PaintCounter canvas;
  canvas.set_size_request(50, 50);
  window.show(canvas);
  canvas.queue_draw();
  const int paintsBefore = canvas.paints;
  std::vector<std::string> order;
  ScheduledStep cancelled = addIdleAfterFrameCallback(canvas, [] { FAIL() << "a cancelled step ran"; });
  cancelled.cancel();
  addIdleAfterFrameCallback(canvas, [&] { order.push_back("idle step"); });
  // What the paint itself asks for at a high priority (as the first-frame report does) runs
  // before the step.
  addPostFrameCallback(canvas, [&] {
    order.push_back("after paint");
    // PRIORITY_HIGH_IDLE is queued only after the paint, later than the idle step was, and yet
    // runs ahead of it. The idle step must therefore wait at a less urgent priority and not simply
    // run right after the frame.
    Glib::signal_idle().connect_once([&] { order.push_back("urgent idle"); }, Glib::PRIORITY_HIGH_IDLE);
  });
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }, "the idle step"));
  EXPECT_EQ(order, (std::vector<std::string>{"after paint", "urgent idle", "idle step"}));
  EXPECT_GT(canvas.paints, paintsBefore);
}

TEST(SchedulingTest, NextFrameResumesACoroutineAfterThePaint) {
  diro::testing::TestWindow window;
  PaintCounter canvas;
  canvas.set_size_request(50, 50);
  window.show(canvas);
  int paintsBefore = canvas.paints;
  canvas.queue_draw();
  // The coroutine refers to the canvas without owning it. That holds because runUntilComplete()
  // returns only when the coroutine has ended.
  int paintsSeen = platform::runUntilComplete([](PaintCounter& c) -> platform::Task<int> {
    co_await NextFrame(c);
    co_return c.paints;
  }(canvas));
  EXPECT_GT(paintsSeen, paintsBefore);
}

TEST(SchedulingTest, AWaitForTheNextFrameOfAWindowThatClosesEndsInsteadOfHanging) {
  // Held by pointer so the test can close the window while the canvas and the waiting coroutine
  // are still there.
  auto window = std::make_unique<diro::testing::TestWindow>();
  PaintCounter canvas;
  canvas.set_size_request(50, 50);
  window->show(canvas);
  std::string outcome;
  // Runs on its own after this statement, so canvas and outcome, which it holds by reference, must
  // live until it ends. The pumpUntil() below waits for that.
  platform::spawn([](PaintCounter& c, std::string& ended) -> platform::Task<void> {
    try {
      co_await NextFrame(c);
      ended = "painted";
    } catch (const platform::OperationCancelled&) {
      ended = "cancelled";
    }
  }(canvas, outcome));
  // The window goes before it paints again: the wait ends (and its coroutine with it).
  window.reset();
  ASSERT_TRUE(pumpUntil([&] { return !outcome.empty(); }, "the wait to end"));
  EXPECT_EQ(outcome, "cancelled");
}

}  // namespace
}  // namespace diro::ui
