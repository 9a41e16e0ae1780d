#pragma once

// The Painting palettes sheet: the twenty artwork palettes in a drop-down, the chosen one's
// painter, period and description, and its twenty swatches. Choosing a palette names the next
// document after it; a swatch takes its colour with the paint brush and closes the sheet.

#include "paint_sheet_parts.h"

#include <diro/ui/wrap.h>

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::paint {

class PaintPalettesSheet : public Gtk::ScrolledWindow {
 public:
  explicit PaintPalettesSheet(PaintSheetHost host);

 private:
  void showPalette();

  PaintSheetHost host_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::ComboBoxText palettes_;
  Gtk::Label artist_;
  Gtk::Label description_;
  ui::Wrap swatches_{{.spacing = 8, .runSpacing = 8}};
};

}  // namespace diro::paint
