// The marks a user needs to see (icons, switches, spinners, bars, sliders), each drawn once as
// it is and once made transparent: what changes is the mark, and its strongest pixel is held to
// 3:1 against what shows there without it. A symbolic icon must also show its own colour
// somewhere: one drawn only in faint edges (strokes thinner than a pixel) is faint whatever its
// colour.

#include <diro/testing/look_faults.h>

#include "drawn_window.h"

#include <diro/testing/screen.h>
#include <diro/ui/tinted_icon.h>

#include <cairomm/context.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>

namespace diro::testing {
namespace {

constexpr double kMarkContrast = 3.0;

// A small symbolic icon (up to kThinIconSize) none of whose pixels is at least this much covered
// (drawn on its own, as a share of its colour's own alpha: a see-through colour is the page's
// choice) is drawn too thin to show its colour: hairline strokes, all edge. A larger one with
// see-through parts is a two-tone glyph by design.
constexpr int kShownPercent = 75;
constexpr int kThinIconSize = 24;

struct Mark {
  GtkWidget* widget;
  std::string what;
  // Whether it is a symbolic icon: one colour, which some of it must show in full.
  bool symbolic;
};

bool symbolicName(const std::string& name) {
  const std::string suffix = "-symbolic";
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isSymbolic(GtkWidget* widget, const std::string& what) {
  if (!GTK_IS_IMAGE(widget)) return false;
  if (auto* tinted = dynamic_cast<ui::TintedIcon*>(Glib::wrap(GTK_IMAGE(widget)))) return symbolicName(tinted->iconName());
  return what.find("-symbolic") != std::string::npos;
}

// The alpha (0..1) of the colour a symbolic icon is drawn in: its own, or its style's.
double alphaOfColour(GtkWidget* widget) {
  if (auto* tinted = dynamic_cast<ui::TintedIcon*>(Glib::wrap(GTK_IMAGE(widget)))) {
    return ui::alphaOf(tinted->colour()) / 255.0;
  }
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA colour;
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
  return colour.alpha;
}

// The colour of a symbolic icon where it is most covered, drawn on its own, when no pixel of it
// is covered enough to show that colour in full (straight, not premultiplied; opaque).
std::optional<ui::Argb> tooThin(GtkWidget* widget) {
  const double colourAlpha = alphaOfColour(widget);
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  if (width <= 0 || height <= 0) return std::nullopt;
  if (GTK_IS_IMAGE(widget)) {
    const int pixels = gtk_image_get_pixel_size(GTK_IMAGE(widget));
    auto* tinted = dynamic_cast<ui::TintedIcon*>(Glib::wrap(GTK_IMAGE(widget)));
    const int size = tinted ? tinted->pixelSize() : pixels > 0 ? pixels : std::min(width, height);
    if (size > kThinIconSize) return std::nullopt;
  }
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  gtk_widget_draw(widget, Cairo::Context::create(surface)->cobj());
  surface->flush();
  auto pixelAt = [&surface](int x, int y) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, surface->get_data() + y * surface->get_stride() + x * 4, sizeof pixel);
    return pixel;
  };
  std::uint32_t strongest = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (ui::alphaOf(pixelAt(x, y)) > ui::alphaOf(strongest)) strongest = pixelAt(x, y);
    }
  }
  const int alpha = ui::alphaOf(strongest);
  const double opacity = gtk_widget_get_opacity(widget);
  if (alpha == 0 || alpha * 100 >= kShownPercent * 255 * opacity * colourAlpha) return std::nullopt;
  auto straight = [alpha](int channel) {
    return static_cast<ui::Argb>(std::min(255, (channel * 255 + alpha / 2) / alpha));
  };
  return 0xFF000000u | straight(ui::redOf(strongest)) << 16 | straight(ui::greenOf(strongest)) << 8 |
         straight(ui::blueOf(strongest));
}

std::optional<std::string> markOf(GtkWidget* widget) {
  if (GTK_IS_IMAGE(widget)) {
    auto icon = [](const std::string& name) { return "icon \"" + name + "\""; };
    if (auto* tinted = dynamic_cast<ui::TintedIcon*>(Glib::wrap(GTK_IMAGE(widget)))) return icon(tinted->iconName());
    GtkImage* image = GTK_IMAGE(widget);
    switch (gtk_image_get_storage_type(image)) {
      case GTK_IMAGE_ICON_NAME: {
        const gchar* name = nullptr;
        gtk_image_get_icon_name(image, &name, nullptr);
        return name ? icon(name) : std::string("icon");
      }
      case GTK_IMAGE_GICON: {
        GIcon* gicon = nullptr;
        gtk_image_get_gicon(image, &gicon, nullptr);
        gchar* name = gicon ? g_icon_to_string(gicon) : nullptr;
        std::string text = name ? icon(name) : std::string("icon");
        g_free(name);
        return text;
      }
      case GTK_IMAGE_ICON_SET:
      case GTK_IMAGE_STOCK:
        return std::string("icon");
      default:
        return std::nullopt;
    }
  }
  if (GTK_IS_SWITCH(widget)) return std::string("switch");
  if (GTK_IS_SPINNER(widget)) return std::string("spinner");
  if (GTK_IS_PROGRESS_BAR(widget)) return std::string("progress bar");
  if (GTK_IS_LEVEL_BAR(widget)) return std::string("level bar");
  if (GTK_IS_SCALE(widget)) return std::string("slider");
  return std::nullopt;
}

void collect(GtkWidget* widget, std::vector<Mark>& found) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return;
  // A disabled control and all it holds are exempt.
  if (!gtk_widget_is_sensitive(widget)) return;
  if (std::optional<std::string> what = markOf(widget)) {
    if (gtk_widget_is_drawable(widget) && !drawn::coveredByBarrier(widget)) {
      found.push_back({widget, *what, isSymbolic(widget, *what)});
    }
    return;
  }
  for (GtkWidget* child : drawn::allChildren(widget)) collect(child, found);
}

}  // namespace

std::vector<LookFault> findFaintMarks(Gtk::Widget& root) {
  pumpFrame(root);
  const drawn::Judged judged = drawn::judgedArea(root, "its marks cannot be seen");
  std::vector<Mark> marks;
  collect(root.gobj(), marks);
  std::vector<LookFault> faults;
  if (marks.empty() || judged.area.empty()) return faults;
  const drawn::CaretsHidden carets;
  const Cairo::RefPtr<Cairo::ImageSurface> shown = drawn::renderWhole(*judged.top);
  for (const Mark& mark : marks) {
    // Judged where it shows: what a scrolled ancestor has scrolled out of view is not drawn
    // where it would lie, and is judged once the user scrolls it in.
    const drawn::Rectangle area = drawn::intersect(drawn::areaIn(mark.widget, judged.top->gobj()),
                                                   drawn::reachable(mark.widget, judged.top->gobj(), judged.area));
    if (area.empty()) continue;
    std::optional<drawn::Measured> measured;
    {
      const drawn::Unseen unseen(mark.widget);
      measured = drawn::measure(shown, area, drawn::render(*judged.top, area));
    }
    if (!measured) continue;
    const double ratio = ui::contrastRatio(measured->ink, measured->background);
    // Thin only matters for an icon whose colour would be seen, drawn in full.
    std::optional<ui::Argb> meant = mark.symbolic ? tooThin(mark.widget) : std::nullopt;
    const bool thin = meant && ui::contrastRatio(*meant, measured->background) >= kMarkContrast;
    if (ratio >= kMarkContrast && !thin) continue;
    LookFault fault;
    fault.kind = LookFault::Kind::faintMark;
    fault.what = mark.what;
    fault.where = drawn::whereOf(mark.widget);
    fault.ink = measured->ink;
    fault.background = measured->background;
    fault.ratio = ratio;
    if (thin) fault.meant = *meant;
    faults.push_back(std::move(fault));
  }
  return faults;
}

}  // namespace diro::testing
