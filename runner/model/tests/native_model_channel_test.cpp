/*
 * Checks the model viewer from the application's side of its channel and through its pointer and
 * timer callbacks. Each test gets a fresh window and a cube file, sends calls, compares the reply
 * flattened to text by outcome, then reads the NativeModel behind the window to see what changed.
 * Pointer events are built by hand and passed straight to the callbacks, and the spin test swaps
 * in its own clock, so neither needs real input or real waiting. A view has one owner at a time,
 * and most tests first open the cube as owner 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <diro/testing/glb_builder.h>
#include "model_window.h"

namespace diro::model {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;
using testing::ModelWindow;
using testing::TempDir;

// Errors become "code: message", so one string comparison covers both parts; an error without a
// message ends after the colon and space.
std::string outcome(const MethodResponse& response) {
  switch (response.kind) {
    case MethodResponse::Kind::success: return "ok";
    case MethodResponse::Kind::notImplemented: return "not-implemented";
    case MethodResponse::Kind::error: return response.code + ": " + response.message.value_or("");
  }
  return "?";
}

// The map is taken by value, so adding the owner leaves the argument tables of the tests
// unchanged.
EncodableMap with_owner(int64_t owner, EncodableMap map = {}) {
  map.set("owner", EncodableValue(owner));
  return map;
}

// Member order matters: cube_ is built from dir_, and window_ comes last so that it is destroyed
// before the directory holding its model is removed.
class NativeModelChannel : public ::testing::Test {
 protected:
  void SetUp() override { testing::write_file(cube_, testing::glb_file(testing::textured_cube())); }
  MethodResponse openCube(int64_t owner) { return window_.open(owner, cube_); }

  TempDir dir_;
  std::filesystem::path cube_ = dir_ / "cube.glb";
  ModelWindow window_;
};

// The -3 case sends "open" without path or geometry and still gets the owner error, which shows
// the owner is checked first. The text "1" and the double 1.0 are refused too: only an integer
// counts as an owner.
TEST_F(NativeModelChannel, EveryCallIsCheckedForAMapAndAPositiveOwnerFirst) {
  const struct {
    const char* method;
    EncodableValue arguments;
    const char* expected;
  } cases[] = {
      {"open", EncodableValue(), "arguments: A map is required"},
      {"close", EncodableList{EncodableValue(1)}, "arguments: A map is required"},
      {"drag", EncodableMap{}, "owner: A positive owner is required"},
      {"drag", EncodableMap{{"owner", 0}}, "owner: A positive owner is required"},
      {"open", EncodableMap{{"owner", -3}}, "owner: A positive owner is required"},
      {"zoom", EncodableMap{{"owner", "1"}}, "owner: A positive owner is required"},
      {"zoom", EncodableMap{{"owner", 1.0}}, "owner: A positive owner is required"},
      // Without an open model every other owner's call is quietly accepted, known or not.
      {"frobnicate", EncodableMap{{"owner", 5}}, "ok"},
      {"drag", EncodableMap{{"owner", 5}}, "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(window_.call(c.method, c.arguments)), c.expected) << c.method;
  }
}

// Rounding first would turn 199.6 into 200, 10000.2 into 10000 and -0.1 into 0, and all three
// would pass. They must be refused, while the exact limits 200 and 10000 are accepted. Owner 1
// opens repeatedly here, so opening again over its own view must not count as busy.
TEST_F(NativeModelChannel, OpenChecksTheViewportBeforeRounding) {
  const struct {
    double x, y, width, height;
    bool accepted;
  } cases[] = {
      {0, 0, 200, 200, true},         {0, 0, 199.6, 300, false}, {0, 0, 10000, 10000, true},
      {0, 0, 10000.2, 300, false},    {-0.1, 0, 300, 300, false}, {10000, 10000, 300, 300, true},
      {0, NAN, 300, 300, false},      {0, 0, INFINITY, 300, false},
  };
  for (const auto& c : cases) {
    MethodResponse response = window_.open(1, cube_, c.x, c.y, c.width, c.height);
    EXPECT_EQ(outcome(response), c.accepted ? "ok" : "geometry: A finite viewport of at least 200 by 200 is required")
        << c.x << " " << c.y << " " << c.width << " " << c.height;
  }
  // Integers count as numbers; a text does not.
  EXPECT_EQ(outcome(window_.call("open", with_owner(1, {{"path", cube_.string()}, {"x", 1}, {"y", int64_t(2)},
                                                        {"width", 300}, {"height", 300}}))),
            "ok");
  EXPECT_EQ(outcome(window_.call("open", with_owner(1, {{"path", cube_.string()}, {"x", "1"}, {"y", 2},
                                                        {"width", 300}, {"height", 300}}))),
            "geometry: A finite viewport of at least 200 by 200 is required");
}

// The word after "model: " tells the stages apart: "size" for a file of 19 zero bytes, "path" when
// no path is sent, "open" when the file does not exist.
TEST_F(NativeModelChannel, UnreadableModelIsRefusedWithTheReaderWordAndClosesTheViewer) {
  ASSERT_EQ(outcome(openCube(1)), "ok");
  testing::write_file(dir_ / "short.glb", std::vector<uint8_t>(19, 0));
  EXPECT_EQ(outcome(window_.open(1, dir_ / "short.glb")), "model: size");
  // Owner 0 means that nobody holds the view. The failed open has to release the cube that owner 1
  // was already showing, not leave it on screen.
  EXPECT_EQ(window_.state().owner, 0);
  EXPECT_FALSE(gtk_widget_get_visible(window_.state().area));
  // Sent through call because ModelWindow::open puts a path in every request.
  EXPECT_EQ(outcome(window_.call("open", with_owner(2, {{"x", 0}, {"y", 0}, {"width", 300}, {"height", 300}}))),
            "model: path");
  EXPECT_EQ(outcome(window_.open(2, dir_ / "missing.glb")), "model: open");
  // Failures are told by the reply alone, and the cube that was closed early must not have
  // reported a state either.
  EXPECT_TRUE(window_.events().empty());
}

// Ownership follows visibility: a second owner is refused while the first is shown, but may take
// over once the first has hidden its view, without a close in between.
TEST_F(NativeModelChannel, SecondOwnerIsBusyWhileTheFirstIsVisible) {
  ASSERT_EQ(outcome(openCube(1)), "ok");
  EXPECT_EQ(outcome(openCube(2)), "busy: Another model view is active");
  EXPECT_EQ(window_.state().owner, 1);

  ASSERT_EQ(outcome(window_.call("visibility", with_owner(1, {{"visible", false}}))), "ok");
  EXPECT_FALSE(gtk_widget_get_visible(window_.state().area));
  ASSERT_EQ(outcome(openCube(2)), "ok");
  EXPECT_EQ(window_.state().owner, 2);

  // The first owner no longer holds the view: its calls succeed and change nothing.
  EXPECT_EQ(outcome(window_.call("drag", with_owner(1, {{"dx", 50}, {"dy", 0}}))), "ok");
  EXPECT_EQ(outcome(window_.call("close", with_owner(1))), "ok");
  // The stale drag of 50 would have turned the model to a yaw of 0.5 had it been applied.
  EXPECT_EQ(window_.state().yaw, 0);
  EXPECT_EQ(window_.state().owner, 2);
  EXPECT_TRUE(gtk_widget_get_visible(window_.state().area));

  ASSERT_EQ(outcome(window_.call("close", with_owner(2))), "ok");
  EXPECT_EQ(window_.state().owner, 0);
  EXPECT_EQ(outcome(openCube(3)), "ok");
}

// These checks are reached only by the owner that holds the view. The unknown method shows the
// difference: here it is not implemented, whereas with no model open the same call is answered
// with ok.
TEST_F(NativeModelChannel, ArgumentErrorsOfTheOwnerOfTheView) {
  ASSERT_EQ(outcome(openCube(1)), "ok");
  const struct {
    const char* method;
    EncodableMap arguments;
    const char* expected;
  } cases[] = {
      {"resize", {{"x", 0}, {"y", 0}, {"width", 100}, {"height", 300}}, "geometry: Invalid viewport"},
      {"visibility", {{"visible", 1}}, "visible: A boolean is required"},
      {"drag", {{"dx", 1}}, "drag: Finite deltas required"},
      {"drag", {{"dx", 1}, {"dy", NAN}}, "drag: Finite deltas required"},
      {"zoom", {{"scale", 0}}, "zoom: Positive scale required"},
      {"zoom", {{"scale", -1.5}}, "zoom: Positive scale required"},
      {"zoom", {{"scale", INFINITY}}, "zoom: Positive scale required"},
      {"spin", {{"enabled", "yes"}}, "spin: A boolean is required"},
      {"frobnicate", {}, "not-implemented"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(window_.call(c.method, with_owner(1, c.arguments))), c.expected) << c.method;
  }
  // A refused call must leave the view as it was, so zoom and yaw still have their starting
  // values.
  EXPECT_EQ(window_.state().zoom, 1.0);
  EXPECT_EQ(window_.state().yaw, 0.0);
}

// The steps build on each other. A drag adds 0.01 per unit, with pitch held within 1.4 either way:
// -0.2 + 5 gives 4.8, cut to 1.4. Zoom is divided by the scale and held between 0.55 and 2.2: 1 /
// 2 is raised to 0.55, 0.55 / 0.8 gives 0.6875, and 0.6875 / 0.1 is cut to 2.2.
TEST_F(NativeModelChannel, DragZoomAndResetFollowTheirLimits) {
  ASSERT_EQ(outcome(openCube(1)), "ok");
  NativeModel& state = window_.state();
  const struct {
    const char* method;
    EncodableMap arguments;
    double yaw, pitch, zoom;
  } steps[] = {
      {"drag", {{"dx", 30}, {"dy", -20}}, 0.3, -0.2, 1.0},
      {"drag", {{"dx", 0}, {"dy", 500}}, 0.3, 1.4, 1.0},
      {"drag", {{"dx", -10.0}, {"dy", -1000}}, 0.2, -1.4, 1.0},
      {"zoom", {{"scale", 2}}, 0.2, -1.4, 0.55},
      {"zoom", {{"scale", 0.8}}, 0.2, -1.4, 0.6875},
      {"zoom", {{"scale", 0.1}}, 0.2, -1.4, 2.2},
      {"reset", {}, 0, 0, 1.0},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(outcome(window_.call(step.method, with_owner(1, step.arguments))), "ok") << step.method;
    EXPECT_NEAR(state.yaw, step.yaw, 1e-12) << step.method;
    EXPECT_NEAR(state.pitch, step.pitch, 1e-12) << step.method;
    EXPECT_NEAR(state.zoom, step.zoom, 1e-12) << step.method;
  }
}

// Fields not set here are zero. The smooth delta matters for GDK_SCROLL_SMOOTH; the stepped
// directions are told apart by the direction alone.
GdkEventScroll scroll_event(GdkScrollDirection direction, double smoothDy = 0) {
  GdkEventScroll event{};
  event.type = GDK_SCROLL;
  event.direction = direction;
  event.delta_y = smoothDy;
  return event;
}

// Zoom is multiplied by exp(0.12 * steps), where up is -1, down and left are +1, and smooth
// scrolling uses its delta: 2.5 gives exp(0.3). From 0.56 one step up would reach about 0.497, so
// it stops at 0.55.
TEST_F(NativeModelChannel, ScrollingZoomsWithinTheLimits) {
  ASSERT_EQ(outcome(openCube(1)), "ok");
  NativeModel& state = window_.state();
  const struct {
    double from;
    GdkScrollDirection direction;
    double smoothDy;
    double to;
  } cases[] = {
      {1.0, GDK_SCROLL_UP, 0, std::exp(-0.12)},
      {1.0, GDK_SCROLL_DOWN, 0, std::exp(0.12)},
      {1.0, GDK_SCROLL_LEFT, 0, std::exp(0.12)},
      {1.0, GDK_SCROLL_SMOOTH, 2.5, std::exp(0.3)},
      {1.0, GDK_SCROLL_SMOOTH, -0.5, std::exp(-0.06)},
      {2.2, GDK_SCROLL_DOWN, 0, 2.2},
      {0.56, GDK_SCROLL_UP, 0, 0.55},
      {0.55, GDK_SCROLL_SMOOTH, -40, 0.55},
  };
  for (const auto& c : cases) {
    // Each case sets its own starting zoom, so the rows do not depend on their order.
    state.zoom = c.from;
    GdkEventScroll event = scroll_event(c.direction, c.smoothDy);
    EXPECT_TRUE(pointer_scroll(state.area, &event, &state));
    EXPECT_NEAR(state.zoom, c.to, 1e-12) << c.from << " " << c.direction << " " << c.smoothDy;
  }
}

// A scroll that cannot change the zoom should cost no drawing. The test counts "render" emissions
// after a scroll at the limit, then scrolls back to prove that the counter does see a real change.
TEST_F(NativeModelChannel, ScrollAtTheLimitQueuesNoRender) {
  ASSERT_EQ(outcome(openCube(1)), "ok");
  // Waiting for the ready event keeps drawing that belongs to loading out of the count.
  ASSERT_TRUE(window_.waitForEvent("1:ready"));
  NativeModel& state = window_.state();
  int renders = 0;
  const guint signal = g_signal_lookup("render", GTK_TYPE_GL_AREA);
  // The hook sees the signal on every GtkGLArea, and returning TRUE keeps it installed. The lambda
  // captures nothing, so it converts to a plain function pointer and gets the counter through the
  // data argument.
  const gulong hook = g_signal_add_emission_hook(
      signal, 0,
      +[](GSignalInvocationHint*, guint, const GValue*, gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        return TRUE;
      },
      &renders, nullptr);
  window_.settle();
  // Frames drawn while settling are discarded. The later settle queues a window redraw itself, so
  // a count of zero also requires that such a redraw emits no render.
  renders = 0;
  state.zoom = 2.2;
  GdkEventScroll down = scroll_event(GDK_SCROLL_DOWN);
  pointer_scroll(state.area, &down, &state);
  window_.settle();
  const int afterLimit = renders;
  GdkEventScroll up = scroll_event(GDK_SCROLL_UP);
  pointer_scroll(state.area, &up, &state);
  EXPECT_TRUE(testing::pump_until([&] { return renders > afterLimit; }));
  // The hook points at the local counter, so it has to be removed before the test returns; the
  // final check waits until after that.
  g_signal_remove_emission_hook(signal, hook);
  EXPECT_EQ(afterLimit, 0);
}

// Motion events carry positions, so the turn comes from the distance to the press: 100 to 150
// gives a yaw of 0.5, and 100 to 90 a pitch of -0.1.
TEST_F(NativeModelChannel, PointerDragTurnsTheModelAndDoubleClickResetsIt) {
  ASSERT_EQ(outcome(openCube(1)), "ok");
  NativeModel& state = window_.state();
  GdkEventButton press{};
  press.type = GDK_BUTTON_PRESS;
  press.button = 1;
  press.x = 100;
  press.y = 100;
  EXPECT_TRUE(pointer_press(state.area, &press, &state));
  GdkEventMotion motion{};
  motion.type = GDK_MOTION_NOTIFY;
  motion.x = 150;
  motion.y = 90;
  EXPECT_TRUE(pointer_motion(state.area, &motion, &state));
  EXPECT_NEAR(state.yaw, 0.5, 1e-12);
  EXPECT_NEAR(state.pitch, -0.1, 1e-12);
  GdkEventButton release = press;
  release.type = GDK_BUTTON_RELEASE;
  EXPECT_TRUE(pointer_release(state.area, &release, &state));
  EXPECT_FALSE(pointer_motion(state.area, &motion, &state)) << "motion without a drag is not handled";

  // Button 3 must be left unhandled, which the callback reports by returning FALSE.
  GdkEventButton secondary = press;
  secondary.button = 3;
  EXPECT_FALSE(pointer_press(state.area, &secondary, &state));
  // Yaw and pitch are still turned from the drag; changing zoom as well lets the double click
  // prove that it resets all three.
  state.zoom = 2.0;
  GdkEventButton doubleClick = press;
  doubleClick.type = GDK_2BUTTON_PRESS;
  EXPECT_TRUE(pointer_press(state.area, &doubleClick, &state));
  EXPECT_EQ(state.yaw, 0);
  EXPECT_EQ(state.pitch, 0);
  EXPECT_EQ(state.zoom, 1.0);
}

TEST_F(NativeModelChannel, SpinTurnsForTenSecondsOnlyWhileVisible) {
  ASSERT_EQ(outcome(openCube(1)), "ok");
  NativeModel& state = window_.state();
  int64_t now = 1'000'000;
  // The viewer reads time through this function, so the test can move ten seconds ahead by
  // changing a variable.
  state.monotonicClock = [&] { return now; };

  ASSERT_EQ(outcome(window_.call("visibility", with_owner(1, {{"visible", false}}))), "ok");
  // Spinning a hidden view is accepted but starts nothing, and the request is not remembered for
  // when the view is shown.
  ASSERT_EQ(outcome(window_.call("spin", with_owner(1, {{"enabled", true}}))), "ok");
  EXPECT_FALSE(state.spinning);
  EXPECT_EQ(state.spinTimer, 0u);

  ASSERT_EQ(outcome(window_.call("visibility", with_owner(1, {{"visible", true}}))), "ok");
  EXPECT_EQ(state.spinTimer, 0u) << "showing again does not restart a spin";
  ASSERT_EQ(outcome(window_.call("spin", with_owner(1, {{"enabled", true}}))), "ok");
  EXPECT_TRUE(state.spinning);
  ASSERT_NE(state.spinTimer, 0u);
  EXPECT_EQ(state.spinDeadline, now + 10'000'000);

  // No main loop runs from here to the last direct tick, so the real timer cannot add turns of its
  // own.
  const double yaw = state.yaw;
  EXPECT_EQ(tick(&state), G_SOURCE_CONTINUE);
  EXPECT_NEAR(state.yaw, yaw + 0.012, 1e-12);
  // Time is now 10,999,999 against a deadline of 11,000,000, so the spin goes on; the next
  // microsecond reaches the deadline exactly and ends it.
  now += 9'999'999;
  EXPECT_EQ(tick(&state), G_SOURCE_CONTINUE);
  now += 1;
  // The real timer is removed first so that the direct tick alone ends it.
  g_source_remove(state.spinTimer);
  EXPECT_EQ(tick(&state), G_SOURCE_REMOVE);
  EXPECT_FALSE(state.spinning);
  // The ending tick has to clear the timer id as well, since GLib drops the source once
  // G_SOURCE_REMOVE is returned and the id would be stale.
  EXPECT_EQ(state.spinTimer, 0u);

  // A finished spin can be started again, and hiding the view then ends it long before its
  // deadline.
  ASSERT_EQ(outcome(window_.call("spin", with_owner(1, {{"enabled", true}}))), "ok");
  ASSERT_NE(state.spinTimer, 0u);
  ASSERT_EQ(outcome(window_.call("visibility", with_owner(1, {{"visible", false}}))), "ok");
  EXPECT_FALSE(state.spinning);
  EXPECT_EQ(state.spinTimer, 0u);
}

}  // namespace
}  // namespace diro::model
