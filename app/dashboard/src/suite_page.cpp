/*
 * Lays out one face of the suite as a bar above a scrolling list, in a phone or a tablet form.
 * rebuild() does everything in a fixed order: it reads the width and text scale, drops the old
 * widgets, builds the bar, plans the rows, then creates the list, which asks buildRow() for rows
 * by index. The plan in rows_ fixes card sizes and accessible numbers ahead of the widgets, so row
 * building relies on planRows() having finished. Size changes only ask for a rebuild, and title
 * measurements are cached between rebuilds because they repeat often.
 */
#include <diro/dashboard/suite_page.h>

#include <diro/ui/rebuild_soon.h>
#include "suite_cards.h"

#include <diro/dashboard/app_bar.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/accessible_list_item.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/page_storage.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>
#include <pangomm/context.h>

#include <algorithm>
#include <cmath>

namespace diro::dashboard {
namespace {

constexpr double kTabletWidth = 760;
// Reached once the screen is wider than 1304, where the side margins grow beyond their minimum of
// 32.
constexpr double kMaxContentWidth = 1240;
constexpr double kGridGap = 20;
constexpr double kPanelGap = 16;
constexpr double kPanelInset = 16;
constexpr double kShelfGap = 12;
// Must equal the purpose title in the suite catalogue; the section that bears it is drawn as the
// community panel instead of a heading and a grid.
constexpr const char* kPanelSection = "People & Messages";

// The pointer refers to the catalogue's static table, so it stays valid; it is null when the name
// is not a category.
const DiroDashSuiteCategory* categoryNamed(const std::string& name) {
  std::optional<int> face = diroDashSuiteFaceNamed(name);
  return face ? &diroDashSuiteCategory(*face) : nullptr;
}

}  // namespace

// Larger text widens the space a column needs, up to 1.6 times. If ts(16) returns 16, a width of
// 1240 gives 1240 / 560 = 2.2, so 2 columns; at 1.6 times the base is 896 and 1 column is left.
// The lower bound of 1 matters to callers that divide the width and step through the cards by this
// number.
int DiroDashSuiteMetrics::columns(double width) const {
  const double base = 560 * std::clamp(ts(16) / 16, 1.0, 1.6);
  return std::clamp(static_cast<int>(std::floor(width / base)), 1, 4);
}

// If ts() returned its argument, a title up to 40 high would give 40 + 118 + 10 + 20 = 188, raised
// to 200; titles taller than 52 make the card grow.
double DiroDashSuiteMetrics::cardHeight(double tallestTitle) const {
  return std::max(200.0, std::max(ts(40), tallestTitle) + 118 + 10 + ts(20));
}

// A card 400 wide leaves 252 for the title when the action has a description and 300 when it has
// none. The floor of 40 keeps the measuring width positive on very narrow cards.
double DiroDashSuiteMetrics::compactTitleWidth(double cardWidth, bool hasDescription) {
  return std::max(40.0, cardWidth - 100 - (hasDescription ? 48 : 0));
}

double DiroDashSuiteMetrics::compactCandidate(double titleHeight, bool describe) const {
  return titleHeight + 40 + (describe ? hintBoxHeight() + 6 : 0);
}

// The page width wins over the text scale: with 312 available, enlarged text that asks for 420
// still gets a card of 312, so one card is never wider than the view.
double DiroDashSuiteMetrics::shelfCardWidth(double width) const {
  return std::min(width, 280 * std::clamp(ts(16) / 16, 1.0, 1.5));
}

// Both ties must list the same members in the same order, and every input that can change a height
// belongs in them. A member left out would let two different measurements share one cached value.
bool DiroDashSuitePage::MeasureKey::operator<(const MeasureKey& other) const {
  return std::tie(section, describe, card, width, textScale, font, direction) <
         std::tie(other.section, other.describe, other.card, other.width, other.textScale, other.font,
                  other.direction);
}

// The page starts with an empty model and no bar or list; rebuild() creates them. The callbacks
// capture this and read members later, when they run.
DiroDashSuitePage::DiroDashSuitePage(DiroDashSuitePageInputs inputs)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      inputs_(std::move(inputs)),
      model_(0, [this](int index) { return rowKey(index); }),
      pendingRebuild_(std::make_unique<ui::RebuildSoon>([this] { rebuild(); })),
      // What is above changed (or the page moved): build again once things settle.
      watch_(*this, [this] { pendingRebuild_->ask(); }) {
  background_.add(column_);
  pack_start(background_, Gtk::PACK_EXPAND_WIDGET);
}

DiroDashSuitePage::~DiroDashSuitePage() {
  // A rebuild still waiting, or a scroll signal, would otherwise call into a page that is being
  // destroyed.
  pendingRebuild_->cancel();
  scrolled_.disconnect();
}

void DiroDashSuitePage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const double width = ui::MediaQuery::of(*this).width;
  const auto* size = page_services::DiroTextSizeScope::maybeOf(*this);
  const double scale = size ? size->value() : 1.0;
  // The rebuild is only requested, because replacing children in the middle of their allocation
  // would upset GTK's layout pass. The values compared are those the last rebuild stored, so an
  // allocation caused by the rebuild itself asks for nothing more.
  if (width != screenWidth_ || scale != textScale_) pendingRebuild_->ask();
}

void DiroDashSuitePage::rebuild() {
  // Drops a request that is still waiting, since this run already does its work.
  pendingRebuild_->cancel();
  // Width, text scale and theme are looked up through the ancestors, so nothing is built until the
  // page sits in a real window. The stored width and scale stay as they were, which lets a later
  // allocation notice the difference.
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  screenWidth_ = ui::MediaQuery::of(*this).width;
  const auto* size = page_services::DiroTextSizeScope::maybeOf(*this);
  textScale_ = size ? size->value() : 1.0;
  tablet_ = screenWidth_ >= kTabletWidth;
  // On a tablet 1440 wide the side is 100 and the content 1240; at 800 the side is held at 32 and
  // the content is 736.
  const double side = tablet_ ? std::max(32.0, (screenWidth_ - kMaxContentWidth) / 2) : 24;
  contentWidth_ = std::max(1.0, screenWidth_ - 2 * side);
  background_.setColor(diroDashMaterialTheme(*this).palette().background);

  // The scroll handler goes first, so that taking the old list apart cannot report a scroll.
  scrolled_.disconnect();
  if (bar_) column_.remove(*bar_);
  // On a tablet the list is a child of the backdrop, not of the column, so only one of the two is
  // removed here.
  if (backdrop_) column_.remove(*backdrop_);
  else if (list_) column_.remove(*list_);
  backdrop_.reset();
  list_.reset();
  bar_.reset();

  buildBar();
  planRows();
  // Going through 0 makes the count change even when the new plan has as many rows as the old one.
  // The old list is already gone, and rows_ must be planned by now because the model asks rowKey()
  // about it.
  model_.setCount(0);
  model_.setCount(static_cast<int>(rows_.size()));
  // Rounded down so that the list keeps at least contentWidth_: a side of 100.5 becomes 100.
  const int padding = static_cast<int>(std::floor(side));
  list_ = std::make_unique<ui::ListView>(
      model_, [this](int index) { return buildRow(index); },
      ui::ListViewOptions{.padding = tablet_ ? ui::ListPadding{padding, 24, padding, 36} : ui::ListPadding{24, 24, 24, 24},
                          .storageKey = inputs_.storageKey});
  ui::setKey(*list_, "ostrel-portal-scroll");
  list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  scrolled_ = list_->get_vadjustment()->signal_value_changed().connect([this] {
    if (inputs_.onSuspendEyeTracking) inputs_.onSuspendEyeTracking();
  });
  column_.pack_start(*bar_, Gtk::PACK_SHRINK);
  if (tablet_) {
    backdrop_ = std::make_unique<DiroDashBackdrop>();
    backdrop_->add(*list_);
    column_.pack_start(*backdrop_, Gtk::PACK_EXPAND_WIDGET);
  } else {
    column_.pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  }
  column_.show_all();
}

// Only creates bar_; rebuild() packs it. It reads textScale_ and tablet_, so those must be set
// first.
void DiroDashSuitePage::buildBar() {
  const DiroDashPalette& palette = diroDashMaterialTheme(*this).palette();
  const DiroDashSuiteMetrics metrics{textScale_};
  // The bar grows past 64 once ts(32) exceeds 48.
  const double toolbarHeight = std::max(64.0, metrics.ts(32) + 16);
  // The tablet's bar lies on the page's background; the phone's is the shared app bar, whose
  // colours are the theme's.
  const ui::Argb ink = tablet_ ? palette.ink : ui::Theme::of(*this).appBar.foreground;
  const ui::Argb muted = tablet_ ? palette.muted : ui::withOpacity(ink, 0.85);
  Gtk::Button* back = suite::iconButton("go-previous-symbolic", ink, "Back", "temple-back");
  back->signal_clicked().connect([this] {
    if (inputs_.onBack) inputs_.onBack();
  });
  // No value in favesEnabled means no switch at all, while a held false still shows the switch,
  // turned off. Both branches below therefore check the pointer.
  Gtk::Widget* faves = inputs_.favesEnabled ? suite::favesSwitch(*inputs_.favesEnabled, muted, textScale_,
                                                                 [this](bool on) {
                                                                   if (inputs_.onFavesChanged) inputs_.onFavesChanged(on);
                                                                 })
                                            : nullptr;
  if (tablet_) {
    auto bar = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    ui::setKey(*bar, "temple-toolbar");
    bar->set_size_request(-1, static_cast<int>(std::ceil(toolbarHeight)));
    bar->set_margin_start(8);
    bar->set_margin_end(16);
    bar->pack_start(*back, Gtk::PACK_SHRINK);
    // The tablet's bar carries this fixed name; the page's own title appears in the interior
    // header row, which the phone leaves out because its bar shows that title.
    Gtk::Label* title = suite::styledLabel("Rorade Zizer", suite::displayStyle(palette.ink, 28), textScale_, 1);
    title->set_valign(Gtk::ALIGN_CENTER);
    bar->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    if (faves) bar->pack_end(*faves, Gtk::PACK_SHRINK);
    bar_ = std::move(bar);
    return;
  }
  Gtk::Label* title = suite::styledLabel(inputs_.title, suite::displayStyle(ink, 28), textScale_, 1);
  DiroAppBar::Options options;
  options.usableWidth = DiroAppBar::usableWidthOf(*this);
  options.leading = back;
  options.title = title;
  options.toolbarHeight = toolbarHeight;
  if (faves) options.actions = {faves};
  bar_ = std::make_unique<DiroAppBar>(std::move(options));
}

// Works in two passes: the first decides which rows exist, the second numbers them, because a
// row's number depends on everything before it and the total is known only at the end.
void DiroDashSuitePage::planRows() {
  rows_.clear();
  accessibleItems_ = 0;
  if (tablet_) rows_.push_back({Row::Kind::interiorHeader});
  const double width = contentWidth_;
  for (int index = 0; index < static_cast<int>(inputs_.sections.size()); ++index) {
    const DiroDashSuiteSection& section = inputs_.sections[static_cast<std::size_t>(index)];
    const bool shelf = section.layout == DiroDashSuiteLayout::shelf;
    // An empty shelf is skipped together with its heading. Any other empty section keeps its
    // heading, and planGrid() then adds nothing below it.
    if (shelf && section.actions.empty()) continue;
    // The panel draws its own heading, so no heading row is added. Requiring actions here is what
    // lets the panel code assume at least one card.
    if (section.title == kPanelSection && !section.actions.empty()) {
      rows_.push_back({Row::Kind::space, index, 0, 0, 1, 0, 24});
      rows_.push_back({Row::Kind::panel, index});
      continue;
    }
    rows_.push_back({Row::Kind::heading, index});
    // A phone scrolls a shelf sideways, while a tablet lays it out as a compact grid without
    // descriptions. A featured section on a tablet gets compact cards for up to 2 actions and
    // large ones from 3 on.
    if (shelf && !tablet_) {
      rows_.push_back({Row::Kind::shelf, index});
    } else if (shelf || section.layout == DiroDashSuiteLayout::compact ||
               (tablet_ && section.actions.size() <= 2)) {
      planGrid(index, true, tablet_ && !shelf, section.title == "Recently opened", width, kGridGap);
    } else {
      planGrid(index, false, tablet_, false, width, kGridGap);
    }
  }
  rows_.push_back({Row::Kind::space, -1, 0, 0, 1, 0, 24});
  // Every heading and card, in this order, carries the next number; the list reports the total.
  for (Row& row : rows_) {
    const std::size_t actions =
        row.section >= 0 ? inputs_.sections[static_cast<std::size_t>(row.section)].actions.size() : 0;
    // A heading followed by 3 cards in rows of 2 takes number 1, its rows start at 2 and 4, and
    // the next heading is 5. Space and header rows receive a number too but do not advance the
    // count.
    row.number = accessibleItems_ + 1;
    switch (row.kind) {
      case Row::Kind::heading: accessibleItems_ += 1; break;
      case Row::Kind::actionRow:
      case Row::Kind::compactRow: accessibleItems_ += row.count; break;
      case Row::Kind::shelf: accessibleItems_ += static_cast<int>(actions); break;
      case Row::Kind::panel: accessibleItems_ += 1 + static_cast<int>(actions); break;
      default: break;
    }
  }
}

// The section's action list must be used by reference, straight from inputs_, because the height
// cache recognises a section by the address of that list.
void DiroDashSuitePage::planGrid(int section, bool compact, bool describe, bool numbered, double width, double gap) {
  const auto& actions = inputs_.sections[static_cast<std::size_t>(section)].actions;
  const DiroDashSuiteMetrics metrics{textScale_};
  const int n = static_cast<int>(actions.size());
  if (n == 0) return;
  // Few compact cards share the full width: one card gets a single column. Large cards keep the
  // full column count, so a short row leaves room at its end.
  const int columns = compact ? std::min(n, metrics.columns(width)) : metrics.columns(width);
  const double cardWidth = DiroDashSuiteMetrics::cardWidth(width, columns, gap);
  // One height serves every row of the section, taken from its tallest title, so the cards line
  // up.
  const double height = compact ? _compactHeight(actions, describe, cardWidth)
                                : _cardHeight(actions, cardWidth) + metrics.ts(42) + 12;
  // With 5 actions in 2 columns the rows start at 0, 2 and 4 and hold 2, 2 and 1 cards.
  for (int first = 0; first < n; first += columns) {
    rows_.push_back({compact ? Row::Kind::compactRow : Row::Kind::actionRow, section, first,
                     std::min(columns, n - first), columns, cardWidth, height, describe, numbered});
  }
}

// The list tells rows apart by these keys, so they must differ within a page. Rows of one grid are
// separated by their first card, spaces by their index, and sections by title, which relies on the
// titles being distinct.
std::string DiroDashSuitePage::rowKey(int index) const {
  const Row& row = rows_.at(static_cast<std::size_t>(index));
  const std::string title = row.section >= 0 ? inputs_.sections[static_cast<std::size_t>(row.section)].title : "";
  switch (row.kind) {
    case Row::Kind::interiorHeader: return "temple-row-header";
    case Row::Kind::heading: return "temple-row-heading-" + title;
    case Row::Kind::actionRow:
    case Row::Kind::compactRow: return "temple-row-" + title + "-" + std::to_string(row.first);
    case Row::Kind::shelf: return "temple-row-shelf-" + title;
    case Row::Kind::panel: return "temple-row-panel";
    case Row::Kind::space: return "temple-row-space-" + std::to_string(index);
  }
  return {};
}

double DiroDashSuitePage::titleHeight(const DiroDashSuiteAction& action, double width) const {
  return ui::measureTextHeight(*this, suite::measuredText(action),
                               suite::titleStyle(diroDashMaterialTheme(*this).palette()), textScale_, width);
}

// Compares addresses, not contents: a copy of a section's actions yields -1, which measured()
// takes to mean that the height cannot be cached.
int DiroDashSuitePage::sectionIndexOf(const std::vector<DiroDashSuiteAction>& actions) const {
  for (std::size_t i = 0; i < inputs_.sections.size(); ++i) {
    if (&inputs_.sections[i].actions == &actions) return static_cast<int>(i);
  }
  return -1;
}

// Returns a stored height when section, width, scale, font and direction all match, and otherwise
// runs `measure` once and keeps its result. The key holds no action titles, so entries are right
// only while a section's actions stay the same.
double DiroDashSuitePage::measured(int section, bool describe, bool card, double width,
                                   const std::function<double()>& measure) {
  if (section < 0) {
    ++measurements_;
    return measure();
  }
  Glib::RefPtr<Pango::Context> context = const_cast<DiroDashSuitePage*>(this)->get_pango_context();
  MeasureKey key{section, describe, card, width, textScale_, context->get_font_description().to_string(),
                 static_cast<int>(get_direction())};
  auto found = heights_.find(key);
  if (found != heights_.end()) return found->second;
  // Counts real measurements only; a height found in the cache returns before this point.
  ++measurements_;
  const double height = measure();
  heights_.emplace(std::move(key), height);
  return height;
}

double DiroDashSuitePage::_compactHeight(const std::vector<DiroDashSuiteAction>& actions, bool describe,
                                         double width) {
  return measured(sectionIndexOf(actions), describe, false, width, [&] {
    const DiroDashSuiteMetrics metrics{textScale_};
    double height = 80;
    for (const DiroDashSuiteAction& action : actions) {
      // The room for a title shrinks by 48 when the action has a description, whether or not the
      // cards show it.
      const double text =
          titleHeight(action, DiroDashSuiteMetrics::compactTitleWidth(width, action.description.has_value()));
      height = std::max(height, metrics.compactCandidate(text, describe));
    }
    return height;
  });
}

// The `card` flag keeps this height apart from a compact one cached for the same section and
// width.
double DiroDashSuitePage::_cardHeight(const std::vector<DiroDashSuiteAction>& actions, double width) {
  return measured(sectionIndexOf(actions), false, true, width, [&] {
    double tallest = 0;
    for (const DiroDashSuiteAction& action : actions) tallest = std::max(tallest, titleHeight(action, width - 48));
    return DiroDashSuiteMetrics{textScale_}.cardHeight(tallest);
  });
}

std::unique_ptr<Gtk::Widget> DiroDashSuitePage::buildRow(int index) {
  // The list keys each row by the model; the keyed parts (the header, a shelf, the panel) are
  // inside it.
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // release() gives up the unique pointer and Gtk::manage() makes the box the owner, so the
  // content is deleted with its row.
  row->pack_start(*Gtk::manage(buildRowContent(index).release()), Gtk::PACK_SHRINK);
  return row;
}

// Needs the final total in accessibleItems_, so it must not run before planRows() has finished.
std::unique_ptr<Gtk::Widget> DiroDashSuitePage::indexed(std::unique_ptr<Gtk::Widget> content, int number) const {
  auto item = std::make_unique<ui::AccessibleListItem>(number, accessibleItems_);
  item->add(*Gtk::manage(content.release()));
  return item;
}

std::unique_ptr<Gtk::Widget> DiroDashSuitePage::buildRowContent(int index) {
  const Row& row = rows_.at(static_cast<std::size_t>(index));
  const DiroDashPalette& palette = diroDashMaterialTheme(*this).palette();
  const suite::CardLook look{palette, textScale_};
  // Null for the rows that belong to no section. The heading, card, shelf and panel cases use it
  // unchecked because planRows() gives those rows a section index.
  const DiroDashSuiteSection* section =
      row.section >= 0 ? &inputs_.sections[static_cast<std::size_t>(row.section)] : nullptr;
  switch (row.kind) {
    case Row::Kind::space: {
      auto space = std::make_unique<Gtk::Box>();
      space->set_size_request(-1, static_cast<int>(row.height));
      return space;
    }
    case Row::Kind::interiorHeader: {
      auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
      ui::setKey(*header, "temple-interior-header");
      header->pack_start(*suite::styledLabel(inputs_.title, suite::displayStyle(palette.ink, 42, 1.12), textScale_),
                         Gtk::PACK_SHRINK);
      // A title that is not a category name simply gets no description.
      if (const DiroDashSuiteCategory* category = categoryNamed(inputs_.title)) {
        Gtk::Label* description = suite::styledLabel(std::string(category->description),
                                                     {.size = 16, .height = 1.5, .color = palette.muted}, textScale_);
        description->set_size_request(std::min(720, static_cast<int>(contentWidth_)), -1);
        description->set_hexpand(false);
        description->set_halign(Gtk::ALIGN_START);
        header->pack_start(*description, Gtk::PACK_SHRINK);
      }
      return header;
    }
    case Row::Kind::heading: {
      std::unique_ptr<Gtk::Widget> heading = suite::heading(section->title, section->subtitle, look);
      heading->set_margin_top(tablet_ ? 28 : 22);
      heading->set_margin_bottom(tablet_ ? 20 : 16);
      return indexed(std::move(heading), row.number);
    }
    case Row::Kind::actionRow:
    case Row::Kind::compactRow: {
      auto line = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, static_cast<int>(kGridGap));
      // The gap is added only between rows of one section; after the last row, the next heading's
      // top margin or a space row provides the distance.
      line->set_margin_bottom(index + 1 < static_cast<int>(rows_.size()) &&
                                      rows_[static_cast<std::size_t>(index) + 1].section == row.section
                                  ? static_cast<int>(kGridGap)
                                  : 0);
      for (int i = row.first; i < row.first + row.count; ++i) {
        const DiroDashSuiteAction& action = section->actions[static_cast<std::size_t>(i)];
        std::unique_ptr<Gtk::Widget> card =
            row.kind == Row::Kind::actionRow
                ? suite::actionCard(action, row.cardWidth, row.height, look)
                : suite::compactCard(action, row.cardWidth, row.height, row.describe,
                                     row.numbered ? std::optional<int>(i + 1) : std::nullopt, look);
        line->pack_start(*Gtk::manage(indexed(std::move(card), row.number + i - row.first).release()),
                         Gtk::PACK_SHRINK);
      }
      return line;
    }
    case Row::Kind::shelf: {
      const DiroDashSuiteMetrics metrics{textScale_};
      const double cardWidth = metrics.shelfCardWidth(contentWidth_);
      // The plan leaves shelf rows without a size, so it is worked out here; when the list builds
      // the row again, the height comes from the cache.
      const double height = _compactHeight(section->actions, false, cardWidth);
      auto scroller = std::make_unique<Gtk::ScrolledWindow>();
      scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
      scroller->set_size_request(-1, static_cast<int>(height) + 8);
      // The page title is part of the key, so shelves of the same name on different pages keep
      // separate offsets.
      const std::string key = "temple-shelf-" + inputs_.title + "-" + section->title;
      ui::setKey(*scroller, key);
      auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, static_cast<int>(kShelfGap));
      int number = row.number;
      for (const DiroDashSuiteAction& action : section->actions) {
        cards->pack_start(
            *Gtk::manage(indexed(suite::compactCard(action, cardWidth, height, false, std::nullopt, look), number++)
                             .release()),
            Gtk::PACK_SHRINK);
      }
      scroller->add(*cards);
      // The shelf's offset outlives its row and the page's builds, in the page storage.
      Gtk::ScrolledWindow* shelf = scroller.get();
      // The storage is found through the shelf's ancestors, so the lookup waits until the shelf is
      // mapped. The offset is applied from an idle callback, which holds its own reference to the
      // adjustment in case the shelf is gone by then.
      scroller->signal_map().connect([shelf, key] {
        ui::PageStorage* storage = ui::PageStorage::maybeOf(*shelf);
        if (!storage) return;
        if (std::optional<double> offset = storage->read<double>(key)) {
          Glib::RefPtr<Gtk::Adjustment> adjustment = shelf->get_hadjustment();
          Glib::signal_idle().connect_once([adjustment, offset] { adjustment->set_value(*offset); },
                                           Glib::PRIORITY_HIGH_IDLE);
        }
      });
      scroller->get_hadjustment()->signal_value_changed().connect([shelf, key, this] {
        if (ui::PageStorage* storage = ui::PageStorage::maybeOf(*shelf)) {
          storage->write(key, shelf->get_hadjustment()->get_value());
        }
        if (inputs_.onSuspendEyeTracking) inputs_.onSuspendEyeTracking();
      });
      return scroller;
    }
    case Row::Kind::panel: {
      auto panel = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{
          .color = ui::withOpacity(palette.panel, 0.8),
          .borderRadius = 24,
          .borderColor = palette.border,
          .borderWidth = 1});
      ui::setKey(*panel, "temple-community-panel");
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, static_cast<int>(kPanelGap));
      column->set_margin_start(kPanelInset);
      column->set_margin_end(kPanelInset);
      column->set_margin_top(kPanelInset);
      column->set_margin_bottom(kPanelInset);
      // Held by a raw pointer while it is filled; the unique pointer made below hands it on to its
      // list item.
      auto* heading = new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4);
      ui::setKey(*heading, "temple-heading-" + section->title);
      heading->pack_start(*suite::styledLabel("Kaelo Online", suite::displayStyle(palette.ink, 32), textScale_),
                          Gtk::PACK_SHRINK);
      heading->pack_start(*suite::styledLabel("Community", {.size = 16, .color = palette.muted}, textScale_),
                          Gtk::PACK_SHRINK);
      // Gives 4, which together with the column's spacing of 16 leaves 20 below the heading.
      heading->set_margin_bottom(20 - static_cast<int>(kPanelGap));
      column->pack_start(*Gtk::manage(indexed(std::unique_ptr<Gtk::Widget>(heading), row.number).release()),
                         Gtk::PACK_SHRINK);
      // Takes off both insets and the 1 pixel border on each side: a content width of 736 leaves
      // 702 for the cards.
      const double width = contentWidth_ - 2 * kPanelInset - 2;
      const int n = static_cast<int>(section->actions.size());
      const int columns = std::min(n, DiroDashSuiteMetrics{textScale_}.columns(width));
      const double cardWidth = DiroDashSuiteMetrics::cardWidth(width, columns, kPanelGap);
      const double height = _compactHeight(section->actions, tablet_, cardWidth);
      for (int first = 0; first < n; first += columns) {
        auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, static_cast<int>(kPanelGap));
        for (int i = first; i < std::min(n, first + columns); ++i) {
          // The heading took row.number, so card i follows at row.number + 1 + i. This matches the
          // 1 + actions that planRows() counts for a panel.
          line->pack_start(*Gtk::manage(indexed(suite::compactCard(section->actions[static_cast<std::size_t>(i)],
                                                                   cardWidth, height, tablet_, std::nullopt, look),
                                                row.number + 1 + i)
                                            .release()),
                           Gtk::PACK_SHRINK);
        }
        column->pack_start(*line, Gtk::PACK_SHRINK);
      }
      panel->add(*column);
      return panel;
    }
  }
  // buildRow() dereferences the result, so a kind that no case handles yields an empty box rather
  // than null.
  return std::make_unique<Gtk::Box>();
}

}  // namespace diro::dashboard
