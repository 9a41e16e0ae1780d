#pragma once

// A started Gtk::Spinner turns through a style animation, and GTK keeps the whole window
// painting frames (60 a second) for it as long as the spinner is a visible widget, also where
// nobody can see it: a loading state left in a stack under the data it loaded, a page kept
// under another route, a tab that is not shown. After `holdSpinnersWhileUnseen()`, a started
// spinner that is not mapped stands still (its animation's state is taken off) and turns again
// when it is mapped; its `active` stays what the page set, so pages start and stop spinners as
// before. The program, the screen tests and the walk benchmarks call it once, after GTK starts.

namespace diro::ui {

void holdSpinnersWhileUnseen();

}  // namespace diro::ui
