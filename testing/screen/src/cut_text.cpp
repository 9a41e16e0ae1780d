// Labels whose glyphs do not all reach the screen. Where a label puts ink is seen by drawing it
// on its own (its own way of drawing included: a text scaled to fit); where that reaches the
// screen is what changes in the window when its text is hidden. Inked pixels (three quarters of
// its strongest ink or more: anti-aliased edges may fall on the colour behind them) that change
// nothing are lost: cut off when they lie outside the label's place or its ancestors', covered
// when another widget is drawn over them inside it. What a scrolled area has scrolled out of
// view is not lost when the user can scroll it into view; what lies beyond an edge the area
// cannot scroll across (its policy never scrolls that way, or its content ends before the
// text) is. What a box draws scaled down, and a panned canvas's labels, are not judged.

#include <diro/testing/look_faults.h>

#include "drawn_window.h"

#include <diro/testing/screen.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/scaled_down_box.h>

#include <cairomm/context.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace diro::testing {
namespace {

// Lost pixels below both bounds are rounding at a glyph's edge, not text that a user misses.
constexpr int kLeastLost = 6;
constexpr int kLeastLostPercent = 1;

struct Shown {
  GtkWidget* label;
  std::string text;
};

std::string firstLine(std::string text) {
  text = text.substr(0, text.find('\n'));
  if (g_utf8_strlen(text.c_str(), -1) > 60) {
    text = std::string(text.c_str(), g_utf8_offset_to_pointer(text.c_str(), 57) - text.c_str()) + "...";
  }
  return text;
}

// Whether `widget` is drawn scaled: a box that draws what it holds scaled down puts the ink
// elsewhere than the label's own drawing says.
bool scaledDown(GtkWidget* widget) {
  auto* box = dynamic_cast<ui::ScaledDownBox*>(Glib::wrap(widget));
  return box && box->scale() < 1;
}

void collect(GtkWidget* widget, std::vector<Shown>& found) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return;
  // Neither what a box draws scaled down, nor a canvas the user pans (a map's tiles), which passes
  // under the page's floating controls by design.
  if (scaledDown(widget) || GTK_IS_LAYOUT(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    const std::string text = gtk_label_get_text(GTK_LABEL(widget));
    const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    if (!blank && gtk_widget_is_drawable(widget) && gtk_widget_get_opacity(widget) > 0 &&
        !drawn::coveredByBarrier(widget)) {
      found.push_back({widget, firstLine(text)});
    }
    return;
  }
  for (GtkWidget* child : drawn::allChildren(widget)) collect(child, found);
}

bool isAncestorOf(GtkWidget* ancestor, GtkWidget* widget) {
  for (GtkWidget* at = widget; at; at = gtk_widget_get_parent(at)) {
    if (at == ancestor) return true;
  }
  return false;
}

// The room `label`'s ancestors give it: where each of them has its place.
drawn::Rectangle room(GtkWidget* label, GtkWidget* top, drawn::Rectangle visible) {
  for (GtkWidget* at = gtk_widget_get_parent(label); at && at != top; at = gtk_widget_get_parent(at)) {
    visible = drawn::intersect(visible, drawn::areaIn(at, top));
  }
  return visible;
}

// The widgets that could be drawn over (x, y) of `top`, in the order they are drawn: shown,
// there, and neither `label` nor what holds it.
void drawnAt(GtkWidget* widget, GtkWidget* top, GtkWidget* label, int x, int y, std::vector<GtkWidget*>& found) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget) || !gtk_widget_is_drawable(widget) ||
      widget == label) {
    return;
  }
  if (drawn::areaIn(widget, top).contains(x, y) && !isAncestorOf(widget, label)) found.push_back(widget);
  // An overlay's children and a fixed's may lie outside their parent: look inside anyway.
  for (GtkWidget* child : drawn::allChildren(widget)) drawnAt(child, top, label, x, y, found);
}

// The widget drawn over (x, y) where `label` would show: the last one whose going changes what
// shows there. Null when none does (the label's text reaches the screen by another way: a
// snapshot of it that its card draws, for one).
GtkWidget* drawnOver(Gtk::Widget& top, GtkWidget* label, int x, int y, const Cairo::RefPtr<Cairo::ImageSurface>& window) {
  std::vector<GtkWidget*> candidates;
  drawnAt(top.gobj(), top.gobj(), label, x, y, candidates);
  const ui::Argb shown = drawn::opaquePixel(window, x, y);
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    const drawn::Unseen unseen(*it);
    if (drawn::channelDistance(drawn::opaquePixel(drawn::render(top, {x, y, 1, 1}), 0, 0), shown) != 0) return *it;
  }
  return nullptr;
}

// Whether `widget` is (in) the snack bar the window shows now.
bool underSnackBar(GtkWidget* widget) {
  Gtk::Widget& wrapped = *Glib::wrap(widget);
  ui::OverlayHost* host = ui::OverlayHost::maybeOf(wrapped);
  Gtk::Widget* bar = host ? host->currentSnackBar() : nullptr;
  return bar && (&wrapped == bar || wrapped.is_ancestor(*bar));
}

// Where `label` puts ink, drawn on its own over `area` of the window (its origin at `place`):
// how much each pixel of it changes when its text is hidden, as alpha.
std::vector<int> inkOf(GtkWidget* label, drawn::Rectangle place, drawn::Rectangle area) {
  auto draw = [&] {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, area.width, area.height);
    auto context = Cairo::Context::create(surface);
    context->translate(place.x - area.x, place.y - area.y);
    gtk_widget_draw(label, context->cobj());
    surface->flush();
    return surface;
  };
  const bool ownBackground = drawn::paintsOwnBackground(label);
  const auto with = draw();
  Cairo::RefPtr<Cairo::ImageSurface> without;
  if (ownBackground) {
    const drawn::HiddenText text(label, false);
    without = draw();
  }
  std::vector<int> ink(static_cast<std::size_t>(area.width) * area.height);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, with->get_data() + y * with->get_stride() + x * 4, sizeof pixel);
      int amount = ui::alphaOf(pixel);
      if (without) amount = drawn::channelDistance(drawn::opaquePixel(with, x, y), drawn::opaquePixel(without, x, y));
      ink[static_cast<std::size_t>(y) * area.width + x] = amount;
    }
  }
  return ink;
}

// The bounds of what in `area` the user cannot scroll into view (what is judged), so that the
// strongest ink is measured where the label shows, as the user sees it.
drawn::Rectangle judgedPart(const drawn::ScrollReach& reach, drawn::Rectangle area) {
  drawn::Rectangle part;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (!reach.scrolledAway(x, y)) part = drawn::unite(part, {x, y, 1, 1});
    }
  }
  return part;
}

std::optional<LookFault> judge(const Shown& shown, const drawn::Judged& judged,
                               const Cairo::RefPtr<Cairo::ImageSurface>& window) {
  GtkWidget* top = judged.top->gobj();
  const drawn::Rectangle place = drawn::areaIn(shown.label, top);
  if (place.empty()) return std::nullopt;
  // A label may draw beyond its place (a text too long for it): its clip says how far.
  GtkAllocation allocation, clip;
  gtk_widget_get_allocation(shown.label, &allocation);
  gtk_widget_get_clip(shown.label, &clip);
  const drawn::Rectangle drawable{place.x + clip.x - allocation.x, place.y + clip.y - allocation.y, clip.width,
                                  clip.height};
  const drawn::ScrollReach reach(shown.label, top);
  const drawn::Rectangle area = judgedPart(reach, drawn::intersect(drawable, judged.area));
  if (area.empty()) return std::nullopt;

  const std::vector<int> ink = inkOf(shown.label, place, area);
  const int strongest = *std::max_element(ink.begin(), ink.end());
  if (strongest == 0) return std::nullopt;
  Cairo::RefPtr<Cairo::ImageSurface> hidden;
  {
    const drawn::HiddenText text(shown.label, !drawn::paintsOwnBackground(shown.label));
    hidden = drawn::render(*judged.top, area);
  }

  // Inside the room its ancestors give it and its own place, a lost pixel is under something
  // drawn over it; outside, it is cut off.
  const drawn::Rectangle inside = drawn::intersect(place, room(shown.label, top, judged.area));
  int inked = 0, cut = 0, underneath = 0;
  std::optional<std::pair<int, int>> firstCut, firstUnder;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      if (ink[static_cast<std::size_t>(y) * area.width + x] * 4 < strongest * 3) continue;
      if (reach.scrolledAway(area.x + x, area.y + y)) continue;
      ++inked;
      const ui::Argb with = drawn::opaquePixel(window, area.x + x, area.y + y);
      const ui::Argb without = drawn::opaquePixel(hidden, x, y);
      if (drawn::channelDistance(with, without) != 0) continue;
      if (inside.contains(area.x + x, area.y + y)) {
        ++underneath;
        if (!firstUnder) firstUnder = {area.x + x, area.y + y};
      } else {
        ++cut;
        if (!firstCut) firstCut = {area.x + x, area.y + y};
      }
    }
  }
  GtkWidget* over = nullptr;
  if (firstUnder) over = drawnOver(*judged.top, shown.label, firstUnder->first, firstUnder->second, window);
  // What nothing is drawn over reached the screen another way; a snack bar passes over the page
  // for its few seconds by design.
  if (!over || underSnackBar(over)) underneath = 0;
  const int lost = cut + underneath;
  if (lost < kLeastLost || lost * 100 < inked * kLeastLostPercent || lost == inked) return std::nullopt;

  LookFault fault;
  fault.kind = cut >= underneath ? LookFault::Kind::cutText : LookFault::Kind::coveredText;
  fault.what = shown.text;
  fault.where = drawn::whereOf(shown.label);
  fault.inked = inked;
  fault.lost = lost;
  if (fault.kind == LookFault::Kind::cutText && firstCut) {
    over = drawnOver(*judged.top, shown.label, firstCut->first, firstCut->second, window);
  }
  if (over) fault.under = drawn::whereOf(over);
  return fault;
}

}  // namespace

std::vector<LookFault> findCutOrCoveredText(Gtk::Widget& root) {
  pumpFrame(root);
  const drawn::Judged judged = drawn::judgedArea(root, "its text cannot be seen");
  std::vector<Shown> labels;
  collect(root.gobj(), labels);
  std::vector<LookFault> faults;
  if (labels.empty() || judged.area.empty()) return faults;
  const drawn::CaretsHidden carets;
  const Cairo::RefPtr<Cairo::ImageSurface> window = drawn::renderWhole(*judged.top);
  for (const Shown& label : labels) {
    if (std::optional<LookFault> fault = judge(label, judged, window)) faults.push_back(std::move(*fault));
  }
  return faults;
}

}  // namespace diro::testing
