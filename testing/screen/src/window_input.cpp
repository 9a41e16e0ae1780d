#include <diro/testing/window_input.h>

#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace diro::testing::input {
namespace {

// How long the window system and GTK are given to answer: faked input delivered, a frame
// drawn, a keyboard mapping taken up, the focus arrived. A sanitized build on a loaded machine
// takes seconds to lay out and draw a large window; what takes longer than this is a fault.
constexpr int kAnswerSeconds = 20;

Display* xDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) {
    throw ScreenTestFailure("Input through the window system needs an X display (run the test under Xvfb).");
  }
  static bool checked = false;
  Display* x = gdk_x11_display_get_xdisplay(display);
  if (!checked) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(x, &event, &error, &major, &minor)) {
      throw ScreenTestFailure("The X server has no test extension (XTest), so no input can be made.");
    }
    checked = true;
  }
  return x;
}

struct RootPoint {
  int x = 0;
  int y = 0;
};

void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// The server has handled every request sent so far, and what it delivered to this program has
// been dispatched. (Input that a request fakes may still be on its way: see InputWatch.)
void roundTrip() {
  XSync(xDisplay(), False);
  drain();
}

// What the server has delivered to this program's windows of the input it was given. A faked
// event goes through the server's input queue, which it may work through after it answered
// later requests, so a round trip alone does not mean the event has arrived; waiting for the
// event itself does.
class InputWatch {
 public:
  static InputWatch& instance() {
    static InputWatch* watch = new InputWatch();
    return *watch;
  }

  // A mark to wait from: only what arrives after it counts.
  std::uint64_t mark() const { return count_; }

  // Runs the main loop until an event of `type` (an XI2 event type) with `detail` (a key code
  // or a button; any when negative) at `root` (when given) arrived after `since`, and
  // everything it caused has been dispatched. Throws ScreenTestFailure after kAnswerSeconds.
  void waitFor(std::uint64_t since, int type, int detail, const char* what, const RootPoint* root = nullptr) {
    const gint64 deadline = g_get_monotonic_time() + kAnswerSeconds * G_USEC_PER_SEC;
    auto arrived = [&] {
      for (const Seen& seen : recent_) {
        if (seen.number > since && seen.type == type && (detail < 0 || seen.detail == detail) &&
            (!root || (seen.x == root->x && seen.y == root->y))) {
          return true;
        }
      }
      return false;
    };
    XSync(xDisplay(), False);
    while (!arrived()) {
      if (g_get_monotonic_time() > deadline) {
        throw ScreenTestFailure(std::string("The window system did not deliver ") + what +
                                " to any window of this program within " + std::to_string(kAnswerSeconds) + " s.");
      }
      if (!g_main_context_iteration(nullptr, FALSE)) {
        g_usleep(500);
        XSync(xDisplay(), False);
      }
    }
    drain();
  }

 private:
  struct Seen {
    std::uint64_t number = 0;
    int type = 0;
    int detail = 0;
    int x = 0;
    int y = 0;
  };

  InputWatch() {
    int event = 0;
    int error = 0;
    if (!XQueryExtension(xDisplay(), "XInputExtension", &opcode_, &event, &error)) {
      throw ScreenTestFailure("The X server has no input extension (XInput 2).");
    }
    gdk_window_add_filter(nullptr, &InputWatch::filter, this);
  }

  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<InputWatch*>(data);
    auto* event = static_cast<XEvent*>(native);
    if (event->type != GenericEvent || event->xcookie.extension != self->opcode_ || !event->xcookie.data) {
      return GDK_FILTER_CONTINUE;
    }
    switch (event->xcookie.evtype) {
      case XI_KeyPress:
      case XI_KeyRelease:
      case XI_ButtonPress:
      case XI_ButtonRelease:
      case XI_Motion: {
        const auto* device = static_cast<const XIDeviceEvent*>(event->xcookie.data);
        self->recent_.push_back(Seen{++self->count_, event->xcookie.evtype, device->detail,
                                     static_cast<int>(std::lround(device->root_x)),
                                     static_cast<int>(std::lround(device->root_y))});
        if (self->recent_.size() > 256) self->recent_.erase(self->recent_.begin());
        break;
      }
      default:
        break;
    }
    return GDK_FILTER_CONTINUE;
  }

  int opcode_ = 0;
  std::uint64_t count_ = 0;
  std::vector<Seen> recent_;
};

// Runs the main loop until `holds`, for at most kAnswerSeconds.
template <class Condition>
bool waitFor(Condition holds) {
  const gint64 deadline = g_get_monotonic_time() + kAnswerSeconds * G_USEC_PER_SEC;
  while (!holds()) {
    if (g_get_monotonic_time() > deadline) return false;
    XSync(xDisplay(), False);
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

std::string describe(GtkWidget* widget) {
  const char* name = gtk_widget_get_name(widget);
  return std::string("\"") + (name ? name : "") + "\"";
}

// The GDK window of the toplevel `window`, which must be on screen.
GdkWindow* shownWindow(GtkWidget* window) {
  if (!window || !GTK_IS_WINDOW(window)) throw ScreenTestFailure("Input goes to a toplevel window, and this is none.");
  GdkWindow* gdk = gtk_widget_get_window(window);
  if (!gdk || !gtk_widget_get_mapped(window) || !gdk_window_is_viewable(gdk)) {
    throw ScreenTestFailure("The window " + describe(window) + " is not on screen.");
  }
  return gdk;
}

RootPoint rootPointOf(GtkWidget* window, WindowPoint at) {
  GdkWindow* gdk = shownWindow(window);
  const int width = gdk_window_get_width(gdk);
  const int height = gdk_window_get_height(gdk);
  if (at.x < 0 || at.y < 0 || at.x >= width || at.y >= height) {
    throw ScreenTestFailure("The point (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                            ") lies outside the window " + describe(window) + " (" +
                            std::to_string(width) + " x " + std::to_string(height) + ").");
  }
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(gdk, &originX, &originY);
  const RootPoint point{originX + static_cast<int>(std::floor(at.x)), originY + static_cast<int>(std::floor(at.y))};
  Display* x = xDisplay();
  Screen* screen = DefaultScreenOfDisplay(x);
  if (point.x < 0 || point.y < 0 || point.x >= WidthOfScreen(screen) || point.y >= HeightOfScreen(screen)) {
    throw ScreenTestFailure("The point (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") of the window " +
                            describe(window) + " lies off the screen.");
  }
  return point;
}

// The toplevel X window that the pointer would be over at `point`.
Window topWindowAt(RootPoint point) {
  Display* x = xDisplay();
  Window root = DefaultRootWindow(x);
  Window child = None;
  int childX = 0;
  int childY = 0;
  XTranslateCoordinates(x, root, root, point.x, point.y, &childX, &childY, &child);
  return child;
}

// Brings `window` forward where another window covers `point`, as a user would before using
// it.
void uncover(GtkWidget* window, RootPoint point) {
  const Window own = gdk_x11_window_get_xid(shownWindow(window));
  if (topWindowAt(point) == own) return;
  gdk_window_raise(shownWindow(window));
  roundTrip();
  if (topWindowAt(point) != own) {
    throw ScreenTestFailure("Another window covers the point (" + std::to_string(point.x) + ", " +
                            std::to_string(point.y) + ") of the screen where the window " + describe(window) +
                            " should be used.");
  }
}

// GDK holds back the latest pointer move until the next frame of the window (moves are
// merged and handed out once per frame): a frame releases the moves queued before its
// flush-events phase, at its resume-events phase. The frame waited for is therefore one whose
// flush-events comes after this call; the end of a frame already under way (its paint) would
// leave a move that arrived during it undelivered.
void waitForNextFrame(GtkWidget* window) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  if (!clock) {
    drain();
    return;
  }
  struct Progress {
    bool flushed = false;
    bool resumed = false;
  } progress;
  const gulong flushing = g_signal_connect_swapped(
      clock, "flush-events", G_CALLBACK(+[](Progress* seen) { seen->flushed = true; }), &progress);
  const gulong resuming = g_signal_connect_swapped(
      clock, "resume-events", G_CALLBACK(+[](Progress* seen) { seen->resumed = seen->resumed || seen->flushed; }),
      &progress);
  gdk_frame_clock_request_phase(clock, static_cast<GdkFrameClockPhase>(GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS |
                                                                        GDK_FRAME_CLOCK_PHASE_AFTER_PAINT));
  const bool drawn = waitFor([&progress] { return progress.resumed; });
  g_signal_handler_disconnect(clock, flushing);
  g_signal_handler_disconnect(clock, resuming);
  if (!drawn) {
    throw ScreenTestFailure("The window " + describe(window) + " drew no frame within " +
                            std::to_string(kAnswerSeconds) + " s.");
  }
  drain();
}

// ---- Keys ----

struct Stroke {
  KeyCode code = 0;
  bool shift = false;
};

// Keys that the keyboard has no symbol on, free to carry characters it cannot type.
std::vector<KeyCode> spareKeys() {
  static std::vector<KeyCode> spare;
  static bool found = false;
  if (found) return spare;
  Display* x = xDisplay();
  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(x, &minCode, &maxCode);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  for (int code = maxCode; code >= minCode; --code) {
    const KeySym* syms = map + (code - minCode) * perCode;
    if (std::all_of(syms, syms + perCode, [](KeySym sym) { return sym == NoSymbol; })) {
      spare.push_back(static_cast<KeyCode>(code));
    }
  }
  XFree(map);
  found = true;
  return spare;
}

bool gdkKnowsKey(guint keyval, KeyCode code) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  bool known = false;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count)) {
    for (gint i = 0; i < count; ++i) known = known || (keys[i].keycode == code && keys[i].group == 0 && keys[i].level == 0);
  }
  g_free(keys);
  return known;
}

// Puts `sym` on a spare key and waits until GDK reads the new mapping.
KeyCode placeOnSpareKey(KeySym sym) {
  static std::map<KeySym, KeyCode> placed;
  static std::size_t next = 0;
  if (auto at = placed.find(sym); at != placed.end()) return at->second;
  const std::vector<KeyCode> spare = spareKeys();
  if (spare.empty()) throw ScreenTestFailure("The keyboard has no spare key for a character it cannot type.");
  const KeyCode code = spare[next++ % spare.size()];
  std::erase_if(placed, [code](const auto& entry) { return entry.second == code; });
  KeySym both[2] = {sym, sym};
  XChangeKeyboardMapping(xDisplay(), code, 2, both, 1);
  XSync(xDisplay(), False);
  if (!waitFor([&] { return gdkKnowsKey(static_cast<guint>(sym), code); })) {
    throw ScreenTestFailure("The key for \"" + std::string(XKeysymToString(sym) ? XKeysymToString(sym) : "?") +
                            "\" was not taken up by the keyboard mapping.");
  }
  placed[sym] = code;
  return code;
}

Stroke strokeFor(guint keyval) {
  const KeySym sym = static_cast<KeySym>(keyval);
  Display* x = xDisplay();
  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(x, &minCode, &maxCode);
  for (int level = 0; level < 2; ++level) {
    for (int code = minCode; code <= maxCode; ++code) {
      if (XkbKeycodeToKeysym(x, static_cast<KeyCode>(code), 0, level) == sym) {
        return Stroke{static_cast<KeyCode>(code), level == 1};
      }
    }
  }
  return Stroke{placeOnSpareKey(sym), false};
}

void sendKey(KeyCode code, bool down) { XTestFakeKeyEvent(xDisplay(), code, down ? True : False, CurrentTime); }

// Sends `keys` (a key code and whether it goes down) and waits until the last has arrived.
void sendKeys(const std::vector<std::pair<KeyCode, bool>>& keys) {
  if (keys.empty()) return;
  const std::uint64_t mark = InputWatch::instance().mark();
  for (const auto& [code, down] : keys) sendKey(code, down);
  InputWatch::instance().waitFor(mark, keys.back().second ? XI_KeyPress : XI_KeyRelease, keys.back().first,
                                 "a key");
}

void sendButton(int button, bool down) {
  const std::uint64_t mark = InputWatch::instance().mark();
  XTestFakeButtonEvent(xDisplay(), static_cast<unsigned>(button), down ? True : False, CurrentTime);
  InputWatch::instance().waitFor(mark, down ? XI_ButtonPress : XI_ButtonRelease, button,
                                 down ? "a button press" : "a button release");
}

RootPoint pointerNow() {
  Display* x = xDisplay();
  Window root = None;
  Window child = None;
  RootPoint at;
  int windowX = 0;
  int windowY = 0;
  unsigned mask = 0;
  XQueryPointer(x, DefaultRootWindow(x), &root, &child, &at.x, &at.y, &windowX, &windowY, &mask);
  return at;
}

// The modifier keys that `modifiers` asks to hold, in the order they go down.
std::vector<guint> modifierKeys(guint modifiers, bool shift) {
  std::vector<guint> keys;
  if (modifiers & GDK_CONTROL_MASK) keys.push_back(GDK_KEY_Control_L);
  if (modifiers & GDK_MOD1_MASK) keys.push_back(GDK_KEY_Alt_L);
  if (modifiers & (GDK_SUPER_MASK | GDK_MOD4_MASK)) keys.push_back(GDK_KEY_Super_L);
  if (shift || (modifiers & GDK_SHIFT_MASK)) keys.push_back(GDK_KEY_Shift_L);
  const guint known = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK | GDK_SHIFT_MASK;
  if (modifiers & ~known) {
    throw ScreenTestFailure("Only Shift, Control, Alt and Super can be held with a key.");
  }
  return keys;
}

// ---- Touches ----

struct TouchTarget {
  GdkWindow* window = nullptr;  // a reference of our own
};

std::map<std::uintptr_t, TouchTarget>& touchTargets() {
  static std::map<std::uintptr_t, TouchTarget> targets;
  return targets;
}

GdkEventType touchEventType(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::begin:
      return GDK_TOUCH_BEGIN;
    case TouchPhase::update:
      return GDK_TOUCH_UPDATE;
    case TouchPhase::end:
      return GDK_TOUCH_END;
    case TouchPhase::cancel:
      break;
  }
  return GDK_TOUCH_CANCEL;
}

GdkDevice* pointerDevice() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }

// The window GDK picks for the pointer at `at` of `window`: the deepest one there that takes
// input.
GdkWindow* pickedWindow(GtkWidget* window, WindowPoint at) {
  movePointer(window, at);
  GdkWindow* picked = gdk_device_get_window_at_position(pointerDevice(), nullptr, nullptr);
  if (!picked) {
    throw ScreenTestFailure("No window of this program takes input at the point (" + std::to_string(at.x) + ", " +
                            std::to_string(at.y) + ") of the window " + describe(window) + ".");
  }
  return picked;
}

// Presses that a test makes one after the other are separate taps, as a user's are: one at
// the place of the previous press, within the display's double-click time, would make the two
// a double click. Such a press waits (the main loop running) until that time has passed.
void keepApartFromLastPress(int button) {
  struct LastPress {
    int button = 0;
    int x = 0;
    int y = 0;
    gint64 at = 0;
  };
  static LastPress last;
  const RootPoint now = pointerNow();
  const int rootX = now.x;
  const int rootY = now.y;
  gint doubleClickTime = 400;
  gint doubleClickDistance = 5;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &doubleClickTime, "gtk-double-click-distance",
               &doubleClickDistance, nullptr);
  const bool samePlace = last.button == button && std::abs(rootX - last.x) <= doubleClickDistance &&
                         std::abs(rootY - last.y) <= doubleClickDistance;
  const gint64 apart = (static_cast<gint64>(doubleClickTime) + 50) * 1000;
  if (samePlace) {
    const gint64 until = last.at + apart;
    while (g_get_monotonic_time() < until) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
  }
  last = LastPress{button, rootX, rootY, g_get_monotonic_time()};
}

}  // namespace

void settle() { roundTrip(); }

void movePointer(GtkWidget* window, WindowPoint at) {
  const RootPoint point = rootPointOf(window, at);
  uncover(window, point);
  const RootPoint now = pointerNow();
  if (now.x == point.x && now.y == point.y) {
    // Already there: it arrives from the point beside, so the move is seen as a move.
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(shownWindow(window), &originX, &originY);
    const RootPoint beside{point.x > originX ? point.x - 1 : point.x + 1, point.y};
    const std::uint64_t mark = InputWatch::instance().mark();
    XTestFakeMotionEvent(xDisplay(), -1, beside.x, beside.y, CurrentTime);
    InputWatch::instance().waitFor(mark, XI_Motion, -1, "the pointer's move", &beside);
  }
  const std::uint64_t mark = InputWatch::instance().mark();
  XTestFakeMotionEvent(xDisplay(), -1, point.x, point.y, CurrentTime);
  InputWatch::instance().waitFor(mark, XI_Motion, -1, "the pointer's move", &point);
  waitForNextFrame(window);
}

void buttonDown(GtkWidget* window, int button) {
  shownWindow(window);
  // A click into a window gives it the keyboard too, as window managers do; a popup keeps
  // the focus where it is.
  if (gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_TOPLEVEL) focusWindow(window);
  keepApartFromLastPress(button);
  sendButton(button, true);
}

void buttonUp(GtkWidget* window, int button) { sendButton(button, false); }

void click(GtkWidget* window, WindowPoint at, int button) {
  movePointer(window, at);
  buttonDown(window, button);
  buttonUp(window, button);
}

void scroll(GtkWidget* window, WindowPoint at, int down, int right) {
  movePointer(window, at);
  auto turn = [](int button, int notches) {
    for (int notch = 0; notch < notches; ++notch) {
      sendButton(button, true);
      sendButton(button, false);
    }
  };
  turn(down < 0 ? 4 : 5, std::abs(down));
  turn(right < 0 ? 6 : 7, std::abs(right));
}

void focusWindow(GtkWidget* window) {
  GdkWindow* gdk = shownWindow(window);
  Display* x = xDisplay();
  const Window own = gdk_x11_window_get_xid(gdk);
  Window focused = None;
  int revert = 0;
  XGetInputFocus(x, &focused, &revert);
  if (focused == own && gtk_window_has_toplevel_focus(GTK_WINDOW(window))) return;
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  XSetInputFocus(x, own, RevertToParent, CurrentTime);
  XSync(x, False);
  if (gdk_x11_display_error_trap_pop(display) != 0) {
    throw ScreenTestFailure("The window " + describe(window) + " could not take the keyboard focus.");
  }
  if (!waitFor([window] { return gtk_window_has_toplevel_focus(GTK_WINDOW(window)); })) {
    throw ScreenTestFailure("The window " + describe(window) + " did not get the keyboard focus.");
  }
}

void keyDown(GtkWidget* window, guint keyval) {
  focusWindow(window);
  sendKeys({{strokeFor(keyval).code, true}});
}

void keyUp(GtkWidget* window, guint keyval) {
  focusWindow(window);
  sendKeys({{strokeFor(keyval).code, false}});
}

void key(GtkWidget* window, guint keyval, guint modifiers) {
  focusWindow(window);
  const Stroke stroke = strokeFor(keyval);
  const std::vector<guint> held = modifierKeys(modifiers, stroke.shift);
  std::vector<KeyCode> heldCodes;
  for (guint modifier : held) heldCodes.push_back(strokeFor(modifier).code);
  std::vector<std::pair<KeyCode, bool>> keys;
  for (KeyCode code : heldCodes) keys.emplace_back(code, true);
  keys.emplace_back(stroke.code, true);
  keys.emplace_back(stroke.code, false);
  for (auto code = heldCodes.rbegin(); code != heldCodes.rend(); ++code) keys.emplace_back(*code, false);
  sendKeys(keys);
}

void type(GtkWidget* window, std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw ScreenTestFailure("The text to type is not UTF-8.");
  }
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    guint keyval = gdk_unicode_to_keyval(character);
    if (character == '\n') keyval = GDK_KEY_Return;
    if (character == '\t') keyval = GDK_KEY_Tab;
    key(window, keyval);
  }
}

void touch(GtkWidget* window, TouchPhase phase, std::uintptr_t sequence, WindowPoint at, std::uint32_t time) {
  GdkWindow* top = shownWindow(window);
  auto& targets = touchTargets();
  GdkWindow* target = nullptr;
  auto known = targets.find(sequence);
  if (phase == TouchPhase::begin || known == targets.end()) {
    if (known != targets.end()) {
      g_object_unref(known->second.window);
      targets.erase(known);
    }
    target = GDK_WINDOW(g_object_ref(pickedWindow(window, at)));
    known = targets.emplace(sequence, TouchTarget{target}).first;
  } else {
    target = known->second.window;
  }
  int topX = 0;
  int topY = 0;
  gdk_window_get_origin(top, &topX, &topY);
  // A finger that goes on moving may leave the window, but not the screen: at its edge the
  // touch stays at the edge.
  Screen* screen = DefaultScreenOfDisplay(xDisplay());
  at.x = std::clamp(at.x, static_cast<double>(-topX), static_cast<double>(WidthOfScreen(screen) - 1 - topX));
  at.y = std::clamp(at.y, static_cast<double>(-topY), static_cast<double>(HeightOfScreen(screen) - 1 - topY));
  int targetX = 0;
  int targetY = 0;
  gdk_window_get_origin(target, &targetX, &targetY);
  GdkEvent* event = gdk_event_new(touchEventType(phase));
  event->touch.window = GDK_WINDOW(g_object_ref(target));
  event->touch.send_event = FALSE;
  event->touch.time = time;
  event->touch.x_root = topX + at.x;
  event->touch.y_root = topY + at.y;
  event->touch.x = event->touch.x_root - targetX;
  event->touch.y = event->touch.y_root - targetY;
  event->touch.sequence = reinterpret_cast<GdkEventSequence*>(sequence);
  event->touch.emulating_pointer = FALSE;
  GdkDevice* device = pointerDevice();
  gdk_event_set_device(event, device);
  gdk_event_set_source_device(event, device);
  if (phase == TouchPhase::end || phase == TouchPhase::cancel) {
    g_object_unref(known->second.window);
    targets.erase(known);
  }
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace diro::testing::input
