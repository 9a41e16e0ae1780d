#include <diro/testing/readable_text.h>

#include <diro/testing/screen.h>
#include <diro/ui/overlay_host.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace diro::testing {
namespace {

constexpr double kNormalContrast = 4.5;
constexpr double kLargeContrast = 3.0;
constexpr double kLargeSize = 24;
constexpr double kLargeBoldSize = 18.66;

struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

Rectangle intersect(Rectangle a, Rectangle b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

// An opaque colour from a premultiplied ARGB32 pixel, put over white where it is not opaque
// (a screenshot of a widget without a window behind it).
ui::Argb opaquePixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, surface->get_data() + y * surface->get_stride() + x * 4, sizeof pixel);
  const int alpha = ui::alphaOf(pixel);
  auto over = [alpha](int premultiplied) { return std::min(255, premultiplied + (255 - alpha)); };
  return 0xFF000000u | static_cast<ui::Argb>(over(ui::redOf(pixel))) << 16 |
         static_cast<ui::Argb>(over(ui::greenOf(pixel))) << 8 | static_cast<ui::Argb>(over(ui::blueOf(pixel)));
}

int channelDistance(ui::Argb a, ui::Argb b) {
  return std::max({std::abs(ui::redOf(a) - ui::redOf(b)), std::abs(ui::greenOf(a) - ui::greenOf(b)),
                   std::abs(ui::blueOf(a) - ui::blueOf(b))});
}

// Draws `top` into a surface that covers `area` of it (in `top`'s coordinates).
Cairo::RefPtr<Cairo::ImageSurface> render(Gtk::Widget& top, Rectangle area) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, area.width, area.height);
  auto context = Cairo::Context::create(surface);
  context->rectangle(0, 0, area.width, area.height);
  context->clip();
  context->translate(-area.x, -area.y);
  gtk_widget_draw(top.gobj(), context->cobj());
  surface->flush();
  return surface;
}

enum class TextKind { label, entry, textView };

struct ShownText {
  GtkWidget* widget;
  TextKind kind;
  std::string text;
};

std::string firstLine(std::string text) {
  text = text.substr(0, text.find('\n'));
  if (g_utf8_strlen(text.c_str(), -1) > 60) {
    text = std::string(text.c_str(), g_utf8_offset_to_pointer(text.c_str(), 57) - text.c_str()) + "...";
  }
  return text;
}

bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

std::optional<ShownText> shownText(GtkWidget* widget) {
  std::string text;
  TextKind kind;
  if (GTK_IS_LABEL(widget)) {
    kind = TextKind::label;
    text = gtk_label_get_text(GTK_LABEL(widget));
  } else if (GTK_IS_ENTRY(widget)) {
    kind = TextKind::entry;
    text = gtk_entry_get_text(GTK_ENTRY(widget));
    if (text.empty()) {
      const char* placeholder = gtk_entry_get_placeholder_text(GTK_ENTRY(widget));
      text = placeholder ? placeholder : "";
    }
  } else if (GTK_IS_TEXT_VIEW(widget)) {
    kind = TextKind::textView;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    char* all = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    text = all;
    g_free(all);
  } else {
    return std::nullopt;
  }
  if (blank(text)) return std::nullopt;
  return ShownText{widget, kind, firstLine(text)};
}

// Under a modal barrier: a modal entry is up and `widget` is not inside it.
bool coveredByBarrier(GtkWidget* widget) {
  Gtk::Widget& wrapped = *Glib::wrap(widget);
  ui::OverlayHost* host = ui::OverlayHost::maybeOf(wrapped);
  Gtk::Widget* modal = host ? host->topModal() : nullptr;
  return modal && &wrapped != modal && !wrapped.is_ancestor(*modal);
}

void collect(GtkWidget* widget, std::vector<ShownText>& found) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return;
  if (std::optional<ShownText> text = shownText(widget)) {
    if (gtk_widget_is_drawable(widget) && gtk_widget_is_sensitive(widget) && !coveredByBarrier(widget)) {
      found.push_back(*text);
    }
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  // forall: a button's label and other internal children count.
  std::vector<GtkWidget*> children;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) { static_cast<std::vector<GtkWidget*>*>(data)->push_back(child); },
      &children);
  for (GtkWidget* child : children) collect(child, found);
}

// The widget's key when it has one (a name other than its type's), else null.
const char* keyOf(GtkWidget* widget) {
  const char* name = gtk_widget_get_name(widget);
  return name && std::strcmp(name, G_OBJECT_TYPE_NAME(widget)) != 0 ? name : nullptr;
}

std::string typeName(GtkWidget* widget) {
  std::string name = G_OBJECT_TYPE_NAME(widget);
  if (name.rfind("gtkmm__", 0) == 0) name = name.substr(7);
  return name;
}

std::string whereOf(GtkWidget* widget) {
  std::vector<std::string> parts;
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

// The smallest font the text is drawn in, and whether all of its runs at that size are bold.
struct FontSize {
  double pixels = 0;
  bool bold = false;
};

FontSize fontOfLayout(PangoLayout* layout) {
  FontSize smallest{1e9, true};
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (!run || !run->item->analysis.font) continue;
    PangoFontDescription* description = pango_font_describe_with_absolute_size(run->item->analysis.font);
    const double pixels = pango_font_description_get_size(description) / double(PANGO_SCALE);
    const bool bold = pango_font_description_get_weight(description) >= PANGO_WEIGHT_BOLD;
    pango_font_description_free(description);
    if (pixels < smallest.pixels - 0.01) {
      smallest = {pixels, bold};
    } else if (std::abs(pixels - smallest.pixels) <= 0.01) {
      smallest.bold = smallest.bold && bold;
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  if (smallest.pixels > 1e8) return {};
  return smallest;
}

FontSize fontOf(const ShownText& text) {
  switch (text.kind) {
    case TextKind::label:
      return fontOfLayout(gtk_label_get_layout(GTK_LABEL(text.widget)));
    case TextKind::entry:
      return fontOfLayout(gtk_entry_get_layout(GTK_ENTRY(text.widget)));
    case TextKind::textView: {
      PangoLayout* layout = gtk_widget_create_pango_layout(text.widget, text.text.c_str());
      FontSize size = fontOfLayout(layout);
      g_object_unref(layout);
      return size;
    }
  }
  return {};
}

// Whether the style gives `widget` a background colour of its own (which hiding the whole
// widget would take away with its text).
bool paintsOwnBackground(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA* colour = nullptr;
  gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &colour, nullptr);
  const bool painted = colour && colour->alpha > 0;
  if (colour) gdk_rgba_free(colour);
  return painted;
}

// Hides the text of one widget while it lives: a label as a whole (its markup may set colours
// a style sheet cannot take away), else its colour (and caret and shadows) made transparent by
// a style sheet of its own.
class HiddenText {
 public:
  HiddenText(GtkWidget* widget, bool whole) : widget_(widget), whole_(whole) {
    // An entry's placeholder keeps the colour it was laid out with: it goes for the while.
    if (GTK_IS_ENTRY(widget_) && !*gtk_entry_get_text(GTK_ENTRY(widget_))) {
      if (const char* placeholder = gtk_entry_get_placeholder_text(GTK_ENTRY(widget_))) {
        placeholder_ = placeholder;
        gtk_entry_set_placeholder_text(GTK_ENTRY(widget_), "");
      }
    }
    if (whole_) {
      opacity_ = gtk_widget_get_opacity(widget_);
      gtk_widget_set_opacity(widget_, 0);
      return;
    }
    static Glib::RefPtr<Gtk::CssProvider> provider = [] {
      auto made = Gtk::CssProvider::create();
      made->load_from_data(
          "* { color: transparent; caret-color: transparent; text-shadow: none; -gtk-icon-shadow: none; }");
      return made;
    }();
    provider_ = provider;
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget_), GTK_STYLE_PROVIDER(provider_->gobj()),
                                   GTK_STYLE_PROVIDER_PRIORITY_USER + 100);
  }
  ~HiddenText() {
    if (placeholder_) gtk_entry_set_placeholder_text(GTK_ENTRY(widget_), placeholder_->c_str());
    if (whole_) {
      gtk_widget_set_opacity(widget_, opacity_);
    } else {
      gtk_style_context_remove_provider(gtk_widget_get_style_context(widget_),
                                        GTK_STYLE_PROVIDER(provider_->gobj()));
    }
  }
  HiddenText(const HiddenText&) = delete;
  HiddenText& operator=(const HiddenText&) = delete;

 private:
  GtkWidget* widget_;
  bool whole_;
  double opacity_ = 1;
  std::optional<std::string> placeholder_;
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

struct Measured {
  ui::Argb ink = 0;
  ui::Argb background = 0;
};

// The ink and the background of the text in `area`: the pixels that change when the text is
// hidden are its glyphs; the one that changes most is the ink at full cover, and the average of
// what shows there without the text is its background.
std::optional<Measured> measure(const Cairo::RefPtr<Cairo::ImageSurface>& shown, Rectangle area,
                                const Cairo::RefPtr<Cairo::ImageSurface>& hidden) {
  int most = -1;
  Measured measured;
  double red = 0, green = 0, blue = 0;
  int count = 0;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const ui::Argb with = opaquePixel(shown, area.x + x, area.y + y);
      const ui::Argb without = opaquePixel(hidden, x, y);
      const int distance = channelDistance(with, without);
      // Drawing is exact: any change is the text's (its edges included).
      if (distance == 0) continue;
      ++count;
      red += ui::redOf(without);
      green += ui::greenOf(without);
      blue += ui::blueOf(without);
      if (distance > most) {
        most = distance;
        measured.ink = with;
      }
    }
  }
  if (count == 0) return std::nullopt;
  auto average = [count](double sum) { return static_cast<ui::Argb>(std::lround(sum / count)); };
  measured.background = 0xFF000000u | average(red) << 16 | average(green) << 8 | average(blue);
  return measured;
}

// The window a text is judged in (or the widget itself outside one), and the part of it that
// `root` covers there.
struct Judged {
  Gtk::Widget* top;
  Rectangle area;
};

Judged judgedArea(Gtk::Widget& root) {
  if (!root.get_realized() || root.get_allocated_width() <= 1 || root.get_allocated_height() <= 1) {
    throw ScreenTestFailure("The widget \"" + std::string(root.get_name()) +
                            "\" is not on screen, so its text cannot be read.");
  }
  // The text is judged as the window shows it: over whatever lies behind the root.
  Gtk::Widget* top = root.get_toplevel();
  if (!top || !top->get_is_toplevel()) top = &root;
  int rootX = 0, rootY = 0;
  root.translate_coordinates(*top, 0, 0, rootX, rootY);
  return {top, intersect({rootX, rootY, root.get_allocated_width(), root.get_allocated_height()},
                         {0, 0, top->get_allocated_width(), top->get_allocated_height()})};
}

// While it lives, no field draws its caret and no style change is animated. A caret is not
// text, and one that shows in one drawing and not the other (a focused field, a blink) would be
// taken for the text's ink; with animations on, the theme's transitions would let the hidden
// text fade out over the next frames instead of going at once, so the drawing without it would
// still show some of it.
class CaretsHidden {
 public:
  CaretsHidden() {
    static Glib::RefPtr<Gtk::CssProvider> provider = [] {
      auto made = Gtk::CssProvider::create();
      made->load_from_data(
          "* { caret-color: transparent; -gtk-secondary-caret-color: transparent; transition: none; }");
      return made;
    }();
    provider_ = provider;
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider_,
                                               GTK_STYLE_PROVIDER_PRIORITY_USER + 100);
  }
  ~CaretsHidden() { Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), provider_); }
  CaretsHidden(const CaretsHidden&) = delete;
  CaretsHidden& operator=(const CaretsHidden&) = delete;

 private:
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

Cairo::RefPtr<Cairo::ImageSurface> renderWhole(Gtk::Widget& top) {
  return render(top, {0, 0, top.get_allocated_width(), top.get_allocated_height()});
}

// The ink and background of one shown text, from `shown` (the whole window drawn as it is).
std::optional<Measured> measureText(const ShownText& text, const Judged& judged,
                                    const Cairo::RefPtr<Cairo::ImageSurface>& shown) {
  Rectangle own{0, 0, gtk_widget_get_allocated_width(text.widget), gtk_widget_get_allocated_height(text.widget)};
  if (text.kind == TextKind::entry) {
    // Only where the text goes: not the frame or the icons.
    GdkRectangle textArea{};
    gtk_entry_get_text_area(GTK_ENTRY(text.widget), &textArea);
    own = intersect(own, {textArea.x, textArea.y, textArea.width, textArea.height});
  }
  int x = 0, y = 0;
  if (own.empty() || !gtk_widget_translate_coordinates(text.widget, judged.top->gobj(), own.x, own.y, &x, &y)) {
    return std::nullopt;
  }
  const Rectangle area = intersect({x, y, own.width, own.height}, judged.area);
  if (area.empty()) return std::nullopt;
  HiddenText hidden(text.widget, text.kind == TextKind::label && !paintsOwnBackground(text.widget));
  // Nothing of it reaching the screen (scrolled away, covered, clipped) changes nothing.
  return measure(shown, area, render(*judged.top, area));
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const TextContrastFault& fault) {
  char colours[96];
  std::snprintf(colours, sizeof colours, "#%06X on #%06X: %.2f:1, needs %.1f:1", fault.ink & 0xFFFFFFu,
                fault.background & 0xFFFFFFu, fault.ratio, fault.required);
  return out << "\"" << fault.text << "\" (" << fault.where << ") is drawn " << colours;
}

std::vector<TextContrastFault> findUnreadableText(Gtk::Widget& root) {
  pumpFrame(root);  // a size change waiting for its layout first: it cannot be drawn before
  const Judged judged = judgedArea(root);
  std::vector<ShownText> texts;
  collect(root.gobj(), texts);
  std::vector<TextContrastFault> faults;
  if (texts.empty() || judged.area.empty()) return faults;
  const CaretsHidden carets;
  const Cairo::RefPtr<Cairo::ImageSurface> shown = renderWhole(*judged.top);
  for (const ShownText& text : texts) {
    const std::optional<Measured> measured = measureText(text, judged, shown);
    if (!measured) continue;
    const FontSize font = fontOf(text);
    const bool large = font.pixels >= kLargeSize || (font.bold && font.pixels >= kLargeBoldSize);
    const double required = large ? kLargeContrast : kNormalContrast;
    const double ratio = ui::contrastRatio(measured->ink, measured->background);
    if (ratio >= required) continue;
    faults.push_back({text.text, whereOf(text.widget), measured->ink, measured->background, ratio, required});
  }
  return faults;
}

std::optional<DrawnTextColours> drawnTextColours(Gtk::Widget& widget) {
  pumpFrame(widget);
  const Judged judged = judgedArea(widget);
  std::optional<ShownText> text = shownText(widget.gobj());
  if (!text || judged.area.empty()) return std::nullopt;
  const CaretsHidden carets;
  const std::optional<Measured> measured = measureText(*text, judged, renderWhole(*judged.top));
  if (!measured) return std::nullopt;
  return DrawnTextColours{measured->ink, measured->background};
}

bool expectReadableText(Gtk::Widget& root, const std::string& what) {
  const std::vector<TextContrastFault> faults = findUnreadableText(root);
  for (const TextContrastFault& fault : faults) {
    ADD_FAILURE() << (what.empty() ? "" : what + ": ") << fault;
  }
  return faults.empty();
}

}  // namespace diro::testing
