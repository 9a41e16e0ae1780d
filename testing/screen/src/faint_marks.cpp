// The marks a user needs to see (icons, switches, spinners, bars, sliders), each drawn once as
// it is and once made transparent: what changes is the mark, and its strongest pixel is held to
// 3:1 against what shows there without it. A symbolic icon must also show its own colour
// somewhere: one drawn only in faint edges (strokes thinner than a pixel) is faint whatever its
// colour.

#include <diro/testing/look_faults.h>

#include "drawn_window.h"

#include <diro/testing/screen.h>
#include <diro/ui/tinted_icon.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace diro::testing {
namespace {

constexpr double kMarkContrast = 3.0;

// A symbolic icon whose strongest pixel goes less than this share of the way from what lies
// behind it to its own colour is drawn too thin to show that colour (hairline strokes, all edge).
constexpr int kShownPercent = 75;

struct Mark {
  GtkWidget* widget;
  std::string what;
  // The colour a symbolic icon is drawn in, when it is one.
  std::optional<ui::Argb> colour;
};

bool symbolic(const std::string& name) {
  const std::string suffix = "-symbolic";
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

ui::Argb argbOf(const GdkRGBA& rgba) {
  auto channel = [](double value) { return static_cast<ui::Argb>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
  return channel(rgba.alpha) << 24 | channel(rgba.red) << 16 | channel(rgba.green) << 8 | channel(rgba.blue);
}

// The colour a symbolic icon is drawn in: its own, or its style's.
std::optional<ui::Argb> colourOf(GtkWidget* widget, const std::string& what) {
  if (!GTK_IS_IMAGE(widget)) return std::nullopt;
  if (auto* tinted = dynamic_cast<ui::TintedIcon*>(Glib::wrap(GTK_IMAGE(widget)))) {
    if (!symbolic(tinted->iconName())) return std::nullopt;
    return tinted->colour();
  }
  if (what.find("-symbolic") == std::string::npos) return std::nullopt;
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA rgba;
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &rgba);
  return argbOf(rgba);
}

// How opaque `widget` is drawn, its ancestors' opacity included.
double opacityOf(GtkWidget* widget) {
  double opacity = 1;
  for (GtkWidget* at = widget; at; at = gtk_widget_get_parent(at)) opacity *= gtk_widget_get_opacity(at);
  return opacity;
}

// `colour` drawn over `background` at `opacity`, with its own alpha.
ui::Argb over(ui::Argb colour, ui::Argb background, double opacity) {
  const double alpha = ui::alphaOf(colour) / 255.0 * opacity;
  auto mix = [alpha](int top, int under) { return static_cast<ui::Argb>(std::lround(top * alpha + under * (1 - alpha))); };
  return 0xFF000000u | mix(ui::redOf(colour), ui::redOf(background)) << 16 |
         mix(ui::greenOf(colour), ui::greenOf(background)) << 8 | mix(ui::blueOf(colour), ui::blueOf(background));
}

// What the mark is ("icon \"go-previous-symbolic\"", "switch"), or nothing when the widget is no
// mark. An image counts when it shows an icon (a picture, a photo or a drawing of a pixbuf is not
// judged: its contrast is its own).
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
      found.push_back({widget, *what, colourOf(widget, *what)});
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
    const drawn::Rectangle area = drawn::intersect(drawn::areaIn(mark.widget, judged.top->gobj()), judged.area);
    if (area.empty()) continue;
    std::optional<drawn::Measured> measured;
    {
      const drawn::Unseen unseen(mark.widget);
      measured = drawn::measure(shown, area, drawn::render(*judged.top, area));
    }
    if (!measured) continue;
    const double ratio = ui::contrastRatio(measured->ink, measured->background);
    std::optional<ui::Argb> meant;
    if (mark.colour) meant = over(*mark.colour, measured->background, opacityOf(mark.widget));
    const bool thin = meant && ui::contrastRatio(*meant, measured->background) >= kMarkContrast &&
                      drawn::channelDistance(measured->ink, measured->background) * 100 <
                          drawn::channelDistance(*meant, measured->background) * kShownPercent;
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
