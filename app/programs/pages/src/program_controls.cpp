/*
 * Builds the buttons, text fields and drop-down that program pages place in their rows, each
 * handed back as a unique_ptr for the caller to pack. The labelled buttons share one builder and
 * differ only in style class and label weight, while the square icon button is put together on its
 * own. Both kinds end in wireAction, which moves the action out of the options, so key, label and
 * icon are read before it. The buttons themselves come back not yet shown, while programDropdown
 * shows its whole column.
 */
#include "program_controls.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/wheel_pass_through.h>

#include <gtkmm/box.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/comboboxtext.h>

namespace diro::programs {
namespace {

// An empty action makes the button insensitive and connects nothing, so a click cannot reach an
// empty std::function, which would throw std::bad_function_call when called.
void wireAction(Gtk::Button& button, ProgramButtonOptions options) {
  if (!options.action) {
    button.set_sensitive(false);
  } else if (options.pressSound) {
    button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, std::move(options.action)));
  } else {
    button.signal_clicked().connect(std::move(options.action));
  }
}

std::unique_ptr<Gtk::Button> button(const ProgramLook& look, ProgramButtonOptions options, bool primary) {
  auto button = std::make_unique<Gtk::Button>();
  ui::setKey(*button, options.key);
  button->get_style_context()->add_class(primary ? "diro-filled" : "diro-outlined");
  button->set_hexpand(true);
  button->set_size_request(-1, options.height);

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  content->set_halign(Gtk::ALIGN_CENTER);
  if (!options.icon.empty()) {
    // In the colour the button's style gives its image, as an image of the icon name has it;
    // the rendering is kept, where the toolkit renders a symbolic file three times for every
    // image.
    content->pack_start(*Gtk::make_managed<ui::TintedIcon>(options.icon, 20, ui::styleColour), Gtk::PACK_SHRINK);
  }
  std::unique_ptr<Gtk::Label> label =
      boost::nativeLabel(look.native, options.label, {.size = 15, .weight = primary ? 800 : 700, .lines = 1});
  label->set_xalign(0.5);
  // A button without a key gives its label an empty key too, where the suffix alone would key
  // every such label "-label". With the key "save" the label is keyed "save-label".
  ui::setKey(*label, options.key.empty() ? std::string() : options.key + "-label");
  content->pack_start(*Gtk::manage(label.release()), Gtk::PACK_EXPAND_WIDGET);
  button->add(*content);
  content->show_all();

  wireAction(*button, std::move(options));
  return button;
}

}  // namespace

std::unique_ptr<Gtk::Button> primaryButton(const ProgramLook& look, ProgramButtonOptions options) {
  return button(look, std::move(options), true);
}

std::unique_ptr<Gtk::Button> secondaryButton(const ProgramLook& look, ProgramButtonOptions options) {
  return button(look, std::move(options), false);
}

std::unique_ptr<Gtk::Button> outlinedIconButton(ProgramButtonOptions options, int size) {
  auto button = std::make_unique<Gtk::Button>();
  ui::setKey(*button, options.key);
  button->get_style_context()->add_class("diro-outlined");
  // `size` sets both sides here; options.height is not read.
  button->set_size_request(size, size);
  button->set_hexpand(false);
  button->set_valign(Gtk::ALIGN_CENTER);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(options.icon, 22, ui::styleColour);
  button->add(*icon);
  icon->show();
  button->set_tooltip_text(options.label);
  // The button holds only an image, so a screen reader needs the label as its name. The accessible
  // object may be null, hence the test.
  if (auto accessible = button->get_accessible()) accessible->set_name(options.label);
  wireAction(*button, std::move(options));
  return button;
}

std::unique_ptr<ui::TextField> programTextField(platform::TextEditingController& controller,
                                                ui::TextFieldOptions options) {
  return std::make_unique<ui::TextField>(controller, std::move(options));
}

std::unique_ptr<ui::MultilineTextField> programMultilineField(platform::TextEditingController& controller,
                                                              ui::TextFieldOptions options) {
  return std::make_unique<ui::MultilineTextField>(controller, std::move(options));
}

std::unique_ptr<Gtk::Widget> programDropdown(const ProgramLook& look, ProgramDropdownOptions options) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  std::unique_ptr<Gtk::Label> label = boost::nativeLabel(look.native, options.label, {.size = 12, .colour = look.muted});
  ui::setKey(*label, options.key + "-label");
  column->pack_start(*Gtk::manage(label.release()), Gtk::PACK_SHRINK);
  auto* list = Gtk::make_managed<Gtk::ComboBoxText>();
  ui::setKey(*list, options.key);
  list->set_hexpand(true);
  for (const std::string& item : options.items) list->append(item);
  // A long title is cut, so the list never asks for more than the row's width.
  for (Gtk::CellRenderer* cell : list->get_cells()) {
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) {
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
      text->property_width_chars() = 1;
    }
  }
  // Chosen before signal_changed is connected, so the starting choice does not run onChanged. With
  // three items 0 to 2 are taken, while -1 or 3 leaves the list without a choice.
  if (options.active >= 0 && options.active < static_cast<int>(options.items.size())) list->set_active(options.active);
  // A wheel turn over the list scrolls the page; only a choice changes the value.
  ui::letWheelScrollPast(*list);
  if (options.onChanged) {
    std::function<void(std::optional<int>)> chosen =
        sound::DiroOsSoundControls::selection<int>(*list, std::move(options.onChanged));
    list->signal_changed().connect([list, chosen] {
      // GTK gives -1 when no row is active, which reaches the page as nullopt; the third item
      // arrives as 2.
      const int active = list->get_active_row_number();
      chosen(active >= 0 ? std::optional<int>(active) : std::nullopt);
    });
  } else {
    list->set_sensitive(false);
  }
  column->pack_start(*list, Gtk::PACK_SHRINK);
  column->show_all();
  return column;
}

// Sets the margin instead of adding to it: a widget that had 12 pixels below it and is given 20
// ends with 20, not 32.
std::unique_ptr<Gtk::Widget> withGapBelow(std::unique_ptr<Gtk::Widget> widget, int pixels) {
  widget->set_margin_bottom(pixels);
  return widget;
}

}  // namespace diro::programs
