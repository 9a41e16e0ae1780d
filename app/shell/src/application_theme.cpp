#include <diro/shell/application_theme.h>

namespace diro::shell {

DiroApplicationTheme::DiroApplicationTheme(platform::Clock& clock, Gtk::Widget& scopeHost) : host_(clock) {
  host_.makeApplicationTheme();
  scope_ = host_.attachTo(scopeHost);
}

DiroApplicationTheme::~DiroApplicationTheme() { scope_.detach(); }

void DiroApplicationTheme::show(std::shared_ptr<const ui::ThemeData> theme) {
  if (shown_ && (theme == host_.sharedTheme() || *theme == host_.theme())) return;
  host_.setTheme(std::move(theme), shown_ ? kChangeDuration : std::chrono::milliseconds(0));
  shown_ = true;
}

}  // namespace diro::shell
