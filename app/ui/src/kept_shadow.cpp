#include <diro/ui/kept_picture.h>
#include <diro/ui/kept_shadow.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "kept_shadow_detail.h"
#include "own_look_detail.h"
#include "screen_sheet.h"

namespace diro::ui {
namespace {

constexpr const char* kKeptClass = "diro-kept-shadow";
constexpr const char* kKeptKey = "diro-kept-shadow";

// The classes whose shadows the theme gives (its buttons and cards). App bars are left to GTK: a
// reader's bar kept its night box when the page turned to parchment, a change that reached the
// bar without a restyle of its own.
constexpr std::initializer_list<const char*> kShadowedClasses = {"diro-filled", "suggested-action", "diro-outlined",
                                                                 "diro-text",   "diro-icon",        "diro-elevated",
                                                                 "diro-card"};

// Above the theme's sheets and the widgets' own looks, so that GTK never paints a kept widget's
// box itself. Made once, with the first kept widget, and kept for the process.
void putRulesOnScreen() {
  static detail::ScreenSheet* rule = nullptr;
  if (rule || !gdk_screen_get_default()) return;
  rule = new detail::ScreenSheet(std::string(".") + kKeptClass +
                                     " { box-shadow: none; background-color: transparent; background-image: none; "
                                     "border-color: transparent; border-image: none; }\n",
                                 detail::ownLookPriority() + 1);
}

// Counts the changes of the kit's sheets and looks (keptLooksChanged).
std::uint64_t looksGeneration = 0;

struct Key {
  int x, y, width, height;  // the border box in the widget's allocation
  GtkStateFlags state;
  int scale;
  std::uint64_t generation, looks;
  bool operator==(const Key&) const = default;
};

// The shadows of one widget, rendered for one key.
struct Kept {
  GtkWidget* widget = nullptr;
  std::uint64_t generation = 0;  // counts the widget's restylings
  std::optional<Key> rendered;
  Cairo::RefPtr<Cairo::ImageSurface> image;  // null: nothing to paint
  GdkRectangle extent{0, 0, 0, 0};           // the image's place in the widget's allocation
  KeptDrawing<Key> picture;
  // The picture a new allocation was asked for, that its clip may take it in: once, as a
  // container that does not allocate its children again would have it asked at every paint.
  std::optional<Key> grownFor;
  int renders = 0;
};

// The kept widgets alive now.
std::unordered_set<Kept*>& everyKept() {
  static auto* kept = new std::unordered_set<Kept*>();
  return *kept;
}

Kept* keptOf(GtkWidget* widget) { return static_cast<Kept*>(g_object_get_data(G_OBJECT(widget), kKeptKey)); }

Key keyOf(GtkWidget* widget, const Kept& kept) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GtkBorder margin{};
  gtk_style_context_get_margin(style, gtk_style_context_get_state(style), &margin);
  return Key{margin.left,
             margin.top,
             gtk_widget_get_allocated_width(widget) - margin.left - margin.right,
             gtk_widget_get_allocated_height(widget) - margin.top - margin.bottom,
             gtk_widget_get_state_flags(widget),
             gtk_widget_get_scale_factor(widget),
             kept.generation,
             looksGeneration};
}

// The widget's path as it is now: GTK keeps a widget's path and does not make
// it again when an ancestor's class changes, so a path is made here from the
// widgets themselves, the widget's own element among its shown siblings (for
// the theme's rules by place, as a linked group's).
GtkWidgetPath* pathOf(GtkWidget* widget) {
  std::vector<GtkWidget*> chain;
  for (GtkWidget* at = widget; at; at = gtk_widget_get_parent(at)) chain.push_back(at);
  GtkWidgetPath* path = gtk_widget_path_new();
  for (auto at = chain.rbegin(); at + 1 != chain.rend(); ++at) gtk_widget_path_append_for_widget(path, *at);
  GtkWidget* parent = gtk_widget_get_parent(widget);
  GList* children = parent && GTK_IS_CONTAINER(parent) ? gtk_container_get_children(GTK_CONTAINER(parent)) : nullptr;
  GtkWidgetPath* siblings = gtk_widget_path_new();
  guint index = 0, shown = 0;
  bool found = false;
  for (GList* child = children; child; child = child->next) {
    auto* sibling = static_cast<GtkWidget*>(child->data);
    if (sibling != widget && !gtk_widget_get_visible(sibling)) continue;
    if (sibling == widget) {
      index = shown;
      found = true;
    }
    gtk_widget_path_append_for_widget(siblings, sibling);
    ++shown;
  }
  g_list_free(children);
  if (found) {
    gtk_widget_path_append_with_siblings(path, siblings, index);
  } else {
    gtk_widget_path_append_for_widget(path, widget);
  }
  gtk_widget_path_unref(siblings);
  return path;
}

// A style context of no widget's that styles as `widget` does (its path, state,
// parent and own look), less the rule that takes its box away.
GtkStyleContext* mirrorOf(GtkWidget* widget, const Key& key) {
  GtkStyleContext* mirror = gtk_style_context_new();
  gtk_style_context_set_screen(mirror, gtk_widget_get_screen(widget));
  GtkWidgetPath* path = pathOf(widget);
  gtk_widget_path_iter_remove_class(path, -1, kKeptClass);
  gtk_style_context_set_path(mirror, path);
  gtk_widget_path_unref(path);
  if (GtkWidget* parent = gtk_widget_get_parent(widget))
    gtk_style_context_set_parent(mirror, gtk_widget_get_style_context(parent));
  if (GtkCssProvider* own = detail::ownLookOf(gtk_widget_get_style_context(widget)))
    gtk_style_context_add_provider(mirror, GTK_STYLE_PROVIDER(own), detail::ownLookPriority());
  gtk_style_context_set_state(mirror, key.state);
  gtk_style_context_set_scale(mirror, key.scale);
  return mirror;
}

Cairo::RefPtr<Cairo::ImageSurface> rendered(GtkWidget* widget, const Key& key, int room) {
  const int scale = std::max(1, key.scale);
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, (key.width + 2 * room) * scale,
                                           (key.height + 2 * room) * scale);
  cairo_surface_set_device_scale(image->cobj(), scale, scale);
  GtkStyleContext* mirror = mirrorOf(widget, key);
  {
    auto painter = Cairo::Context::create(image);
    gtk_render_background(mirror, painter->cobj(), room, room, key.width, key.height);
    gtk_render_frame(mirror, painter->cobj(), room, room, key.width, key.height);
  }
  g_object_unref(mirror);
  image->flush();
  return image;
}

// Renders the widget's box for `key` as GTK renders it (shadows, background,
// border) onto an image with room around, cut down to where anything was
// painted.
void render(GtkWidget* widget, Kept& kept, const Key& key) {
  kept.rendered = key;
  kept.image.clear();
  kept.extent = GdkRectangle{0, 0, 0, 0};
  kept.picture.drop();
  ++kept.renders;
  if (key.width <= 0 || key.height <= 0) return;
  const int scale = std::max(1, key.scale);
  for (int room = 32;; room *= 2) {
    const Cairo::RefPtr<Cairo::ImageSurface> image = rendered(widget, key, room);
    const int width = image->get_width(), height = image->get_height(), stride = image->get_stride();
    const unsigned char* data = image->get_data();
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = 0; x < width; ++x) {
        if ((row[x] >> 24) == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) break;  // nothing to paint in this state
    const bool reachesTheEdge = left == 0 || top == 0 || right == width - 1 || bottom == height - 1;
    if (reachesTheEdge && room < 512) continue;
    // In the widget's units, whole pixels around what was painted.
    const int x0 = left / scale, y0 = top / scale;
    const int x1 = (right + scale) / scale, y1 = (bottom + scale) / scale;
    auto cut = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, (x1 - x0) * scale, (y1 - y0) * scale);
    cairo_surface_set_device_scale(cut->cobj(), scale, scale);
    {
      auto painter = Cairo::Context::create(cut);
      painter->set_operator(Cairo::OPERATOR_SOURCE);
      painter->set_source(image, -x0, -y0);
      painter->paint();
    }
    kept.image = cut;
    kept.extent = GdkRectangle{key.x + x0 - room, key.y + y0 - room, x1 - x0, y1 - y0};
    break;
  }
}

Kept& current(GtkWidget* widget, Kept& kept) {
  const Key key = keyOf(widget, kept);
  if (!kept.rendered || !(*kept.rendered == key)) render(widget, kept, key);
  return kept;
}

void composite(Kept& kept, cairo_t* cr) {
  if (!kept.image || !kept.rendered) return;
  const Cairo::RefPtr<Cairo::ImageSurface>& image = kept.image;
  auto context = Cairo::RefPtr<Cairo::Context>(new Cairo::Context(cr, false));
  kept.picture.paint(context, *kept.rendered, kept.extent.width, kept.extent.height, kept.extent.x, kept.extent.y,
                     [&image](const Cairo::RefPtr<Cairo::Context>& painter) {
                       painter->set_operator(Cairo::OPERATOR_SOURCE);
                       painter->set_source(image, 0, 0);
                       painter->paint();
                     });
}

gboolean drawBox(GtkWidget* widget, cairo_t* cr, gpointer) {
  Kept* kept = keptOf(widget);
  if (!kept) return FALSE;
  current(widget, *kept);
  if (kept->image) {
    // A shadow grown past the clip (a state with a larger one) needs its parent
    // to know.
    GtkAllocation allocation, clip;
    gtk_widget_get_allocation(widget, &allocation);
    gtk_widget_get_clip(widget, &clip);
    GdkRectangle reach = kept->extent;
    reach.x += allocation.x;
    reach.y += allocation.y;
    GdkRectangle joined;
    gdk_rectangle_union(&clip, &reach, &joined);
    if (joined.x != clip.x || joined.y != clip.y || joined.width != clip.width || joined.height != clip.height)
      gtk_widget_queue_allocate(widget);
  }
  composite(*kept, cr);
  return FALSE;
}

void allocated(GtkWidget* widget, GdkRectangle* allocation, gpointer) {
  Kept* kept = keptOf(widget);
  if (!kept) return;
  current(widget, *kept);
  if (!kept->image) return;
  // The parent paints and invalidates a child within its clip: the outset
  // shadow lies outside the box, and without a CSS shadow GTK no longer counts
  // it.
  GdkRectangle clip, reach = kept->extent;
  gtk_widget_get_clip(widget, &clip);
  reach.x += allocation->x;
  reach.y += allocation->y;
  gdk_rectangle_union(&clip, &reach, &clip);
  gtk_widget_set_clip(widget, &clip);
}

void restyled(GtkWidget* widget, gpointer = nullptr) {
  Kept* kept = keptOf(widget);
  if (!kept) return;
  // Drawn again at its next paint; a look reaching farther has the clip follow
  // it then.
  ++kept->generation;
}

void unrealized(GtkWidget* widget, gpointer) {
  // The picture may live on the display server, beside a window going away.
  if (Kept* kept = keptOf(widget)) {
    kept->picture.drop();
    kept->rendered.reset();
    kept->image.clear();
  }
}

void attach(GtkWidget* widget) {
  if (keptOf(widget)) return;
  putRulesOnScreen();
  auto* kept = new Kept();
  kept->widget = widget;
  everyKept().insert(kept);
  g_object_set_data_full(G_OBJECT(widget), kKeptKey, kept, [](gpointer gone) {
    everyKept().erase(static_cast<Kept*>(gone));
    delete static_cast<Kept*>(gone);
  });
  g_signal_connect(widget, "draw", G_CALLBACK(drawBox), nullptr);
  g_signal_connect_after(widget, "size-allocate", G_CALLBACK(allocated), nullptr);
  g_signal_connect(widget, "style-updated", G_CALLBACK(restyled), nullptr);
  g_signal_connect(widget, "hierarchy-changed", G_CALLBACK(restyled), nullptr);
  g_signal_connect(widget, "unrealize", G_CALLBACK(unrealized), nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), kKeptClass);
  // Already laid out: its clip is widened at its next allocation.
  if (gtk_widget_get_realized(widget)) gtk_widget_queue_resize(widget);
}

bool shadowed(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  // A finished button paints its own finish and never GTK's background.
  if (gtk_style_context_has_class(style, "diro-finished")) return false;
  for (const char* name : kShadowedClasses)
    if (gtk_style_context_has_class(style, name)) return true;
  // A page's plain button has the GTK theme's raised look, shadow included; a
  // button of a class of its own may paint itself instead, and GTK's own
  // buttons inside its widgets are theirs.
  if (!GTK_IS_BUTTON(widget) || gtk_style_context_has_class(style, "flat")) return false;
  const Glib::ObjectBase* wrapper = Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget));
  return wrapper && (typeid(*wrapper) == typeid(Gtk::Button) || typeid(*wrapper) == typeid(Gtk::ToggleButton));
}

// Put in their care when it is placed in a parent (before its first
// allocation), else, for a class given later, when it is realized.
gboolean onPlacedOrRealized(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count == 0) return TRUE;
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (widget && !keptOf(widget) && shadowed(widget)) attach(widget);
  return TRUE;
}

}  // namespace

namespace detail {

void keptLooksChanged() {
  ++looksGeneration;
  // Once for many changes, before the next layout: each kept widget is
  // allocated again, its picture drawn for the new looks and its clip made to
  // fit it.
  static bool pending = false;
  if (pending || everyKept().empty()) return;
  pending = true;
  g_idle_add_full(
      GDK_PRIORITY_REDRAW - 20,
      +[](gpointer) -> gboolean {
        pending = false;
        for (Kept* kept : everyKept())
          if (gtk_widget_get_realized(kept->widget)) gtk_widget_queue_allocate(kept->widget);
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

void keptOwnLookChanged(GtkStyleContext* style) {
  for (Kept* kept : everyKept())
    if (gtk_widget_get_style_context(kept->widget) == style) {
      ++kept->generation;
      // A look reaching farther: its clip follows at its next allocation,
      // before it is drawn.
      if (gtk_widget_get_realized(kept->widget)) gtk_widget_queue_allocate(kept->widget);
    }
}

}  // namespace detail

void keepShadows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Another GTK theme: every kept box is drawn again.
  if (GtkSettings* settings = gtk_settings_get_default())
    g_signal_connect(settings, "notify::gtk-theme-name",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { detail::keptLooksChanged(); }), nullptr);
  for (const char* signal : {"parent-set", "realize"})
    g_signal_add_emission_hook(g_signal_lookup(signal, GTK_TYPE_WIDGET), 0, &onPlacedOrRealized, nullptr, nullptr);
}

void keepShadow(Gtk::Widget& widget) { attach(widget.gobj()); }

bool hasKeptShadow(const Gtk::Widget& widget) { return keptOf(const_cast<GtkWidget*>(widget.gobj())) != nullptr; }

int keptShadowRenders(const Gtk::Widget& widget) {
  const Kept* kept = keptOf(const_cast<GtkWidget*>(widget.gobj()));
  return kept ? kept->renders : 0;
}

}  // namespace diro::ui
