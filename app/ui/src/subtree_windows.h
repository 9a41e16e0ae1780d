#pragma once

#include <gtk/gtk.h>

namespace diro::ui::detail {

// A change applied to every GDK window of a widget subtree: the windows there now, and those
// made later (a child packed in, the subtree realised again), since each widget is mapped once
// it is realised, whatever way it came into the tree.
using WindowChange = void (*)(GdkWindow*);

// Applies `change` to every window of `root`'s subtree from now on; `mark` names the change
// (one per kind of change).
void applyToSubtreeWindows(GtkWidget* root, GQuark mark, WindowChange change);

}  // namespace diro::ui::detail
