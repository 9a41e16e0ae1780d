// Multi-line fields whose text view paints a box of its own over the field's frame. The kit's
// field draws its fill and rounded outline around the text view (a view in a scrolled window
// without a shadow of its own) and lets them through the view; a background given to the view
// itself covers them with a square box, white where the toolkit's default shows.

#include <diro/testing/look_faults.h>

#include "drawn_window.h"

#include <diro/testing/screen.h>

#include <cairomm/context.h>
#include <gtk/gtk.h>

#include <cstring>

namespace diro::testing {
namespace {

// A corner this opaque or more is painted.
constexpr int kPaintedAlpha = 128;

bool framedByTheField(GtkWidget* view) {
  if (!gtk_style_context_has_class(gtk_widget_get_style_context(view), "diro-field")) return false;
  GtkWidget* parent = gtk_widget_get_parent(view);
  return GTK_IS_SCROLLED_WINDOW(parent) && gtk_scrolled_window_get_shadow_type(GTK_SCROLLED_WINDOW(parent)) == GTK_SHADOW_NONE;
}

void collect(GtkWidget* widget, std::vector<GtkWidget*>& found) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return;
  if (GTK_IS_TEXT_VIEW(widget) && gtk_widget_is_drawable(widget) && framedByTheField(widget) &&
      !drawn::coveredByBarrier(widget)) {
    found.push_back(widget);
  }
  for (GtkWidget* child : drawn::allChildren(widget)) collect(child, found);
}

int alphaAt(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, surface->get_data() + y * surface->get_stride() + x * 4, sizeof pixel);
  return ui::alphaOf(pixel);
}

// Whether the view, drawn on its own, paints all four of its corners (text never reaches all
// four: the view's margins or padding keep it in).
bool paintsABox(GtkWidget* view) {
  const int width = gtk_widget_get_allocated_width(view);
  const int height = gtk_widget_get_allocated_height(view);
  if (width <= 2 || height <= 2) return false;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  {
    auto context = Cairo::Context::create(surface);
    gtk_widget_draw(view, context->cobj());
  }
  surface->flush();
  for (auto [x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1}, std::pair{width - 1, height - 1}}) {
    if (alphaAt(surface, x, y) < kPaintedAlpha) return false;
  }
  return true;
}

}  // namespace

std::vector<LookFault> findBoxedFields(Gtk::Widget& root) {
  pumpFrame(root);
  drawn::judgedArea(root, "its fields cannot be seen");
  std::vector<GtkWidget*> views;
  collect(root.gobj(), views);
  std::vector<LookFault> faults;
  const drawn::CaretsHidden carets;
  for (GtkWidget* view : views) {
    if (!paintsABox(view)) continue;
    LookFault fault;
    fault.kind = LookFault::Kind::boxedField;
    fault.what = "multi-line field";
    fault.where = drawn::whereOf(view);
    faults.push_back(std::move(fault));
  }
  return faults;
}

}  // namespace diro::testing
