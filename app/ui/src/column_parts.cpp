#include <diro/ui/column_parts.h>

#include <diro/ui/line_breaks.h>

#include <gtkmm/box.h>

namespace diro::ui {

Gtk::Label& wrappingLabel(const std::string& text, const char* styleClass) {
  auto* made = Gtk::make_managed<Gtk::Label>(withLineBreaks(text));
  made->set_xalign(0);
  made->set_line_wrap(true);
  made->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // GTK measures a wrapping label's smallest width by laying its text out at width 0, one
  // character a line: for a paragraph of 8,000 characters that is five times what the rest of
  // its first frame costs. A paragraph asks for a width of some characters instead, which no
  // column it stands in is narrower than.
  if (g_utf8_strlen(text.data(), static_cast<gssize>(text.size())) > kParagraphCharacters) {
    made->set_width_chars(kParagraphWidthChars);
  }
  if (styleClass) made->get_style_context()->add_class(styleClass);
  return *made;
}

Gtk::Widget& verticalGap(int height) {
  auto* made = Gtk::make_managed<Gtk::Box>();
  made->set_size_request(-1, height);
  return *made;
}

}  // namespace diro::ui
