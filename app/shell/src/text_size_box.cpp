#include <diro/shell/text_size_box.h>

#include <gtkmm/stylecontext.h>

#include <cstdio>
#include <string>

namespace diro::shell {

// The text scale is a font size on this one box, so it scales every page below it and nothing
// else; it is no colour or style of the application theme, which ui::ThemeHost installs for the
// whole screen, hence a provider of its own on this box.
DiroTextSizeBox::DiroTextSizeBox(page_services::DiroTextSizeController& controller)
    : controller_(controller), provider_(Gtk::CssProvider::create()) {
  set_visible_window(false);
  set_name("diro-text-size-scope");
  scope_ = page_services::DiroTextSizeScope::attach(*this, controller_);
  get_style_context()->add_provider(provider_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  changes_ = controller_.listen([this] { apply(); });
  apply();
}

DiroTextSizeBox::~DiroTextSizeBox() { changes_.cancel(); }

void DiroTextSizeBox::apply() {
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.0f%%", controller_.value() * 100.0);
  provider_->load_from_data(std::string("#diro-text-size-scope { font-size: ") + percent + "; }");
}

}  // namespace diro::shell
