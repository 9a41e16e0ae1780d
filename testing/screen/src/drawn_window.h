#pragma once

// What the checks of a screen's look share (readable_text.cpp, look_faults.cpp): the window
// drawn as GTK draws it on screen, one widget's part of it, and what a user cannot reach.

#include <gtk/gtk.h>
#include <cairomm/surface.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

#include <diro/ui/color.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::testing::drawn {

struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

Rectangle intersect(Rectangle a, Rectangle b);
Rectangle unite(Rectangle a, Rectangle b);

// An opaque colour from a premultiplied ARGB32 pixel, put over white where it is not opaque
// (a screenshot of a widget without a window behind it).
ui::Argb opaquePixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y);
int channelDistance(ui::Argb a, ui::Argb b);

// Draws `top` into a surface that covers `area` of it (in `top`'s coordinates).
Cairo::RefPtr<Cairo::ImageSurface> render(Gtk::Widget& top, Rectangle area);
Cairo::RefPtr<Cairo::ImageSurface> renderWhole(Gtk::Widget& top);

// The shown children of a container, its internal ones (a button's label) included.
std::vector<GtkWidget*> allChildren(GtkWidget* widget);

// Whether a user sees `widget` at all: shown, mapped, and not under a modal barrier (a modal
// entry is up and `widget` is not inside it).
bool coveredByBarrier(GtkWidget* widget);

// The widget's key, else the path from its nearest keyed ancestor ("news-list/Box/Label").
std::string whereOf(GtkWidget* widget);

// The widget's allocation in `top`'s coordinates; empty when it has none there.
Rectangle areaIn(GtkWidget* widget, GtkWidget* top);

// Where the screen could show `widget`: `visible` narrowed, along each direction an ancestor
// scrolls (or pages) in, to that ancestor's place. What lies beyond is scrolled out of view.
Rectangle reachable(GtkWidget* widget, GtkWidget* top, Rectangle visible);

// Which pixels of a widget the user could bring into view by scrolling: its scrolled (or paged)
// ancestors between it and `top`, innermost first, each with its place and, along each
// direction the user can move it in, the span of `top` that moving it can show there. A
// scrolled window's direction whose policy is NEVER does not move; EXTERNAL does (a wheel or a
// finger moves it without a bar). What lies beyond the content's bounds no scroll shows.
class ScrollReach {
 public:
  ScrollReach(GtkWidget* widget, GtkWidget* top);
  // Whether (x, y) of `top` is out of a scrolled ancestor's view now and the user can scroll it
  // into view: false for what shows without scrolling, and for what no scrolling shows.
  bool scrolledAway(int x, int y) const;

 private:
  struct Span {
    double from, to;
  };
  struct Scroller {
    Rectangle place;
    std::optional<Span> across, along;
  };
  std::vector<Scroller> scrollers_;
};

// The window a widget is judged in (or the widget itself outside one), and the part of it that
// the root covers there. Throws ScreenTestFailure when the root is not on screen.
struct Judged {
  Gtk::Widget* top;
  Rectangle area;
};
Judged judgedArea(Gtk::Widget& root, const std::string& what);

// While it lives, no field draws its caret and no style change is animated. A caret is not
// text, and one that shows in one drawing and not the other (a focused field, a blink) would be
// taken for the text's ink; with animations on, the theme's transitions would let a hidden
// widget fade out over the next frames instead of going at once, so the drawing without it
// would still show some of it.
class CaretsHidden {
 public:
  CaretsHidden();
  ~CaretsHidden();
  CaretsHidden(const CaretsHidden&) = delete;
  CaretsHidden& operator=(const CaretsHidden&) = delete;

 private:
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

// Makes a widget wholly transparent while it lives.
class Unseen {
 public:
  explicit Unseen(GtkWidget* widget) : widget_(widget), opacity_(gtk_widget_get_opacity(widget)) {
    gtk_widget_set_opacity(widget_, 0);
  }
  ~Unseen() { gtk_widget_set_opacity(widget_, opacity_); }
  Unseen(const Unseen&) = delete;
  Unseen& operator=(const Unseen&) = delete;

 private:
  GtkWidget* widget_;
  double opacity_;
};

// Whether the style gives `widget` a background colour of its own (which hiding the whole
// widget would take away with its text).
bool paintsOwnBackground(GtkWidget* widget);

// Hides the text of one widget while it lives: a label as a whole (its markup may set colours
// a style sheet cannot take away), else its colour (and caret and shadows) made transparent by
// a style sheet of its own.
class HiddenText {
 public:
  HiddenText(GtkWidget* widget, bool whole);
  ~HiddenText();
  HiddenText(const HiddenText&) = delete;
  HiddenText& operator=(const HiddenText&) = delete;

 private:
  GtkWidget* widget_;
  bool whole_;
  double opacity_ = 1;
  std::optional<std::string> placeholder_;
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

// The colour of what changes in `area` of `shown` when the drawing is `hidden` instead (drawn
// over `area` alone): the pixel that changes most is the ink at full cover, and the average of
// what shows at the changed pixels without it is what lies behind it. Nothing when no pixel
// changes (the thing was scrolled away, covered or clipped).
struct Measured {
  ui::Argb ink = 0;
  ui::Argb background = 0;
};
std::optional<Measured> measure(const Cairo::RefPtr<Cairo::ImageSurface>& shown, Rectangle area,
                                const Cairo::RefPtr<Cairo::ImageSurface>& hidden);

}  // namespace diro::testing::drawn
