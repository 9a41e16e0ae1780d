// What the browser screen sends for its user's input: taps mapped to page pixels (and none
// beside the picture), drags batched in page pixels with their remainders, the wheel, long
// presses, keys by name or as text, the address shortcut, the page's size and full screen.

#include "browser_page_fixture.h"

#include <diro/testing/test_png.h>
#include <diro/testing/window_input.h>
#include <diro/ui/accessible_actions.h>
#include <diro/ui/text_field.h>

#include <atk/atk.h>
#include <gtkmm/entry.h>

#include <cmath>

namespace diro::browser::testing {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using screen::TouchPhase;

// Where the picture lies in the page view, as the screen fits it.
struct Fit {
  // The picture's left edge within the page view, so a page column c is drawn at left + c * scale.
  double left = 0;
  double top = 0;
  // The tests that count pixels first assert that this is 1, so that a distance in the view is the
  // same distance in the page.
  double scale = 0;
};

// Adds a wide session with its frame showing, the picture's place, and touches with a running
// event time. A test calls openWide() first, because fit() and pageView() need the window and
// fit() also uses the page's controller.
class BrowserInputTest : public BrowserPageTest {
 protected:
  // A ready session on a wide screen, whose page (1280 wide) is letterboxed left and right.
  void openWide(Json sessionExtras = Json::object()) {
    // Set before the session opens, because these fields decide what it offers, such as the
    // extended keyboard or anchored scrolls. The empty default gives a basic session.
    browser.service.sessionExtras = std::move(sessionExtras);
    show(options(), 1440, 900);
    openSession("example.com");
    showFrame();
  }
  // Worked out anew from the controller's viewport and the view's current allocation, so a result
  // is stale once either changes, as with the typing bar or full screen.
  Fit fit() {
    Gtk::Widget& view = screen::find<Gtk::Widget>(*window, "diro-remote-scroll-semantics");
    const auto* controller = page->controller();
    const OstrelBrowserViewportTransform transform = OstrelBrowserViewportTransform::fromGeometry(
        controller->viewportWidth(), controller->viewportHeight(), view.get_allocated_width(),
        view.get_allocated_height());
    return {transform.drawRect.left, transform.drawRect.top, transform.scale};
  }
  Gtk::Widget& pageView() { return screen::find<Gtk::Widget>(*window, "diro-remote-scroll-semantics"); }
  // The point is in the page view's coordinates, so callers add it to the fit's left and top. The
  // event time moves by 8 for each touch (the first carries 1008), but pageClock stands still:
  // touches alone let no timer run out.
  void touchAt(TouchPhase phase, double x, double y) {
    screen::touch(pageView(), phase, 7, onPage(x, y), time_ += 8);
    screen::pump();
  }
  // Acknowledges the newest control of this type by its seq. The assertion returns from this
  // helper only, so a test goes on after it has failed.
  void ackLast(const std::string& type) {
    const auto sent = controlsOf(type);
    ASSERT_FALSE(sent.empty());
    browser.service.stream()->sendText(FakeBrowserService::ack(sent.back().at("seq")));
    settle();
  }

  std::uint32_t time_ = 1000;
};

TEST_F(BrowserInputTest, AClickReachesTheMappedPixelAndTheLetterboxTakesNothing) {
  openWide();
  const Fit shown = fit();
  // With any other scale, the offsets below would not be page pixels.
  ASSERT_DOUBLE_EQ(shown.scale, 1);
  ASSERT_GT(shown.left, 40) << "a letterbox on each side";
  // The half pixels aim at the middle of a page pixel: (100.5, 50.5) inside the picture belongs to
  // pixel (100, 50), and a tiny error in the conversion does not reach its neighbour.
  screen::clickAt(window->window(), onPage(shown.left + 100.5, shown.top + 50.5));
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("tap").empty(); }, "the tap"));
  const Json tap = controlsOf("tap").at(0);
  EXPECT_EQ(tap.at("x"), 100);
  EXPECT_EQ(tap.at("y"), 50);
  EXPECT_TRUE(pageView().has_focus()) << "the page takes the keys after a tap";

  pageClock.advance(1s);
  // Half of left is the middle of the letterbox, at the same height as the click that worked, so
  // only the horizontal place differs.
  screen::clickAt(window->window(), onPage(shown.left / 2, shown.top + 50.5));
  // A check that nothing was sent needs this: without it, a control still on its way would be
  // missed.
  settle();
  EXPECT_EQ(controlsOf("tap").size(), 1u) << "a click beside the picture sends nothing";
  screen::scrollAt(window->window(), onPage(shown.left / 2, shown.top + 50), 2);
  // Moves past the 16 ms flush first, or an empty list could merely mean that a scroll was still
  // waiting for its timer.
  pageClock.advance(16ms);
  settle();
  EXPECT_TRUE(controlsOf("scroll").empty()) << "the wheel over the letterbox sends nothing";
  screen::scrollAt(window->window(), onPage(shown.left + 300, shown.top + 50), 1);
  pageClock.advance(16ms);
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("scroll").empty(); }, "the wheel's scroll"));
  // A drag turns the sign over (the finger moving down gives a negative dy), but a positive wheel
  // step gives a positive dy. Only the sign is pinned here, not the distance per step.
  EXPECT_GT(controlsOf("scroll").at(0).at("dy").get<int>(), 0) << "the wheel keeps its sign";
}

TEST_F(BrowserInputTest, ADragOfSmallStepsWaitsForHalfAPixelThenSendsAtMostOneScrollPer16Ms) {
  openWide();
  const Fit shown = fit();
  ASSERT_DOUBLE_EQ(shown.scale, 1);
  const double x = shown.left + 400;
  double y = shown.top + 100;
  touchAt(TouchPhase::begin, x, y);
  y += 20;  // past the touch slop: the drag wins, and its slop is not sent
  touchAt(TouchPhase::update, x, y);
  // Leaves -0.3 page pixels owed, which rounds to 0, so it is kept and not sent.
  y += 0.3;
  touchAt(TouchPhase::update, x, y);
  settle();
  EXPECT_TRUE(controlsOf("scroll").empty()) << "0.3 page pixels are not due yet";
  // Now -0.6 is owed, which rounds to -1. The sign is negative because pulling the page down
  // scrolls towards its top.
  y += 0.3;
  touchAt(TouchPhase::update, x, y);
  // The clock has not moved here: with no scroll sent before it, the first one does not wait for
  // the 16 ms.
  ASSERT_TRUE(screen::pumpUntil([&] { return controlsOf("scroll").size() == 1; }, "the first scroll"));
  // Compared whole, so an extra field fails the test: this session has no scroll anchor, and its
  // scrolls carry no x or y. The seq is copied from the message because its value does not matter.
  EXPECT_EQ(controlsOf("scroll").at(0), (Json{{"dx", 0}, {"dy", -1}, {"seq", controlsOf("scroll").at(0).at("seq")},
                                              {"type", "scroll"}}));
  // Acknowledged so that nothing but the flush timer can hold back the next scroll.
  ackLast("scroll");

  // The remainder (-0.6 + 1) goes on: nine more steps make -2.7 + 0.4 = -2.3, sent as -2 once
  // the flush timer runs, and not before.
  for (int i = 0; i < 9; ++i) {
    y += 0.3;
    touchAt(TouchPhase::update, x, y);
  }
  settle();
  EXPECT_EQ(controlsOf("scroll").size(), 1u) << "nothing before the flush";
  // Steps of 15 ms and then 1 ms pin the interval: nothing may go at 15, and the scroll is due at
  // 16.
  pageClock.advance(15ms);
  settle();
  EXPECT_EQ(controlsOf("scroll").size(), 1u);
  pageClock.advance(1ms);
  ASSERT_TRUE(screen::pumpUntil([&] { return controlsOf("scroll").size() == 2; }, "the flushed scroll"));
  EXPECT_EQ(controlsOf("scroll").at(1).at("dy"), -2);
  ackLast("scroll");

  // Within one 16 ms the moves make one scroll, however many there are.
  for (int i = 0; i < 20; ++i) {
    y += 1;
    touchAt(TouchPhase::update, x, y);
  }
  // The twenty moves add 20 pixels to the -0.3 left over, so -20.3 is owed by now, in one message.
  // The count of three below is the two earlier scrolls and this one.
  pageClock.advance(16ms);
  settle();
  EXPECT_EQ(controlsOf("scroll").size(), 3u);
  // The finger lifts far from where it began, and after scrolls were sent, so the release must not
  // be read as a tap.
  touchAt(TouchPhase::end, x, y);
  settle();
  EXPECT_TRUE(controlsOf("tap").empty()) << "a drag is no tap";
}

TEST_F(BrowserInputTest, ALongPressHoldsUntilTheFingerLifts) {
  openWide();
  const Fit shown = fit();
  touchAt(TouchPhase::begin, shown.left + 10.5, shown.top + 20.5);
  // A press is due after exactly 500 ms on the page's clock: not at 499, but with the 1 ms that
  // follows.
  pageClock.advance(499ms);
  settle();
  EXPECT_TRUE(controlsOf("press_start").empty());
  pageClock.advance(1ms);
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("press_start").empty(); }, "the press"));
  EXPECT_EQ(controlsOf("press_start").at(0).at("x"), 10);
  EXPECT_EQ(controlsOf("press_start").at(0).at("y"), 20);
  touchAt(TouchPhase::end, shown.left + 10.5, shown.top + 20.5);
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("press_end").empty(); }, "the release"));
  // The release has ended the press and must not count as a tap as well.
  EXPECT_TRUE(controlsOf("tap").empty());

  // A press held while the address shortcut takes the keys ends there.
  touchAt(TouchPhase::begin, shown.left + 30.5, shown.top + 20.5);
  pageClock.advance(500ms);
  ASSERT_TRUE(screen::pumpUntil([&] { return controlsOf("press_start").size() == 2; }, "the second press"));
  // The shortcut comes while the finger is still down, so the press has to end without waiting for
  // the release.
  screen::pressKey(pageView(), GDK_KEY_l, GDK_CONTROL_MASK);
  ASSERT_TRUE(screen::pumpUntil([&] { return controlsOf("press_end").size() == 2; }, "the press's end"));
  // The finger lifts only now, after its press has ended. A release that did not check for this
  // would send a third press_end.
  touchAt(TouchPhase::end, shown.left + 30.5, shown.top + 20.5);
  settle();
  EXPECT_EQ(controlsOf("press_end").size(), 2u) << "one end per press";
}

// One key press with the control expected in each kind of session. The expected objects leave out
// "seq" and "type": the test drops the first and works out the second.
struct KeyCase {
  const char* name;
  guint keyval;
  guint state;
  // What a basic session and one with the extended keyboard receive ("" for nothing).
  Json basic;
  Json extended;
};

// The parameter chooses the session: false for the basic keyboard, true for the extended one. The
// same table runs in both, so a change for one kind is also checked against the other.
class BrowserKeysTest : public BrowserInputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrowserKeysTest, KeysGoByNameOrAsTextAndTheRestStayOut) {
  const bool extended = GetParam();
  openWide(extended ? Json{{"keyboard", "surfer.keyboard.v1"}} : Json::object());
  const Fit shown = fit();
  screen::clickAt(window->window(), onPage(shown.left + 5, shown.top + 5));
  // Waits for the tap as well as the focus, or the tap could arrive later and be counted as the
  // first key's control.
  ASSERT_TRUE(screen::pumpUntil([&] { return pageView().has_focus() && controlsOf("tap").size() == 1; },
                                "the page's focus"));
  // A default Json is null, which the loop reads as "no control may be sent".
  const Json none;
  // The basic session gets no chords and no Page Down, and takes the space bar as text; the
  // extended one gets them by name. A printable letter is text in both, while Linefeed and the Alt
  // chord go to neither. GDK reports Shift+Tab as ISO_Left_Tab, hence that key value.
  const KeyCase cases[] = {
      {"Tab", GDK_KEY_Tab, 0, Json{{"key", "Tab"}}, Json{{"key", "Tab"}}},
      {"Shift+Tab", GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, none, Json{{"key", "Shift+Tab"}}},
      {"Control+A", GDK_KEY_a, GDK_CONTROL_MASK, none, Json{{"key", "Control+A"}}},
      {"Page Down", GDK_KEY_Page_Down, 0, none, Json{{"key", "PageDown"}}},
      {"Space", GDK_KEY_space, 0, Json{{"text", " "}}, Json{{"key", "Space"}}},
      {"Escape", GDK_KEY_Escape, 0, Json{{"key", "Escape"}}, Json{{"key", "Escape"}}},
      {"an accented letter", GDK_KEY_eacute, 0, Json{{"text", "é"}}, Json{{"text", "é"}}},
      {"a control character", GDK_KEY_Linefeed, 0, none, none},
      {"Alt+a", GDK_KEY_a, GDK_MOD1_MASK, none, none},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts controls of every type, so a key that goes out under the wrong type is noticed too.
    const std::size_t before = browser.service.controls().size();
    screen::pressKey(pageView(), c.keyval, c.state);
    const Json& expected = extended ? c.extended : c.basic;
    if (expected.is_null()) {
      settle();
      EXPECT_EQ(browser.service.controls().size(), before);
      continue;
    }
    ASSERT_TRUE(screen::pumpUntil([&] { return browser.service.controls().size() == before + 1; }, "the key"));
    const std::vector<Json> all = browser.service.controls();
    Json sent = all.back();
    sent.erase("seq");
    Json wanted = expected;
    // Derived from the field present: {"key": "Tab"} gets the type "key", and {"text": " "} gets
    // "text".
    wanted["type"] = expected.contains("key") ? "key" : "text";
    EXPECT_EQ(sent, wanted);
  }
  // The table includes Tab, which moves the focus on in GTK unless the widget takes the key, so
  // this would fail if the page let it through.
  EXPECT_TRUE(pageView().has_focus()) << "a handled key keeps the page's focus";
}

INSTANTIATE_TEST_SUITE_P(Keyboards, BrowserKeysTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Extended" : "Basic"; });

TEST_F(BrowserInputTest, ControlLSelectsTheAddress) {
  openWide();
  const Fit shown = fit();
  screen::clickAt(window->window(), onPage(shown.left + 5, shown.top + 5));
  // The shortcut has to start from the page; if the address already had the focus, the test would
  // show nothing.
  ASSERT_TRUE(screen::pumpUntil([&] { return pageView().has_focus(); }, "the page's focus"));
  screen::pressKey(pageView(), GDK_KEY_l, GDK_CONTROL_MASK);
  auto& field = screen::find<ui::TextField>(*window, "diro-remote-address");
  ASSERT_TRUE(screen::pumpUntil([&] { return field.hasFocus(); }, "the address's focus"));
  settle();
  int start = 0;
  int end = 0;
  ASSERT_TRUE(field.entry().get_selection_bounds(start, end));
  EXPECT_EQ(start, 0);
  // Both sides count characters, not bytes: the entry's text is a Glib::ustring, and GTK gives
  // selection bounds in characters.
  EXPECT_EQ(end, static_cast<int>(field.entry().get_text().size()));
  // This is the address the page reported with its frame, not the "example.com" typed to open it.
  EXPECT_EQ(field.controller().text(), "https://www.example.com/");
  const std::size_t sent = browser.service.controls().size();
  screen::pressKey(field, GDK_KEY_a);
  settle();
  EXPECT_EQ(browser.service.controls().size(), sent) << "typing in the address reaches no page";
}

TEST_F(BrowserInputTest, AResizeWaitsForTheChangeBeforeIt) {
  openWide();
  const int fullHeight = page->controller()->viewportHeight();
  // Opening the page may already have sent resizes, so the test counts only those that come after
  // this point.
  const std::size_t settled = controlsOf("resize").size();
  auto resizes = [&] { return controlsOf("resize").size() - settled; };
  // Shows the typing bar, which takes its height from the page; a second press gives it back.
  screen::press(*window, "diro-remote-keyboard");
  ASSERT_TRUE(screen::pumpUntil([&] { return resizes() == 1; }, "the first resize"));
  const Json first = controlsOf("resize").back();
  EXPECT_EQ(first.at("width"), 1280);
  EXPECT_LT(first.at("height").get<int>(), fullHeight);
  settle();
  EXPECT_FALSE(inputReaches()) << "no input while the page changes size";

  // Back to the full height while the first change is pending: nothing is asked yet.
  screen::press(*window, "diro-remote-keyboard");
  settle();
  EXPECT_EQ(resizes(), 1u);

  // The service applies the first change and draws a frame of that size: the second follows.
  browser.service.stream()->sendText(FakeBrowserService::ack(first.at("seq")));
  // controlSeq names the resize that this frame follows, and the frame has the size that was asked
  // for. The picture itself is a quarter of it each way (1280 / 4 = 320), which keeps its shape.
  // The frame number comes from the fixture's counter, so it keeps rising.
  browser.service.sendFrame(Json{{"width", 1280}, {"height", first.at("height")}, {"seq", ++frameSeq},
                                 {"controlSeq", first.at("seq")}},
                            diro::testing::testPng(320, first.at("height").get<int>() / 4));
  ASSERT_TRUE(screen::pumpUntil([&] { return resizes() == 2; }, "the second resize")) << text();
  EXPECT_EQ(controlsOf("resize").back().at("height"), fullHeight);
}

TEST_F(BrowserInputTest, TheScrollDownActionScrollsEightTenthsOfThePage) {
  // With the anchor on offer, a scroll also carries the point it applies to, unlike the drags of a
  // basic session.
  openWide(Json{{"scroll", "surfer.scroll.anchor.v1"}});
  const int width = page->controller()->viewportWidth();
  const int height = page->controller()->viewportHeight();
  // The pointer is borrowed: the widget keeps its accessible object alive, so it must not be
  // released here or used after the widget.
  AtkObject* accessible = pageView().get_accessible()->gobj();
  ASSERT_TRUE(ATK_IS_ACTION(accessible));
  // Actions are run by index, so the name is checked first to be sure that 1 is the one meant.
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(accessible), 1), "Scroll down");
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(accessible), 1));
  ASSERT_TRUE(screen::pumpUntil([&] { return !controlsOf("scroll").empty(); }, "the scroll"));
  Json sent = controlsOf("scroll").at(0);
  sent.erase("seq");
  // The point is the middle of the page, in whole pixels: a width of 1280 gives x = 640. A height
  // of 800 would give dy = 640.
  EXPECT_EQ(sent, (Json{{"dx", 0}, {"dy", static_cast<int>(std::lround(height * 0.8))}, {"x", width / 2},
                        {"y", height / 2}, {"type", "scroll"}}));
}

TEST_F(BrowserInputTest, FullScreenHidesTheChromeAndFloatsDodureAndTheWayBack) {
  openWide();
  const std::size_t settled = controlsOf("resize").size();
  screen::press(*window, "diro-remote-fullscreen");
  settle();
  EXPECT_TRUE(page->fullScreen());
  EXPECT_EQ(screen::maybeFind(*window, "diro-remote-header"), nullptr);
  EXPECT_EQ(screen::maybeFind(*window, "diro-remote-home"), nullptr);
  EXPECT_NE(screen::maybeFind(*window, "diro-remote-surfer"), nullptr);
  ASSERT_TRUE(screen::pumpUntil([&] { return controlsOf("resize").size() > settled; }, "the larger page"));
  // Nothing has acknowledged the resize, so the controller still has the old height, and the one
  // asked for must be larger.
  EXPECT_GT(controlsOf("resize").back().at("height").get<int>(), page->controller()->viewportHeight());
  // The header is gone in full screen, so the way back is a button of its own.
  screen::press(*window, "diro-remote-exit-fullscreen");
  settle();
  EXPECT_FALSE(page->fullScreen());
  EXPECT_NE(screen::maybeFind(*window, "diro-remote-header"), nullptr);
}

}  // namespace
}  // namespace diro::browser::testing
