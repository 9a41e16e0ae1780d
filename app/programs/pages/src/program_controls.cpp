#include "program_controls.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>

#include <gtkmm/box.h>
#include <gtkmm/image.h>

namespace diro::programs {
namespace {

std::unique_ptr<Gtk::Button> button(const ProgramLook& look, ProgramButtonOptions options, bool primary) {
  auto button = std::make_unique<Gtk::Button>();
  ui::setKey(*button, options.key);
  button->get_style_context()->add_class(primary ? "diro-filled" : "diro-outlined");
  button->set_hexpand(true);
  button->set_size_request(-1, options.height);

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  content->set_halign(Gtk::ALIGN_CENTER);
  if (!options.icon.empty()) {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(options.icon, Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(20);
    content->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  std::unique_ptr<Gtk::Label> label =
      boost::nativeLabel(look.native, options.label, {.size = 15, .weight = primary ? 800 : 700, .lines = 1});
  label->set_xalign(0.5);
  ui::setKey(*label, options.key.empty() ? std::string() : options.key + "-label");
  content->pack_start(*Gtk::manage(label.release()), Gtk::PACK_EXPAND_WIDGET);
  button->add(*content);
  content->show_all();

  if (!options.action) {
    button->set_sensitive(false);
  } else if (options.pressSound) {
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(options.action)));
  } else {
    button->signal_clicked().connect(std::move(options.action));
  }
  return button;
}

}  // namespace

std::unique_ptr<Gtk::Button> primaryButton(const ProgramLook& look, ProgramButtonOptions options) {
  return button(look, std::move(options), true);
}

std::unique_ptr<Gtk::Button> secondaryButton(const ProgramLook& look, ProgramButtonOptions options) {
  return button(look, std::move(options), false);
}

std::unique_ptr<ui::TextField> programTextField(platform::TextEditingController& controller,
                                                ui::TextFieldOptions options) {
  return std::make_unique<ui::TextField>(controller, std::move(options));
}

std::unique_ptr<ui::MultilineTextField> programMultilineField(platform::TextEditingController& controller,
                                                              ui::TextFieldOptions options) {
  auto field = std::make_unique<ui::MultilineTextField>(controller, std::move(options));
  // The theme's field rules (fill, outline, text) style a text view that carries "diro-field".
  field->textView().get_style_context()->add_class("diro-field");
  return field;
}

std::unique_ptr<Gtk::Widget> withGapBelow(std::unique_ptr<Gtk::Widget> widget, int pixels) {
  widget->set_margin_bottom(pixels);
  return widget;
}

}  // namespace diro::programs
