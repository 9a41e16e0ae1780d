#include <diro/testing/readable_text.h>

#include "drawn_window.h"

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
#include <memory>
#include <optional>

namespace diro::testing {
namespace {

constexpr double kNormalContrast = 4.5;
constexpr double kLargeContrast = 3.0;
constexpr double kLargeSize = 24;
constexpr double kLargeBoldSize = 18.66;
// Of a text cut by the edge of a scrolled area, less than this much in view (and less than half
// of it) is not judged.
constexpr int kLeastReadHeight = 12;
// A label whose ink changes the screen less than a tenth of what it draws on its own lies under
// a layer that all but hides it.
constexpr int kCoveredFactor = 10;

using drawn::Rectangle;
using drawn::intersect;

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

void collect(GtkWidget* widget, std::vector<ShownText>& found) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return;
  if (std::optional<ShownText> text = shownText(widget)) {
    if (gtk_widget_is_drawable(widget) && gtk_widget_is_sensitive(widget) && !drawn::coveredByBarrier(widget)) {
      found.push_back(*text);
    }
    return;
  }
  // forall: a button's label and other internal children count.
  for (GtkWidget* child : drawn::allChildren(widget)) collect(child, found);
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

// A label drawn in its own layer: its nearest ancestor that paints a ground of its own, or what
// holds the panned canvas it lies on (else its parent), drawn alone, with the label and without it, over the label's place. What an ancestor
// further up lays over it is not in these drawings.
struct LayerDrawing {
  Cairo::RefPtr<Cairo::ImageSurface> with, without;
  drawn::Rectangle area;  // the label's place in the drawings (all of them)
};

// `from` or the nearest of its ancestors that draws a ground, opaque all over, under `label`'s
// place; the toplevel when none does.
GtkWidget* groundUnder(GtkWidget* label, GtkWidget* from) {
  GtkWidget* at = from;
  for (; gtk_widget_get_parent(at); at = gtk_widget_get_parent(at)) {
    const drawn::Rectangle place = drawn::areaIn(label, at);
    if (place.empty()) continue;
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, place.width, place.height);
    {
      const drawn::Unseen unseen(label);
      auto context = Cairo::Context::create(surface);
      context->translate(-place.x, -place.y);
      gtk_widget_draw(at, context->cobj());
    }
    surface->flush();
    bool opaque = true;
    for (int y = 0; y < place.height && opaque; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride());
      for (int x = 0; x < place.width && opaque; ++x) opaque = ui::alphaOf(row[x]) == 255;
    }
    if (opaque) return at;
  }
  return at;
}

std::optional<LayerDrawing> drawInLayer(GtkWidget* label, bool whole) {
  GtkWidget* ground = gtk_widget_get_parent(label);
  for (GtkWidget* at = ground; at; at = gtk_widget_get_parent(at)) {
    // A panned canvas is drawn with the nearest of what holds it that draws a ground under the
    // label (a map under its tiles).
    if (GTK_IS_LAYOUT(at)) {
      ground = groundUnder(label, at);
      break;
    }
    if (drawn::paintsOwnBackground(at)) {
      ground = at;
      break;
    }
  }
  if (!ground) return std::nullopt;
  const drawn::Rectangle place = drawn::areaIn(label, ground);
  const drawn::Rectangle area = drawn::intersect(
      place, {0, 0, gtk_widget_get_allocated_width(ground), gtk_widget_get_allocated_height(ground)});
  if (area.empty()) return std::nullopt;
  // What an overlay on the way lays over the label's branch (a map's own buttons and credits
  // over its canvas) is not part of the label's layer.
  std::vector<std::unique_ptr<drawn::Unseen>> floating;
  for (GtkWidget* at = gtk_widget_get_parent(label); at && at != gtk_widget_get_parent(ground);
       at = gtk_widget_get_parent(at)) {
    if (!GTK_IS_OVERLAY(at)) continue;
    for (GtkWidget* child : drawn::allChildren(at)) {
      if (child == gtk_bin_get_child(GTK_BIN(at)) || gtk_widget_is_ancestor(label, child)) continue;
      floating.push_back(std::make_unique<drawn::Unseen>(child));
    }
  }
  auto draw = [&] {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, area.width, area.height);
    auto context = Cairo::Context::create(surface);
    context->translate(-area.x, -area.y);
    gtk_widget_draw(ground, context->cobj());
    surface->flush();
    return surface;
  };
  LayerDrawing drawing{draw(), {}, {0, 0, area.width, area.height}};
  {
    drawn::HiddenText hidden(label, whole);
    drawing.without = draw();
  }
  return drawing;
}

// How much a label changes what it lies on in its own layer: the largest change of a pixel.
int ownChange(GtkWidget* label, bool whole) {
  const std::optional<LayerDrawing> drawing = drawInLayer(label, whole);
  if (!drawing) return 0;
  int most = 0;
  for (int y = 0; y < drawing->area.height; ++y) {
    for (int x = 0; x < drawing->area.width; ++x) {
      most = std::max(most, drawn::channelDistance(drawn::opaquePixel(drawing->with, x, y),
                                                   drawn::opaquePixel(drawing->without, x, y)));
    }
  }
  return most;
}

// Whether the label lies on a canvas the user pans (a map's tiles): the page's floating controls
// stand over such a canvas by design, as over a scrolled list.
bool onPannedCanvas(GtkWidget* label) {
  for (GtkWidget* at = gtk_widget_get_parent(label); at; at = gtk_widget_get_parent(at)) {
    if (GTK_IS_LAYOUT(at)) return true;
  }
  return false;
}

// The ink and background of one shown text, from `shown` (the whole window drawn as it is).
std::optional<drawn::Measured> measureText(const ShownText& text, const drawn::Judged& judged,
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
  const Rectangle area = intersect({x, y, own.width, own.height}, drawn::reachable(text.widget, judged.top->gobj(), judged.area));
  if (area.empty()) return std::nullopt;
  // A sliver of a text at the edge of a scrolled area (the tops of its letters) is not read
  // there: the user scrolls it into view. Judged by the faint edges that show, it would fail.
  if (area.height < kLeastReadHeight && area.height * 2 < own.height) return std::nullopt;
  const bool whole = text.kind == TextKind::label && !drawn::paintsOwnBackground(text.widget);
  // On a panned canvas a text is judged as drawn on the canvas, not under the controls over it.
  if (text.kind == TextKind::label && onPannedCanvas(text.widget)) {
    const std::optional<LayerDrawing> drawing = drawInLayer(text.widget, whole);
    if (!drawing) return std::nullopt;
    return drawn::measure(drawing->with, drawing->area, drawing->without);
  }
  std::optional<drawn::Measured> measured;
  {
    drawn::HiddenText hidden(text.widget, whole);
    // Nothing of it reaching the screen (scrolled away, covered, clipped) changes nothing.
    measured = drawn::measure(shown, area, drawn::render(*judged.top, area));
  }
  if (!measured || text.kind != TextKind::label) return measured;
  // A label under a layer all but opaque (a panel over a map) shows as a trace of itself: it is
  // covered, not drawn faint, and nobody reads it there.
  if (drawn::channelDistance(measured->ink, measured->background) * kCoveredFactor < ownChange(text.widget, whole)) {
    return std::nullopt;
  }
  return measured;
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
  const drawn::Judged judged = drawn::judgedArea(root, "its text cannot be read");
  std::vector<ShownText> texts;
  collect(root.gobj(), texts);
  std::vector<TextContrastFault> faults;
  if (texts.empty() || judged.area.empty()) return faults;
  const drawn::CaretsHidden carets;
  const Cairo::RefPtr<Cairo::ImageSurface> shown = drawn::renderWhole(*judged.top);
  for (const ShownText& text : texts) {
    const std::optional<drawn::Measured> measured = measureText(text, judged, shown);
    if (!measured) continue;
    const FontSize font = fontOf(text);
    const bool large = font.pixels >= kLargeSize || (font.bold && font.pixels >= kLargeBoldSize);
    const double required = large ? kLargeContrast : kNormalContrast;
    const double ratio = ui::contrastRatio(measured->ink, measured->background);
    if (ratio >= required) continue;
    faults.push_back({text.text, drawn::whereOf(text.widget), measured->ink, measured->background, ratio, required});
  }
  return faults;
}

std::optional<DrawnTextColours> drawnTextColours(Gtk::Widget& widget) {
  pumpFrame(widget);
  const drawn::Judged judged = drawn::judgedArea(widget, "its text cannot be read");
  std::optional<ShownText> text = shownText(widget.gobj());
  if (!text || judged.area.empty()) return std::nullopt;
  const drawn::CaretsHidden carets;
  const std::optional<drawn::Measured> measured = measureText(*text, judged, drawn::renderWhole(*judged.top));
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
