#include <diro/page_services/area_code_field.h>

#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>

#include <gtkmm/window.h>

namespace diro::page_services {

DiroAreaCodeField::DiroAreaCodeField(std::function<void(const std::string&)> onSubmitted)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), onSubmitted_(std::move(onSubmitted)),
      label_("U.S. area code"), footer_(Gtk::ORIENTATION_HORIZONTAL),
      helper_("Three-digit area code; an initial 1 is optional.") {
  label_.set_xalign(0);
  pack_start(label_, Gtk::PACK_SHRINK);
  ui::setKey(entry_, "diro-phone-area-code");
  entry_.set_placeholder_text("631 or 1631");
  entry_.set_max_length(4);
  entry_.set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
  // Digits only: whatever else is typed or pasted is left out.
  entry_.signal_insert_text().connect(
      [this](const Glib::ustring& text, int* position) {
        if (filtering_) return;
        Glib::ustring digits;
        for (gunichar c : text) {
          if (c >= '0' && c <= '9') digits += c;
        }
        if (digits == text) return;
        entry_.signal_insert_text().emission_stop();
        if (digits.empty()) return;
        filtering_ = true;
        entry_.insert_text(digits, static_cast<int>(digits.bytes()), *position);
        filtering_ = false;
      },
      false);
  entry_.signal_changed().connect([this] { refreshCounter(); });
  entry_.signal_activate().connect([this] {
    if (onSubmitted_) onSubmitted_(entry_.get_text());
  });
  pack_start(entry_, Gtk::PACK_SHRINK);
  helper_.set_xalign(0);
  helper_.set_line_wrap(true);
  helper_.set_lines(6);
  helper_.get_style_context()->add_class("diro-dash-muted");
  counter_.set_xalign(1);
  footer_.pack_start(helper_, Gtk::PACK_EXPAND_WIDGET);
  footer_.pack_end(counter_, Gtk::PACK_SHRINK);
  footer_.set_no_show_all(true);
  helper_.show();
  counter_.show();
  pack_start(footer_, Gtk::PACK_SHRINK);
  refreshCounter();
  anchoring_ = ui::onAnchored(
      *this, [this](Gtk::Window& window) { placeChanged(&window); }, [this] { placeChanged(nullptr); });
}

DiroAreaCodeField::~DiroAreaCodeField() {
  anchoring_.cancel();
  outsideTap_.disconnect();
}

void DiroAreaCodeField::refreshCounter() {
  counter_.set_text(std::to_string(entry_.get_text_length()) + "/4");
}

void DiroAreaCodeField::placeChanged(Gtk::Window* window) {
  // The scopes above may differ in the new place.
  footer_.set_visible(DiroAppearanceScope::usesRefinedPresentation(*this));
  outsideTap_.disconnect();
  if (!window) return;
  entry_.grab_focus();
  // A tap that no other widget takes reaches the window: outside the field it ends the input.
  window->add_events(Gdk::BUTTON_PRESS_MASK);
  outsideTap_ = window->signal_button_press_event().connect([this, window](GdkEventButton*) {
    if (entry_.is_focus()) window->unset_focus();
    return false;
  });
}

}  // namespace diro::page_services
