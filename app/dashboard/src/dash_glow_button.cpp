#include <diro/dashboard/dash_glow_button.h>

#include <diro/ui/own_look.h>

#include <gtkmm/stylecontext.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace diro::dashboard {
namespace {

std::string px(int value) { return std::to_string(value) + "px"; }

// The glow alone, as GTK paints the outset shadow of a rounded box of `width` x `height` with
// its top-left corner at (x, y): a style context of no widget's, whose own look has the shadow
// and nothing else, rendered once.
void renderGlow(const Cairo::RefPtr<Cairo::Context>& cr, const DiroDashGlowButton::Glow& glow, int x, int y,
                int width, int height, int scale) {
  auto context = Gtk::StyleContext::create();
  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WIDGET);
  gtk_style_context_set_path(context->gobj(), path);
  gtk_widget_path_unref(path);
  ui::setOwnLook(context, "background: none; border: none; outline: none; border-radius: " + px(glow.radius) +
                              "; box-shadow: 0 0 " + px(glow.blur) + " " + px(glow.spread) + " " +
                              ui::cssColor(glow.colour) + ";");
  context->set_scale(scale);
  gtk_render_background(context->gobj(), cr->cobj(), x, y, width, height);
}

}  // namespace

void DiroDashGlowButton::setGlow(Glow glow) {
  if (glow == glow_) return;
  glow_ = glow;
  queue_resize();  // the clip follows the glow's reach
  queue_draw();
}

int DiroDashGlowButton::glowReach() const {
  if (ui::alphaOf(glow_.colour) == 0) return 0;
  // GTK's blur reaches about 1.4 times its radius past the spread; twice it leaves a margin.
  return std::max(0, glow_.spread) + 2 * std::max(0, glow_.blur);
}

void DiroDashGlowButton::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Button::on_size_allocate(allocation);
  const int reach = glowReach();
  if (reach == 0) return;
  // The parent paints and invalidates a child within its clip: the glow lies outside the box.
  Gtk::Allocation clip = get_clip();
  Gtk::Allocation glowArea(allocation.get_x() - reach, allocation.get_y() - reach,
                           allocation.get_width() + 2 * reach, allocation.get_height() + 2 * reach);
  clip.join(glowArea);
  set_clip(clip);
}

void DiroDashGlowButton::paintGlow(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int reach = glowReach();
  if (reach == 0) return;
  const int width = get_allocated_width(), height = get_allocated_height();
  // Beside the window's pixels on the display server when painted into a window.
  picture_.paint(cr, glow_, width + 2 * reach, height + 2 * reach, -reach, -reach,
                 [&](const Cairo::RefPtr<Cairo::Context>& painter) {
                   renderGlow(painter, glow_, reach, reach, width, height, get_scale_factor());
                 });
}

bool DiroDashGlowButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  paintGlow(cr);
  return Gtk::Button::on_draw(cr);
}

void DiroDashGlowButton::on_unrealize() {
  // It may live on the display server, beside a window going away.
  picture_.drop();
  Gtk::Button::on_unrealize();
}

}  // namespace diro::dashboard
