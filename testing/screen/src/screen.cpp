#include <diro/testing/screen.h>

#include <diro/platform/main_loop.h>
#include <diro/testing/readable_text.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/scheduling.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace diro::testing {
namespace {

// Whether a user could see `widget`: it and every ancestor are visible and not a hidden page.
bool isShown(Gtk::Widget& widget) {
  for (GtkWidget* at = widget.gobj(); at; at = gtk_widget_get_parent(at)) {
    if (!gtk_widget_get_visible(at) || !gtk_widget_get_child_visible(at)) return false;
  }
  return true;
}

std::string describe(Gtk::Widget& widget) {
  return "\"" + std::string(widget.get_name()) + "\"";
}

void requireUsable(Gtk::Widget& widget, const char* what) {
  if (!isShown(widget)) {
    throw ScreenTestFailure(std::string("The ") + what + " " + describe(widget) +
                            " is not shown.");
  }
  if (!widget.is_sensitive()) {
    throw ScreenTestFailure(std::string("The ") + what + " " + describe(widget) +
                            " is not sensitive.");
  }
}

void sendButtonEvent(GdkEventType type, GdkWindow* window, double x, double y) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  int rootX = 0;
  int rootY = 0;
  gdk_window_get_root_coords(window, static_cast<int>(x), static_cast<int>(y), &rootX, &rootY);
  event->button.x_root = rootX;
  event->button.y_root = rootY;
  event->button.button = 1;
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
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

// One key event, sent to the toplevel window of `target` as the display would send it.
void sendKey(Gtk::Widget& target, GdkEventType type, guint keyval, guint state) {
  Gtk::Widget* top = target.get_toplevel();
  if (!top || !top->get_window()) {
    throw ScreenTestFailure("The widget " + describe(target) + " is not in a shown window.");
  }
  GdkWindow* window = top->get_window()->gobj();
  GdkDisplay* display = gdk_window_get_display(window);
  GdkEvent* event = gdk_event_new(type);
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  event->key.state = state;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                        &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Each character of `text` as the key that makes it.
void typeKeys(Gtk::Widget& target, std::string_view text) {
  for (const char* at = text.data(); at < text.data() + text.size();
       at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    guint keyval = gdk_unicode_to_keyval(character);
    guint state = 0;
    if (character == '\n') {
      keyval = GDK_KEY_Return;
    } else if (character == '\t') {
      keyval = GDK_KEY_Tab;
    } else if (g_unichar_isupper(character)) {
      state = GDK_SHIFT_MASK;
    }
    pressKey(target, keyval, state);
  }
}

}  // namespace

Gtk::Widget* maybeFind(Gtk::Widget& root, std::string_view key, ui::Reach reach) {
  return ui::findByKey(root, key, reach);
}

void press(Gtk::Button& button) {
  requireUsable(button, "button");
  button.clicked();
  pump();
}

void press(Gtk::Widget& root, std::string_view key) { press(find<Gtk::Button>(root, key)); }

void tap(Gtk::Widget& widget) {
  requireUsable(widget, "widget");
  Glib::RefPtr<Gdk::Window> window = widget.get_window();
  if (!window) throw ScreenTestFailure("The widget " + describe(widget) + " is not realised.");
  Gtk::Allocation allocation = widget.get_allocation();
  double x = allocation.get_width() / 2.0;
  double y = allocation.get_height() / 2.0;
  if (!widget.get_has_window()) {
    // A widget without a window of its own lies inside its parent's at its allocation.
    x += allocation.get_x();
    y += allocation.get_y();
  }
  sendButtonEvent(GDK_BUTTON_PRESS, window->gobj(), x, y);
  sendButtonEvent(GDK_BUTTON_RELEASE, window->gobj(), x, y);
  pump();
}

void touch(Gtk::Widget& target, TouchPhase phase, std::uintptr_t sequence, WindowPoint at,
           std::uint32_t time) {
  requireUsable(target, "widget");
  Gtk::Widget* top = target.get_toplevel();
  if (!target.get_window() || !top || !top->get_window()) {
    throw ScreenTestFailure("The widget " + describe(target) + " is not realised.");
  }
  GdkWindow* window = target.get_window()->gobj();
  int targetX = 0;
  int targetY = 0;
  gdk_window_get_origin(window, &targetX, &targetY);
  int topX = 0;
  int topY = 0;
  gdk_window_get_origin(top->get_window()->gobj(), &topX, &topY);
  GdkEvent* event = gdk_event_new(touchEventType(phase));
  event->touch.window = GDK_WINDOW(g_object_ref(window));
  event->touch.send_event = TRUE;
  event->touch.time = time;
  event->touch.x_root = topX + at.x;
  event->touch.y_root = topY + at.y;
  event->touch.x = event->touch.x_root - targetX;
  event->touch.y = event->touch.y_root - targetY;
  event->touch.sequence = reinterpret_cast<GdkEventSequence*>(sequence);
  event->touch.emulating_pointer = FALSE;
  GdkDevice* device = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  gdk_event_set_device(event, device);
  gdk_event_set_source_device(event, device);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void swipe(Gtk::Widget& target, std::uintptr_t sequence, WindowPoint from, WindowPoint to,
           std::uint32_t startTime, std::uint32_t milliseconds, int moves) {
  touch(target, TouchPhase::begin, sequence, from, startTime);
  for (int step = 1; step <= moves; ++step) {
    const double share = static_cast<double>(step) / (moves + 1);
    const WindowPoint at{from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
    touch(target, TouchPhase::update, sequence, at,
          startTime + static_cast<std::uint32_t>(milliseconds * share));
  }
  touch(target, TouchPhase::end, sequence, to, startTime + milliseconds);
  pump();
}

void pressKey(Gtk::Widget& target, guint keyval, guint state) {
  sendKey(target, GDK_KEY_PRESS, keyval, state);
  sendKey(target, GDK_KEY_RELEASE, keyval, state);
  pump();
}

void typeInto(Gtk::Entry& entry, std::string_view text) {
  requireUsable(entry, "entry");
  if (!entry.get_editable()) {
    throw ScreenTestFailure("The entry " + describe(entry) + " is not editable.");
  }
  // Focus as a click would give it, without the select-all of keyboard focus.
  gtk_entry_grab_focus_without_selecting(entry.gobj());
  typeKeys(entry, text);
}

void typeInto(Gtk::Widget& field, std::string_view text) {
  Gtk::Widget* editing = &field;
  if (auto* kitField = dynamic_cast<ui::EditableText*>(&field)) editing = &kitField->editingWidget();
  if (auto* entry = dynamic_cast<Gtk::Entry*>(editing)) {
    typeInto(*entry, text);
    return;
  }
  auto* view = dynamic_cast<Gtk::TextView*>(editing);
  if (!view) {
    throw ScreenTestFailure("The widget " + describe(field) + " is not a field to type into.");
  }
  requireUsable(*view, "text view");
  if (!view->get_editable()) {
    throw ScreenTestFailure("The text view " + describe(*view) + " is not editable.");
  }
  view->grab_focus();
  typeKeys(*view, text);
}

void composeInto(Gtk::Widget& target, char32_t character,
                 const std::function<void()>& whileComposing) {
  // Ctrl and Shift go down, U is pressed, and all three are let go, as fingers do.
  sendKey(target, GDK_KEY_PRESS, GDK_KEY_Control_L, 0);
  sendKey(target, GDK_KEY_PRESS, GDK_KEY_Shift_L, GDK_CONTROL_MASK);
  sendKey(target, GDK_KEY_PRESS, GDK_KEY_U, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  sendKey(target, GDK_KEY_RELEASE, GDK_KEY_U, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  sendKey(target, GDK_KEY_RELEASE, GDK_KEY_Shift_L, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  sendKey(target, GDK_KEY_RELEASE, GDK_KEY_Control_L, GDK_CONTROL_MASK);
  pump();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(character));
  for (const char* digit = digits; *digit; ++digit) pressKey(target, gdk_unicode_to_keyval(*digit));
  if (whileComposing) whileComposing();
  pressKey(target, GDK_KEY_space);
}

bool pumpUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds bound) {
  if (platform::pumpMainLoopUntil(condition, bound)) return true;
  ADD_FAILURE() << "Timed out after " << bound.count() << " ms waiting for " << what << ".";
  return false;
}

void pump() { platform::drainMainLoop(); }

void pumpFrame(Gtk::Widget& widget) {
  auto painted = std::make_shared<bool>(false);
  ui::addPostFrameCallback(widget, [painted] { *painted = true; });
  pumpUntil([painted] { return *painted; }, "the next frame");
}

std::filesystem::path saveScreenshot(Gtk::Widget& widget, const std::string& name) {
  int width = widget.get_allocated_width();
  int height = widget.get_allocated_height();
  if (!widget.get_realized() || width <= 1 || height <= 1) {
    throw ScreenTestFailure("The widget " + describe(widget) +
                            " has no size on screen to take a screenshot of.");
  }
  const char* configured = std::getenv("DIRO_SCREENSHOT_DIR");
  std::filesystem::path directory = configured && *configured
                                        ? std::filesystem::path(configured)
                                        : std::filesystem::current_path() / "screenshots";
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  std::filesystem::path file = directory / (name + ".png");
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto context = Cairo::Context::create(surface);
  gtk_widget_draw(widget.gobj(), context->cobj());
  surface->flush();
  if (cairo_surface_write_to_png(surface->cobj(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw ScreenTestFailure("The screenshot could not be written to " + file.string() + ".");
  }
  // Every text a screenshot shows must be readable.
  expectReadableText(widget, "the screenshot \"" + name + "\"");
  return file;
}

ui::Argb drawnPixel(Gtk::Widget& widget, int x, int y) {
  const int width = widget.get_allocated_width();
  const int height = widget.get_allocated_height();
  if (!widget.get_realized() || width <= 1 || height <= 1) {
    throw ScreenTestFailure("The widget " + describe(widget) + " has no size on screen to draw.");
  }
  if (x < 0 || y < 0 || x >= width || y >= height) {
    throw ScreenTestFailure("The point (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") lies outside " + describe(widget) + ".");
  }
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  gtk_widget_draw(widget.gobj(), Cairo::Context::create(surface)->cobj());
  surface->flush();
  const auto* data = surface->get_data() + y * surface->get_stride() + x * 4;
  std::uint32_t premultiplied = 0;
  std::memcpy(&premultiplied, data, sizeof premultiplied);  // native-endian ARGB32
  const int alpha = ui::alphaOf(premultiplied);
  if (alpha == 0) return 0;
  auto straight = [alpha](int channel) {
    return static_cast<ui::Argb>(std::min(255, (channel * 255 + alpha / 2) / alpha));
  };
  return static_cast<ui::Argb>(alpha) << 24 | straight(ui::redOf(premultiplied)) << 16 |
         straight(ui::greenOf(premultiplied)) << 8 | straight(ui::blueOf(premultiplied));
}

TestWindow::TestWindow(int width, int height, platform::Clock& clock) : host_(clock) {
  window_.set_default_size(width, height);
  window_.add(host_);
}

TestWindow::~TestWindow() { window_.hide(); }

void TestWindow::show(Gtk::Widget& content) {
  host_.add(content);
  window_.show_all();
  pumpUntil([this] { return window_.get_mapped() && host_.get_allocated_width() > 1; },
            "the test window to be on screen");
  pumpFrame(window_);
}

}  // namespace diro::testing
