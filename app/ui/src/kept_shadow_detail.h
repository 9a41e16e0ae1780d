#pragma once

// The kit's pieces that change looks tell the kept shadows: a kept widget's box
// is hidden from its own style (so that GTK does not paint it), so a change of
// the rules or looks it is drawn from does not restyle the widget, and its
// picture must be drawn again all the same.

#include <gtk/gtk.h>

namespace diro::ui::detail {

// A sheet came, went or changed, or a subtree's sheet changed: every kept box
// is drawn again.
void keptLooksChanged();
// The own look of the widget whose style context `style` is changed: its box
// (if kept) is drawn again. The boxes below it need not be: what they inherit
// from it is not hidden from them.
void keptOwnLookChanged(GtkStyleContext* style);

}  // namespace diro::ui::detail
