/*
 * Provides the look and the building blocks shared by the game pages: text styling, wrapping rows,
 * a push button and a grid of square cells. Owners push new state in through the update methods,
 * which also replace the stored callbacks. The click handlers are connected once and read the
 * stored callback when they run, so a refresh needs no reconnecting. An empty callback is what
 * makes a button or a cell insensitive.
 */
#include <diro/games/pages/game_controls.h>

#include <diro/dashboard/community_colors.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/gesturelongpress.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace {

using ui::Argb;
using ui::WidgetState;

constexpr int kButtonMinWidth = 80;
constexpr int kButtonMinHeight = 64;
constexpr Argb kTransparent = 0x00000000;
constexpr Argb kCellBorder = 0x40FFFFFF;

Pango::Weight weightOf(int weight) { return static_cast<Pango::Weight>(weight); }

// The fill is the same in every state, and the states differ by the overlay alone. Callers that
// want a paler disabled button, as GameButton::update does, must pass a paler fill.
ui::ButtonFinish raisedFinish(Argb fill, double radius, std::optional<ui::BorderSide> side = std::nullopt) {
  ui::ButtonFinish finish;
  finish.background = ui::StateValue<Argb>::all(fill);
  finish.overlay = {{{{WidgetState::disabled}, kTransparent},
                     {{WidgetState::pressed}, 0x33FFFFFF},
                     {{WidgetState::focused}, 0x1FFFFFFF},
                     {{WidgetState::hovered}, 0x14FFFFFF}},
                    kTransparent};
  finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(side);
  finish.shape = ui::ShapeBorder{radius, std::nullopt, std::nullopt};
  return finish;
}

}  // namespace

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (auto accessible = widget.get_accessible()) accessible->set_name(name);
}

void styleGameLabel(Gtk::Label& label, int pixels, int weight, Argb colour, const char* family) {
  Pango::AttrList attributes;
  // The absolute size is in Pango units of a device pixel, so the text does not grow with the font
  // resolution as a size in points would.
  Pango::AttrInt size = Pango::Attribute::create_attr_size_absolute(pixels * PANGO_SCALE);
  attributes.insert(size);
  Pango::AttrInt bold = Pango::Attribute::create_attr_weight(weightOf(weight));
  attributes.insert(bold);
  // Pango takes 16-bit channels. Multiplying by 257 repeats the byte, so 0xFF becomes 0xFFFF and
  // 0x80 becomes 0x8080.
  Pango::AttrColor ink = Pango::Attribute::create_attr_foreground(
      static_cast<guint16>(ui::redOf(colour) * 257), static_cast<guint16>(ui::greenOf(colour) * 257),
      static_cast<guint16>(ui::blueOf(colour) * 257));
  attributes.insert(ink);
  if (ui::alphaOf(colour) < 255) {
    Pango::AttrInt alpha = Pango::Attribute::create_attr_foreground_alpha(static_cast<guint16>(ui::alphaOf(colour) * 257));
    attributes.insert(alpha);
  }
  if (family) {
    Pango::AttrString font = Pango::Attribute::create_attr_family(family);
    attributes.insert(font);
  }
  // A label given its attributes again lays its text out again: a long wrapped help text costs
  // a full shaping at every measure after that, and pages restyle their labels at every refresh.
  Pango::AttrList current = label.get_attributes();
  // A label that was given no attributes has no list behind the wrapper, so that is tested before
  // the comparison.
  if (current.gobj() && pango_attr_list_equal(current.gobj(), attributes.gobj())) return;
  label.set_attributes(attributes);
}

// The label is managed: the container it is added to owns it, and the reference holds as long as
// that container keeps it.
Gtk::Label& gameLabel(const std::string& text, int pixels, int weight, Argb colour) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_xalign(0);
  styleGameLabel(*label, pixels, weight, colour);
  return *label;
}

void styleGameWrap(Gtk::FlowBox& row, int spacing) {
  row.set_selection_mode(Gtk::SELECTION_NONE);
  row.set_homogeneous(false);
  row.set_column_spacing(spacing);
  row.set_row_spacing(spacing);
}

void addToGameWrap(Gtk::FlowBox& row, Gtk::Widget& control) {
  row.add(control);
  // The flow box wraps the control in a child of its own, which would otherwise be an extra stop
  // for the keyboard focus before the control.
  control.get_parent()->set_can_focus(false);
}

GameButton::Look GameButton::lookFor(const Gtk::Widget& context) {
  return {dashboard::diroCommunityPanel(context, kGameNavy), dashboard::diroCommunityAction(context, kGameGold)};
}

// Whether the button shows an icon or a text is settled here for good; update and setTrailingIcon
// follow iconOnly_.
GameButton::GameButton(const std::string& key, std::optional<std::string> iconName)
    : ui::FinishedButton(raisedFinish(kGameNavy, 12)), iconOnly_(iconName.has_value()) {
  ui::setKey(*this, key);
  set_size_request(kButtonMinWidth, kButtonMinHeight);
  set_valign(Gtk::ALIGN_START);
  if (iconOnly_) {
    icon_.set_from_icon_name(*iconName, Gtk::ICON_SIZE_DND);
    icon_.set_pixel_size(32);
    add(icon_);
  } else {
    content_.set_margin_start(16);
    content_.set_margin_end(16);
    content_.set_margin_top(12);
    content_.set_margin_bottom(12);
    content_.set_halign(Gtk::ALIGN_CENTER);
    label_.set_line_wrap(true);
    label_.set_justify(Gtk::JUSTIFY_CENTER);
    content_.pack_start(label_, Gtk::PACK_SHRINK);
    add(content_);
  }
  signal_clicked().connect([this] {
    // A copy: the action may replace the button's own action while it runs.
    if (std::function<void()> action = onPressed_) action();
  });
  show_all_children();
}

void GameButton::update(const std::string& label, std::function<void()> onPressed, Look look) {
  onPressed_ = std::move(onPressed);
  text_ = label;
  // There is no separate enabled flag: passing no action disables the button and fades its fill to
  // 0.6 and its text to 0.7.
  const bool enabled = static_cast<bool>(onPressed_);
  set_sensitive(enabled);
  setFinish(raisedFinish(enabled ? look.fill : ui::withOpacity(look.fill, 0.6), 12));
  if (iconOnly_) {
    set_tooltip_text(label);
    // An icon has no visible text, so the label serves as the tooltip and as the name read to
    // assistive tools.
    setAccessibleName(*this, label);
    // Icons take the label's colour from the theme; the button's state shows in its finish.
  } else {
    label_.set_text(label);
    ink_ = enabled ? look.ink : ui::withOpacity(look.ink, 0.7);
    styleGameLabel(label_, 20, 700, ink_);
    if (trailing_) trailing_->setColour(ink_);
  }
}

void GameButton::setTrailingIcon(const std::string& iconName) {
  if (iconOnly_) return;
  if (trailing_) ui::removeAndDestroy(content_, *trailing_);
  // The icon starts with the ink of the last update, and later updates recolour it together with
  // the label. An earlier trailing icon has been removed above, so at most one is shown.
  trailing_ = Gtk::make_managed<ui::TintedIcon>(iconName, 20, ink_);
  trailing_->set_valign(Gtk::ALIGN_CENTER);
  content_.pack_start(*trailing_, Gtk::PACK_SHRINK);
  trailing_->show();
}

// One square cell of the grid.
class GameLetterGrid::Cell : public ui::FinishedButton {
 public:
  Cell(GameLetterGrid& grid, int row, int column)
      : ui::FinishedButton(raisedFinish(kGameNavy, 0, ui::BorderSide{kCellBorder, 1})), row_(row), column_(column) {
    ui::setKey(*this, grid.keyPrefix_ + "-" + std::to_string(row) + "-" + std::to_string(column));
    text_.set_halign(Gtk::ALIGN_CENTER);
    text_.set_valign(Gtk::ALIGN_CENTER);
    add(text_);
    signal_clicked().connect([this, &grid] {
      // The callback is copied before the call because a tap usually ends in a rebuild, which
      // gives the grid new cells and replaces current_ while the old callback is still running.
      if (auto tap = grid.current_.onTap) tap(row_, column_);
    });
    hold_ = Gtk::GestureLongPress::create(*this);
    hold_->set_propagation_phase(Gtk::PHASE_TARGET);
    hold_->signal_pressed().connect([this, &grid](double, double) {
      if (auto hold = grid.current_.hold) {
        // Claiming the sequence takes it from the button's own gesture, so a press that was held
        // does not also count as a click. Without a hold callback the press is left to the button.
        hold_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
        hold(row_, column_);
      }
    });
  }

  void update(const Cells& cells, int side) {
    const std::optional<std::string> letter = cells.label ? cells.label(row_, column_) : std::nullopt;
    text_.set_text(letter.value_or(""));
    std::optional<Argb> own = cells.color ? cells.color(row_, column_) : std::nullopt;
    const bool selected = cells.selected && cells.selected(row_, column_);
    // A selection takes precedence over the cell's own colour, and kGameNavy fills cells that have
    // neither.
    const Argb fill = selected ? ui::withOpacity(kGameGold, 0.25) : own.value_or(kGameNavy);
    // A translucent highlight shows the page's background through it.
    const Argb shown = selected ? ui::mix(dashboard::diroCommunityBackground(*this, kGameNight), kGameGold, 0.25) : fill;
    // White is kept while its contrast with the visible fill is at least 3; on paler fills the
    // text changes to kGameNight.
    styleGameLabel(text_, 24, 800, ui::contrastRatio(ui::kWhite, shown) >= 3 ? ui::kWhite : kGameNight);
    setFinish(raisedFinish(fill, 0, ui::BorderSide{kCellBorder, 1}));
    // Holds depend on this too, since an insensitive cell receives no presses: a grid that wants
    // holds has to supply onTap as well.
    set_sensitive(static_cast<bool>(cells.onTap));
    set_size_request(side, side);
    // Rows and columns are spoken from 1, while the widget key and the callbacks count from 0.
    setAccessibleName(*this, "Row " + std::to_string(row_ + 1) + ", column " + std::to_string(column_ + 1) + ", " +
                                 (letter && !letter->empty() ? *letter : std::string("empty")));
  }

 private:
  int row_, column_;
  Gtk::Label text_;
  Glib::RefPtr<Gtk::GestureLongPress> hold_;
};

GameLetterGrid::GameLetterGrid(int rows, int columns, std::string keyPrefix)
    : rows_(rows), columns_(columns), keyPrefix_(std::move(keyPrefix)) {
  // A board wider than the page scrolls sideways in its own window; its height is passed on in
  // full, so vertical scrolling is left to the page.
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  set_propagate_natural_width(true);
  set_propagate_natural_height(true);
  set_halign(Gtk::ALIGN_START);
  grid_.set_halign(Gtk::ALIGN_START);
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      auto* cell = Gtk::make_managed<Cell>(*this, row, column);
      // The list only points at the cells, in row order; grid_ owns them as managed children.
      cells_.push_back(cell);
      grid_.attach(*cell, column, row);
    }
  }
  add(grid_);
  show_all_children();
}

GameLetterGrid::~GameLetterGrid() = default;

int GameLetterGrid::cellSide(const Metrics& metrics, int columns) {
  // The side follows the text size: scale 1 gives 40 and so the floor of 56, scale 2 gives 64. On
  // a tablet 8 columns in 800 would get 100 each, which is capped at 96, but the cap does not cut
  // a side that large text has already made bigger.
  double side = std::max(56.0, 24 * metrics.textScale + 16);
  if (metrics.tablet && metrics.availableWidth > 0 && columns > 0) {
    side = std::max(side, std::min(metrics.availableWidth / columns, 96.0));
  }
  return static_cast<int>(std::floor(side));
}

void GameLetterGrid::update(Cells cells, Metrics metrics) {
  // Stored before the cells are updated, because their handlers read current_ and not the
  // argument.
  current_ = std::move(cells);
  const int side = cellSide(metrics, columns_);
  for (Cell* cell : cells_) cell->update(current_, side);
}

}  // namespace diro::games
