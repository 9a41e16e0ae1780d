// The pages of verse memory: Active Verse, Discover (search, collections, the picker) and the
// Verse Bank.

#include <diro/bible/pages/remember_that_verse_screen.h>

#include "lite_bible_parts.h"
#include "verse_picker_sheet.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/own_look.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

namespace diro::bible {
namespace {

using pages::liteLabel;

// The view is managed, so the caller must pack it into a container, which then owns it.
Gtk::Widget& emptyView(const std::string& key, const std::string& title, const std::string& text) {
  auto* view = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  ui::setKey(*view, key);
  view->set_valign(Gtk::ALIGN_CENTER);
  view->set_border_width(32);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("accessories-dictionary-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(48);
  view->pack_start(*icon, Gtk::PACK_SHRINK);
  // The pairs hold pointers to the two texts, so that the list does not copy the strings.
  for (auto [line, style] : {std::pair{&title, "diro-title-large"}, std::pair{&text, "diro-body-medium"}}) {
    Gtk::Label& label = liteLabel(*line, style);
    label.set_xalign(0.5);
    label.set_justify(Gtk::JUSTIFY_CENTER);
    view->pack_start(label, Gtk::PACK_SHRINK);
  }
  return *view;
}

}  // namespace

// --- Active Verse ---

std::unique_ptr<Gtk::Widget> RememberThatVerseScreen::buildActive() {
  // Only the empty frame is made here; rebuildActive() fills active_ and takes a null active_ to
  // mean that the page does not exist yet.
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  active_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  active_->set_border_width(20);
  scroller->add(*active_);
  return scroller;
}

// Callable at any time, even before the page is built: without active_ there is no button to find,
// and rebuildActive() returns at once.
void RememberThatVerseScreen::refreshActive() {
  // The repetition button stays as it is while its own tap runs; only its state follows at once.
  if (auto* button = active_ ? ui::findByKey(*active_, "confirm-spoken-verse", ui::Reach::all) : nullptr) {
    button->set_sensitive(!busy_);
  }
  activeSoon_.ask();
}

// Throws the page's contents away and builds them again from state_, notice_ and busy_. No pointer
// to a child is kept between runs; whatever must be reached later is found by its key.
void RememberThatVerseScreen::rebuildActive() {
  if (!active_) return;
  ui::removeAndDestroyChildren(*active_);
  std::optional<RememberedVerse> verse = state_.activeVerse();
  if (!verse) {
    active_->pack_start(emptyView("remember-active-empty", "Choose a verse to begin",
                                  "Search, browse a collection, or choose Book → Chapter → Verse."),
                        Gtk::PACK_EXPAND_WIDGET);
    active_->show_all();
    return;
  }
  const VerseMemoryProgress progress = progressOrStart(state_, verse->id());
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const ui::Argb accent = dashboard::diroCommunityAccent(*this, ui::Theme::of(*this).colorScheme.primary);

  active_->pack_start(liteLabel("ACTIVE VERSE", "diro-label-medium", 1), Gtk::PACK_SHRINK);
  Gtk::Label& reference = liteLabel(verse->reference(), "diro-headline-small");
  // The reference goes through the markup parser to become bold, so it is escaped first: a "&" in
  // it must arrive as "&amp;", or the markup would not parse.
  reference.set_markup("<b>" + Glib::Markup::escape_text(verse->reference()) + "</b>");
  ui::setKey(reference, "remember-active-reference");
  active_->pack_start(reference, Gtk::PACK_SHRINK);
  Gtk::Label& text = liteLabel(verse->text, "diro-title-large");
  ui::setKey(text, "remember-active-text");
  ui::setOwnLook(text, awake ? "font-family: 'Noto Sans', sans-serif;" : "font-family: 'Libre Caslon Display', serif;");
  active_->pack_start(text, Gtk::PACK_SHRINK);

  auto* badges = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  badges->set_homogeneous(true);
  for (VerseMemoryLevel level : kVerseMemoryLevels) {
    const bool reached = progress.reached(level);
    // A reached level gets a fill of the accent at 0.22 and a full border; one still ahead has no
    // fill and a border at 0.35.
    auto* badge = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
        .color = reached ? std::optional<ui::Argb>(ui::withOpacity(accent, 0.22)) : std::nullopt,
        .borderRadius = 10,
        .borderColor = reached ? accent : ui::withOpacity(accent, 0.35)});
    ui::setKey(*badge, "remember-badge-" + std::string(memberName(level)));
    Gtk::Label& line = liteLabel(std::string(label(level)) + "\n" + number(ringRewardOf(level)) + " Rings", "diro-label-small");
    line.set_xalign(0.5);
    line.set_justify(Gtk::JUSTIFY_CENTER);
    line.set_margin_top(6);
    line.set_margin_bottom(6);
    badge->add(line);
    badges->pack_start(*badge);
  }
  active_->pack_start(*badges, Gtk::PACK_SHRINK);

  if (notice_) {
    Gtk::Label& notice = liteLabel(*notice_, "diro-body-medium");
    ui::setKey(notice, "remember-active-notice");
    active_->pack_start(notice, Gtk::PACK_SHRINK);
  }

  // At the cap the button changes its words but stays usable, because confirmSpoken() then claims
  // rewards that are still open.
  const bool capped = progress.repetitions() >= kVerseRepetitionCap;
  auto* button = Gtk::make_managed<Gtk::Button>();
  // refreshActive() looks the button up by this key to switch it on and off, so the two strings
  // must stay the same.
  ui::setKey(*button, "confirm-spoken-verse");
  button->get_style_context()->add_class("diro-filled-button");
  button->set_size_request(-1, 56);
  Gtk::Label& face = liteLabel(capped ? "VERSE MASTER\n1,000 spoken confirmations"
                                      : "I SAID IT OUT LOUD\n" + std::to_string(progress.remaining()) + " left to " +
                                            std::string(label(progress.selectedGoal())),
                               nullptr);
  face.set_xalign(0.5);
  face.set_justify(Gtk::JUSTIFY_CENTER);
  ui::setKey(face, "confirm-spoken-verse-label");
  button->add(face);
  // The accessible name states the action, which at the cap differs from what the face shows: the
  // face gives the rank, the name the claim.
  button->get_accessible()->set_name(capped ? "Claim pending verse reward" : "Confirm verse spoken aloud");
  // The button is new after each rebuild, so it has to take the busy state again; a rebuild during
  // a save would otherwise offer an active one.
  button->set_sensitive(!busy_);
  // The handler hands back confirmSpoken()'s task, so the press lasts as long as the save and the
  // claims, not just the click.
  button->signal_clicked().connect(
      sound::DiroOsSoundControls::pressAwaiting(*this, [this] { return confirmSpoken(); }));
  active_->pack_start(*button, Gtk::PACK_SHRINK);

  Gtk::Label& total = liteLabel(number(progress.repetitions()) + " of 1,000 total repetitions", "diro-body-medium", 1);
  total.set_xalign(0.5);
  ui::setKey(total, "remember-active-total");
  active_->pack_start(total, Gtk::PACK_SHRINK);
  active_->show_all();
}

// --- Discover ---

std::unique_ptr<Gtk::Widget> RememberThatVerseScreen::buildDiscover() {
  // The search row, the category chips and the notice form the list's header, so they belong to
  // the same list as the results. chips_ and discoverNotice_ are plain pointers into that header,
  // which the list owns once it has been moved there.
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  auto* searchRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* field = Gtk::make_managed<ui::TextField>(
      searchText_, ui::TextFieldOptions{.key = "remember-verse-search",
                                        .label = "Search verses",
                                        .hint = "Search love, peace, work, greatness…",
                                        .textInputAction = ui::TextInputAction::search,
                                        .onSubmitted = [this](const std::string& query) { search(query); }});
  field->entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  searchRow->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& picker = dashboard::diroIconButton("accessories-dictionary-symbolic", "Choose a verse by reference",
                                                  "choose-a-verse");
  picker.set_valign(Gtk::ALIGN_END);
  picker.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(*this, [this] { return chooseVerse(); }));
  searchRow->pack_start(picker, Gtk::PACK_SHRINK);
  header->pack_start(*searchRow, Gtk::PACK_SHRINK);

  auto* chipScroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  chipScroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  chips_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (VerseDiscoveryCategory category : kVerseDiscoveryCategories) {
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>(std::string(label(category)));
    // The key uses the category's number, so reordering the enumeration changes the keys.
    ui::setKey(*chip, "remember-category-" + std::to_string(static_cast<int>(category)));
    chip->get_style_context()->add_class("diro-chip");
    // set_active() on a Gtk::ToggleButton also emits clicked. Without the updatingChips_ test,
    // refreshChips() would call showCategory(), which calls refreshChips() again and would replace
    // search results with the category's verses.
    chip->signal_clicked().connect([this, category] {
      if (!updatingChips_) showCategory(category);
    });
    chips_->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  chipScroller->add(*chips_);
  header->pack_start(*chipScroller, Gtk::PACK_SHRINK);
  discoverNotice_ = &liteLabel("", "diro-body-medium");
  ui::setKey(*discoverNotice_, "remember-discover-notice");
  header->pack_start(*discoverNotice_, Gtk::PACK_SHRINK);
  header->show_all();
  discoverNotice_->set_visible(notice_.has_value());
  refreshChips();

  // Rows are built from listed_ by index when the list asks for them, so showCategory() and
  // search() only assign new verses to the model and never touch the list itself.
  auto list = std::make_unique<ui::ListView>(
      *listed_, [this](int index) { return verseCard(listed_->at(index), "remember-verse-" + listed_->at(index).id()); },
      ui::ListViewOptions{.header = std::move(header),
                          .rowSpacing = 8,
                          .padding = {16, 16, 16, 24},
                          .estimatedRowHeight = 96,
                          .dropFocusOnDrag = true});
  ui::setKey(*list, "remember-discover-list");
  return list;
}

// Sets each chip from category_, matching them to kVerseDiscoveryCategories by position. This also
// repairs a tap on the chip already selected: GTK switches it off, and the refresh after
// showCategory() switches it on again.
void RememberThatVerseScreen::refreshChips() {
  if (!chips_) return;
  updatingChips_ = true;
  std::vector<Gtk::Widget*> chips = chips_->get_children();
  for (std::size_t i = 0; i < chips.size(); ++i) {
    static_cast<Gtk::ToggleButton*>(chips[i])->set_active(kVerseDiscoveryCategories[i] == category_);
  }
  updatingChips_ = false;
}

// Replaces whatever is listed, search results included, and clears a notice such as "No verses
// matched that search."
void RememberThatVerseScreen::showCategory(VerseDiscoveryCategory category) {
  category_ = category;
  listed_->assign(repository_.category(category));
  setNotice(std::nullopt);
  refreshChips();
}

void RememberThatVerseScreen::search(const std::string& query) {
  std::vector<RememberedVerse> found = repository_.search(query);
  // Noted before the move below, after which found can no longer be asked.
  const bool none = found.empty();
  listed_->assign(std::move(found));
  setNotice(none ? std::optional<std::string>("No verses matched that search.") : std::nullopt);
  refreshChips();  // the chip stays selected above the results
}

// Opens the picker and waits until it closes. Closing it without a choice changes nothing; a
// chosen verse takes the same way as a tapped card, so select() drops it if a save is running.
platform::Task<void> RememberThatVerseScreen::chooseVerse() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The sheet takes 82 percent of the window's height: 656 in a window 800 high.
  const double height = get_toplevel() ? get_toplevel()->get_height() * 0.82 : 560;
  auto sheet = std::make_unique<pages::VersePickerSheet>(repository_, height);
  ui::RouteResult closed = ui::showModalBottomSheet(*this, std::move(sheet),
                                                    {.key = "remember-picker", .isScrollControlled = true});
  std::optional<RememberedVerse> chosen = co_await closed.as<RememberedVerse>();
  // The screen may have closed while the sheet was open, so the ticket is checked before select()
  // touches it.
  ticket.check();
  if (chosen) select(*chosen);
}

// Makes the card for both Discover and the Verse Bank. The caller passes the key, because the same
// verse can stand in both lists and needs a different one in each.
std::unique_ptr<Gtk::Widget> RememberThatVerseScreen::verseCard(const RememberedVerse& verse, const std::string& key) {
  auto card = std::make_unique<Gtk::Button>();
  ui::setKey(*card, key);
  card->get_style_context()->add_class("diro-card");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->pack_start(pages::verseSummary(verse, 3), Gtk::PACK_EXPAND_WIDGET);
  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);
  card->add(*row);
  // The handler keeps its own copy of the verse. The reference points into a list model, whose
  // rows can be replaced while the card still exists.
  card->signal_clicked().connect([this, verse] { select(verse); });
  card->show_all();
  return card;
}

// --- Verse Bank ---

std::unique_ptr<Gtk::Widget> RememberThatVerseScreen::buildBank() {
  // The box starts empty; rebuildBank() puts either the list or the empty view into it.
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*box, "remember-bank");
  return box;
}

void RememberThatVerseScreen::refreshBank() { bankSoon_.ask(); }

// Sorts the chosen verses into groups and flattens them into rows, each heading followed by its
// verses. A group without verses gets no heading. The list view is made once and afterwards only
// its model changes, until the bank is empty again.
void RememberThatVerseScreen::rebuildBank() {
  auto* box = tabs_ ? dynamic_cast<Gtk::Box*>(tabs_->get_child_by_name("Verse Bank")) : nullptr;
  if (!box) return;
  std::vector<VerseBankRow> rows;
  // Highest level first; a verse stands in the group of the highest level its count reached.
  const std::vector<std::string> groups = {"Verse Master", "Verse Expert", "Verse Apprentice", "Verse Novice", "Learning"};
  // These names are compared with label(level) below and must match it letter for letter; a verse
  // whose level has no such group would appear nowhere.
  for (const std::string& group : groups) {
    std::vector<VerseBankRow> members;
    for (const RememberedVerse& verse : state_.verses()) {
      const VerseMemoryProgress* progress = state_.progressOf(verse.id());
      std::string highest = "Learning";
      // The last reached level wins, so this relies on kVerseMemoryLevels running from lowest to
      // highest. A verse that reached the first two ends with the second one's label and is listed
      // only there. Without progress, or with no level reached, it stays in "Learning".
      for (VerseMemoryLevel level : kVerseMemoryLevels) {
        if (progress && progress->reached(level)) highest = std::string(label(level));
      }
      if (highest == group) members.push_back({"", verse});
    }
    if (members.empty()) continue;
    std::string heading = group;
    // "Verse Master" becomes "VERSE MASTER". The cast to unsigned char is needed because
    // std::toupper is undefined for negative values other than EOF.
    for (char& c : heading) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    rows.push_back({heading, std::nullopt});
    rows.insert(rows.end(), members.begin(), members.end());
  }
  // Asked before the box is changed: its first child is the list, the empty view or, on the first
  // run, missing.
  const bool hadList = !box->get_children().empty() && dynamic_cast<ui::ListView*>(box->get_children().front());
  if (rows.empty()) {
    // The list is destroyed here, so the next verse finds hadList false and a new list is built.
    ui::removeAndDestroyChildren(*box);
    box->pack_start(emptyView("remember-bank-empty", "Your Verse Bank is ready",
                              "Verses you choose will be organized here by memorization level."),
                    Gtk::PACK_EXPAND_WIDGET);
    box->show_all();
    return;
  }
  // An existing list follows its model, so assigning the rows is enough and the view is kept.
  bank_->assign(std::move(rows));
  if (hadList) return;
  // Clears away the empty view, if there is one, before the list takes its place.
  ui::removeAndDestroyChildren(*box);
  auto* list = Gtk::make_managed<ui::ListView>(
      *bank_,
      [this](int index) -> std::unique_ptr<Gtk::Widget> {
        const VerseBankRow& row = bank_->at(index);
        if (row.verse) return verseCard(*row.verse, "remember-bank-" + row.verse->id());
        auto heading = std::make_unique<Gtk::Label>(row.heading);
        heading->set_xalign(0);
        heading->get_style_context()->add_class("diro-label-large");
        heading->set_margin_top(8);
        heading->show();
        return heading;
      },
      ui::ListViewOptions{.rowSpacing = 8, .padding = {16, 16, 16, 24}, .estimatedRowHeight = 96});
  ui::setKey(*list, "remember-bank-list");
  box->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  box->show_all();
}

}  // namespace diro::bible
