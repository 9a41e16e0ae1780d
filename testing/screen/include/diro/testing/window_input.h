#pragma once

// Input as a user makes it, for tests of anything shown in a GTK window: the pointer and the
// keyboard act through the X server's test extension (XTest), so the server picks the window
// under the pointer or the one with the keyboard focus, and GDK and GTK take the event from
// there, exactly as for a real mouse and keyboard. Nothing is handed to a widget directly: a
// layer that covers a button takes the click meant for it, as it would for the user.
//
// Touches cannot be made through XTest on a virtual X server; they go to the window that GDK
// itself picks at the touched point (the deepest window there, honouring input shapes and
// pass-through), with the pointer moved there first, as a touchscreen moves it.
//
// Every call waits until the server has delivered what it caused and GDK has dispatched it.
// Plain GTK (no gtkmm), so tests below the screen kit can use it too.

#include <gtk/gtk.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace diro::testing {

// Thrown by helpers that cannot go on (no widget with a key, a point no user could reach);
// GoogleTest reports it as the test's failure with its message.
class ScreenTestFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A point in a toplevel window, in its coordinates.
struct WindowPoint {
  double x = 0;
  double y = 0;
};

// One finger's touch events, as a touchscreen sends them.
enum class TouchPhase { begin, update, end, cancel };

namespace input {

// Moves the pointer to `at` of the toplevel `window`. The window is raised first when another
// window covers that point. Throws ScreenTestFailure when the window is not on screen or the
// point lies outside it or outside the screen.
void movePointer(GtkWidget* window, WindowPoint at);

// Presses or lets go of mouse button `button` (1 primary, 2 middle, 3 secondary) wherever the
// pointer is now; a drag is movePointer, buttonDown, movePointer..., buttonUp. A press gives
// the window the keyboard focus as well, as a click does under a window manager.
void buttonDown(GtkWidget* window, int button = 1);
void buttonUp(GtkWidget* window, int button = 1);

// Moves the pointer to `at` and clicks `button` there.
void click(GtkWidget* window, WindowPoint at, int button = 1);

// Turns the wheel over `at`: `down` notches down (negative: up), `right` notches to the right
// (negative: left), one notch at a time.
void scroll(GtkWidget* window, WindowPoint at, int down, int right = 0);

// Gives the keyboard focus of the display to `window`, as a window manager does for the
// window the user brings forward.
void focusWindow(GtkWidget* window);

// Presses and lets go of the key that makes `keyval` (a GDK key value), holding the modifier
// keys of `modifiers` (GDK_SHIFT_MASK, GDK_CONTROL_MASK, GDK_MOD1_MASK, GDK_SUPER_MASK) and
// Shift where the key needs it, in `window`, which gets the keyboard focus first.
void key(GtkWidget* window, guint keyval, guint modifiers = 0);

// Holds down or lets go of the key that makes `keyval`, for sequences with keys held across
// other keys (the focus goes to `window` first).
void keyDown(GtkWidget* window, guint keyval);
void keyUp(GtkWidget* window, guint keyval);

// Types `text` (UTF-8) into `window` with one key press and release per character: "\n" is
// the Enter key, "\t" Tab. A character that no key of the keyboard makes is put on a spare key
// first, as a user's own layout would have it.
void type(GtkWidget* window, std::string_view text);

// One touch event of finger `sequence` at `at` in `window`, stamped `time` ms. A begin goes
// to the window GDK picks at that point; the later events of the sequence follow it there,
// as a touch stays with the window it began in. Does not run the main loop.
void touch(GtkWidget* window, TouchPhase phase, std::uintptr_t sequence, WindowPoint at,
           std::uint32_t time);

// Runs every event the server has delivered by now and everything that is ready on the main
// loop.
void settle();

}  // namespace input
}  // namespace diro::testing
