/*
 * Computes where each block of a book starts, in whole pixels from the top, and finds the block
 * that lies at a scroll offset. The table of offsets has one entry more than there are blocks, and
 * the search depends on that closing entry.
 */
#include <diro/university/pages/zuvo_book_layout.h>

#include <diro/ui/styled_text.h>

#include <pango/pango.h>

#include <algorithm>
#include <cmath>

namespace diro::university {

ui::TextStyle zuvoBlockStyle(const ZuvoBookBlock& block, double fontSize, std::optional<ui::Argb> colour) {
  return ui::TextStyle{.fontFamily = "Libre Caslon Display",
                       .size = block.heading ? fontSize + 5 : fontSize,
                       .weight = block.heading ? 700 : 400,
                       .height = 1.6,
                       .color = colour,
                       .fallbackFamily = "serif"};
}

std::vector<int> measureZuvoBlockOffsets(const Gtk::Widget& context, const ZuvoBook& book, double width,
                                         double fontSize, double textScale) {
  const double lineWidth = std::max(1.0, width - 2 * kZuvoBlockHorizontalPadding);
  // One layout for each of the two styles, given each block's text in turn.
  const ZuvoBookBlock body{"", false};
  const ZuvoBookBlock heading{"", true};
  Glib::RefPtr<Pango::Layout> bodyLayout = ui::styledLayout(context, "", zuvoBlockStyle(body, fontSize), textScale, lineWidth);
  Glib::RefPtr<Pango::Layout> headingLayout =
      ui::styledLayout(context, "", zuvoBlockStyle(heading, fontSize), textScale, lineWidth);
  std::vector<int> offsets;
  offsets.reserve(book.blocks.size() + 1);
  offsets.push_back(0);
  for (const ZuvoBookBlock& block : book.blocks) {
    Glib::RefPtr<Pango::Layout>& layout = block.heading ? headingLayout : bodyLayout;
    layout->set_text(block.text);
    int logicalWidth = 0, logicalHeight = 0;
    layout->get_size(logicalWidth, logicalHeight);
    // Pango counts 1024 units to the pixel. Rounding up keeps the last line from being cut: 20500
    // units are 20.02 pixels, so the block gets 21.
    const int height = static_cast<int>(std::ceil(static_cast<double>(logicalHeight) / PANGO_SCALE));
    offsets.push_back(offsets.back() + height + 2 * kZuvoBlockVerticalPadding);
  }
  return offsets;
}

// Binary search for the last block that starts at or before offset + 1. With {0, 50, 120, 200}, an
// offset of 119 already gives block 2. An offset past the end gives the last block, and an empty
// table gives 0.
int zuvoBlockAtOffset(const std::vector<int>& offsets, double offset) {
  int low = 0;
  int high = static_cast<int>(offsets.size()) - 1;  // the blocks; the last entry is their end
  while (low + 1 < high) {
    const int middle = (low + high) / 2;
    if (offsets[static_cast<std::size_t>(middle)] > offset + 1) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return low;
}

}  // namespace diro::university
