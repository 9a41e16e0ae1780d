#include <diro/dashboard/dash_glow_button.h>

#include "glow_store.h"

#include <diro/ui/own_look.h>

#include <gtkmm/stylecontext.h>

#include <cairo-xlib.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace diro::dashboard {
namespace {

std::string px(int value) { return std::to_string(value) + "px"; }

// The glow's own look: the shadow and nothing else. What GTK renders from it depends only on these
// declarations (every property the background's rendering reads is set here, so no sheet on the
// screen reaches it), which is why a rendering kept under them stays right.
std::string glowDeclarations(const DiroDashGlowButton::Glow& glow) {
  return "background: none; border: none; outline: none; border-radius: " + px(glow.radius) + "; box-shadow: 0 0 " +
         px(glow.blur) + " " + px(glow.spread) + " " + ui::cssColor(glow.colour) + ";";
}

// The glow alone, as GTK paints the outset shadow of a rounded box of `width` x `height` with
// its top-left corner at (x, y): a style context of no widget's, whose own look has the shadow
// and nothing else, rendered once.
void renderGlow(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& declarations, int x, int y, int width,
                int height, int scale) {
  auto context = Gtk::StyleContext::create();
  GtkWidgetPath* path = gtk_widget_path_new();
  gtk_widget_path_append_type(path, GTK_TYPE_WIDGET);
  gtk_style_context_set_path(context->gobj(), path);
  gtk_widget_path_unref(path);
  ui::setOwnLook(context, declarations);
  context->set_scale(scale);
  gtk_render_background(context->gobj(), cr->cobj(), x, y, width, height);
}

// An image of `width` x `height` device pixels drawn in units of 1 / `scale`, transparent.
Cairo::RefPtr<Cairo::ImageSurface> scaledImage(int width, int height, int scale) {
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  cairo_surface_set_device_scale(image->cobj(), scale, scale);
  return image;
}

void copyInto(const Cairo::RefPtr<Cairo::ImageSurface>& image, const GlowPixels& pixels) {
  image->flush();
  const int stride = image->get_stride();
  const std::size_t row = std::size_t(pixels.width) * 4;
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(image->get_data() + std::size_t(y) * stride, pixels.bytes.data() + y * row, row);
  image->mark_dirty();
}

GlowPixels copyOutOf(const Cairo::RefPtr<Cairo::ImageSurface>& image) {
  image->flush();
  GlowPixels pixels{image->get_width(), image->get_height(), {}};
  const int stride = image->get_stride();
  const std::size_t row = std::size_t(pixels.width) * 4;
  pixels.bytes.resize(row * pixels.height);
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(pixels.bytes.data() + y * row, image->get_data() + std::size_t(y) * stride, row);
  return pixels;
}

// Puts `pixels` into `target`, a picture on the display server with an alpha channel, as they are,
// with the core protocol's image request. Through cairo an image goes to the server through a
// shared-memory pool that stays mapped in this process once made; the first screen's other uploads
// fit the pool this one would make grow. False (nothing done) when `target` is not such a picture
// of the pixels' size.
bool putOntoServerPicture(cairo_surface_t* target, const GlowPixels& pixels) {
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB) return false;
  if (cairo_xlib_surface_get_depth(target) != 32 || cairo_xlib_surface_get_width(target) != pixels.width ||
      cairo_xlib_surface_get_height(target) != pixels.height)
    return false;
  Display* display = cairo_xlib_surface_get_display(target);
  const Drawable drawable = cairo_xlib_surface_get_drawable(target);
  // cairo's premultiplied ARGB32 in this machine's order is the server's 32-bit ARGB picture format;
  // the library converts the order when the server's differs.
  XImage image{};
  image.width = pixels.width;
  image.height = pixels.height;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(pixels.bytes.data()));
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = 32;
  image.bytes_per_line = pixels.width * 4;
  image.bits_per_pixel = 32;
  image.red_mask = 0xFF0000;
  image.green_mask = 0x00FF00;
  image.blue_mask = 0x0000FF;
  if (!XInitImage(&image)) return false;
  cairo_surface_flush(target);
  GC gc = XCreateGC(display, drawable, 0, nullptr);
  XPutImage(display, drawable, gc, &image, 0, 0, 0, 0, pixels.width, pixels.height);
  XFreeGC(display, gc);
  cairo_surface_mark_dirty(target);
  return true;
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
                 [&](const Cairo::RefPtr<Cairo::Context>& painter) { drawGlow(painter, width, height, reach); });
}

void DiroDashGlowButton::drawGlow(const Cairo::RefPtr<Cairo::Context>& painter, int width, int height, int reach) {
  const int scale = get_scale_factor();
  const int pixelWidth = (width + 2 * reach) * scale, pixelHeight = (height + 2 * reach) * scale;
  const std::string declarations = glowDeclarations(glow_);
  const std::string key = glowKey(declarations, width, height, reach, scale);
  const std::optional<GlowStore> store = GlowStore::user();
  if (std::optional<GlowPixels> kept = store ? store->find(key) : std::nullopt;
      kept && kept->width == pixelWidth && kept->height == pixelHeight) {
    if (putOntoServerPicture(painter->get_target()->cobj(), *kept)) return;
    auto image = scaledImage(pixelWidth, pixelHeight, scale);
    copyInto(image, *kept);
    painter->set_source(image, 0, 0);
    painter->set_operator(Cairo::OPERATOR_SOURCE);
    painter->paint();
    return;
  }
  // Rendered onto the picture itself, as GTK would paint it there, and kept as it came out: a
  // rendering onto an image first would round the faint edge otherwise than onto the display
  // server's picture.
  renderGlow(painter, declarations, reach, reach, width, height, scale);
  ++gtkRenders_;
  if (!store) return;
  auto image = scaledImage(pixelWidth, pixelHeight, scale);
  auto copy = Cairo::Context::create(image);
  copy->set_source(painter->get_target(), 0, 0);
  copy->set_operator(Cairo::OPERATOR_SOURCE);
  copy->paint();
  store->store(key, copyOutOf(image));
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
