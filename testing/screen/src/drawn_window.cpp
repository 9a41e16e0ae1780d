/*
 * Draws a window offscreen and works out which pixels belong to one widget, whether they can be
 * seen, and what colours they have. A check first asks for the judged area, then renders the whole
 * window once as it is. For each widget it hides the widget with a scoped object, renders only
 * that widget's area again and compares the two drawings pixel by pixel. Rectangles are in the
 * coordinates of the chosen top widget, so places, clips and surfaces can be combined directly.
 * The hiding objects change live widgets or the screen's style and undo it when destroyed, so the
 * second drawing must happen while they exist.
 */
#include "drawn_window.h"

#include <diro/testing/screen.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/paged_view.h>

#include <cairomm/context.h>
#include <gdkmm/screen.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace diro::testing::drawn {

// Rectangles that do not meet give a zero or negative size, which empty() reports: spans 0..10 and
// 20..30 give left 20, right 10, width -10. Further intersections only raise the left edge and
// lower the right one, so an empty result stays empty.
Rectangle intersect(Rectangle a, Rectangle b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

Rectangle unite(Rectangle a, Rectangle b) {
  // An empty rectangle is left out, since its position would otherwise stretch the result: a
  // default one would pull it to the origin.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

ui::Argb opaquePixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  std::uint32_t pixel = 0;
  // Rows are found by the stride, which may be wider than four bytes per pixel. The position is
  // not checked, so callers keep it inside the surface.
  std::memcpy(&pixel, surface->get_data() + y * surface->get_stride() + x * 4, sizeof pixel);
  const int alpha = ui::alphaOf(pixel);
  // Premultiplied channels need only the white that shows through added: alpha 128 with red 64
  // gives 64 + 127 = 191.
  auto over = [alpha](int premultiplied) { return std::min(255, premultiplied + (255 - alpha)); };
  return 0xFF000000u | static_cast<ui::Argb>(over(ui::redOf(pixel))) << 16 |
         static_cast<ui::Argb>(over(ui::greenOf(pixel))) << 8 | static_cast<ui::Argb>(over(ui::blueOf(pixel)));
}

int channelDistance(ui::Argb a, ui::Argb b) {
  // The largest single difference counts, not the sum, and alpha is ignored: (10, 200, 30) against
  // (15, 180, 30) is 20.
  return std::max({std::abs(ui::redOf(a) - ui::redOf(b)), std::abs(ui::greenOf(a) - ui::greenOf(b)),
                   std::abs(ui::blueOf(a) - ui::blueOf(b))});
}

Cairo::RefPtr<Cairo::ImageSurface> render(Gtk::Widget& top, Rectangle area) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, area.width, area.height);
  auto context = Cairo::Context::create(surface);
  context->rectangle(0, 0, area.width, area.height);
  context->clip();
  // The area's top left corner lands on pixel (0, 0), so a pixel of this surface is offset by the
  // area's position from the same pixel in a drawing of the whole window.
  context->translate(-area.x, -area.y);
  gtk_widget_draw(top.gobj(), context->cobj());
  // The pixels are read straight from memory later, so pending drawing has to be finished first.
  surface->flush();
  return surface;
}

Cairo::RefPtr<Cairo::ImageSurface> renderWhole(Gtk::Widget& top) {
  return render(top, {0, 0, top.get_allocated_width(), top.get_allocated_height()});
}

std::vector<GtkWidget*> allChildren(GtkWidget* widget) {
  std::vector<GtkWidget*> children;
  // A widget that holds no others gives an empty list, which ends a caller's recursion.
  if (!GTK_IS_CONTAINER(widget)) return children;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) { static_cast<std::vector<GtkWidget*>*>(data)->push_back(child); },
      &children);
  return children;
}

bool coveredByBarrier(GtkWidget* widget) {
  Gtk::Widget& wrapped = *Glib::wrap(widget);
  ui::OverlayHost* host = ui::OverlayHost::maybeOf(wrapped);
  Gtk::Widget* modal = host ? host->topModal() : nullptr;
  // With no host or no modal entry up, nothing is covered. The modal widget itself counts as
  // uncovered, as does all inside it.
  return modal && &wrapped != modal && !wrapped.is_ancestor(*modal);
}

namespace {

// The widget's key when it has one (a name other than its type's), else null.
const char* keyOf(GtkWidget* widget) {
  // GTK answers with the type's name when no name was set, so an equal name means there is no key.
  const char* name = gtk_widget_get_name(widget);
  return name && std::strcmp(name, G_OBJECT_TYPE_NAME(widget)) != 0 ? name : nullptr;
}

std::string typeName(GtkWidget* widget) {
  std::string name = G_OBJECT_TYPE_NAME(widget);
  if (name.rfind("gtkmm__", 0) == 0) name = name.substr(7);
  return name;
}

}  // namespace

std::string whereOf(GtkWidget* widget) {
  std::vector<std::string> parts;
  // Parts are gathered from the widget outwards and joined in reverse below. A widget with a key
  // of its own gives just that key; with no key on the way, the path starts at the topmost
  // ancestor's type.
  for (GtkWidget* at = widget; at; at = gtk_widget_get_parent(at)) {
    if (const char* key = keyOf(at)) {
      parts.push_back(key);
      break;
    }
    parts.push_back(typeName(at));
  }
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

Rectangle areaIn(GtkWidget* widget, GtkWidget* top) {
  int x = 0, y = 0;
  // The translation fails when the two widgets share no toplevel or are not realized; the empty
  // result then drops out of later intersections.
  if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y)) return {};
  return {x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

namespace {

bool canScroll(GtkAdjustment* adjustment) {
  // Half a pixel of slack keeps rounding from counting as scrollable: a range of 400.3 in a page
  // of 400 does not scroll.
  return adjustment && gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_lower(adjustment) >
                           gtk_adjustment_get_page_size(adjustment) + 0.5;
}

}  // namespace

Rectangle reachable(GtkWidget* widget, GtkWidget* top, Rectangle visible) {
  for (GtkWidget* at = gtk_widget_get_parent(widget); at && at != top; at = gtk_widget_get_parent(at)) {
    bool across = false, along = false;
    if (GTK_IS_SCROLLABLE(at)) {
      across = canScroll(gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(at)));
      along = canScroll(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(at)));
    } else if (dynamic_cast<ui::PagedView*>(Glib::wrap(at))) {
      across = true;
    }
    if (!across && !along) continue;
    const Rectangle place = areaIn(at, top);
    // Only the scrolling direction is narrowed; the other keeps the visible span. With {0, 0, 400,
    // 600} visible and a list at {50, 100, 200, 300} that scrolls vertically, the result is {0,
    // 100, 400, 300}.
    if (across) visible = intersect(visible, {place.x, visible.y, place.width, visible.height});
    if (along) visible = intersect(visible, {visible.x, place.y, visible.width, place.height});
  }
  return visible;
}

namespace {

// The span of `top` (along one direction) that the content behind `adjustment` covers when the
// view starts at `viewStart`: what scrolling from one end to the other can show.
std::optional<double> contentStart(GtkAdjustment* adjustment, int viewStart) {
  if (!adjustment) return std::nullopt;
  // A view starting at 100 and scrolled by 250 from a lower bound of 0 has its content start at
  // -150.
  return viewStart - (gtk_adjustment_get_value(adjustment) - gtk_adjustment_get_lower(adjustment));
}

double contentLength(GtkAdjustment* adjustment) {
  // Content shorter than the view still counts as filling it, so the span is never smaller than
  // the page.
  return std::max(gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_lower(adjustment),
                  gtk_adjustment_get_page_size(adjustment));
}

}  // namespace

// Places and spans are read once here, so the object describes the scroll positions at
// construction and is out of date after a scroll or a new layout.
ScrollReach::ScrollReach(GtkWidget* widget, GtkWidget* top) {
  constexpr double kEndless = 1e9;
  for (GtkWidget* at = gtk_widget_get_parent(widget); at && at != top; at = gtk_widget_get_parent(at)) {
    Scroller scroller{areaIn(at, top), std::nullopt, std::nullopt};
    if (GTK_IS_SCROLLABLE(at)) {
      // A scrolled window moves its content only in the directions its policy lets the user
      // scroll; a scrollable outside one is moved by whoever holds it.
      GtkPolicyType acrossPolicy = GTK_POLICY_AUTOMATIC, alongPolicy = GTK_POLICY_AUTOMATIC;
      if (GtkWidget* parent = gtk_widget_get_parent(at); parent && GTK_IS_SCROLLED_WINDOW(parent)) {
        gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(parent), &acrossPolicy, &alongPolicy);
      }
      GtkAdjustment* across = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(at));
      GtkAdjustment* along = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(at));
      if (acrossPolicy != GTK_POLICY_NEVER) {
        if (std::optional<double> from = contentStart(across, scroller.place.x)) {
          scroller.across = Span{*from, *from + contentLength(across)};
        }
      }
      if (alongPolicy != GTK_POLICY_NEVER) {
        if (std::optional<double> from = contentStart(along, scroller.place.y)) {
          scroller.along = Span{*from, *from + contentLength(along)};
        }
      }
    } else if (dynamic_cast<ui::PagedView*>(Glib::wrap(at))) {
      // A swipe brings any page of it into view.
      scroller.across = Span{-kEndless, kEndless};
    } else {
      continue;
    }
    // Walking up from the parent stores the innermost view first, the order in which scrolledAway
    // must carry the pixel outwards.
    scrollers_.push_back(scroller);
  }
}

bool ScrollReach::scrolledAway(int x, int y) const {
  // The pixel's centre, moved into each view (innermost first) by the least scroll that shows
  // it there; it is scrolled away when every view it lies outside of can take it in.
  double atX = x + 0.5, atY = y + 0.5;
  bool moved = false;
  auto bringIn = [&moved](double& at, int start, int length, const std::optional<Span>& reach) {
    if (at >= start && at < start + length) return true;
    if (!reach || at < reach->from || at >= reach->to) return false;
    // With a view at 100..400 and a span of -150..850, pixel 500 (centre 500.5) moves to 399.5,
    // and the next view out is asked about that place. Pixel 900 lies beyond the span and fails
    // above.
    at = std::clamp(at, start + 0.5, start + length - 0.5);
    moved = true;
    return true;
  };
  for (const Scroller& scroller : scrollers_) {
    if (!bringIn(atX, scroller.place.x, scroller.place.width, scroller.across) ||
        !bringIn(atY, scroller.place.y, scroller.place.height, scroller.along)) {
      return false;
    }
  }
  return moved;
}

Judged judgedArea(Gtk::Widget& root, const std::string& what) {
  // GTK gives a widget that has not been laid out a size of 1 by 1, so that counts as not on
  // screen too.
  if (!root.get_realized() || root.get_allocated_width() <= 1 || root.get_allocated_height() <= 1) {
    throw ScreenTestFailure("The widget \"" + std::string(root.get_name()) + "\" is not on screen, so " + what + ".");
  }
  // What is judged is what the window shows: over whatever lies behind the root.
  Gtk::Widget* top = root.get_toplevel();
  // The topmost ancestor need not be a window, hence the second test.
  if (!top || !top->get_is_toplevel()) top = &root;
  const Rectangle rootArea = areaIn(root.gobj(), top->gobj());
  // The area may be empty when the root lies outside the window; callers check for that before
  // they draw.
  return {top, intersect(rootArea, {0, 0, top->get_allocated_width(), top->get_allocated_height()})};
}

CaretsHidden::CaretsHidden() {
  static Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto made = Gtk::CssProvider::create();
    made->load_from_data("* { caret-color: transparent; -gtk-secondary-caret-color: transparent; transition: none; }");
    return made;
  }();
  provider_ = provider;
  // The priority lies above the user's own style sheets, so neither they nor the theme win over
  // these rules.
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider_, GTK_STYLE_PROVIDER_PRIORITY_USER + 100);
}

CaretsHidden::~CaretsHidden() { Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), provider_); }

bool paintsOwnBackground(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA* colour = nullptr;
  // The colour is read for the widget's current state and returned as a copy that has to be freed.
  // A background image is not looked at.
  gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &colour, nullptr);
  const bool painted = colour && colour->alpha > 0;
  if (colour) gdk_rgba_free(colour);
  return painted;
}

HiddenText::HiddenText(GtkWidget* widget, bool whole) : widget_(widget), whole_(whole) {
  // An entry's placeholder keeps the colour it was laid out with: it goes for the while.
  if (GTK_IS_ENTRY(widget_) && !*gtk_entry_get_text(GTK_ENTRY(widget_))) {
    if (const char* placeholder = gtk_entry_get_placeholder_text(GTK_ENTRY(widget_))) {
      placeholder_ = placeholder;
      gtk_entry_set_placeholder_text(GTK_ENTRY(widget_), "");
    }
  }
  if (whole_) {
    // The earlier opacity is kept because it need not be 1. This path returns without a provider,
    // so the destructor must choose by the same flag.
    opacity_ = gtk_widget_get_opacity(widget_);
    gtk_widget_set_opacity(widget_, 0);
    return;
  }
  static Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto made = Gtk::CssProvider::create();
    made->load_from_data("* { color: transparent; caret-color: transparent; text-shadow: none; -gtk-icon-shadow: none; }");
    return made;
  }();
  provider_ = provider;
  // The provider goes on this widget's own style context, so other widgets keep their colours. The
  // widget is held by a bare pointer and must outlive this object.
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget_), GTK_STYLE_PROVIDER(provider_->gobj()),
                                 GTK_STYLE_PROVIDER_PRIORITY_USER + 100);
}

HiddenText::~HiddenText() {
  if (placeholder_) gtk_entry_set_placeholder_text(GTK_ENTRY(widget_), placeholder_->c_str());
  if (whole_) {
    gtk_widget_set_opacity(widget_, opacity_);
  } else {
    gtk_style_context_remove_provider(gtk_widget_get_style_context(widget_), GTK_STYLE_PROVIDER(provider_->gobj()));
  }
}

std::optional<Measured> measure(const Cairo::RefPtr<Cairo::ImageSurface>& shown, Rectangle area,
                                const Cairo::RefPtr<Cairo::ImageSurface>& hidden) {
  int most = -1;
  Measured measured;
  double red = 0, green = 0, blue = 0;
  int count = 0;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      // The first drawing covers the whole window and the second only the area, so the same pixel
      // has two positions.
      const ui::Argb with = opaquePixel(shown, area.x + x, area.y + y);
      const ui::Argb without = opaquePixel(hidden, x, y);
      const int distance = channelDistance(with, without);
      // Drawing is exact: any change is the hidden thing's (its edges included).
      if (distance == 0) continue;
      ++count;
      red += ui::redOf(without);
      green += ui::greenOf(without);
      blue += ui::blueOf(without);
      // On a tie the first pixel found stays the ink. For black text on white, a grey edge pixel
      // differs by perhaps 127 and a fully covered one by 255, so black wins.
      if (distance > most) {
        most = distance;
        measured.ink = with;
      }
    }
  }
  if (count == 0) return std::nullopt;
  // Only changed pixels are averaged, rounded to the nearest value: reds of 200 and 211 give 206.
  auto average = [count](double sum) { return static_cast<ui::Argb>(std::lround(sum / count)); };
  measured.background = 0xFF000000u | average(red) << 16 | average(green) << 8 | average(blue);
  return measured;
}

}  // namespace diro::testing::drawn
