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
#include <string>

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

// The kit's fields in the programs' decoration, on the page's controllers.
std::unique_ptr<ui::TextField> programTextField(platform::TextEditingController& controller,
                                                ui::TextFieldOptions options);
std::unique_ptr<ui::MultilineTextField> programMultilineField(platform::TextEditingController& controller,
                                                              ui::TextFieldOptions options);

// `widget` with `pixels` of room below it, as the rows of a program list keep.
std::unique_ptr<Gtk::Widget> withGapBelow(std::unique_ptr<Gtk::Widget> widget, int pixels = 12);

}  // namespace diro::programs
