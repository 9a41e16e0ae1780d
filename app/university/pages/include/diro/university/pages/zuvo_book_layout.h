#pragma once

// How the book reader lays a book out: each block's text style, and the measured top of every
// block in one continuous scroll (plus the end of the last block), so that the reader's list
// knows every row's height before it builds any and a far jump lands exactly.

#include <diro/ui/theme_data.h>
#include <diro/university/zuvo_book.h>

#include <gtkmm/widget.h>

#include <optional>
#include <vector>

namespace diro::university {

// Around a block's text in its row: 20 pixels to either side, 12 above and below.
inline constexpr int kZuvoBlockHorizontalPadding = 20;
inline constexpr int kZuvoBlockVerticalPadding = 12;

// "Libre Caslon Display" with a line height of 1.6: a body block at `fontSize` and weight 400,
// a heading 5 larger at weight 700.
ui::TextStyle zuvoBlockStyle(const ZuvoBookBlock& block, double fontSize, std::optional<ui::Argb> colour = std::nullopt);

// Entry i is the top of block i, the last entry the end of the last block: each block's text
// laid out at `width` less the side padding, in the font and direction of `context`, at
// `textScale`, its height rounded up to a whole pixel plus the padding above and below.
std::vector<int> measureZuvoBlockOffsets(const Gtk::Widget& context, const ZuvoBook& book, double width,
                                         double fontSize, double textScale);

// The block at the top of a view scrolled to `offset`: the last block whose top lies at most one
// pixel below it (found by halving, as the reader does on every scroll).
int zuvoBlockAtOffset(const std::vector<int>& offsets, double offset);

}  // namespace diro::university
