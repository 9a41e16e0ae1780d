#pragma once

// DiroDashSuitePage: the inside of one face of the temple suite: a scrolling page of the face's
// sections (sectionsFor) as headed groups of cards, each card opening one service. A phone form
// and, from 760 pixels of screen width, a tablet form with its own toolbar, an interior header
// and denser grids. Colours come from the dashboard presentation, which must be above it.
//
// Every grid has one row height per section, measured off screen with Pango from the titles of
// the section and kept under the card width, the text scale, the text style and the direction,
// so the list's repeated layout passes measure nothing again; the rows themselves are built by
// the kit's list as they come into view.
//
//   DiroDashSuitePage page({.title = "Spiritual Life", .sections = sectionsFor(home, 0),
//                           .onBack = [&] { closeFace(); }});

#include <diro/ui/rebuild_soon.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/suite_catalogue.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace diro::dashboard {

struct DiroDashSuitePageInputs {
  // The face's category name.
  std::string title;
  std::vector<DiroDashSuiteSection> sections;
  std::function<void()> onBack;
  // The favourites ranking; the FAVES switch is there only when this is given.
  std::optional<bool> favesEnabled;
  std::function<void(bool)> onFavesChanged;
  // Called whenever the page starts or goes on scrolling.
  std::function<void()> onSuspendEyeTracking;
  // Where the list keeps its place in the page storage above it; none: it keeps none.
  std::string storageKey;
};

// The arithmetic of the page's grids at one text scale (ts(x) = x × scale).
struct DiroDashSuiteMetrics {
  double textScale = 1;
  double ts(double x) const { return x * textScale; }
  // floor(W / (560 × clamp(ts(16) / 16, 1, 1.6))), within 1..4.
  int columns(double width) const;
  static double cardWidth(double width, int columns, double gap) { return (width - (columns - 1) * gap) / columns; }
  // The action card without its hint and "Open" rows, from the tallest title laid out in the
  // card width less 48: max(200, max(ts(40), tallest) + 118 + 10 + ts(20)).
  double cardHeight(double tallestTitle) const;
  // The row of action cards: cardHeight + ts(42) + 12.
  double actionRowHeight(double tallestTitle) const { return cardHeight(tallestTitle) + ts(42) + 12; }
  // The width a compact card gives its title: less its leading mark and arrow, and less the
  // About button when there is one; never below 40.
  static double compactTitleWidth(double cardWidth, bool hasDescription);
  // One compact card's height for its title's laid-out height, with or without the hint box.
  double compactCandidate(double titleHeight, bool describe) const;
  // The two-line hint box: ts(14) × 1.4 × 2.
  double hintBoxHeight() const { return ts(14) * 1.4 * 2; }
  // A card of the phone's horizontal shelf: min(W, 280 × clamp(ts(16) / 16, 1, 1.5)).
  double shelfCardWidth(double width) const;
};

class DiroDashSuitePage : public Gtk::Box {
 public:
  explicit DiroDashSuitePage(DiroDashSuitePageInputs inputs);
  ~DiroDashSuitePage() override;

  const DiroDashSuitePageInputs& inputs() const { return inputs_; }
  // The form in force and the content width its grids share (for tests and the hub).
  bool tablet() const { return tablet_; }
  double contentWidth() const { return contentWidth_; }
  // How often a section's row height was measured (a cache miss), over the page's life.
  int measurements() const { return measurements_; }
  // Headings and cards in reading order, as the list counts them for assistive technology.
  int accessibleItemCount() const { return accessibleItems_; }
  ui::ListView* list() const { return list_.get(); }

  // The height of one compact row and of the action card (without its last two rows) for
  // `actions` at `width`, measured with the page's text style (and cached).
  double _compactHeight(const std::vector<DiroDashSuiteAction>& actions, bool describe, double width);
  double _cardHeight(const std::vector<DiroDashSuiteAction>& actions, double width);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  // One row of the list.
  struct Row {
    enum class Kind { interiorHeader, heading, actionRow, compactRow, shelf, panel, space } kind;
    int section = -1;
    int first = 0;    // the first action of a grid row
    int count = 0;    // how many actions it holds
    int columns = 1;
    double cardWidth = 0;
    double height = 0;  // of the grid row, or of the space
    bool describe = false;
    bool numbered = false;
    // The running accessibility index of the row's first heading or card.
    int number = 0;
  };
  struct MeasureKey {
    int section;
    bool describe;
    bool card;  // the action card's measure (else the compact one)
    double width, textScale;
    std::string font;
    int direction;
    bool operator<(const MeasureKey& other) const;
  };

  void rebuild();
  void buildBar();
  void planRows();
  void planGrid(int section, bool compact, bool describe, bool numbered, double width, double gap);
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> buildRowContent(int index);
  // A heading or a card as item `number` of the page's running accessibility index.
  std::unique_ptr<Gtk::Widget> indexed(std::unique_ptr<Gtk::Widget> content, int number) const;
  std::string rowKey(int index) const;
  double measured(int section, bool describe, bool card, double width,
                  const std::function<double()>& measure);
  double titleHeight(const DiroDashSuiteAction& action, double width) const;
  int sectionIndexOf(const std::vector<DiroDashSuiteAction>& actions) const;

  DiroDashSuitePageInputs inputs_;
  std::vector<Row> rows_;
  ui::CountListModel model_;
  std::unique_ptr<ui::RebuildSoon> pendingRebuild_;
  DiroDashMaterialWatch watch_;
  bool tablet_ = false;
  double screenWidth_ = 0;
  double contentWidth_ = 0;
  double textScale_ = 1;
  int measurements_ = 0;
  int accessibleItems_ = 0;
  std::map<MeasureKey, double> heights_;
  ui::ColoredBox background_{0};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Widget> bar_;
  std::unique_ptr<DiroDashBackdrop> backdrop_;
  std::unique_ptr<ui::ListView> list_;
  sigc::connection scrolled_;
};

}  // namespace diro::dashboard
