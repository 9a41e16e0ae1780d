#include "screen_sheet.h"

#include "kept_shadow_detail.h"

#include <gdkmm/screen.h>
#include <gtkmm/stylecontext.h>

namespace diro::ui::detail {
namespace {

std::uint64_t nextSheetOrder() {
  static std::uint64_t order = 0;
  return ++order;
}

}  // namespace

// The kit's one place where a style sheet becomes a provider on the screen, and so the one
// provider made here: the application theme's (ThemeHost), the subtree themes' (SubtreeSheets)
// and the kept boxes' rule stand on it, as a widget's own look stands on ui::setOwnLook.
ScreenSheet::ScreenSheet(const std::string& css, unsigned priority)
    : provider_(Gtk::CssProvider::create()), order_(nextSheetOrder()), priority_(priority) {
  provider_->load_from_data(css);
  if (auto screen = Gdk::Screen::get_default()) {
    Gtk::StyleContext::add_provider_for_screen(screen, provider_, priority_);
  }
  keptLooksChanged();
}

ScreenSheet::~ScreenSheet() {
  if (auto screen = Gdk::Screen::get_default()) Gtk::StyleContext::remove_provider_for_screen(screen, provider_);
  keptLooksChanged();
}

void ScreenSheet::reload(const std::string& css) {
  provider_->load_from_data(css);
  keptLooksChanged();
}

std::uint64_t& latestScreenThemeSheet() {
  static std::uint64_t order = 0;
  return order;
}

}  // namespace diro::ui::detail
