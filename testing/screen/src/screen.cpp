#include <diro/testing/screen.h>

#include <diro/platform/main_loop.h>
#include <diro/testing/readable_text.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/scheduling.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/textview.h>

#include <algorithm>
#include <cmath>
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

GtkWidget* toplevelOf(Gtk::Widget& widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget.gobj());
  if (!top || !GTK_IS_WINDOW(top) || !gtk_widget_get_mapped(top)) {
    throw ScreenTestFailure("The widget " + describe(widget) + " is not in a shown window.");
  }
  return top;
}

// Raised when the widget being aimed at is destroyed by what the main loop ran meanwhile (a
// page that rebuilds its rows when a save finishes): a keyed press looks for the key again.
class WidgetWentAway : public ScreenTestFailure {
 public:
  explicit WidgetWentAway(const std::string& described)
      : ScreenTestFailure("The widget " + described +
                          " was taken apart before it could be pressed: press it by its key, or wait until the page "
                          "has settled.") {}
};

// Notices the destruction of the widget aimed at, so that nothing of it is touched afterwards.
class WidgetWatch {
 public:
  explicit WidgetWatch(Gtk::Widget& widget) : widget_(widget), described_(describe(widget)) {
    widget_.add_destroy_notify_callback(this, &WidgetWatch::gone);
  }
  ~WidgetWatch() {
    if (!gone_) widget_.remove_destroy_notify_callback(this);
  }
  WidgetWatch(const WidgetWatch&) = delete;
  WidgetWatch& operator=(const WidgetWatch&) = delete;

  // Throws WidgetWentAway once the widget is gone.
  void requireAlive() const {
    if (gone_) throw WidgetWentAway(described_);
  }
  const std::string& described() const { return described_; }

 private:
  static void* gone(void* watch) {
    static_cast<WidgetWatch*>(watch)->gone_ = true;
    return nullptr;
  }
  Gtk::Widget& widget_;
  const std::string described_;
  bool gone_ = false;
};

struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool empty() const { return width < 1 || height < 1; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

Box intersect(const Box& a, const Box& b) {
  const double left = std::max(a.x, b.x);
  const double top = std::max(a.y, b.y);
  const double right = std::min(a.right(), b.right());
  const double bottom = std::min(a.bottom(), b.bottom());
  return Box{left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

// Where `widget` lies in its toplevel window, whether or not it is in view.
Box boxInWindow(GtkWidget* widget, GtkWidget* top) {
  int x = 0;
  int y = 0;
  if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y)) return Box{};
  return Box{static_cast<double>(x), static_cast<double>(y), static_cast<double>(gtk_widget_get_allocated_width(widget)),
             static_cast<double>(gtk_widget_get_allocated_height(widget))};
}

// The part of `widget` that is on screen: its place clipped by every widget around it (a
// scrolled area shows only its viewport) and by the window.
Box shownPart(GtkWidget* widget, GtkWidget* top) {
  Box shown = boxInWindow(widget, top);
  for (GtkWidget* around = gtk_widget_get_parent(widget); around && around != top;
       around = gtk_widget_get_parent(around)) {
    shown = intersect(shown, boxInWindow(around, top));
  }
  return intersect(shown, Box{0, 0, static_cast<double>(gtk_widget_get_allocated_width(top)),
                              static_cast<double>(gtk_widget_get_allocated_height(top))});
}

double adjustmentValue(GtkAdjustment* adjustment) { return adjustment ? gtk_adjustment_get_value(adjustment) : 0; }

// Turns the wheel over the scrolled areas around `widget`, innermost first, until as much of
// the widget as the area can show is in its view.
void scrollIntoView(GtkWidget* widget, GtkWidget* top, const WidgetWatch& watch) {
  for (GtkWidget* around = gtk_widget_get_parent(widget); around && around != top;
       around = gtk_widget_get_parent(around)) {
    if (!GTK_IS_SCROLLED_WINDOW(around)) continue;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(around);
    for (int notch = 0; notch < 400; ++notch) {
      const Box area = shownPart(around, top);
      if (area.empty()) break;  // the area itself is out of view: the next one out moves it
      const Box target = boxInWindow(widget, top);
      auto direction = [](double start, double length, double areaStart, double areaLength) {
        if (length <= areaLength) {
          if (start < areaStart) return -1;
          if (start + length > areaStart + areaLength) return 1;
          return 0;
        }
        // Larger than the view: enough when it fills the view.
        if (start > areaStart) return 1;
        if (start + length < areaStart + areaLength) return -1;
        return 0;
      };
      const int down = direction(target.y, target.height, area.y, area.height);
      const int right = direction(target.x, target.width, area.x, area.width);
      if (down == 0 && right == 0) break;
      const double beforeV = adjustmentValue(gtk_scrolled_window_get_vadjustment(scrolled));
      const double beforeH = adjustmentValue(gtk_scrolled_window_get_hadjustment(scrolled));
      input::scroll(top, WindowPoint{area.x + area.width / 2, area.y + area.height / 2}, down, right);
      pumpFrame(*Glib::wrap(around));
      watch.requireAlive();
      if (adjustmentValue(gtk_scrolled_window_get_vadjustment(scrolled)) == beforeV &&
          adjustmentValue(gtk_scrolled_window_get_hadjustment(scrolled)) == beforeH) {
        break;  // the wheel moves it no further
      }
    }
  }
}

// The widget that owns the window the pointer is over now, or null.
GtkWidget* widgetUnderPointer() {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkWindow* window = gdk_device_get_window_at_position(gdk_seat_get_pointer(seat), nullptr, nullptr);
  if (!window) return nullptr;
  gpointer owner = nullptr;
  gdk_window_get_user_data(window, &owner);
  return owner ? GTK_WIDGET(owner) : nullptr;
}

bool isSelfOrInside(GtkWidget* widget, GtkWidget* outer) {
  return widget == outer || gtk_widget_is_ancestor(widget, outer);
}

// The point to press `widget` at (see pointOnScreen); throws WidgetWentAway when what the
// frames ran meanwhile destroyed it.
WindowPoint aimAt(Gtk::Widget& widget, const WidgetWatch& watch) {
  GtkWidget* top = toplevelOf(widget);
  // Where a user would see it: once what changed has been laid out and drawn (a sheet that
  // just opened has no place yet before its first frame).
  for (int frame = 0;; ++frame) {
    pumpFrame(*Glib::wrap(top));
    watch.requireAlive();
    if (gtk_widget_get_mapped(widget.gobj()) && gtk_widget_get_allocated_width(widget.gobj()) > 0 &&
        gtk_widget_get_allocated_height(widget.gobj()) > 0) {
      break;
    }
    if (frame == 30) throw ScreenTestFailure("The widget " + describe(widget) + " is not on screen.");
  }
  scrollIntoView(widget.gobj(), top, watch);
  Box shown = shownPart(widget.gobj(), top);
  // A layout can take more than one frame to settle (a list builds the rows that came into
  // view between frames, which moves its header and what follows): the point is taken once the
  // widget stays where it is for a frame, as a user's eye would.
  for (int frame = 0; frame < 10; ++frame) {
    pumpFrame(*Glib::wrap(top));
    watch.requireAlive();
    const Box again = shownPart(widget.gobj(), top);
    if (again.x == shown.x && again.y == shown.y && again.width == shown.width && again.height == shown.height) break;
    scrollIntoView(widget.gobj(), top, watch);
    shown = shownPart(widget.gobj(), top);
  }
  if (shown.empty()) {
    throw ScreenTestFailure("No part of the widget " + describe(widget) + " can be brought on screen.");
  }
  return WindowPoint{std::floor(shown.x + shown.width / 2), std::floor(shown.y + shown.height / 2)};
}

// Moves the pointer over `widget` and makes sure that what takes input there is the widget,
// something inside it, or (for a widget without a window of its own) something around it.
GtkWidget* pointAt(Gtk::Widget& widget, const WidgetWatch& watch) {
  GtkWidget* top = toplevelOf(widget);
  WindowPoint at = aimAt(widget, watch);
  input::movePointer(top, at);
  watch.requireAlive();
  // A step still waiting when the layout looked settled (a margin that follows a measured
  // height) can move the widget while the pointer travels: the eye follows it, a few times.
  // What the move itself caused is dispatched only after the frame the move waited for, so
  // its layout is seen one frame later.
  for (int moved = 0; moved < 3; ++moved) {
    pumpFrame(*Glib::wrap(top));
    watch.requireAlive();
    const Box now = shownPart(widget.gobj(), top);
    const WindowPoint centre{std::floor(now.x + now.width / 2), std::floor(now.y + now.height / 2)};
    if (now.empty() || (centre.x == at.x && centre.y == at.y)) break;
    at = aimAt(widget, watch);
    input::movePointer(top, at);
    watch.requireAlive();
  }
  GtkWidget* there = widgetUnderPointer();
  if (!there || !(isSelfOrInside(there, widget.gobj()) || isSelfOrInside(widget.gobj(), there))) {
    const std::string other = there ? "\"" + std::string(gtk_widget_get_name(there)) + "\" (" +
                                          G_OBJECT_TYPE_NAME(there) + ")"
                                    : std::string("no widget");
    throw ScreenTestFailure("The widget " + describe(widget) + " is covered at (" + std::to_string(at.x) + ", " +
                            std::to_string(at.y) + "): " + other + " takes the input there.");
  }
  return top;
}

void clickOn(Gtk::Widget& widget) {
  const WidgetWatch watch(widget);
  GtkWidget* top = pointAt(widget, watch);
  input::buttonDown(top);
  input::buttonUp(top);
}

// Each character of `text` as the key that makes it.
void typeKeys(Gtk::Widget& target, std::string_view text) {
  input::type(toplevelOf(target), text);
  pump();
}

}  // namespace

namespace {

void collectText(Gtk::Widget& widget, ui::Reach reach, std::string& out) {
  if (reach == ui::Reach::shown && !widget.get_visible()) return;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) out += label->get_text() + "\n";
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) collectText(*child, reach, out);
  }
}

}  // namespace

std::string textOf(Gtk::Widget& root, ui::Reach reach) {
  std::string out;
  collectText(root, reach, out);
  return out;
}

std::string textViewsText(Gtk::Widget& root) {
  std::string text;
  if (auto* view = dynamic_cast<Gtk::TextView*>(&root)) text += view->get_buffer()->get_text();
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) text += textViewsText(*child);
  }
  return text;
}

bool showsText(Gtk::Widget& root, const std::string& text) {
  return ("\n" + textOf(root)).find("\n" + text + "\n") != std::string::npos;
}

Gtk::Widget* maybeFind(Gtk::Widget& root, std::string_view key, ui::Reach reach) {
  return ui::findByKey(root, key, reach);
}

void press(Gtk::Button& button) {
  requireUsable(button, "button");
  const std::string described = describe(button);
  int clicks = 0;
  sigc::connection counting = button.signal_clicked().connect([&clicks] { ++clicks; });
  try {
    clickOn(button);
  } catch (...) {
    counting.disconnect();
    throw;
  }
  counting.disconnect();
  if (clicks == 0) {
    throw ScreenTestFailure("The button " + described + " did not take the click on it.");
  }
  pump();
}

void press(Gtk::Widget& root, std::string_view key) {
  // The button the user sees: what a change just rebuilt is laid out and drawn first.
  if (Gtk::Widget* top = root.get_toplevel(); top && top->get_mapped()) pumpFrame(*top);
  // A button rebuilt while it was being brought into view is looked for again, as a user
  // presses the one that is there.
  for (int attempt = 1;; ++attempt) {
    try {
      press(find<Gtk::Button>(root, key));
      return;
    } catch (const WidgetWentAway&) {
      if (attempt == 3) throw;
    }
  }
}

void tap(Gtk::Widget& widget) {
  requireUsable(widget, "widget");
  if (!widget.get_window()) throw ScreenTestFailure("The widget " + describe(widget) + " is not realised.");
  clickOn(widget);
  pump();
}

void chooseInDropDown(Gtk::ComboBoxText& dropDown, const std::string& text) {
  int wanted = 0;
  bool found = false;
  for (const Gtk::TreeRow& entry : dropDown.get_model()->children()) {
    Glib::ustring shown;
    entry.get_value(0, shown);
    if (shown == text) {
      found = true;
      break;
    }
    ++wanted;
  }
  if (!found) throw ScreenTestFailure("The drop-down " + describe(dropDown) + " has no entry \"" + text + "\".");
  tap(dropDown);
  GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(dropDown.gobj()));
  if (!menus) throw ScreenTestFailure("The drop-down " + describe(dropDown) + " opened no menu.");
  GList* items = gtk_container_get_children(GTK_CONTAINER(menus->data));
  GtkWidget* item = GTK_WIDGET(g_list_nth_data(items, static_cast<guint>(wanted)));
  g_list_free(items);
  if (!item || !pumpUntil([item] { return gtk_widget_get_mapped(item); }, "the drop-down's menu shown")) {
    throw ScreenTestFailure("The menu of the drop-down " + describe(dropDown) + " did not show \"" + text + "\".");
  }
  pumpFrame(*Glib::wrap(item));
  tap(*Glib::wrap(item));
}

WindowPoint pointOnScreen(Gtk::Widget& widget) {
  const WidgetWatch watch(widget);
  return aimAt(widget, watch);
}

void scroll(Gtk::Widget& widget, int down, int right) {
  requireUsable(widget, "widget");
  GtkWidget* top = toplevelOf(widget);
  const Box shown = shownPart(widget.gobj(), top);
  if (shown.empty()) throw ScreenTestFailure("The widget " + describe(widget) + " is not on screen.");
  input::scroll(top, WindowPoint{std::floor(shown.x + shown.width / 2), std::floor(shown.y + shown.height / 2)},
                down, right);
  pump();
}

void clickAt(Gtk::Widget& window, WindowPoint at, int button) {
  input::click(toplevelOf(window), at, button);
  pump();
}

void hover(Gtk::Widget& window, WindowPoint at) {
  input::movePointer(toplevelOf(window), at);
  pump();
}

void scrollAt(Gtk::Widget& window, WindowPoint at, int down, int right) {
  input::scroll(toplevelOf(window), at, down, right);
  pump();
}

void typeText(Gtk::Widget& window, std::string_view text) { typeKeys(window, text); }

void touch(Gtk::Widget& target, TouchPhase phase, std::uintptr_t sequence, WindowPoint at,
           std::uint32_t time) {
  requireUsable(target, "widget");
  Gtk::Widget* top = target.get_toplevel();
  if (!target.get_window() || !top || !top->get_window()) {
    throw ScreenTestFailure("The widget " + describe(target) + " is not realised.");
  }
  input::touch(top->gobj(), phase, sequence, at, time);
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
  input::key(toplevelOf(target), keyval, state);
  pump();
}

void typeInto(Gtk::Entry& entry, std::string_view text) {
  requireUsable(entry, "entry");
  if (!entry.get_editable()) {
    throw ScreenTestFailure("The entry " + describe(entry) + " is not editable.");
  }
  if (!entry.has_focus()) {
    clickOn(entry);
    if (!entry.has_focus()) {
      throw ScreenTestFailure("The entry " + describe(entry) + " did not take the focus when it was clicked.");
    }
  }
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
  if (!view->has_focus()) {
    clickOn(*view);
    if (!view->has_focus()) {
      throw ScreenTestFailure("The text view " + describe(*view) + " did not take the focus when it was clicked.");
    }
  }
  typeKeys(*view, text);
}

void composeInto(Gtk::Widget& target, char32_t character,
                 const std::function<void()>& whileComposing) {
  GtkWidget* top = toplevelOf(target);
  // Ctrl and Shift go down, U is pressed, and all three are let go, as fingers do.
  input::keyDown(top, GDK_KEY_Control_L);
  input::keyDown(top, GDK_KEY_Shift_L);
  input::keyDown(top, GDK_KEY_u);
  input::keyUp(top, GDK_KEY_u);
  input::keyUp(top, GDK_KEY_Shift_L);
  input::keyUp(top, GDK_KEY_Control_L);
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
  // A sanitized build on a loaded machine may take seconds over a large window's frame.
  pumpUntil([painted] { return *painted; }, "the next frame", std::chrono::seconds(20));
}

std::filesystem::path saveScreenshot(Gtk::Widget& widget, const std::string& name) {
  // As the window shows it: a size change still waiting for its layout is laid out first (a
  // widget waiting for its allocation cannot be drawn).
  pumpFrame(widget);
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
  pumpFrame(widget);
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

std::vector<std::uint32_t> drawnInItsWindow(Gtk::Widget& widget) {
  pumpFrame(widget);
  const int width = widget.get_allocated_width(), height = widget.get_allocated_height();
  if (!widget.get_realized() || width <= 1 || height <= 1) {
    throw ScreenTestFailure("The widget " + describe(widget) + " has no size on screen to draw.");
  }
  Cairo::RefPtr<Cairo::Surface> target =
      widget.get_window()->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, width, height);
  gtk_widget_draw(widget.gobj(), Cairo::Context::create(target)->cobj());
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto copy = Cairo::Context::create(image);
  copy->set_source(target, 0, 0);
  copy->paint();
  image->flush();
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image->get_data() + y * image->get_stride());
    pixels.insert(pixels.end(), line, line + width);
  }
  return pixels;
}

int largestChannelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) throw ScreenTestFailure("Two pictures of different sizes were compared.");
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      largest = std::max(largest,
                         std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
  return largest;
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
  // A window that comes on screen is the one the user works in, as a window manager makes it.
  input::focusWindow(GTK_WIDGET(window_.gobj()));
  pumpFrame(window_);
}

ScreenStyleSheet::ScreenStyleSheet(const std::string& css, int priority) : provider_(Gtk::CssProvider::create()) {
  if (!css.empty()) load(css);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider_, priority);
}

ScreenStyleSheet::~ScreenStyleSheet() { Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), provider_); }

void ScreenStyleSheet::load(const std::string& css) { provider_->load_from_data(css); }

}  // namespace diro::testing
