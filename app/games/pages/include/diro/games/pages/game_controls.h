#pragma once

// The controls the seven-game page and its boards are built from:
// - gameLabel / styleGameLabel: a label in a given pixel size, weight and colour;
// - GameButton: the page's standard control, a raised button at least 80 x 64 with a 20 px
//   bold label, in the palette's panel colour labelled in its action colour (navy and gold
//   without a palette); without an action it is disabled. With an icon instead of a label
//   (GameButton::withIcon) the label is the icon's accessible name and the tooltip;
// - GameLetterGrid: a grid of letter cells in a horizontally scrolling strip exactly as wide
//   as its columns, each cell with the accessible label "Row R, column C, X".
// Buttons and cells are made once and brought up to date with update(), never built again,
// so a press handler may change what they show.

#include <diro/ui/button_finish.h>
#include <diro/ui/color.h>

#include <gtkmm/flowbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::games {

inline constexpr ui::Argb kGameNavy = 0xFF10254B;
inline constexpr ui::Argb kGameGold = 0xFFF4C95D;
inline constexpr ui::Argb kGameNight = 0xFF05070A;

// Text attributes of a label: `pixels` high, `weight` (400 regular, 700 bold), `colour`, and
// optionally a font family.
void styleGameLabel(Gtk::Label& label, int pixels, int weight, ui::Argb colour, const char* family = nullptr);
Gtk::Label& gameLabel(const std::string& text, int pixels, int weight, ui::Argb colour);

// The name assistive technology reads for `widget`.
void setAccessibleName(Gtk::Widget& widget, const std::string& name);

// A wrapping row of controls with `spacing` between them and between its lines.
void styleGameWrap(Gtk::FlowBox& row, int spacing);
// Adds `control` to the row; the row's own cell around it never takes the keyboard.
void addToGameWrap(Gtk::FlowBox& row, Gtk::Widget& control);

// The page's standard control.
class GameButton : public ui::FinishedButton {
 public:
  struct Look {
    ui::Argb fill = kGameNavy;
    ui::Argb ink = kGameGold;
  };
  // The look for `context`: the palette's panel and action colours, else navy and gold.
  static Look lookFor(const Gtk::Widget& context);

  // With `iconName`, the button shows that icon at 32 px instead of its label, and the label
  // names it for assistive technology and in the tooltip.
  explicit GameButton(const std::string& key, std::optional<std::string> iconName = std::nullopt);

  // Shows `label`, takes `onPressed` (empty: disabled) and the look.
  void update(const std::string& label, std::function<void()> onPressed, Look look);
  const std::string& label() const { return text_; }

 private:
  Gtk::Label label_;
  Gtk::Image icon_;
  bool iconOnly_;
  std::string text_;
  std::function<void()> onPressed_;
};

class GameLetterGrid : public Gtk::ScrolledWindow {
 public:
  struct Cells {
    std::function<std::optional<std::string>(int row, int column)> label;
    std::function<bool(int row, int column)> selected;
    // Empty: no cell reacts.
    std::function<void(int row, int column)> onTap;
    // A cell's own fill (none: navy).
    std::function<std::optional<ui::Argb>(int row, int column)> color;
    // The long-press action, when given.
    std::function<void(int row, int column)> hold;
  };
  struct Metrics {
    double textScale = 1;
    bool tablet = false;
    // The width the grid may take (on a tablet larger cells fill it, at most 96 each).
    double availableWidth = 0;
  };

  // Cells are keyed "<keyPrefix>-<row>-<column>" (0-based).
  GameLetterGrid(int rows, int columns, std::string keyPrefix);
  ~GameLetterGrid() override;

  void update(Cells cells, Metrics metrics);
  // The side of one square cell for `metrics` over `columns` columns.
  static int cellSide(const Metrics& metrics, int columns);

 private:
  class Cell;
  int rows_, columns_;
  std::string keyPrefix_;
  Gtk::Grid grid_;
  std::vector<Cell*> cells_;
  Cells current_;
};

}  // namespace diro::games
