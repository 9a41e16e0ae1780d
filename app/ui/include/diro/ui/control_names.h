#pragma once

// What a screen reader calls a control that shows no words of its own. An icon button, a
// switch or a slider is told apart by its tooltip ("Back", "Previous category"): after
// `nameControlsByTheirTooltips()`, every control that assistive technology can act on (its
// accessible offers actions or a value) and that has no name of its own, or only its icon's, is
// named by its tooltip when it is shown, and the name follows the tooltip when it changes. A
// name given by the page itself, or a label the control shows, stays. The program and the
// screen tests call it once, after GTK starts.

namespace diro::ui {

void nameControlsByTheirTooltips();

}  // namespace diro::ui
