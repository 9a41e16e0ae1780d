#include "overlay_style.h"

#include "kit_style.h"

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <string>

namespace diro::ui {
namespace {

constexpr const char* kOverlayCss = R"css(
.diro-bottom-sheet {
  background-color: @theme_base_color;
  border-radius: 28px 28px 0 0;
}
.diro-drag-handle {
  background-color: alpha(@theme_fg_color, 0.4);
  border-radius: 2px;
}
.diro-dialog {
  background-color: @theme_base_color;
  border-radius: 28px;
}
.diro-dialog-title {
  font-size: 1.5em;
}
.diro-snack-bar {
  background-color: #303030;
  color: #f2f2f2;
  border-radius: 4px;
}
)css";

// Above the GTK theme, below what the application installs.
constexpr guint kOverlayStylePriority = GTK_STYLE_PROVIDER_PRIORITY_THEME + 100;

}  // namespace

// One sheet for both: each sheet added to the screen has everything on it restyled, whenever it
// comes, and the first field or loading view of a page came after its screen was built.
void installDefaultStyles() {
  static bool installed = false;
  if (installed) return;
  auto screen = Gdk::Screen::get_default();
  if (!screen) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(std::string(kOverlayCss) + kitCss());
  Gtk::StyleContext::add_provider_for_screen(screen, provider, kOverlayStylePriority);
  installed = true;
}

void installOverlayStyle() { installDefaultStyles(); }

}  // namespace diro::ui
