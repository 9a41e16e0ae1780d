/*
 * Builds a scrolling column with a palette drop-down, texts about the chosen palette and a button
 * for each of its colours. The page state's paletteIndex is the shared link: the drop-down writes
 * it and showPalette reads it back to refill the texts and swatches. Taking a colour goes through
 * the controller, refreshes the page and then closes the sheet.
 */
#include "paint_palettes_sheet.h"

#include <diro/paint/painting_palettes.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/cellrenderertext.h>

namespace diro::paint {

PaintPalettesSheet::PaintPalettesSheet(PaintSheetHost host) : host_(std::move(host)) {
  set_name("paint-palettes-sheet");
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_propagate_natural_height(true);
  rows_.set_border_width(16);
  rows_.pack_start(paintHeading("Painting palettes", host_.context), Gtk::PACK_SHRINK);

  // Rows are added in palette order, so a row number can be used directly as paletteIndex.
  for (const PaintingPalette& palette : diroPaintingPalettes()) palettes_.append(palette.title);
  // A long title is cut with an ellipsis.
  for (Gtk::CellRenderer* cell : palettes_.get_cells()) {
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) {
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
    }
  }
  ui::setKey(palettes_, "paint-artwork-palette");
  // Set before the handler is connected, so that opening the sheet does not switch paintingMode
  // on. The first showPalette therefore has to be called by hand at the end.
  palettes_.set_active(host_.controller.state().paletteIndex);
  palettes_.signal_changed().connect([this] {
    // The row number is -1 when nothing is selected, which must not become an index.
    if (!host_.page.holds() || palettes_.get_active_row_number() < 0) return;
    PaintPageState& state = host_.controller.state();
    state.paletteIndex = palettes_.get_active_row_number();
    state.paintingMode = true;
    if (host_.refreshPage) host_.refreshPage();
    showPalette();
  });
  rows_.pack_start(palettes_, Gtk::PACK_SHRINK);

  artist_.set_xalign(0);
  artist_.set_line_wrap(true);
  artist_.get_style_context()->add_class("diro-title-small");
  ui::setKey(artist_, "paint-artwork-artist");
  rows_.pack_start(artist_, Gtk::PACK_SHRINK);
  description_.set_xalign(0);
  description_.set_line_wrap(true);
  description_.get_style_context()->add_class("diro-body-medium");
  ui::setKey(description_, "paint-artwork-description");
  rows_.pack_start(description_, Gtk::PACK_SHRINK);
  swatches_.set_margin_top(12);
  rows_.pack_start(swatches_, Gtk::PACK_SHRINK);

  auto* back = Gtk::make_managed<Gtk::Button>("Return to canvas");
  back->get_style_context()->add_class("diro-text");
  back->set_halign(Gtk::ALIGN_START);
  back->set_size_request(-1, 48);
  ui::setKey(*back, "paint-palettes-return");
  back->signal_clicked().connect([this] { closeSheet(*this); });
  rows_.pack_start(*back, Gtk::PACK_SHRINK);
  add(rows_);
  show_all_children();
  // Comes after show_all_children, which would make an empty description visible again.
  showPalette();
}

void PaintPalettesSheet::showPalette() {
  const PaintingPalette& palette =
      diroPaintingPalettes()[static_cast<std::size_t>(host_.controller.state().paletteIndex)];
  artist_.set_text(palette.artist + " \u00b7 " + palette.era);
  description_.set_text(palette.description);
  // A hidden label takes no room in the box, so an empty description leaves no gap.
  description_.set_visible(!palette.description.empty());
  ui::removeAndDestroyChildren(swatches_);
  for (std::size_t n = 0; n < palette.colors.size(); ++n) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class("diro-swatch");
    button->set_relief(Gtk::RELIEF_NONE);
    button->add(paintSwatch(palette.colors[n], 48, 8, host_.context));
    ui::setKey(*button, "paint-artwork-color-" + std::to_string(n));
    if (auto accessible = button->get_accessible()) accessible->set_name(palette.title + " color " + std::to_string(n + 1));
    // Each handler captures its own copy, as the loop counter is gone by the time of a click.
    const int index = static_cast<int>(n);
    button->signal_clicked().connect([this, index] {
      if (!host_.page.holds()) return;
      host_.controller.takePaletteColor(index);
      if (host_.refreshPage) host_.refreshPage();
      // Comes last, since the handler belongs to a button inside the sheet being closed.
      closeSheet(*this);
    });
    swatches_.add(*button);
  }
  // GTK widgets start hidden, and swatches made after a palette change are not covered by the
  // constructor's show_all_children.
  swatches_.show_all();
}

}  // namespace diro::paint
