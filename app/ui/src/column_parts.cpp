#include <diro/ui/column_parts.h>

#include <gtkmm/box.h>

namespace diro::ui {

Gtk::Label& wrappingLabel(const std::string& text, const char* styleClass) {
  auto* made = Gtk::make_managed<Gtk::Label>(text);
  made->set_xalign(0);
  made->set_line_wrap(true);
  made->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (styleClass) made->get_style_context()->add_class(styleClass);
  return *made;
}

Gtk::Widget& verticalGap(int height) {
  auto* made = Gtk::make_managed<Gtk::Box>();
  made->set_size_request(-1, height);
  return *made;
}

}  // namespace diro::ui
