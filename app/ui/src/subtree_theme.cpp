#include <diro/ui/subtree_theme.h>

namespace diro::ui {
namespace {

std::string nextClass() {
  static unsigned counter = 0;
  return "diro-theme-" + std::to_string(++counter);
}

}  // namespace

SubtreeTheme::SubtreeTheme() : cssClass_(nextClass()) { set_visible_window(false); }

SubtreeTheme::~SubtreeTheme() { scope_.detach(); }

void SubtreeTheme::setTheme(std::shared_ptr<const ThemeData> theme) {
  if (!theme) {
    clearTheme();
    return;
  }
  if (theme == theme_) return;
  theme_ = std::move(theme);
  if (!host_) {
    host_ = std::make_unique<ThemeHost>(platform::systemClock(), cssClass_);
    scope_ = host_->attachTo(*this);
    get_style_context()->add_class(cssClass_);
  }
  host_->setTheme(theme_);
}

void SubtreeTheme::clearTheme() {
  if (!host_) return;
  theme_.reset();
  scope_.detach();
  get_style_context()->remove_class(cssClass_);
  host_.reset();  // takes its style sheet off the screen
}

}  // namespace diro::ui
