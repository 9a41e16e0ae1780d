#pragma once

// Helpers for screen tests (programs registered with diro_add_test(... SCREEN), whose main
// starts gtkmm on the test display). A screen test builds its widget, finds children by key,
// presses and types, pumps the main loop until what it expects is shown, and may save a PNG
// screenshot to look at.
//
//   TestWindow window;                         // 360 x 720 with an overlay host
//   window.show(page);
//   diro::testing::press(diro::testing::find<Gtk::Button>(window, "save"));
//   ASSERT_TRUE(diro::testing::pumpUntil([&] { return saved; }, "the page saved"));

#include <diro/platform/timer.h>
#include <diro/testing/window_input.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include <string_view>
#include <typeinfo>

namespace diro::testing {

// The shown widget with `key` under `root`, or null.
Gtk::Widget* maybeFind(Gtk::Widget& root, std::string_view key,
                       ui::Reach reach = ui::Reach::shown);

// The shown widget with `key` under `root`, as a W. Throws ScreenTestFailure when there is
// none or it is not a W.
template <class W = Gtk::Widget>
W& find(Gtk::Widget& root, std::string_view key, ui::Reach reach = ui::Reach::shown) {
  Gtk::Widget* found = maybeFind(root, key, reach);
  if (!found) {
    throw ScreenTestFailure("No shown widget has the key \"" + std::string(key) + "\".");
  }
  auto* typed = dynamic_cast<W*>(found);
  if (!typed) {
    throw ScreenTestFailure("The widget with the key \"" + std::string(key) +
                            "\" is not a " + typeid(W).name() + ".");
  }
  return *typed;
}

// The first widget of type W in `root`'s subtree (`root` included, shown or not), depth
// first, or null.
template <class W>
W* firstOfType(Gtk::Widget& root) {
  if (auto* typed = dynamic_cast<W*>(&root)) return typed;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (W* typed = firstOfType<W>(*child)) return typed;
    }
  }
  return nullptr;
}

// Clicks `button` with the mouse as a user would: the pointer goes to the middle of the part
// of it that is on screen (the lists and scrolled areas around it turned with the wheel first
// until it is in view), the primary button goes down and up there through the window system,
// and what is ready on the main loop runs. Throws ScreenTestFailure when the button is hidden
// or insensitive, cannot be brought into view, or does not get the click (another widget over
// it took it: the message names that one).
// A button that what the main loop ran meanwhile took apart is not touched: the failure says
// so.
void press(Gtk::Button& button);
// press() on the button with `key` under `root`; a button rebuilt while it was being brought
// into view is looked for again by its key (a page that rebuilds its rows as a save ends).
void press(Gtk::Widget& root, std::string_view key);

// Every label text under `root`, in tree order, one per line (hidden widgets' too when `reach`
// is all).
std::string textOf(Gtk::Widget& root, ui::Reach reach = ui::Reach::shown);
// The text of every Gtk::TextView at or under `root`, in tree order, run together (what a
// reader such as the file viewer shows).
std::string textViewsText(Gtk::Widget& root);
// Whether a shown label under `root` reads `text` in full.
bool showsText(Gtk::Widget& root, const std::string& text);

// Taps `widget` as press() clicks a button: a primary-button click in the middle of its part
// on screen, which goes to whatever the window system finds there. For widgets that react to
// taps themselves (barriers, event boxes, rows). Throws ScreenTestFailure as press() does when
// the point belongs to a widget that is neither `widget`, inside it nor around it.
void tap(Gtk::Widget& widget);

// Picks `text` in a drop-down as a user does: a tap opens its menu, and a tap on the entry that
// reads `text` chooses it. Throws ScreenTestFailure when no entry reads `text` or no menu opens.
void chooseInDropDown(Gtk::ComboBoxText& dropDown, const std::string& text);

// The point in the middle of the part of `widget` that is on screen, in its toplevel window's
// coordinates, after turning the wheel over the scrolled areas around it until as much of it
// as fits is in view. Throws ScreenTestFailure when none of it can be brought on screen.
WindowPoint pointOnScreen(Gtk::Widget& widget);

// Turns the mouse wheel over the middle of `widget`'s part on screen: `down` notches down
// (negative: up), `right` notches to the right (negative: left); then runs what is ready.
void scroll(Gtk::Widget& widget, int down, int right = 0);

// At a point of `window` (any widget in it names it): a click, the pointer's move, wheel
// notches, or typing into whatever has the keyboard focus, all through the window system.
void clickAt(Gtk::Widget& window, WindowPoint at, int button = 1);
// Moves the mouse pointer to `at` without pressing anything, then runs what is ready.
void hover(Gtk::Widget& window, WindowPoint at);
void scrollAt(Gtk::Widget& window, WindowPoint at, int down, int right = 0);
void typeText(Gtk::Widget& window, std::string_view text);

// Sends one touch event of finger `sequence` at `at` in `target`'s toplevel window, stamped
// `time` ms. A touch that begins goes to the window that GDK picks at that point (the deepest
// one there that takes input), whether or not it is `target`'s, and the rest of the finger's
// touch follows it there, as on a touchscreen. Does not run the main loop: call pump() after
// the gesture. Throws ScreenTestFailure when `target` is not shown or not realised.
void touch(Gtk::Widget& target, TouchPhase phase, std::uintptr_t sequence, WindowPoint at,
           std::uint32_t time);

// A one-finger swipe on `target`: the finger goes down at `from` at `startTime`, moves
// through `moves` even steps and lifts at `to` `milliseconds` later; then the main loop runs
// what is ready. Throws as touch().
void swipe(Gtk::Widget& target, std::uintptr_t sequence, WindowPoint from, WindowPoint to,
           std::uint32_t startTime, std::uint32_t milliseconds, int moves = 4);

// Types `text` into `entry` at its cursor (replacing the selection) with one key press and
// release per character. An entry without the focus is clicked first, as a user taps a field
// (nothing gets selected; the cursor goes where the click lands). The keys go through the
// window system, the window and the entry's input method as a keyboard's would, so filters,
// formatters and change callbacks see what typing makes. "\n" is the Enter key.
// Throws ScreenTestFailure when the entry is hidden, insensitive or not editable, or the click
// does not give it the focus.
void typeInto(Gtk::Entry& entry, std::string_view text);
// The same for a writing field of the kit (ui::EditableText), a Gtk::Entry or a
// Gtk::TextView.
void typeInto(Gtk::Widget& field, std::string_view text);

// Presses and releases the key `keyval` with the modifier keys of `state` held, through the
// window system into `target`'s window (which gets the keyboard focus of the display first,
// as a window brought forward does); the window's focused widget gets it. Then runs what is
// ready.
void pressKey(Gtk::Widget& target, guint keyval, guint state = 0);

// Composes `character` with the input method, as a user without that key would: the
// Ctrl+Shift+U sequence starts a pre-edit, its hexadecimal digits are typed into it (the field
// shows them as being composed), `whileComposing` runs, and the space key commits it.
// The focused widget of `target`'s window receives it.
void composeInto(Gtk::Widget& target, char32_t character,
                 const std::function<void()>& whileComposing = {});

// Runs the main loop until `condition` holds, at most `bound` long. On time-out the test
// fails with `what` and false is returned.
bool pumpUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds bound = std::chrono::seconds(5));

// Runs every event that is ready now.
void pump();

// Waits for the next painted frame of `widget`'s window (or an idle moment when it is not on
// screen), so what was changed is laid out and drawn.
void pumpFrame(Gtk::Widget& widget);

// Draws `widget` into a PNG file named `name`.png in $DIRO_SCREENSHOT_DIR, else in
// "screenshots" under the working directory, and returns its path; then fails the test for
// every text in it that cannot be read (expectReadableText, readable_text.h). Throws
// ScreenTestFailure when the widget has no size or the file cannot be written.
std::filesystem::path saveScreenshot(Gtk::Widget& widget, const std::string& name);

// The colour (straight, not premultiplied alpha) that `widget` draws at (x, y) of its own
// allocation, drawn on its own on a transparent surface. Throws ScreenTestFailure when the
// widget has no size on screen or the point lies outside it.
ui::Argb drawnPixel(Gtk::Widget& widget, int x, int y);

// The premultiplied ARGB32 pixels, row by row, that `widget` draws over its allocation onto a
// picture of its window's kind (on the display server, as in its window's frames, where a widget
// that keeps pictures of what it paints keeps them), read back; what it draws beyond its
// allocation is cut off. Throws ScreenTestFailure when the widget has no size on screen.
std::vector<std::uint32_t> drawnInItsWindow(Gtk::Widget& widget);
// The largest difference of one channel between two such pictures of the same size.
int largestChannelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// A window for one test: an overlay host (with the given clock) inside a window of the given
// size; show() puts the content in, waits until it is on screen and gives it the keyboard
// focus, as a window manager does for the window that comes up.
class TestWindow {
 public:
  explicit TestWindow(int width = 360, int height = 720,
                      platform::Clock& clock = platform::systemClock());
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  void show(Gtk::Widget& content);

  Gtk::Window& window() { return window_; }
  ui::OverlayHost& host() { return host_; }
  operator Gtk::Widget&() { return window_; }

 private:
  Gtk::Window window_;
  ui::OverlayHost host_;
};

// A style sheet of the test's own for the whole screen, as long as it lives: rules with states
// and descendants (hover, disabled, a class on an ancestor) that a widget's own look cannot
// give and that stand in for a theme. load() replaces the rules.
class ScreenStyleSheet {
 public:
  explicit ScreenStyleSheet(const std::string& css = {}, int priority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  ~ScreenStyleSheet();
  ScreenStyleSheet(const ScreenStyleSheet&) = delete;
  ScreenStyleSheet& operator=(const ScreenStyleSheet&) = delete;

  void load(const std::string& css);

 private:
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

}  // namespace diro::testing
