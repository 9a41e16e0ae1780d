#pragma once

// What the kit's own pieces read of a widget's own look.

#include <gtk/gtk.h>

namespace diro::ui::detail {

// The provider of the own look `style` shows (ui::setOwnLook), else null; owned
// by the context.
GtkCssProvider* ownLookOf(GtkStyleContext* style);
// The priority the own looks are added at.
guint ownLookPriority();

}  // namespace diro::ui::detail
