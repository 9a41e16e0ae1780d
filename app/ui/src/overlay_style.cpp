/*
 * Installs built-in style sheets on the default screen, remembering which ones are already there
 * so that repeated calls from new widgets add nothing.
 */
#include "overlay_style.h"

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <set>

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

void installDefaultStyle(const char* css) {
  // Compares addresses, not characters, so callers should pass a string that lives as long as the
  // program, as kOverlayCss does.
  static std::set<const char*> installed;
  if (installed.count(css)) return;
  auto screen = Gdk::Screen::get_default();
  // Nothing is recorded without a screen, so a later call tries again.
  if (!screen) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(css);
  Gtk::StyleContext::add_provider_for_screen(screen, provider, kOverlayStylePriority);
  installed.insert(css);
}

void installOverlayStyle() { installDefaultStyle(kOverlayCss); }

}  // namespace diro::ui
