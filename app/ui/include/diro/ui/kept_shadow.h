#pragma once

// Kept shadows: the box of a theme's button or card (its CSS shadows, background and
// border) drawn from a picture kept per widget instead of by GTK at each paint. GTK 3 blurs a
// blurred shadow again at every paint, and a still page under the ambient light repaints what lies
// below the glow a dozen times a second; the blurs of a few buttons' small shadows were a fifth of
// such a page's time.
//
// A widget in their care carries the style class `diro-kept-shadow`, whose rule (above every sheet
// and own look) leaves its box empty: no shadow, a transparent background and border (its border's
// width, and so its size, stay). Its box as its style gives it (the theme's sheet, a subtree's
// sheet, the GTK theme, its own look) is rendered by GTK into a picture, from a style context of no
// widget's with the widget's path, state and own look, and composited where GTK would have painted
// it, below the widget's content. The whole box is kept, not the shadow alone, so that shadows,
// background and border lie over each other in GTK's order. The picture is drawn again when the
// widget's size, state, scale or style changes, and when the kit's sheets, subtree themes or own
// looks change (the rule hides those from the widget's own style); one per widget. Its clip is
// widened to the picture's reach, so that its parent paints and invalidates the shadow as GTK did
// for a CSS shadow.
//
//   ui::keepShadows();          // once; the theme host does it with its sheet
//   ui::keepShadow(widget);     // one widget directly
//
// What differs from GTK's own drawing: the box is composited once where GTK's layers rounded each
// (a few levels on its anti-aliased edge); a box between two states is shown in its new state at
// once instead of in the GTK theme's transition; a style class given by hand to an ancestor that
// changes the box only through a descendant selector (outside the kit's sheets and looks) is seen
// at the widget's next restyling. Main thread only.

#include <gtkmm/widget.h>

namespace diro::ui {

// From now on every widget carrying one of the theme's shadowed classes (the theme's buttons,
// `diro-card`) when it is placed or realized is put in the care of the kept
// shadows, and so is a page's plain `Gtk::Button` or `Gtk::ToggleButton` (the GTK theme gives it a
// raised look, shadow included) unless flat; a FinishedButton (which paints its own finish) and a
// button of a class of its own (which may paint itself) are not. Calling it again does nothing.
void keepShadows();

// Puts `widget` in the care of the kept shadows (again: nothing).
void keepShadow(Gtk::Widget& widget);

// Whether `widget` is in their care, and how often its box's picture was drawn.
bool hasKeptShadow(const Gtk::Widget& widget);
int keptShadowRenders(const Gtk::Widget& widget);

}  // namespace diro::ui
