/*
 * Hands the built-in CSS for field and load-error parts to installDefaultStyle as one sheet.
 */
#include "kit_style.h"

#include "overlay_style.h"

namespace diro::ui {
namespace {

// Rule order matters: the focused and invalid label selectors are equally specific, so the later
// error colour wins on a field that is both.
constexpr const char* kKitCss = R"css(
.diro-field-label {
  font-size: 0.9em;
  color: alpha(@theme_fg_color, 0.75);
}
.diro-field-focused .diro-field-label {
  color: shade(@theme_selected_bg_color, 0.7);
}
.diro-field-invalid .diro-field-label,
.diro-field-error {
  color: @error_color;
}
.diro-field-error {
  font-size: 0.85em;
}
.diro-field-hint,
.diro-field-helper,
.diro-field-counter {
  color: alpha(@theme_fg_color, 0.7);
}
.diro-field-helper,
.diro-field-counter {
  font-size: 0.85em;
}
.diro-load-error-message {
  font-size: 1.05em;
}
)css";

}  // namespace

void installKitStyle() { installDefaultStyle(kKitCss); }

}  // namespace diro::ui
