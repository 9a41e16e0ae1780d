/*
 * Draws the Vozozev letter board with Cairo, reading the rules and never changing them. For each
 * draw the widget asks a callback for the current rules, then picks the compact painter or the
 * general one. Both lay down the background, then a faint outline where the piece would land, then
 * the cells, so later layers cover earlier ones. The general painter adds the falling piece as a
 * last pass of its own.
 */
#include <diro/games/pages/vozozev_board.h>

#include <diro/games/vozozev_geometry.h>
#include <diro/ui/painting.h>

#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace diro::games {
namespace {

// Laid-out letters of one paint, keyed by letter and size.
class LetterCache {
 public:
  // The layouts belong to this context, so a cache is made for one paint and dropped with it.
  explicit LetterCache(const Cairo::RefPtr<Cairo::Context>& cr) : cr_(cr) {}

  // Draws `letter` centred in the square at (x, y) with side `side`, `size` px high.
  void draw(char letter, double x, double y, double side, double size, ui::Argb ink) {
    // Sizes are keyed in sixteenths of a pixel, so sizes that differ by a rounding error share a
    // layout: 13.92 and 13.95 both give 223.
    const auto key = std::make_pair(letter, static_cast<int>(std::lround(size * 16)));
    auto found = layouts_.find(key);
    if (found == layouts_.end()) {
      Glib::RefPtr<Pango::Layout> layout = Pango::Layout::create(cr_);
      Pango::FontDescription font("Noto Sans");
      font.set_weight(Pango::WEIGHT_HEAVY);
      font.set_absolute_size(std::max(1.0, size) * PANGO_SCALE);
      layout->set_font_description(font);
      // Pango expects UTF-8, so a single char works as long as the letter is ASCII.
      layout->set_text(std::string(1, letter));
      found = layouts_.emplace(key, layout).first;
    }
    int width = 0, height = 0;
    found->second->get_pixel_size(width, height);
    ui::setSource(cr_, ink);
    // A letter 14 px wide in a square of side 24 starts 5 px in. One larger than the square gets a
    // negative offset and still sits centred.
    cr_->move_to(x + (side - width) / 2, y + (side - height) / 2);
    found->second->show_in_cairo_context(cr_);
  }

 private:
  Cairo::RefPtr<Cairo::Context> cr_;
  std::map<std::pair<char, int>, Glib::RefPtr<Pango::Layout>> layouts_;
};

// The square of a tile at (row, column) spanning `span` cells, shrunk on every side.
struct Tile {
  double x, y, side;
};
// The gap is a tenth of the cell but at most 1 px. With a cell of 24, row 2, column 3 and span 1
// give x 73, y 49 and side 22; a cell of 6 has a gap of 0.6.
Tile tileAt(double row, double column, int span, double cell) {
  const double shrink = std::min(0.1 * cell, 1.0);
  return {column * cell + shrink, row * cell + shrink, span * cell - 2 * shrink};
}

// Adds to the current path without painting, so the caller can gather several tiles and stroke
// them together.
void roundedTile(const Cairo::RefPtr<Cairo::Context>& cr, const Tile& tile) {
  ui::roundedRectangle(cr, tile.x, tile.y, tile.side, tile.side, ui::CornerRadii::all(4));
}

}  // namespace

// Tries one row further down until the piece no longer fits and returns the last row that did.
// From row 3 with room down to row 7, row 8 fails and the result is 7; a piece already resting
// gets its own row back. The loop relies on fits() failing below the board.
int vozozevLandingRow(const VozozevRules& rules, const VozozevPiece& piece) {
  int d = piece.row() + 1;
  while (rules.fits(piece.movedBy(d - piece.row(), 0))) ++d;
  return d - 1;
}

void VozozevBoardPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const {
  const VozozevBoardGeometry geometry = VozozevBoardGeometry::fit(width, height, rules_.columns(), rules_.rows());
  const double cell = geometry.cellSize;
  // Written as a negation so that NaN is caught too. Nothing is drawn then, not even the
  // background.
  if (!(cell > 0)) return;

  if (rules_.timedGrowth()) {
    ui::setSource(cr, colors_.background);
    cr->rectangle(0, 0, width, height);
    cr->fill();
    // Starts at 1 because the lines lie between rows: 20 rows give 19 lines. They run across the
    // full width but are offset by the grid's top, so they meet the tile edges.
    for (int r = 1; r < rules_.rows(); ++r) {
      cr->move_to(0, geometry.rect.y + r * cell);
      cr->line_to(width, geometry.rect.y + r * cell);
    }
    ui::setSource(cr, colors_.grid);
    cr->set_line_width(0.6);
    cr->stroke();
  } else {
    ui::roundedRectangle(cr, geometry.rect.x, geometry.rect.y, geometry.rect.width, geometry.rect.height,
                         ui::CornerRadii::all(12));
    ui::setSource(cr, colors_.background);
    cr->fill();
  }

  cr->save();
  // The clip hides parts of a piece that reach outside the grid, and the translation lets the code
  // below count from the grid's corner. The restore at the end undoes both.
  cr->rectangle(geometry.rect.x, geometry.rect.y, geometry.rect.width, geometry.rect.height);
  cr->clip();
  cr->translate(geometry.rect.x, geometry.rect.y);
  LetterCache letters(cr);

  const std::optional<VozozevPiece>& piece = rules_.piece();
  if (piece) {
    const int landing = vozozevLandingRow(rules_, *piece);
    // A resting piece would cover its own outline, so none is drawn.
    if (landing != piece->row()) {
      for (const VozozevOffset& shape : piece->cells()) {
        // Shape offsets count in piece cells, so they are multiplied by the scale: at scale 2 and
        // column 4, offset 1 lands in column 6.
        roundedTile(cr, tileAt(landing + shape.row * piece->scale(), piece->column() + shape.column * piece->scale(),
                               piece->scale(), cell));
      }
      ui::setSource(cr, ui::withOpacity(colors_.tile, 0.18));
      cr->set_line_width(2);
      cr->stroke();
    }
  }

  for (int row = 0; row < rules_.rows(); ++row) {
    for (int column = 0; column < rules_.columns(); ++column) {
      const Tile tile = tileAt(row, column, 1, cell);
      const char letter = rules_.boardAt(row, column);
      if (letter) {
        roundedTile(cr, tile);
        ui::setSource(cr, ui::withOpacity(colors_.tile, 0.92));
        cr->fill();
        letters.draw(letter, column * cell, row * cell, cell, 0.58 * cell, colors_.ink);
      } else if (!rules_.timedGrowth()) {
        roundedTile(cr, tile);
        ui::setSource(cr, colors_.grid);
        cr->set_line_width(1);
        cr->stroke();
      }
    }
  }

  if (piece) {
    const int scale = piece->scale();
    // Cells and letters are paired by index, so the piece needs a letter for each cell.
    for (std::size_t i = 0; i < piece->cells().size(); ++i) {
      const double row = piece->row() + scale * piece->cells()[i].row;
      const double column = piece->column() + scale * piece->cells()[i].column;
      roundedTile(cr, tileAt(row, column, scale, cell));
      ui::setSource(cr, ui::withOpacity(colors_.tile, 0.92));
      cr->fill();
      letters.draw(piece->letters()[i], column * cell, row * cell, scale * cell, 0.58 * scale * cell, colors_.ink);
    }
  }
  cr->restore();
}

// Stretches the cells to fill the whole area, so they need not be square. There is no separate
// pass for the piece: a cell shows whatever rules.cell() returns for it.
void paintCompactVozozev(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height,
                         const VozozevRules& rules) {
  const VozozevColors colors;
  ui::roundedRectangle(cr, 0, 0, width, height, ui::CornerRadii::all(12));
  ui::setSource(cr, colors.background);
  cr->fill();
  const double cellWidth = width / rules.columns(), cellHeight = height / rules.rows();
  LetterCache letters(cr);

  const std::optional<VozozevPiece>& piece = rules.piece();
  // Being able to move down one row means the landing row differs from the current one, so the
  // outline is worth drawing.
  if (piece && rules.fits(piece->movedBy(1, 0))) {
    const int landing = vozozevLandingRow(rules, *piece);
    for (const VozozevOffset& shape : piece->cells()) {
      ui::roundedRectangle(cr, (piece->column() + shape.column) * cellWidth + 3, (landing + shape.row) * cellHeight + 3,
                           cellWidth - 6, cellHeight - 6, ui::CornerRadii::all(4));
    }
    ui::setSource(cr, ui::withOpacity(colors.tile, 0.18));
    cr->set_line_width(2);
    cr->stroke();
  }

  for (int row = 0; row < rules.rows(); ++row) {
    for (int column = 0; column < rules.columns(); ++column) {
      const double x = column * cellWidth + 1, y = row * cellHeight + 1;
      // Both branches below use this path, one to stroke and one to fill, and either call clears
      // it for the next cell.
      ui::roundedRectangle(cr, x, y, cellWidth - 2, cellHeight - 2, ui::CornerRadii::all(4));
      const std::optional<char> letter = rules.cell(row, column);
      if (!letter) {
        ui::setSource(cr, colors.grid);
        cr->set_line_width(1);
        cr->stroke();
        continue;
      }
      ui::setSource(cr, ui::withOpacity(colors.tile, 0.92));
      cr->fill();
      // Letters need a square, so the shorter side is taken and centred: a cell of 30 by 24 gives
      // side 24, moved 3 px to the right.
      const double side = std::min(cellWidth, cellHeight);
      letters.draw(*letter, column * cellWidth + (cellWidth - side) / 2, row * cellHeight + (cellHeight - side) / 2,
                   side, 0.58 * side, colors.ink);
    }
  }
}

// Keeps a function instead of the rules themselves, so the board follows a game that is replaced
// later. The function may return null while there is none.
VozozevBoard::VozozevBoard(std::function<const VozozevRules*()> rules, bool compact)
    : rules_(std::move(rules)), compact_(compact) {
  set_hexpand(true);
  set_vexpand(true);
}

bool VozozevBoard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const VozozevRules* rules = rules_();
  if (!rules) return true;
  const double width = get_allocated_width(), height = get_allocated_height();
  // The compact look is limited to the default board size; a compact board of another size falls
  // through to the general painter.
  if (compact_ && rules->columns() == VozozevRules::kDefaultColumns && rules->rows() == VozozevRules::kDefaultRows) {
    paintCompactVozozev(cr, width, height, *rules);
  } else {
    VozozevBoardPainter(*rules, {}).paint(cr, width, height);
  }
  return true;
}

Gtk::SizeRequestMode VozozevBoard::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }

// A minimum of 1 lets the container shrink the board freely, as the painters scale to the space
// given. The natural width is 24 px a column, so 10 columns ask for 240; without rules the default
// count is used.
void VozozevBoard::get_preferred_width_vfunc(int& minimum, int& natural) const {
  const VozozevRules* rules = rules_();
  minimum = 1;
  natural = (rules ? rules->columns() : VozozevRules::kDefaultColumns) * 24;
}

void VozozevBoard::get_preferred_height_vfunc(int& minimum, int& natural) const {
  const VozozevRules* rules = rules_();
  minimum = 1;
  natural = (rules ? rules->rows() : VozozevRules::kDefaultRows) * 24;
}

}  // namespace diro::games
