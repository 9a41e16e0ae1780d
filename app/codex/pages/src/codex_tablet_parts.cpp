/*
 * Builds the tablet look of a Codex list: a heading panel and a grid of book cards. The grid keeps
 * the works and gives the grid view only their keys; to make a tile, its builder looks the work up
 * by index and creates a card from the current label, palette and size. New works or a new label
 * therefore go through the keys, which are emptied and filled again so that fresh cards are made.
 * The arithmetic for inset, card size and column count stands apart from the widgets in plain
 * functions.
 */
#include <diro/codex/pages/codex_tablet_parts.h>

#include <diro/codex/codex_catalog.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/painting.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace diro::codex {
namespace {

constexpr double kMaxContent = 1240;
constexpr double kMinInset = 32;
// Used both in the column count and as the spacing handed to the grid view. The two have to agree,
// or the count would no longer match the room the cards take.
constexpr double kCardGap = 20;
constexpr int kMaxColumns = 4;
constexpr const char* kDisplayFace = "Libre Caslon Display";
constexpr const char* kBookIcon = "accessories-dictionary-symbolic";
constexpr const char* kArtifactIcon = "applications-engineering-symbolic";

// Writes the CSS declarations for one label. The family is quoted because its name contains
// spaces, and a null family drops the whole declaration, so the face is inherited. Size 25, weight
// 600 and no family give "font-size: 25px; font-weight: 600;" after the colour.
std::string textLook(ui::Argb colour, double size, int weight = 400, const char* family = nullptr,
                     double letterSpacing = 0) {
  char look[240];
  std::snprintf(look, sizeof look, "color: %s; font-size: %gpx; font-weight: %d;%s%s%s", ui::cssColor(colour).c_str(),
                size, weight, family ? " font-family: \"" : "", family ? family : "", family ? "\";" : "");
  // Copied out before the buffer is used again for the letter spacing. Each part has to fit in 239
  // characters, since snprintf cuts off what is longer.
  std::string text = look;
  if (letterSpacing != 0) {
    std::snprintf(look, sizeof look, " letter-spacing: %gpx;", letterSpacing);
    text += look;
  }
  return text;
}

// Makes a managed label, so the container it is packed into owns it and the reference is valid as
// long as that container keeps it. With lines at 0 the text neither wraps nor ends in an ellipsis;
// a caller that wants free wrapping, as the heading does, turns it on itself.
Gtk::Label& label(const std::string& text, const std::string& look, int lines = 0) {
  auto* shown = Gtk::make_managed<Gtk::Label>(text);
  shown->set_xalign(0);
  shown->set_yalign(0);
  ui::setOwnLook(*shown, look);
  if (lines > 0) {
    shown->set_line_wrap(true);
    shown->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    // The line limit has an effect only while the label both wraps and ellipsizes, so these
    // settings belong together.
    shown->set_lines(lines);
    shown->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  return *shown;
}

// The spine of a book: the action colour over its first 9 %, the soft accent over the rest,
// the two right corners rounded.
class BookBack : public Gtk::DrawingArea {
 public:
  BookBack(ui::Argb action, ui::Argb softAccent) : action_(action), softAccent_(softAccent) {
    set_size_request(44, 52);
    set_halign(Gtk::ALIGN_START);
    set_valign(Gtk::ALIGN_START);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width(), height = get_allocated_height(), radius = 8;
    cr->begin_new_path();
    cr->move_to(0, 0);
    cr->line_to(width - radius, 0);
    cr->arc(width - radius, radius, radius, -M_PI / 2, 0);
    cr->line_to(width, height - radius);
    cr->arc(width - radius, height - radius, radius, 0, M_PI / 2);
    cr->line_to(0, height);
    cr->close_path();
    // From here on painting stays inside the outline, which lets the two colours be laid down as
    // plain rectangles. The accent fills everything first and the action colour goes over it; at
    // the requested width of 44 the stripe is 3.96 pixels wide.
    cr->clip();
    ui::setSource(cr, softAccent_);
    cr->paint();
    ui::setSource(cr, action_);
    cr->rectangle(0, 0, width * 0.09, height);
    cr->fill();
    return false;
  }

 private:
  ui::Argb action_;
  ui::Argb softAccent_;
};

// The card: its colour with rounded corners that also cut what the surface inside draws (its
// shadows), so neighbouring cards and rows meet cleanly.
class ClippedCard : public ui::DecoratedBox {
 public:
  ClippedCard(ui::Argb colour, double radius)
      : ui::DecoratedBox(ui::BoxDecoration{.color = colour, .borderRadius = radius}), radius_(radius) {}

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->save();
    ui::roundedRectangle(cr, 0, 0, get_allocated_width(), get_allocated_height(), ui::CornerRadii::all(radius_));
    cr->clip();
    // The base class draws inside the clip, and the restore afterwards ends the clip so that it
    // does not reach whatever is drawn next with this context.
    const bool handled = ui::DecoratedBox::on_draw(cr);
    cr->restore();
    return handled;
  }

 private:
  double radius_;
};

}  // namespace

// Centres the content once the screen is wide enough: 1440 gives (1440 - 1240) / 2 = 100 on either
// side. Below 1304 the half difference falls under 32 and the minimum takes over.
double codexTabletInset(double screenWidth) { return std::max((screenWidth - kMaxContent) / 2, kMinInset); }

// Width grows only past a scale of 1.25, while height follows the text at every scale. Scale 1
// gives 350 by 370; scale 1.5 gives 350 * 1.2 = 420 by 1.5 * 190 + 180 = 465.
CodexTabletCardSize codexTabletCardSize(double textScale) {
  const double width = 350 * (textScale > 1.25 ? textScale / 1.25 : 1);
  return {width, textScale * 190 + 180};
}

int codexTabletColumns(double availableWidth, double cardWidth) {
  // n cards have only n - 1 gaps between them, so one gap is added to the available width before
  // dividing. For 1240 and cards of 350 that is 1260 / 370 = 3.4, hence 3 columns; cards of 420
  // leave 1260 / 440 = 2.9, hence 2.
  const double fitting = std::floor((availableWidth + kCardGap) / (cardWidth + kCardGap));
  // At least one column remains even when the width is 0 or less than a card, so the layout never
  // gets a count of zero.
  return static_cast<int>(std::clamp(fitting, 1.0, static_cast<double>(kMaxColumns)));
}

// Falls back to the unscaled size when the widget has no text size scope around it.
double codexTextScale(const Gtk::Widget& context) {
  const page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(context);
  return size ? size->value() : 1.0;
}

// A label given for the whole grid wins over the collection, even if it is an empty string,
// because only its presence is tested. Without one, the restored and artifact collections are
// named and everything else reads "Codex".
std::string codexTabletCardLabel(const std::optional<std::string>& gridLabel, const DiroCodexEntry& entry) {
  if (gridLabel) return *gridLabel;
  if (entry.collection() == kRestoredCollection) return "Codex Restored";
  if (entry.collection() == kArtifactsCollection) return "Codex Artifact";
  return "Codex";
}

// ---------------------------------------------------------------------------------------------

CodexTabletHeading::CodexTabletHeading(const dashboard::DiroDashPalette& palette, const std::string& title,
                                       const std::string& subtitle, Gtk::Widget& searchField,
                                       std::vector<Gtk::Widget*> chips, double inset)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_margin_start(static_cast<int>(inset));
  set_margin_end(static_cast<int>(inset));
  set_margin_top(24);
  set_margin_bottom(24);
  auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = ui::CornerRadii::all(24), .frost = true});
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_border_width(24);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 18);
  auto* badge = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = palette.softAccent, .borderRadius = 14});
  badge->set_valign(Gtk::ALIGN_START);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(kBookIcon, 28, palette.action);
  icon->set_margin_start(12);
  icon->set_margin_end(12);
  icon->set_margin_top(12);
  icon->set_margin_bottom(12);
  badge->add(*icon);
  row->pack_start(*badge, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::Label& titleLabel = label(title, textLook(palette.ink, 32, 400, kDisplayFace));
  ui::setKey(titleLabel, "codex-tablet-heading-title");
  // Without wrapping, a long title would ask for its full width on one line and force the heading
  // wider.
  titleLabel.set_line_wrap(true);
  words->pack_start(titleLabel, Gtk::PACK_SHRINK);
  Gtk::Label& subtitleLabel = label(subtitle, textLook(palette.muted, 16));
  // Kept so that setSubtitle can change the text later without rebuilding the panel; the label
  // itself belongs to the widget tree.
  subtitle_ = &subtitleLabel;
  ui::setKey(subtitleLabel, "codex-tablet-heading-subtitle");
  subtitleLabel.set_line_wrap(true);
  words->pack_start(subtitleLabel, Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*row, Gtk::PACK_SHRINK);

  // No chips means no row at all, so its 22 pixel margin does not leave a hole above the search
  // field.
  if (!chips.empty()) {
    auto* chipRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    chipRow->set_margin_top(22);
    for (Gtk::Widget* chip : chips) chipRow->pack_start(*chip, Gtk::PACK_SHRINK);
    column->pack_start(*chipRow, Gtk::PACK_SHRINK);
  }
  searchField.set_margin_top(22);
  column->pack_start(searchField, Gtk::PACK_SHRINK);
  surface->add(*column);
  pack_start(*surface, Gtk::PACK_SHRINK);
  show_all_children();
}

void CodexTabletHeading::setSubtitle(const std::string& subtitle) { subtitle_->set_text(subtitle); }

// ---------------------------------------------------------------------------------------------

CodexTabletBookCard::CodexTabletBookCard(const dashboard::DiroDashPalette& palette, const DiroCodexEntry& entry,
                                         const CodexTabletGridActions& actions,
                                         const std::optional<std::string>& label, bool artifactView,
                                         CodexTabletCardSize size) {
  ui::setKey(*this, "codex-book-card-" + entry.id());
  // Only the height is requested; the width of -1 leaves that to the column the card is placed in.
  set_size_request(-1, static_cast<int>(size.height));
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  if (actions.open) {
    auto open = actions.open;
    // The callback and the work are captured by value, so a click does not depend on the caller's
    // entry, which may be an element of a list that is replaced later. Without an open action
    // open_ stays empty and the release handler passes clicks on.
    open_ = sound::DiroOsSoundControls::press(*this, [open, entry] { open(entry); });
  }

  auto* card = Gtk::make_managed<ClippedCard>(palette.surface, 22);
  auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(
      dashboard::DiroDashSurface::Options{.borderRadius = ui::CornerRadii::all(22), .frost = false});
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_border_width(22);

  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  auto* back = Gtk::make_managed<BookBack>(palette.action, palette.softAccent);
  auto* spine = Gtk::make_managed<Gtk::Overlay>();
  spine->add(*back);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(entry.collection() == kArtifactsCollection ? kArtifactIcon : kBookIcon,
                                                 23, palette.action);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  spine->add_overlay(*icon);
  spine->set_valign(Gtk::ALIGN_START);
  top->pack_start(*spine, Gtk::PACK_SHRINK);
  // The name is qualified because the constructor's own parameter "label" hides the function here.
  Gtk::Label& kind = diro::codex::label(codexTabletCardLabel(label, entry), textLook(palette.muted, 12, 600, nullptr, 0.4), 2);
  ui::setKey(kind, "codex-book-card-label");
  kind.set_valign(Gtk::ALIGN_CENTER);
  top->pack_start(kind, Gtk::PACK_EXPAND_WIDGET);
  if (actions.remove) {
    auto* remove = Gtk::make_managed<Gtk::Button>();
    remove->set_image_from_icon_name("user-bookmarks-symbolic", Gtk::ICON_SIZE_BUTTON);
    remove->set_tooltip_text("Remove from bookshelf");
    remove->get_style_context()->add_class("diro-icon");
    if (auto accessible = remove->get_accessible()) accessible->set_name("Remove from bookshelf");
    ui::setKey(*remove, "codex-book-card-remove");
    remove->set_valign(Gtk::ALIGN_START);
    auto removal = actions.remove;
    remove->signal_clicked().connect(sound::DiroOsSoundControls::press(*remove, [removal, entry] { removal(entry); }));
    top->pack_end(*remove, Gtk::PACK_SHRINK);
  }
  column->pack_start(*top, Gtk::PACK_SHRINK);

  Gtk::Label& title = diro::codex::label(entry.displayTitle(), textLook(palette.ink, 25, 600, kDisplayFace), 3);
  ui::setKey(title, "codex-book-card-title");
  // The visible title is cut after three lines, so the tooltip carries the work's title for
  // reading in full.
  title.set_tooltip_text(entry.title());
  title.set_margin_top(18);
  column->pack_start(title, Gtk::PACK_SHRINK);
  if (!entry.authors().empty()) {
    Gtk::Label& authors = diro::codex::label(codexJoined(entry.authors(), " \u00B7 "), textLook(palette.muted, 13), 2);
    ui::setKey(authors, "codex-book-card-authors");
    authors.set_margin_top(8);
    column->pack_start(authors, Gtk::PACK_SHRINK);
  }
  Gtk::Label& description = diro::codex::label(entry.description(), textLook(palette.muted, 14), 3);
  ui::setKey(description, "codex-book-card-description");
  description.set_margin_top(12);
  description.set_valign(Gtk::ALIGN_START);
  // The description takes the spare height, which keeps the action row at the foot of the card
  // however short the texts above are.
  column->pack_start(description, Gtk::PACK_EXPAND_WIDGET);

  auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  bottom->set_margin_top(12);
  Gtk::Label& action = diro::codex::label(artifactView ? "View artifact" : "Open book", textLook(palette.action, 14, 600));
  ui::setKey(action, "codex-book-card-action");
  bottom->pack_start(action, Gtk::PACK_EXPAND_WIDGET);
  bottom->pack_end(*Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 20, palette.action), Gtk::PACK_SHRINK);
  column->pack_start(*bottom, Gtk::PACK_SHRINK);

  surface->add(*column);
  card->add(*surface);
  add(*card);
  show_all_children();
}

// Opens the work on a release of the primary button. The loop climbs from the widget that got the
// event up to this card and gives up at the first button it meets, so removing a work does not
// open it as well.
bool CodexTabletBookCard::on_button_release_event(GdkEventButton* event) {
  // A release on the card's own button (remove) is that button's, not the card's.
  for (GtkWidget* at = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event)); at && at != GTK_WIDGET(gobj());
       at = gtk_widget_get_parent(at)) {
    if (GTK_IS_BUTTON(at)) return false;
  }
  if (event->button == 1 && open_) {
    open_();
    return true;
  }
  return Gtk::EventBox::on_button_release_event(event);
}

// ---------------------------------------------------------------------------------------------

CodexTabletBookGrid::CodexTabletBookGrid(std::vector<DiroCodexEntry> entries, CodexTabletGridActions actions,
                                         CodexTabletGridOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      actions_(std::move(actions)),
      label_(std::move(options.label)),
      artifactView_(options.artifactView),
      size_(codexTabletCardSize(options.textScale)) {
  const int inset = static_cast<int>(codexTabletInset(options.screenWidth));
  const double cardWidth = size_.width;
  ui::GridLayout layout{.columns = [cardWidth](int width) { return codexTabletColumns(width, cardWidth); },
                        .columnSpacing = static_cast<int>(kCardGap)};
  // The keys have to be filled before the grid view is made from them, and the entries before the
  // builder below can look one up.
  setEntries(std::move(entries));
  grid_ = std::make_unique<ui::GridView>(
      keys_,
      [this](int index) {
        return std::make_unique<CodexTabletBookCard>(dashboard::diroCommunityPaletteOrLinen(*this),
                                                     entries_.at(static_cast<std::size_t>(index)), actions_, label_,
                                                     artifactView_, size_);
      },
      std::move(layout),
      ui::ListViewOptions{.header = std::move(options.header),
                          .rowSpacing = static_cast<int>(kCardGap),
                          .padding = {inset, 0, inset, 28},
                          .estimatedRowHeight = static_cast<int>(size_.height),
                          .dropFocusOnDrag = true});
  grid_->set_vexpand(true);
  pack_start(*grid_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

void CodexTabletBookGrid::setEntries(std::vector<DiroCodexEntry> entries) {
  // The entries are replaced before the keys change, since the builder may be asked for any new
  // index. With the order reversed, growing from 3 works to 5 could ask for index 4 in the old
  // list, and at() would throw.
  entries_ = std::move(entries);
  std::vector<std::string> keys;
  for (const DiroCodexEntry& entry : entries_) keys.push_back("codex-book-card-" + entry.id());
  // Every card is built again: a work under the same key may read differently now.
  keys_.assign({});
  keys_.assign(std::move(keys));
}

void CodexTabletBookGrid::setCardLabel(std::optional<std::string> label, bool artifactView) {
  label_ = std::move(label);
  artifactView_ = artifactView;
  // Moves the list out and straight back in: the works stay the same, but the keys are assigned
  // anew and the cards are built with the new label.
  setEntries(std::move(entries_));
}

CodexTabletBookGrid::~CodexTabletBookGrid() {
  // The tiles go before the entries they show. Destroyed by GTK with its container, the grid
  // is no longer in it.
  if (grid_ && gobj()) remove(*grid_);
  grid_.reset();
}

}  // namespace diro::codex
