#pragma once

// The tablet form shared by the Codex catalogue and the bookshelf: a heading panel over a grid
// of large book cards, both kept within 1240 pixels and centred on wide screens. They hold no
// state of their own; every action is a callback of the page that shows them. Colours are the
// roles of the dashboard palette in scope.

#include <diro/codex/codex_records.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/ui/grid_view.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::codex {

// The room left and right of the heading and the grid on a screen `screenWidth` wide: the
// content is at most 1240 wide and centred, with at least 32 at each side.
double codexTabletInset(double screenWidth);

struct CodexTabletCardSize {
  double width = 0;
  double height = 0;
  bool operator==(const CodexTabletCardSize&) const = default;
};
// A card at text scale `textScale`: 350 wide (growing past a scale of 1.25) and 190 × scale +
// 180 high.
CodexTabletCardSize codexTabletCardSize(double textScale);
// The columns of cards `cardWidth` wide that fit `availableWidth` with 20 between them: 1 to 4.
int codexTabletColumns(double availableWidth, double cardWidth);
// The text scale of the page `context` is on (1 without a text-size scope).
double codexTextScale(const Gtk::Widget& context);

// The small label over a card's title: the grid's label, else by the entry's collection
// ("Codex Restored", "Codex Artifact", "Codex").
std::string codexTabletCardLabel(const std::optional<std::string>& gridLabel, const DiroCodexEntry& entry);

// The heading panel: an open-book badge, the title and the subtitle, then the chips (when
// given) and the owner's search field, on a frosted dashboard surface.
class CodexTabletHeading : public Gtk::Box {
 public:
  // `palette`: the palette of the page it goes on (made before it is in the page). `inset`:
  // the room at each side; 0 when it heads a CodexTabletBookGrid, whose padding gives it.
  CodexTabletHeading(const dashboard::DiroDashPalette& palette, const std::string& title, const std::string& subtitle,
                     Gtk::Widget& searchField, std::vector<Gtk::Widget*> chips, double inset);
  void setSubtitle(const std::string& subtitle);

 private:
  Gtk::Label* subtitle_ = nullptr;
};

struct CodexTabletGridActions {
  std::function<void(const DiroCodexEntry&)> open;
  // None: the cards offer no removal.
  std::function<void(const DiroCodexEntry&)> remove;
};

// One work as a card; the whole card opens it, and its remove button (when the grid removes)
// takes it off the shelf.
class CodexTabletBookCard : public Gtk::EventBox {
 public:
  CodexTabletBookCard(const dashboard::DiroDashPalette& palette, const DiroCodexEntry& entry,
                      const CodexTabletGridActions& actions,
                      const std::optional<std::string>& label, bool artifactView, CodexTabletCardSize size);

 protected:
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  std::function<void()> open_;
};

struct CodexTabletGridOptions {
  // The label of every card; none: each card is labelled by its collection.
  std::optional<std::string> label;
  // "View artifact" in place of "Open book".
  bool artifactView = false;
  double screenWidth = 0;
  double textScale = 1;
  // Shown above the cards, scrolling with them (the heading panel).
  std::unique_ptr<Gtk::Widget> header;
};

// The cards of `entries` in rows, keyed "codex-book-card-<id>", scrolling as a list whose
// columns follow the room there is.
class CodexTabletBookGrid : public Gtk::Box {
 public:
  CodexTabletBookGrid(std::vector<DiroCodexEntry> entries, CodexTabletGridActions actions,
                      CodexTabletGridOptions options);
  ~CodexTabletBookGrid() override;

  ui::GridView& grid() { return *grid_; }
  // Shows other works (a new result of the owner's); the header stays.
  void setEntries(std::vector<DiroCodexEntry> entries);
  // A new card label and action for every card.
  void setCardLabel(std::optional<std::string> label, bool artifactView);

 private:
  std::vector<DiroCodexEntry> entries_;
  // One key per card: "codex-book-card-<id>".
  ui::VectorListModel<std::string> keys_{[](const std::string& key) { return key; }};
  CodexTabletGridActions actions_;
  std::optional<std::string> label_;
  bool artifactView_;
  CodexTabletCardSize size_;
  std::unique_ptr<ui::GridView> grid_;
};

}  // namespace diro::codex
