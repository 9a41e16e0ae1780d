#include "kit_style.h"

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace diro::ui {
namespace {

constexpr const char* kKitCss = R"css(
.diro-field-label {
  font-size: 0.9em;
  color: alpha(@theme_fg_color, 0.75);
}
.diro-field-focused .diro-field-label {
  color: @theme_selected_bg_color;
}
.diro-field-invalid .diro-field-label,
.diro-field-error {
  color: @error_color;
}
.diro-field-error {
  font-size: 0.85em;
}
.diro-field-hint {
  color: alpha(@theme_fg_color, 0.5);
}
.diro-load-error-message {
  font-size: 1.05em;
}
)css";

constexpr guint kKitStylePriority = GTK_STYLE_PROVIDER_PRIORITY_THEME + 100;

}  // namespace

void installKitStyle() {
  static bool installed = false;
  if (installed) return;
  auto screen = Gdk::Screen::get_default();
  if (!screen) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kKitCss);
  Gtk::StyleContext::add_provider_for_screen(screen, provider, kKitStylePriority);
  installed = true;
}

}  // namespace diro::ui
