// Buttons that still look as GTK's own theme draws a bare button. Each is drawn on its own with
// what it holds made transparent, and compared with the background and frame that the screen's
// style gives a bare "button" node (no class, no ancestor) in the same state, at the same size:
// a button of the application's look differs from it almost everywhere.

#include <diro/testing/look_faults.h>

#include "drawn_window.h"

#include <diro/testing/screen.h>

#include <cairomm/context.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <cstring>
#include <optional>

namespace diro::testing {
namespace {

// A button drawn like the bare one at this share of its face or more has GTK's default look
// (its corners, where a linked group or a rounding may differ, are the rest).
constexpr int kSamePercent = 95;
// Premultiplied channels this close are the same drawing.
constexpr int kSameChannel = 2;

struct Button {
  GtkWidget* widget;
  std::string what;
};

std::string labelOf(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  for (GtkWidget* child : drawn::allChildren(widget)) {
    if (std::string text = labelOf(child); !text.empty()) return text;
  }
  return {};
}

void collect(GtkWidget* widget, std::vector<Button>& found) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return;
  // A check or radio button and a menu's model button are nodes of their own; the theme's look
  // of them is not a button's.
  if (GTK_IS_BUTTON(widget) && !GTK_IS_CHECK_BUTTON(widget) && !GTK_IS_MODEL_BUTTON(widget) &&
      gtk_widget_is_drawable(widget) && !drawn::coveredByBarrier(widget)) {
    std::string what = labelOf(widget);
    found.push_back({widget, what.empty() ? std::string("button") : what});
  }
  for (GtkWidget* child : drawn::allChildren(widget)) collect(child, found);
}

Cairo::RefPtr<Cairo::ImageSurface> drawnAlone(GtkWidget* button, int width, int height) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  {
    std::optional<drawn::Unseen> content;
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(button))) content.emplace(child);
    auto context = Cairo::Context::create(surface);
    gtk_widget_draw(button, context->cobj());
  }
  surface->flush();
  return surface;
}

// The face of a bare button in `state` with the button's own margins, as the screen's style
// draws it.
Cairo::RefPtr<Cairo::ImageSurface> bareFace(GtkWidget* button, int width, int height) {
  GtkStyleContext* own = gtk_widget_get_style_context(button);
  const GtkStateFlags state = gtk_style_context_get_state(own);
  GtkBorder margin{};
  gtk_style_context_get_margin(own, state, &margin);

  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_BUTTON);
  gtk_widget_path_iter_set_object_name(path, -1, "button");
  GtkStyleContext* bare = gtk_style_context_new();
  gtk_style_context_set_screen(bare, gtk_widget_get_screen(button));
  gtk_style_context_set_path(bare, path);
  gtk_style_context_set_state(bare, state);
  gtk_widget_path_unref(path);

  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  {
    auto context = Cairo::Context::create(surface);
    const double x = margin.left, y = margin.top;
    const double w = width - margin.left - margin.right, h = height - margin.top - margin.bottom;
    gtk_render_background(bare, context->cobj(), x, y, w, h);
    gtk_render_frame(bare, context->cobj(), x, y, w, h);
  }
  surface->flush();
  g_object_unref(bare);
  return surface;
}

std::uint32_t pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, surface->get_data() + y * surface->get_stride() + x * 4, sizeof pixel);
  return pixel;
}

bool looksBare(GtkWidget* button) {
  const int width = gtk_widget_get_allocated_width(button);
  const int height = gtk_widget_get_allocated_height(button);
  if (width <= 2 || height <= 2) return false;
  const auto drawn = drawnAlone(button, width, height);
  const auto bare = bareFace(button, width, height);
  int face = 0, same = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t expected = pixelAt(bare, x, y);
      if (ui::alphaOf(expected) == 0) continue;
      ++face;
      const std::uint32_t actual = pixelAt(drawn, x, y);
      if (std::abs(ui::alphaOf(actual) - ui::alphaOf(expected)) <= kSameChannel &&
          drawn::channelDistance(actual, expected) <= kSameChannel) {
        ++same;
      }
    }
  }
  return face > 0 && same * 100 >= face * kSamePercent;
}

}  // namespace

std::vector<LookFault> findDefaultButtons(Gtk::Widget& root) {
  pumpFrame(root);
  drawn::judgedArea(root, "its buttons cannot be seen");
  std::vector<Button> buttons;
  collect(root.gobj(), buttons);
  std::vector<LookFault> faults;
  const drawn::CaretsHidden carets;
  for (const Button& button : buttons) {
    if (!looksBare(button.widget)) continue;
    LookFault fault;
    fault.kind = LookFault::Kind::defaultButton;
    fault.what = button.what;
    fault.where = drawn::whereOf(button.widget);
    faults.push_back(std::move(fault));
  }
  return faults;
}

}  // namespace diro::testing
