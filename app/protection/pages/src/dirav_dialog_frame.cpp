#include "dirav_dialog_frame.h"

#include "dirav_parts.h"

#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>

#include <glibmm/main.h>

#include <algorithm>
#include <gtkmm/scrolledwindow.h>

namespace diro::protection::pages {
namespace {

// A scroller that asks for the height its content needs at the width it is given. GTK 3's own
// answers with the height at the content's natural width (420 pixels here), so on a phone,
// where a dialog is narrower, the wrapped lines did not fit and the last rows sat scrolled
// out of sight.
class FittedScroller : public Gtk::ScrolledWindow {
 protected:
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
    const Gtk::Widget* child = get_child();
    if (!child || !child->get_visible()) return;
    int childMinimum = 0;
    int childNatural = 0;
    child->get_preferred_height_for_width(width, childMinimum, childNatural);
    natural = std::max(natural, childNatural);
  }
};

}  // namespace

DiravDialogFrame::DiravDialogFrame(const std::string& title, const std::string& key)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  ui::setKey(*this, key);
  set_border_width(24);
  title_ = Gtk::make_managed<Gtk::Label>(title);
  title_->get_style_context()->add_class("diro-dialog-title");
  title_->set_xalign(0);
  title_->set_line_wrap(true);
  ui::setKey(*title_, key + "-title");
  pack_start(*title_, Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<FittedScroller>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  scroller->set_propagate_natural_width(true);
  auto* width = Gtk::make_managed<ui::MaxSizeBox>(420.0, std::nullopt);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->pack_start(*body_, Gtk::PACK_SHRINK);
  message_ = Gtk::make_managed<Gtk::Label>();
  message_->set_xalign(0);
  message_->set_line_wrap(true);
  // A message may hold a path, which has no spaces to break at.
  message_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  message_->set_margin_top(12);
  message_->set_no_show_all(true);
  ui::setKey(*message_, key + "-message");
  column->pack_start(*message_, Gtk::PACK_SHRINK);
  width->add(*column);
  scroller->add(*width);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

  actions_ = Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
  actions_->set_layout(Gtk::BUTTONBOX_END);
  actions_->set_spacing(8);
  pack_start(*actions_, Gtk::PACK_SHRINK);
}

void DiravDialogFrame::rebuildSoon() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this] {
        rebuildPending_ = false;
        build();
      },
      *this));
}

void DiravDialogFrame::clearBody() {
  parts::clear(*body_);
  parts::clear(*actions_);
}

void DiravDialogFrame::setKeyOfBody(const std::string& key) { ui::setKey(*body_, key); }

void DiravDialogFrame::setTitle(const std::string& title) { title_->set_text(title); }

void DiravDialogFrame::showMessage(const std::optional<std::string>& message) {
  message_->set_text(message.value_or(""));
  message_->set_visible(message.has_value());
}

Gtk::Button& DiravDialogFrame::addAction(const std::string& label, const std::string& key, const char* styleClass) {
  Gtk::Button& button = parts::button(label, key, styleClass);
  actions_->pack_start(button, Gtk::PACK_SHRINK);
  return button;
}

}  // namespace diro::protection::pages
