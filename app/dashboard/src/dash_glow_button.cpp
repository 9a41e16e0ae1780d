#include <diro/dashboard/dash_glow_button.h>

#include <gtkmm/cssprovider.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace diro::dashboard {
namespace {

std::string px(int value) { return std::to_string(value) + "px"; }

// The glow alone, as GTK paints the outset shadow of a rounded box of `width` x `height` with
// its top-left corner at (x, y): a style context of its own that has the shadow and nothing
// else, rendered once.
void renderGlow(const Cairo::RefPtr<Cairo::Context>& cr, const DiroDashGlowButton::Glow& glow, int x, int y,
                int width, int height, int scale) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data("* { background: none; border: none; outline: none; border-radius: " + px(glow.radius) +
                           "; box-shadow: 0 0 " + px(glow.blur) + " " + px(glow.spread) + " " +
                           ui::cssColor(glow.colour) + "; }");
  GtkStyleContext* context = gtk_style_context_new();
  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WIDGET);
  gtk_style_context_set_path(context, path);
  gtk_widget_path_unref(path);
  // Above every sheet of the screen, so that nothing else of a theme's reaches the picture.
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider->gobj()), G_MAXUINT);
  gtk_style_context_set_scale(context, scale);
  gtk_render_background(context, cr->cobj(), x, y, width, height);
  g_object_unref(context);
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
  cairo_surface_t* target = cairo_get_target(cr->cobj());
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  const Key key{glow_, width, height, scaleX, scaleY, cairo_surface_get_type(target)};
  if (!picture_ || key_ != key) {
    // In the target's units: a similar surface takes the target's device scale, and lies beside
    // the window's pixels on the display server when the target is a window's.
    picture_ = Cairo::RefPtr<Cairo::Surface>(
        new Cairo::Surface(cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, width + 2 * reach,
                                                        height + 2 * reach),
                           true));
    renderGlow(Cairo::Context::create(picture_), glow_, reach, reach, width, height, get_scale_factor());
    key_ = key;
    ++renders_;
  }
  cr->save();
  cr->set_source(picture_, -reach, -reach);
  cr->paint();
  cr->restore();
}

bool DiroDashGlowButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  paintGlow(cr);
  return Gtk::Button::on_draw(cr);
}

void DiroDashGlowButton::on_unrealize() {
  // It may live on the display server, beside a window going away.
  picture_.clear();
  key_.reset();
  Gtk::Button::on_unrealize();
}

}  // namespace diro::dashboard
