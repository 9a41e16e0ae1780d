/*
 * Builds the games page and keeps it in step with its surroundings. The constructor lays out a
 * slot for the bar and one for the body, and rebuild() fills them: at construction, on anchoring
 * in a window, on a notice from the presentation, text size or appearance, and after a layout that
 * changed the form or the bar's width. It compares with the values of the last build and replaces
 * only what they affect. The body makes its tiles from the entries by index, and a click on a tile
 * goes to open(), which chooses the page and pushes it on the navigator.
 */
#include <diro/games/catalog/games_catalog.h>

#include <diro/bible/pages/living_bible_page.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/games/pages/seven_game_page.h>
#include <diro/games/zezozor/pages/zezozor_shell_page.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/grid_view.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace {

constexpr const char* kDisplayFont = "Libre Caslon Display";
constexpr int kGap = 20;

// The colours of the page: the palette's, else teal and green by day and navy and gold at night.
struct CatalogLook {
  // The order matters: of() fills the struct by position, so a colour moved or inserted here has
  // to move in both fallbacks and in the palette's list too, and key() has to include it.
  ui::Argb background, topbar, headerInk, surface, accent, action, ink, muted, border;

  // Text in the action and muted colours, moved toward the ink where they would not read on the
  // cards (or, for the list's heading, on the page). A glass card shows the backdrop through it
  // and is darker than its palette colour, hence the margin over 4.5 : 1.
  static constexpr double kCardContrast = 5.5;
  ui::Argb actionOnCard() const { return ui::readableOn(action, surface, kCardContrast, ink); }
  ui::Argb mutedOnCard() const { return ui::readableOn(muted, surface, kCardContrast, ink); }
  ui::Argb actionOnPage() const { return ui::readableOn(action, background, kCardContrast, ink); }

  // Without a community palette the fallback is returned whole; otherwise each colour is asked for
  // with its fallback passed along. Headers and tiles call this themselves, so a tile made later
  // reads the look of that moment.
  static CatalogLook of(const Gtk::Widget& page) {
    const bool awake = page_services::DiroAppearanceScope::isAwake(page);
    const CatalogLook fallback = awake ? CatalogLook{0xFF041A1C, 0xFF0B3B3C, ui::kWhite, 0xFF0E3334, 0xFF7ED9A6,
                                                     0xFF7ED9A6, ui::kWhite, 0xFFB5D6CF, 0x557ED9A6}
                                       : CatalogLook{0xFF05070A, 0xFF10254B, ui::kWhite, 0xFF10254B, 0xFFF4C95D,
                                                     0xFFF4C95D, ui::kWhite, 0xFFB8C0CC, 0x55F4C95D};
    if (!dashboard::diroCommunityPalette(page)) return fallback;
    return {dashboard::diroCommunityBackground(page, fallback.background),
            dashboard::diroCommunityTopbar(page, fallback.topbar),
            dashboard::diroCommunityHeaderInk(page, fallback.headerInk),
            dashboard::diroCommunitySurface(page, fallback.surface),
            dashboard::diroCommunityAccent(page, fallback.accent),
            dashboard::diroCommunityAction(page, fallback.action),
            dashboard::diroCommunityInk(page, fallback.ink),
            dashboard::diroCommunityMuted(page, fallback.muted),
            dashboard::diroCommunityBorder(page, fallback.border)};
  }
  // Joins the nine colours as decimal numbers, so that rebuild() can detect a changed look with
  // one comparison. The slash keeps neighbours apart: without it 1 then 23 and 12 then 3 would
  // give the same text. A colour left out here could change without the tiles being built again.
  std::string key() const {
    std::string text;
    for (ui::Argb colour : {background, topbar, headerInk, surface, accent, action, ink, muted, border}) {
      text += std::to_string(colour) + "/";
    }
    return text;
  }
};

// Returns a managed label, so the caller has to pack it into a container, which then owns it. With
// `lines` at 0 the text wraps onto as many lines as it needs; a positive value caps them. A null
// `family` leaves the font family unset.
Gtk::Label& styledLabel(const std::string& text, int pixels, int weight, ui::Argb colour, const char* family = nullptr,
                        int lines = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (lines > 0) {
    // GTK applies the line limit only to a label that both wraps and ellipsizes, so the three
    // settings belong together.
    label->set_lines(lines);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  std::string look = "font-size: " + std::to_string(pixels) + "px; font-weight: " + std::to_string(weight) +
                     "; color: " + ui::cssColor(colour) + ";";
  if (family) look += " font-family: '" + std::string(family) + "', serif;";
  ui::setOwnLook(*label, look);
  return *label;
}

// A page that finds no text size controller counts as scale 1.
double textScaleOf(const Gtk::Widget& page) {
  page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(page);
  return size ? size->value() : 1.0;
}

// A flat button that holds a whole tile.
std::unique_ptr<Gtk::Button> tileButton(const GameCatalogEntry& entry) {
  auto button = std::make_unique<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_tooltip_text(entry.title);
  // The button's own padding, border and background are removed so that the card inside it reaches
  // the edges.
  ui::setOwnLook(*button, "padding: 0; border: none; background-image: none; background-color: transparent; "
                          "box-shadow: none;");
  return button;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. The slug
// is part of the tile's key and of the route's name, and open() recognises Zezozor by it, so it
// has to be unique. A further entry without a kind would open the Living Bible page.
const std::vector<GameCatalogEntry>& releasedGameCatalog() {
  static const std::vector<GameCatalogEntry> catalog = {
      {"Zezozor", "Circle the bank, aim your spray, and save the billions.", "weather-showers-symbolic", std::nullopt,
       "zezozor"},
      {bible::LivingBiblePage::kTitle, "Walk with Kaelo, meet the Bible\u2019s people, and choose your journey.",
       "accessories-dictionary-symbolic", std::nullopt, "living-bible"},
      {"Memory", "Repeat the growing light sequence.", "media-flash-symbolic", GameKind::memory, "memory"},
      {"Alphabet", "Place letters and build a four-letter word.", "format-text-bold-symbolic", GameKind::alphabet,
       "alphabet"},
      {"Words and Weapons", "Break and place words with seven weapons.", "applications-engineering-symbolic",
       GameKind::weapons, "weapons"},
      {"Vozozev", "Guide falling letters, clear rows, and form words.", "view-grid-symbolic", GameKind::vozozev,
       "vozozev"},
      {"Caterpillar", "Guide the Caterpillar through the garden.", "input-touchpad-symbolic", GameKind::caterpillar,
       "caterpillar"},
      {"Vezov", "Protect a bright little world from incoming spheres.", "weather-clear-night-symbolic",
       GameKind::vezov, "vezov"},
  };
  return catalog;
}

GameCatalogGrid GameCatalogGrid::forWidth(double width, double textScale) {
  // A scale below 1 does not narrow the columns: at 0.8 a column still needs 360 points, while the
  // height uses the scale as given, 160 + 136 = 296.
  const double scale = std::max(textScale, 1.0);
  // A negative width counts as 0, and the clamp turns 0 columns into 1. For 952 points, 952 / 360
  // = 2.6 gives 2 columns; at scale 1.5 a column needs 540, and 952 / 540 = 1.8 gives 1. The gaps
  // between columns are not part of this sum.
  const int columns = std::clamp(static_cast<int>(std::floor(std::max(width, 0.0) / (360 * scale))), 1, 3);
  return {columns, static_cast<int>(std::lround(160 + 170 * textScale))};
}

DiroLiteThreeGames::DiroLiteThreeGames(std::shared_ptr<accounts::DiroAuthController> authController)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), authController_(std::move(authController)) {
  ui::setKey(*this, "games-catalog");
  entries_.assign(releasedGameCatalog());
  // Only a starting colour; the rebuild() that ends the constructor sets the one of the look.
  background_ = std::make_unique<ui::ColoredBox>(0xFF05070A);
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  bodySlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  bodySlot_->set_vexpand(true);
  content_.pack_start(*barSlot_, Gtk::PACK_SHRINK);
  content_.pack_start(*bodySlot_, Gtk::PACK_EXPAND_WIDGET);
  background_->add(content_);
  pack_start(*background_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // The controllers around the page are looked up again at each anchoring. Each subscription is
  // assigned whether or not its controller is found, so one left from an earlier place is replaced
  // by an empty one and does not linger.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
    presentation_ = presentation ? presentation->listen([this] { rebuild(); }) : platform::Subscription();
    page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(*this);
    textSize_ = size ? size->listen([this] { rebuild(); }) : platform::Subscription();
    page_services::DiroAppearanceController* appearance = page_services::DiroAppearanceScope::maybeOf(*this);
    appearance_ = appearance ? appearance->listen([this] { rebuild(); }) : platform::Subscription();
    rebuild();
  });
  // Gives the page its content before it is anchored. The call in the anchoring handler then
  // corrects whatever the new surroundings change.
  rebuild();
}

// A waiting rebuild holds a bare pointer to this page, so it must not run once the page is gone.
DiroLiteThreeGames::~DiroLiteThreeGames() { relayout_.cancel(); }

void DiroLiteThreeGames::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // A new width may change the form and the bar: built again after this layout pass.
  if (dashboard::diroIsTablet(*this) != tablet_ || dashboard::DiroAppBar::usableWidthOf(*this) != barWidth_) {
    // Several layouts can come before the microtask runs; cancelling the earlier step leaves one
    // rebuild waiting.
    relayout_.cancel();
    relayout_ = ui::scheduleMicrotask([this] { rebuild(); });
  }
}

// Replaces the bar alone, the bar and the body, or neither. When only the bar's width differs, the
// body widget stays as it is, with its tiles. With nothing changed it just sets the background
// colour again, so listeners may call it at any time after construction.
void DiroLiteThreeGames::rebuild() {
  const bool tablet = dashboard::diroIsTablet(*this);
  const double scale = textScaleOf(*this);
  const double barWidth = dashboard::DiroAppBar::usableWidthOf(*this);
  const CatalogLook look = CatalogLook::of(*this);
  // built_ forces the first build, whatever the stored starting values are.
  const bool bodyChanged = !built_ || tablet != tablet_ || scale != textScale_ || look.key() != look_;
  const bool barChanged = bodyChanged || barWidth != barWidth_;
  // Stored on every call because on_size_allocate() compares with these values: a stale one would
  // schedule a further rebuild at each layout.
  tablet_ = tablet;
  textScale_ = scale;
  barWidth_ = barWidth;
  look_ = look.key();
  built_ = true;
  background_->setColor(look.background);

  if (barChanged) {
    if (bar_) {
      // The old bar leaves the slot before its ownership passes on, so the slot holds one bar when
      // the new one is packed.
      barSlot_->remove(*bar_);
      ui::destroyLater(std::move(bar_));
    }
    auto* title = Gtk::make_managed<Gtk::Label>("Games");
    ui::setKey(*title, "games-catalog-title");
    bar_ = std::make_unique<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
        .usableWidth = barWidth, .title = title, .backgroundColor = look.topbar, .foregroundColor = look.headerInk});
    barSlot_->pack_start(*bar_, Gtk::PACK_SHRINK);
    bar_->show_all();
  }
  if (!bodyChanged) return;

  if (body_) {
    bodySlot_->remove(*body_);
    ui::destroyLater(std::move(body_));
  }
  if (tablet) {
    // Only tileHeight is taken from this, and it does not depend on the width, so 0 will do. The
    // column count comes from the function below, which gets the width from the grid; the scale is
    // fixed in it, so a new scale needs a new grid.
    const GameCatalogGrid grid = GameCatalogGrid::forWidth(0, scale);
    auto view = std::make_unique<ui::GridView>(
        entries_, [this](int index) { return tabletTile(entries_.at(index)); },
        ui::GridLayout{.columns = [scale](int width) { return GameCatalogGrid::forWidth(width, scale).columns; },
                       .columnSpacing = kGap},
        ui::ListViewOptions{.header = tabletHeader(),
                            .rowSpacing = kGap,
                            .padding = {32, 28, 32, 32},
                            .rowHeight = [height = grid.tileHeight](int) { return height; }});
    ui::setKey(*view, "games-catalog-grid");
    auto backdrop = std::make_unique<dashboard::DiroDashBackdrop>();
    view->set_vexpand(true);
    // release() passes the view to the backdrop and leaves `view` empty, so its key and expansion
    // have to be set before this.
    backdrop->add(*Gtk::manage(view.release()));
    body_ = std::move(backdrop);
  } else {
    // Unlike the grid, the list is given no row height, and phoneTile() sets no line limit on its
    // texts.
    auto list = std::make_unique<ui::ListView>(
        entries_, [this](int index) { return phoneTile(entries_.at(index)); },
        ui::ListViewOptions{.header = phoneHeader(), .rowSpacing = 12, .padding = {16, 16, 16, 24},
                            .dropFocusOnDrag = true});
    ui::setKey(*list, "games-catalog-list");
    body_ = std::move(list);
  }
  body_->set_vexpand(true);
  bodySlot_->pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);
  body_->show_all();
}

std::unique_ptr<Gtk::Widget> DiroLiteThreeGames::phoneHeader() {
  const CatalogLook look = CatalogLook::of(*this);
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  header->pack_start(styledLabel("GAMES & ORIGINALS", 13, 700, look.actionOnPage()), Gtk::PACK_SHRINK);
  return header;
}

// The heading lies on a surface here, so it takes the action colour adjusted for cards, where
// phoneHeader() takes the one adjusted for the page.
std::unique_ptr<Gtk::Widget> DiroLiteThreeGames::tabletHeader() {
  const CatalogLook look = CatalogLook::of(*this);
  auto surface = std::make_unique<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = ui::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(24)});
  ui::setKey(*surface, "games-catalog-header");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(styledLabel("GAMES & ORIGINALS", 13, 700, look.actionOnCard()), Gtk::PACK_SHRINK);
  column->pack_start(styledLabel("Choose a game", 40, 400, look.ink, kDisplayFont), Gtk::PACK_SHRINK);
  column->pack_start(styledLabel("A little focus, a little wonder, and room to play.", 18, 400, look.ink),
                     Gtk::PACK_SHRINK);
  surface->add(*column);
  return surface;
}

std::unique_ptr<Gtk::Widget> DiroLiteThreeGames::phoneTile(const GameCatalogEntry& entry) {
  const CatalogLook look = CatalogLook::of(*this);
  std::unique_ptr<Gtk::Button> button = tileButton(entry);
  auto* card = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = look.surface, .borderRadius = 18, .borderColor = look.border, .borderWidth = 1});
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  // 88 is a minimum height that longer text can exceed; -1 sets no minimum width.
  row->set_size_request(-1, 88);
  row->set_border_width(16);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(entry.icon, 32, look.accent);
  icon->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->pack_start(styledLabel(entry.title, 18, 700, look.ink), Gtk::PACK_SHRINK);
  texts->pack_start(styledLabel(entry.description, 15, 400, look.mutedOnCard()), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // An icon rather than text, so it takes the muted colour without the contrast adjustment.
  auto* chevron = Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 20, look.muted);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);
  card->add(*row);
  button->add(*card);
  // The handler keeps its own copy of the entry, so a click does not depend on the reference
  // passed in still being valid.
  button->signal_clicked().connect([this, entry] { open(entry); });
  return button;
}

// The grid fixes the height of this tile, 330 points at scale 1, so the title is held to 2 lines
// and the description to 4; longer text ends in an ellipsis.
std::unique_ptr<Gtk::Widget> DiroLiteThreeGames::tabletTile(const GameCatalogEntry& entry) {
  const CatalogLook look = CatalogLook::of(*this);
  std::unique_ptr<Gtk::Button> button = tileButton(entry);
  auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = ui::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(22)});
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* badge = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = ui::withOpacity(look.accent, 0.16), .borderRadius = 16, .borderColor = ui::withOpacity(look.accent, 0.4),
      .borderWidth = 1});
  // Keeps the badge as wide as its icon and margins, 30 + 12 + 12 = 54 points plus the border,
  // where it would otherwise stretch across the column.
  badge->set_halign(Gtk::ALIGN_START);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(entry.icon, 30, look.accent);
  icon->set_margin_start(12);
  icon->set_margin_end(12);
  icon->set_margin_top(12);
  icon->set_margin_bottom(12);
  badge->add(*icon);
  column->pack_start(*badge, Gtk::PACK_SHRINK);
  column->pack_start(styledLabel(entry.title, 28, 400, look.ink, kDisplayFont, 2), Gtk::PACK_SHRINK);
  // In the ink: the muted colour does not read on every glass card over the backdrop.
  Gtk::Label& description = styledLabel(entry.description, 16, 400, look.ink, nullptr, 4);
  description.set_valign(Gtk::ALIGN_START);
  // The description takes the spare height, which pushes the Play row to the bottom of the tile,
  // while its top alignment keeps the text under the title.
  column->pack_start(description, Gtk::PACK_EXPAND_WIDGET);
  auto* play = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  play->pack_start(styledLabel("Play", 16, 700, look.actionOnCard()), Gtk::PACK_SHRINK);
  play->pack_start(*Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 18, look.actionOnCard()), Gtk::PACK_SHRINK);
  column->pack_start(*play, Gtk::PACK_SHRINK);
  surface->add(*column);
  button->add(*surface);
  button->signal_clicked().connect([this, entry] { open(entry); });
  return button;
}

// Chooses the page from the slug and the kind and names its route after the slug, such as
// "games/vezov". The new page belongs to the route once pushed.
void DiroLiteThreeGames::open(const GameCatalogEntry& entry) {
  std::unique_ptr<Gtk::Widget> page;
  // Tested before the kind, because Zezozor has none either and would otherwise open the story
  // page. The last branch is reached only with a kind, so reading it there is valid.
  if (entry.slug == "zezozor") {
    page = std::make_unique<ZezozorShellPage>(authController_);
  } else if (!entry.kind) {
    page = std::make_unique<bible::LivingBiblePage>();
  } else {
    page = std::make_unique<SevenGamePage>(*entry.kind);
  }
  // Inside a tab the nearest navigator is the tab host's, which opens the page as a new tab.
  (void)ui::Navigator::of(*this).push(
      std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"games/" + entry.slug}));
}

}  // namespace diro::games
