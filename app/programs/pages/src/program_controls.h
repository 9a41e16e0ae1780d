#pragma once

// The buttons and fields of the personal programs. They sit inside a program frame, whose theme
// (programControlsTheme) gives them their colours: a primary button is filled in the palette's
// primary colour (gold without a palette), a secondary one outlined; fields are filled in the
// surface colour inside a 14-pixel outline.
//
// A button's action runs, then the OS press sound (unless the control plays none); a button
// without an action is disabled.

#include "program_look.h"

#include <diro/platform/text_editing.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

struct ProgramButtonOptions {
  std::string key;
  std::string label;
  std::string icon;
  // None: the button is disabled.
  std::function<void()> action;
  bool pressSound = true;
  // The least height in pixels.
  int height = 52;
};

// Full width, at least 52 pixels high (or as asked), the label on one line in 15-pixel heavy type.
std::unique_ptr<Gtk::Button> primaryButton(const ProgramLook& look, ProgramButtonOptions options);
// The same outlined, the label in bold.
std::unique_ptr<Gtk::Button> secondaryButton(const ProgramLook& look, ProgramButtonOptions options);

// A square outlined button of `size` pixels with the icon alone, its label as the tooltip and
// the accessible name.
std::unique_ptr<Gtk::Button> outlinedIconButton(ProgramButtonOptions options, int size = 56);

// The kit's fields in the programs' decoration, on the page's controllers.
std::unique_ptr<ui::TextField> programTextField(platform::TextEditingController& controller,
                                                ui::TextFieldOptions options);
std::unique_ptr<ui::MultilineTextField> programMultilineField(platform::TextEditingController& controller,
                                                              ui::TextFieldOptions options);

struct ProgramDropdownOptions {
  std::string key;
  std::string label;
  std::vector<std::string> items;
  // The item shown first; none chosen when outside the items.
  int active = -1;
  // The index of the item chosen (none when the list was left without a choice); the selection
  // sound follows it.
  std::function<void(std::optional<int>)> onChanged;
};
// A drop-down across the full width under its label (keyed `key` + "-label"), its items cut
// with an ellipsis; the list itself is keyed `key`. The mouse wheel over it scrolls the page.
std::unique_ptr<Gtk::Widget> programDropdown(const ProgramLook& look, ProgramDropdownOptions options);

// `widget` with `pixels` of room below it, as the rows of a program list keep.
std::unique_ptr<Gtk::Widget> withGapBelow(std::unique_ptr<Gtk::Widget> widget, int pixels = 12);

}  // namespace diro::programs
