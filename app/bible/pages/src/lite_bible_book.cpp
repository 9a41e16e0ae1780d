/*
 * Shows one book of the Bible as a grid of chapter numbers, each opening that chapter's page. The
 * constructor puts up a waiting notice and starts follow(), which waits for the repository's text
 * and then replaces the notice with an error view or, through showGrid(), with the grid. fitGrid()
 * chooses the columns and tile extent for the room there is, first before the grid is packed and
 * again after later allocations. It keeps them in size_, which the grid's column callback and
 * buildTile() both read.
 */
#include <diro/bible/pages/lite_bible.h>

#include "lite_bible_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/errors.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/grid_view.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/own_look.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>

namespace diro::bible {
namespace {

constexpr double kBookWidth = 1120;
constexpr int kGap = 10;
constexpr int kEdge = 16;
constexpr int kPlainColumns = 4;

// n tiles need n extents and n - 1 gaps, so one gap is added to the width before dividing: 328
// usable at extent 64 gives 338 / 74, so 4 columns. A width too small for one tile still gives 1.
int columnsFor(double usable, int extent) {
  return std::clamp(static_cast<int>(std::floor((usable + kGap) / (extent + kGap))), 1, 10000);
}

}  // namespace

// Shrinks the tiles from 64 a pixel at a time until every row fits the height, counting the
// columns anew at each extent. For 360 x 600 and 50 chapters with a label of 20, it stops at 47: 5
// columns, 10 rows, 560 of 568 pixels. If nothing fits, the minimum stands and the rows run past
// the height.
DiroBibleChapterGridSize dashBibleChapterGrid(double width, double height, int chapterCount, double labelExtent) {
  const int minimum = std::max(static_cast<int>(std::ceil(labelExtent)) + 16, 44);
  int extent = std::max(minimum, 64);
  const double usableWidth = std::max(width - 2 * kEdge, 1.0);
  const double usableHeight = std::max(height - 2 * kEdge, 0.0);
  while (minimum < extent) {
    const int columns = columnsFor(usableWidth, extent);
    const int rows = (chapterCount + columns - 1) / columns;
    // With no chapters, rows is 0 and the sum is -10, so the first extent is accepted.
    if (rows * extent + (rows - 1) * kGap <= usableHeight) break;
    --extent;
  }
  return {columnsFor(usableWidth, extent), extent};
}

DiroLiteBibleBook::DiroLiteBibleBook(DiroBibleRepository& repository, std::string book, DiroBibleRevealOperation reveal)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      repository_(repository),
      book_(std::move(book)),
      reveal_(std::move(reveal)),
      chapters_(std::make_unique<ui::VectorListModel<int>>(
          [this](const int& number) { return "bible-chapter-" + book_ + "-" + std::to_string(number); })) {
  ui::setKey(*this, "bible-book");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");
  page->pack_start(pages::liteAppBar(book_, "bible-book-title"), Gtk::PACK_SHRINK);
  auto preparing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  ui::setKey(*preparing, "bible-book-preparing");
  preparing->set_valign(Gtk::ALIGN_CENTER);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("accessories-dictionary-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(40);
  preparing->pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label& text = pages::liteLabel("Preparing this book…", "diro-body-large");
  text.set_xalign(0.5);
  preparing->pack_start(text, Gtk::PACK_SHRINK);
  body_.pack_start(*preparing, Gtk::PACK_EXPAND_WIDGET);
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  page->pack_start(pages::liteModuleFrame(std::move(body), kBookWidth), Gtk::PACK_EXPAND_WIDGET);
  pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  lifetime_.spawn(follow(), "Loading the Bible text for a book");
}

DiroLiteBibleBook::~DiroLiteBibleBook() { lifetime_.end(); }

platform::Task<void> DiroLiteBibleBook::follow() {
  // Taken before the wait, because the page may be destroyed during it; the check comes before
  // body_ is touched.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::exception_ptr> loading = pages::loadFailureOf(repository_);  // at once when loaded
  std::exception_ptr failure = co_await std::move(loading);
  ticket.check();
  ui::removeAndDestroyChildren(body_);
  if (failure) {
    body_.pack_start(pages::bibleErrorView(failure), Gtk::PACK_EXPAND_WIDGET);
    co_return;
  }
  showGrid();
}

void DiroLiteBibleBook::showGrid() {
  chapters_->assign(repository_.chapters(book_));
  palette_ = pages::liteBibleColors(*this).palette;
  auto* grid = Gtk::make_managed<ui::GridView>(
      *chapters_, [this](int index) { return buildTile(index); },
      ui::GridLayout{.columns = [this](int) { return size_.columns; }, .columnSpacing = kGap},
      ui::ListViewOptions{.rowSpacing = kGap, .padding = {kEdge, kEdge, kEdge, kEdge}, .estimatedRowHeight = 64});
  ui::setKey(*grid, "bible-chapter-grid");
  grid->set_vexpand(true);
  // Must be set before fitGrid(), which returns at once while grid_ is null.
  grid_ = grid;
  fitGrid();
  body_.pack_start(*grid, Gtk::PACK_EXPAND_WIDGET);
  grid->show_all();
}

void DiroLiteBibleBook::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The tiles follow the room the grid has; refitted after this layout, never inside it.
  if (grid_) fitSoon_.ask();
}

void DiroLiteBibleBook::fitGrid() {
  if (!grid_) return;
  // A widget not yet laid out reports a width of 1, so the page's own size serves until the grid
  // has one.
  const double width = grid_->get_width() > 1 ? grid_->get_width() : get_width();
  const double height = grid_->get_height() > 1 ? grid_->get_height() : get_height();
  DiroBibleChapterGridSize size;
  if (palette_) {
    const std::vector<int>& chapters = chapters_->items();
    const int largest = chapters.empty() ? 1 : *std::max_element(chapters.begin(), chapters.end());
    // One 8 for each digit of the largest number, so 150 is measured as "888" and all tiles share
    // one extent.
    const std::string label(std::to_string(largest).size(), '8');
    auto layout = ui::styledLayout(*this, label, ui::Theme::of(*this).textTheme.labelLarge, 1, 0);
    int w = 0;
    int h = 0;
    layout->get_pixel_size(w, h);
    size = dashBibleChapterGrid(width, height, static_cast<int>(chapters.size()), std::max(w, h));
  } else {
    // Without a palette the height plays no part: 360 across leaves 328, less three gaps is 298,
    // and a quarter of that is cut to 74.
    const double usable = std::max(width - 2 * kEdge, 1.0);
    size = {kPlainColumns, std::max(static_cast<int>((usable - (kPlainColumns - 1) * kGap) / kPlainColumns), 44)};
  }
  // Refilling the list can cause another layout, which asks for another fit; stopping at an
  // unchanged size ends that cycle.
  if (size == size_) return;
  size_ = size;
  chapters_->assign({});  // built again at the new size
  chapters_->assign(repository_.chapters(book_));
}

std::unique_ptr<Gtk::Widget> DiroLiteBibleBook::buildTile(int index) {
  const int number = chapters_->at(index);
  auto tile = std::make_unique<Gtk::Button>(std::to_string(number));
  tile->get_style_context()->add_class("diro-tonal-button");
  // Only the height is requested; the width is left to the grid's column.
  tile->set_size_request(-1, size_.tileExtent);
  if (palette_) {
    const pages::LiteBibleColors colors = pages::liteBibleColors(*this);
    ui::setOwnLook(*tile, "border-radius: 9999px; min-width: 44px; min-height: 44px; background-image: none; "
                          "background-color: " + ui::cssColor(colors.softAccent) + ";");
  }
  // The number is captured by value, so the tap does not depend on the tile's index in a list that
  // is refilled.
  tile->signal_clicked().connect([this, number] {
    pages::pushLitePage(*this, std::make_unique<DiroLiteBibleChapter>(repository_, book_, number, reveal_),
                        "bible-chapter");
  });
  tile->show_all();
  return tile;
}

}  // namespace diro::bible
