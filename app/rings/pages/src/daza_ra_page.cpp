/*
 * Builds the World Giving page: an app bar, two chips that switch between a world tab and a gifts
 * tab, and a button that pushes an account page. An asynchronous load fills the directory and the
 * map shapes, then buildWorld() creates the header, map, search field and list. From then on,
 * search text, the selected country and ownership are plain state: a change to one ends in
 * refresh(), which recomputes the rows with worldRows() and hands the map its new inputs. The list
 * asks buildRow() for a widget per row, and clicks in those widgets lead back to select() or
 * openAccount().
 */
#include <diro/rings/pages/daza_ra_page.h>

#include "rings_page_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/page_services/appearance.h>
#include <diro/rings/pages/daza_ra_map.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/load_state_view.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/clipboard.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::rings::pages {

namespace {

using namespace std::chrono_literals;

// How many countries the list offers while nothing is searched for and nothing is selected. It is
// an upper bound, since worldRows() clamps it to the directory's size.
constexpr int kFirstCountries = 5;
// Shared by the row key function in the constructor and by select(), which finds the row to scroll
// to by comparing keys. The two must stay the same string.
constexpr const char* kRecipientKey = "gala-recipient";

// Text that is empty or all whitespace gives an empty string, which worldRows() treats as no
// search. For "  fr " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2
// and the result is "fr".
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The image is managed, so the container it is packed into owns it. Every caller has to pack the
// returned reference somewhere.
Gtk::Image& icon(const char* name, Gtk::IconSize size = Gtk::ICON_SIZE_BUTTON) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, size);
  return *image;
}

// A button with an icon before its label.
Gtk::Button& iconButton(const char* iconName, const std::string& label, const std::string& key,
                        const char* styleClass = "diro-outlined") {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->set_halign(Gtk::ALIGN_CENTER);
  content->pack_start(icon(iconName), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*content);
  button->get_style_context()->add_class(styleClass);
  ui::setKey(*button, key);
  return *button;
}

// The one card style of the page.
RingsCard panel(int spacing = 10) { return ringsCard(Gtk::ORIENTATION_VERTICAL, spacing, 16); }

// Selectable, so that a reader can mark and copy an address or link by hand; the page does not
// turn it into an active link.
Gtk::Label& selectableLabel(const std::string& text, const std::string& key) {
  Gtk::Label& label = ringsLabel(text, "diro-body-medium", key);
  label.set_selectable(true);
  return label;
}

// A button used only for its look: no click handler is connected, and it takes no focus, so
// keyboard navigation passes over it.
Gtk::Widget& chip(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  auto* box = Gtk::make_managed<Gtk::Button>();
  box->add(*label);
  box->get_style_context()->add_class("diro-chip");
  box->set_can_focus(false);
  return *box;
}

// A row of the list around a managed widget (the list owns its rows).
std::unique_ptr<Gtk::Widget> rowOf(Gtk::Widget& content) {
  // The caller gets sole ownership of the outer box. The content is managed, so it is destroyed
  // together with that box when the row is dropped.
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  row->pack_start(content, Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

}  // namespace

// Countries are compared by code alone, so two rows with the same code but different names or
// contacts count as equal. The owned flag is part of the comparison because it changes what the
// gift card row shows.
bool DazaRaWorldRow::operator==(const DazaRaWorldRow& other) const {
  return kind == other.kind && country.code == other.country.code && owned == other.owned;
}

// Order matters here: the tab children are added and shown before setTab(0) picks one by name, the
// identity listener comes after the widgets it refreshes, and the load starts last, when the view
// that reports it is in place.
DiroDazaRaPage::DiroDazaRaPage(std::string uid, std::function<std::optional<std::string>()> currentUid,
                               platform::ChangeNotifier& identity, std::shared_ptr<accounts::DiroAuthController> auth,
                               DiroDazaRaPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      uid_(std::move(uid)),
      currentUid_(std::move(currentUid)),
      auth_(std::move(auth)),
      options_(std::move(options)),
      rows_([](const DazaRaWorldRow& row) {
        // Fixed rows have fixed keys, as worldRows() adds at most one of each. Country rows add
        // the country code, so keys stay distinct as long as the codes in the list do.
        switch (row.kind) {
          case DazaRaWorldRow::Kind::country: return "gala-country-" + row.country.code;
          case DazaRaWorldRow::Kind::noMatch: return std::string("gala-no-match");
          case DazaRaWorldRow::Kind::choose: return std::string("gala-choose");
          case DazaRaWorldRow::Kind::recipient: return std::string(kRecipientKey);
          case DazaRaWorldRow::Kind::giftCards: return std::string("gala-gift-cards");
        }
        return std::string();
      }) {
  ui::setKey(*this, "daza-ra-page");
  get_style_context()->add_class("diro-scaffold");

  Gtk::Button& info = dashboard::diroIconButton("dialog-information-symbolic", "How giving works", "gala-about");
  info.signal_clicked().connect([this] { about(); });
  pack_start(ringsAppBar("Daza RA", nullptr, {&info}), Gtk::PACK_SHRINK);

  auto* limit = Gtk::make_managed<ui::MaxSizeBox>(900, std::nullopt);
  limit->set_halign(Gtk::ALIGN_CENTER);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_margin_top(12);
  column->set_margin_start(16);
  column->set_margin_end(16);
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (auto [chipButton, key, index] : {std::tuple{&worldChip_, "gala-tab-world", 0}, {&giftsChip_, "gala-tab-gifts", 1}}) {
    chipButton->get_style_context()->add_class("diro-chip");
    ui::setKey(*chipButton, key);
    // The index is copied into the handler, so each chip keeps its own number after the loop ends.
    // Clicking the chip that is already active first switches it off; the handler then calls
    // setTab() with the same index, which switches it on again, so the tab never ends up without
    // an active chip.
    chipButton->signal_toggled().connect([this, index = index] {
      if (!settingChips_) setTab(index);
    });
    chips->pack_start(*chipButton, Gtk::PACK_SHRINK);
  }
  column->pack_start(*chips, Gtk::PACK_SHRINK);
  Gtk::Button& account =
      iconButton("avatar-default-symbolic", "Bitrefill account & My Gifts", "gala-bitrefill-account", "diro-tonal");
  account.signal_clicked().connect([this] { openAccount(std::nullopt); });
  column->pack_start(account, Gtk::PACK_SHRINK);
  limit->add(*column);
  pack_start(*limit, Gtk::PACK_SHRINK);

  // The view gets worldHolder_ for the content and load() as the work to run. load() fills that
  // holder itself through buildWorld() when both reads succeed.
  loadState_ = std::make_unique<ui::LoadStateView>(
      worldHolder_, [this](const platform::LifetimeTicket& ticket) { return load(ticket); },
      ui::LoadStateOptions{.key = "gala-world", .failureSentence = kLoadFailed, .fixedFailureSentence = true});
  // The names "world" and "gifts" are the ones setTab() uses to choose the visible child, so they
  // must change together.
  tabs_.add(*loadState_, "world");
  tabs_.add(historyPanel(), "gifts");
  tabs_.set_vexpand(true);
  pack_start(tabs_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  setTab(0);
  identityChanges_ = identity.listen([this] { identityChanged(); });
  loadState_->load();
}

// The identity subscription is given up before the lifetime ends, and both happen before the
// members are destroyed. Ending the lifetime is what callbacks holding a ticket test before they
// touch the page.
DiroDazaRaPage::~DiroDazaRaPage() {
  identityChanges_ = {};
  lifetime_.end();
}

// Replaces the subscription and refreshes at once, because the new notifier may stand for a state
// the page has not shown yet. The uid_ and currentUid_ that owned() compares stay as given to the
// constructor.
void DiroDazaRaPage::setIdentity(platform::ChangeNotifier& identity) {
  identityChanges_ = identity.listen([this] { identityChanged(); });
  identityChanged();
}

// True only when the page has a uid and the account signed in at this moment has the same one. The
// callback is asked on each call and nothing is cached: for a page of "a", an answer of "b" or no
// answer gives false.
bool DiroDazaRaPage::owned() const {
  if (uid_.empty() || !currentUid_) return false;
  std::optional<std::string> now = currentUid_();
  return now && *now == uid_;
}

platform::Task<void> DiroDazaRaPage::load(const platform::LifetimeTicket& ticket) {
  // Both files or neither: either failing fails the load, and the next try reads both again.
  platform::Task<std::shared_ptr<const DazaRaDirectory>> readingDirectory = DazaRaDirectory::load();
  platform::Task<std::shared_ptr<const std::vector<DazaRaShape>>> readingShapes = DazaRaShape::load();
  std::shared_ptr<const DazaRaDirectory> directory = co_await std::move(readingDirectory);
  std::shared_ptr<const std::vector<DazaRaShape>> shapes = co_await std::move(readingShapes);
  // Checked after the last suspension and before the first member is written, since the page's
  // state may have moved on while the reads were pending.
  ticket.check();
  directory_ = std::move(directory);
  // This pointer shares ownership with directory_ but points at the vector inside it, so whoever
  // holds countries_ keeps the whole directory alive without a copy. It reads directory_, so it
  // must follow the assignment above.
  countries_ = std::shared_ptr<const std::vector<DazaRaCountry>>(directory_, &directory_->countries());
  shapes_ = std::move(shapes);
  buildWorld();
}

// Needs directory_, countries_ and shapes_ to be set, which load() does just before. It starts
// from an empty holder, so a later load rebuilds the tab instead of adding to it.
void DiroDazaRaPage::buildWorld() {
  clearChildren(worldHolder_);
  // The list and map belonged to the holder just cleared. With null pointers, a refresh() before
  // the new ones exist finds nothing to update instead of using destroyed widgets.
  list_ = nullptr;
  map_ = nullptr;

  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  RingsCard hero = ringsCard(Gtk::ORIENTATION_VERTICAL, 8, 20);
  ui::setKey(*hero.card, "gala-hero");
  hero.content->pack_start(ringsLabel("WORLD GIVING", "diro-label-large"), Gtk::PACK_SHRINK);
  hero.content->pack_start(ringsLabel("A world of care.", "diro-headline-small"), Gtk::PACK_SHRINK);
  hero.content->pack_start(*Gtk::make_managed<MutedLabel>(
                               "Help people through humanitarian organizations, one gift at a time.", "diro-body-medium"),
                           Gtk::PACK_SHRINK);
  auto* heroChips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  heroChips->pack_start(chip(std::to_string(countries_->size()) + " countries"), Gtk::PACK_SHRINK);
  heroChips->pack_start(chip("1 organization per country"), Gtk::PACK_SHRINK);
  hero.content->pack_start(*heroChips, Gtk::PACK_SHRINK);
  header->pack_start(*hero.card, Gtk::PACK_SHRINK);

  header->pack_start(ringsLabel("Choose a country", "diro-title-medium"), Gtk::PACK_SHRINK);
  map_ = Gtk::make_managed<DazaRaMap>(
      DazaRaMap::Inputs{countries_, shapes_, std::nullopt, page_services::DiroAppearanceScope::isAwake(*this)},
      [this](const DazaRaCountry& country) { select(country); });
  ui::setKey(*map_, "gala-map");
  header->pack_start(*map_, Gtk::PACK_SHRINK);
  header->pack_start(*Gtk::make_managed<MutedLabel>("Tap the map, pinch to zoom, or search below. Country listings "
                                                    "show researched contacts; purchasing availability is separate.",
                                                    "diro-body-small"),
                     Gtk::PACK_SHRINK);
  auto* searchRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  searchRow->pack_start(icon("system-search-symbolic"), Gtk::PACK_SHRINK);
  ui::TextFieldOptions searchOptions{.key = "gala-country-search", .label = "Search countries",
                                     .hint = "Country name or code"};
  searchOptions.textInputAction = ui::TextInputAction::search;
  // The text is stored as typed and trimmed only in worldRows(), so a field holding just spaces
  // behaves like an empty one.
  searchOptions.onChanged = [this](const std::string& text) {
    query_ = text;
    refresh();
  };
  searchRow->pack_start(*Gtk::make_managed<ui::TextField>(search_, searchOptions), Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*searchRow, Gtk::PACK_SHRINK);
  header->show_all();

  // The rows are filled before the list is built over them. Later changes go through
  // rows_.assign() in refresh(), so the list, its header and the search field inside it stay in
  // place while someone types.
  rows_.assign(worldRows());
  list_ = Gtk::make_managed<ui::ListView>(
      rows_, [this](int index) { return buildRow(index); },
      ui::ListViewOptions{.header = std::move(header), .rowSpacing = 8,
                          .padding = {.left = 16, .top = 12, .right = 16, .bottom = 24}, .estimatedRowHeight = 64});
  ui::setKey(*list_, "gala-world-list");
  list_->set_vexpand(true);
  auto* limit = Gtk::make_managed<ui::MaxSizeBox>(900, std::nullopt);
  limit->set_halign(Gtk::ALIGN_CENTER);
  limit->add(*list_);
  limit->set_vexpand(true);
  worldHolder_.pack_start(*limit, Gtk::PACK_EXPAND_WIDGET);
  worldHolder_.show_all();
}

// Derives the rows from the search text, the selection and ownership. With neither search nor
// selection, a directory of 200 gives 5 countries and the choose row, 6 in all. A search with 3
// hits while a country is selected gives 3 + 2 = 5 rows. A selection without a search gives just
// the recipient and gift card rows.
std::vector<DazaRaWorldRow> DiroDazaRaPage::worldRows() const {
  std::vector<DazaRaWorldRow> rows;
  if (!directory_) return rows;
  const std::string query = trimmed(query_);
  std::vector<DazaRaCountry> listed;
  if (!query.empty()) {
    listed = directory_->search(query);
  } else if (!selected_) {
    const std::vector<DazaRaCountry>& all = directory_->countries();
    // The minimum keeps the end iterator inside the vector: a directory of 3 countries lists 3,
    // and an empty one lists none.
    listed.assign(all.begin(), all.begin() + std::min<std::size_t>(all.size(), kFirstCountries));
  }
  // The query test is needed because the list is also empty when a country is selected and nothing
  // is searched for, which is not a failed search.
  if (!query.empty() && listed.empty()) rows.push_back({DazaRaWorldRow::Kind::noMatch});
  // The entries can be moved out, since listed is a local copy and the directory keeps its own.
  for (DazaRaCountry& country : listed) rows.push_back({DazaRaWorldRow::Kind::country, std::move(country)});
  if (!selected_) {
    rows.push_back({DazaRaWorldRow::Kind::choose});
  } else {
    rows.push_back({DazaRaWorldRow::Kind::recipient, *selected_});
    // Ownership is stored in the row, so signing in or out yields a row that differs from the
    // previous one even though the country is the same.
    rows.push_back({DazaRaWorldRow::Kind::giftCards, *selected_, owned()});
  }
  return rows;
}

void DiroDazaRaPage::refresh() {
  // Handled before the list check because this heading exists from construction on, while the list
  // appears only after a successful load. An identity change during loading must still reach it.
  if (historyHeading_) {
    historyHeading_->set_text(owned() ? "Your private gift history" : "Sign in to view your gifts");
  }
  if (!list_) return;
  rows_.assign(worldRows());
  if (map_) {
    // The map knows the selection by country code only; no code means no country is marked as
    // selected.
    map_->update({countries_, shapes_, selected_ ? std::optional<std::string>(selected_->code) : std::nullopt,
                  page_services::DiroAppearanceScope::isAwake(*this)});
  }
}

// Identity affects only the heading and the gift card row, so a refresh is enough and the
// directory is not read again.
void DiroDazaRaPage::identityChanged() {
  if (lifetime_.ended()) return;
  refresh();
}

void DiroDazaRaPage::setTab(int tab) {
  tab_ = tab;
  // set_active() emits the toggled signal when the state changes. The flag keeps the chip handlers
  // from calling setTab() again while both chips are being set here.
  settingChips_ = true;
  worldChip_.set_active(tab == 0);
  giftsChip_.set_active(tab == 1);
  settingChips_ = false;
  tabs_.set_visible_child(tab == 0 ? "world" : "gifts");
}

void DiroDazaRaPage::select(const DazaRaCountry& country) {
  if (ui::FocusManager* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
  // Copied first, because the refresh below may drop the row whose click handler holds the country
  // passed in. The parameter is not read after this line.
  selected_ = country;
  // Cleared directly as well as in the field, so the rows computed next do not depend on the field
  // reporting its change. With the search empty, the country results give way to the two panels.
  query_.clear();
  search_.setText("");
  refresh();
  // The recipient's panel comes into view at the top, once it is laid out.
  for (int i = 0; list_ && i < rows_.count(); ++i) {
    // The row is found by key rather than by a fixed index, so this keeps working if worldRows()
    // puts other rows before the recipient.
    if (rows_.keyAt(i) == kRecipientKey) list_->scrollToIndex(i, 0, 180ms);
  }
}

// A builder given in the options takes precedence over the standard account page. The country is
// set when coming from a gift card panel and absent when coming from the account or history
// buttons.
void DiroDazaRaPage::openAccount(const std::optional<DazaRaCountry>& country) {
  std::unique_ptr<Gtk::Widget> page = options_.openAccount
                                          ? options_.openAccount(country)
                                          : std::make_unique<DazaRaAccountPage>(auth_, uid_, country, options_.account);
  // Only the builder from the options can return null, and then nothing is pushed.
  if (!page) return;
  // The account page gives no result.
  (void)ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"daza-ra-account"}));
}

std::unique_ptr<Gtk::Widget> DiroDazaRaPage::buildRow(int index) {
  // The reference points into rows_, which refresh() replaces. It is good for building the widget,
  // but click handlers must copy what they need, as the ones in the panels do.
  const DazaRaWorldRow& row = rows_.at(index);
  switch (row.kind) {
    case DazaRaWorldRow::Kind::country:
      return countryRow(row.country);
    case DazaRaWorldRow::Kind::noMatch: {
      auto label = std::make_unique<Gtk::Label>("No countries match this search.");
      label->get_style_context()->add_class("diro-body-medium");
      label->set_xalign(0);
      return label;
    }
    case DazaRaWorldRow::Kind::choose: {
      RingsCard card = panel();
      card.content->pack_start(icon("applications-internet-symbolic", Gtk::ICON_SIZE_DIALOG), Gtk::PACK_SHRINK);
      card.content->pack_start(ringsLabel("Choose where you want to help.", "diro-title-medium", {}, true),
                               Gtk::PACK_SHRINK);
      card.content->pack_start(*Gtk::make_managed<MutedLabel>(
                                   "Select a country to see its researched organization and contact information.",
                                   "diro-body-medium"),
                               Gtk::PACK_SHRINK);
      card.card->show_all();
      return rowOf(*card.card);
    }
    case DazaRaWorldRow::Kind::recipient:
      return recipientPanel(row.country);
    case DazaRaWorldRow::Kind::giftCards:
      return giftCardsPanel(row.country, row.owned);
  }
  // Reached only for a kind outside the cases above, as each of them returns. A new kind needs a
  // case here and a key in the constructor.
  return nullptr;
}

std::unique_ptr<Gtk::Widget> DiroDazaRaPage::countryRow(const DazaRaCountry& country) {
  auto button = std::make_unique<Gtk::Button>();
  button->get_style_context()->add_class("diro-list-tile");
  button->set_relief(Gtk::RELIEF_NONE);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* badge = Gtk::make_managed<Gtk::Label>(country.code);
  badge->get_style_context()->add_class("diro-avatar");
  badge->get_style_context()->add_class("diro-label-large");
  badge->set_size_request(40, 40);
  line->pack_start(*badge, Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  names->pack_start(ringsLabel(country.name, "diro-title-small"), Gtk::PACK_SHRINK);
  names->pack_start(*Gtk::make_managed<MutedLabel>(country.organization.name, "diro-body-small"), Gtk::PACK_SHRINK);
  line->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  line->pack_start(icon("go-next-symbolic"), Gtk::PACK_SHRINK);
  button->add(*line);
  // The same text as the row key in the constructor, so a country's widget and its row go by one
  // name.
  ui::setKey(*button, "gala-country-" + country.code);
  // The country is captured by value because the button can outlive the row data it was built
  // from.
  button->signal_clicked().connect([this, country] { select(country); });
  button->show_all();
  return button;
}

std::unique_ptr<Gtk::Widget> DiroDazaRaPage::recipientPanel(const DazaRaCountry& country) {
  const DazaRaOrganization& organization = country.organization;
  RingsCard card = panel();
  card.content->pack_start(*Gtk::make_managed<MutedLabel>(country.code + " · " + country.name, "diro-label-large"),
                           Gtk::PACK_SHRINK);
  card.content->pack_start(ringsLabel(organization.name, "diro-title-large", "gala-organization"), Gtk::PACK_SHRINK);
  Gtk::Widget& badge = chip("Acceptance unconfirmed");
  badge.set_halign(Gtk::ALIGN_START);
  card.content->pack_start(badge, Gtk::PACK_SHRINK);
  card.content->pack_start(ringsLabel("Published contact email", "diro-label-medium"), Gtk::PACK_SHRINK);
  card.content->pack_start(selectableLabel(organization.email, "gala-contact-email"), Gtk::PACK_SHRINK);
  Gtk::Button& copy = iconButton("edit-copy-symbolic", "Copy contact", "gala-copy-contact");
  copy.set_halign(Gtk::ALIGN_START);
  // The address is copied into the handler, so copying works without the row. The ticket is tested
  // before get_mapped(), which is a call on the page itself; the message appears only while the
  // page is alive and on screen, but the clipboard is set either way.
  copy.signal_clicked().connect([this, email = organization.email, ticket = lifetime_.ticket()] {
    Gtk::Clipboard::get()->set_text(email);
    if (ticket.holds() && get_mapped()) {
      ui::showSnackBar(*this, ui::SnackBar{"Contact email copied", 4s, "gala-copied"});
    }
  });
  card.content->pack_start(copy, Gtk::PACK_SHRINK);
  card.content->pack_start(*Gtk::make_managed<MutedLabel>(organization.notes, "diro-body-medium"), Gtk::PACK_SHRINK);

  auto* source = Gtk::make_managed<Gtk::Expander>("Contact source");
  ui::setKey(*source, "gala-contact-source");
  auto* sourceLines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  sourceLines->pack_start(selectableLabel(organization.sourceUrl, "gala-source-url"), Gtk::PACK_SHRINK);
  sourceLines->pack_start(ringsLabel("Researched " + organization.contactCheckedOn, "diro-body-small"),
                          Gtk::PACK_SHRINK);
  // The website is the one field treated as optional, so an empty one leaves no blank line.
  if (!organization.website.empty()) {
    sourceLines->pack_start(selectableLabel(organization.website, "gala-website"), Gtk::PACK_SHRINK);
  }
  source->add(*sourceLines);
  card.content->pack_start(*source, Gtk::PACK_SHRINK);
  card.card->show_all();
  return rowOf(*card.card);
}

// The owned parameter hides the method of the same name: the panel shows the state stored in its
// row. When the identity changes, refresh() computes a new row with the new value.
std::unique_ptr<Gtk::Widget> DiroDazaRaPage::giftCardsPanel(const DazaRaCountry& country, bool owned) {
  RingsCard card = panel();
  card.content->pack_start(ringsLabel("Gift cards", "diro-title-medium"), Gtk::PACK_SHRINK);
  card.content->pack_start(*Gtk::make_managed<MutedLabel>(
                               "Gift card purchasing is being set up. Locally usable cards will appear once the "
                               "service is connected and this organization confirms suitable cards.",
                               "diro-body-medium"),
                           Gtk::PACK_SHRINK);
  Gtk::Button& browse = iconButton("system-search-symbolic", "Browse Bitrefill gift cards", "gala-browse", "diro-tonal");
  browse.set_sensitive(owned);
  browse.signal_clicked().connect([this, country] { openAccount(country); });
  card.content->pack_start(browse, Gtk::PACK_SHRINK);
  Gtk::Button& purchase = iconButton("emblem-shared-symbolic", "Purchase gift card", "gala-purchase", "diro-filled");
  // Purchasing waits for organisations to confirm suitable cards.
  purchase.set_sensitive(false);
  card.content->pack_start(purchase, Gtk::PACK_SHRINK);
  card.card->show_all();
  return rowOf(*card.card);
}

// Called once, from the constructor, after uid_ and currentUid_ are set, as owned() reads both. It
// keeps a pointer to the heading so that refresh() can change its text; everything else in the
// panel is fixed.
Gtk::Widget& DiroDazaRaPage::historyPanel() {
  auto* limit = Gtk::make_managed<ui::MaxSizeBox>(900, std::nullopt);
  limit->set_halign(Gtk::ALIGN_CENTER);
  auto* outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  outer->set_margin_start(16);
  outer->set_margin_end(16);
  outer->set_margin_top(12);
  RingsCard card = panel(12);
  ui::setKey(*card.card, "gala-history");
  card.content->pack_start(icon("emblem-favorite-symbolic", Gtk::ICON_SIZE_DIALOG), Gtk::PACK_SHRINK);
  historyHeading_ = &ringsLabel(owned() ? "Your private gift history" : "Sign in to view your gifts",
                                "diro-title-medium", "gala-history-heading");
  card.content->pack_start(*historyHeading_, Gtk::PACK_SHRINK);
  card.content->pack_start(*Gtk::make_managed<MutedLabel>(
                               "Saved gifts stay encrypted on your device and belong to your signed-in account. "
                               "Provider fulfillment and organization acknowledgment are separate.",
                               "diro-body-medium"),
                           Gtk::PACK_SHRINK);
  Gtk::Button& open = iconButton("document-open-recent-symbolic", "Open account and history", "gala-open-history",
                                 "diro-tonal");
  open.signal_clicked().connect([this] { openAccount(std::nullopt); });
  card.content->pack_start(open, Gtk::PACK_SHRINK);
  outer->pack_start(*card.card, Gtk::PACK_SHRINK);
  limit->add(*outer);
  return *limit;
}

void DiroDazaRaPage::about() {
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  // No horizontal scrolling, so the text has to fit the width of the sheet. The natural height is
  // passed on, which lets the sheet be as tall as its text, with vertical scrolling when there is
  // less room.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  lines->set_border_width(24);
  lines->pack_start(ringsLabel("How World Giving works", "diro-title-large"), Gtk::PACK_SHRINK);
  for (const char* paragraph :
       {"Choose a country and a humanitarian organization. Once purchasing is connected and suitable cards are "
        "confirmed, you will be able to buy a gift card for aid there.",
        "The Daza RA custodian will hold the purchased code privately, contact the receiving organization, and send "
        "the card on your behalf. Your name will be shared only if you choose it. Delivery and acknowledgment will "
        "be recorded separately.",
        "This directory contains researched public contacts. Organizations have not been onboarded or confirmed as "
        "gift-card recipients. Country listings do not guarantee purchase availability.",
        "Connect your personal Bitrefill account to browse cards. Payments require service qualification and your "
        "explicit approval."}) {
    lines->pack_start(ringsLabel(paragraph, "diro-body-medium"), Gtk::PACK_SHRINK);
  }
  auto* close = Gtk::make_managed<Gtk::Button>("Close");
  ui::setKey(*close, "gala-about-close");
  close->get_style_context()->add_class("diro-filled");
  // The navigator is looked up from the button, which sits inside the sheet, so the pop applies
  // where the sheet is shown. Capturing the button and not the page is enough, as the handler
  // lives no longer than the button.
  close->signal_clicked().connect([close] { ui::Navigator::of(*close).pop(); });
  lines->pack_start(*close, Gtk::PACK_SHRINK);
  scroller->add(*lines);
  scroller->show_all();
  (void)ui::showModalBottomSheet(*this, std::move(scroller),
                                 ui::BottomSheetOptions{.key = "gala-about-sheet", .isScrollControlled = true});
}

}  // namespace diro::rings::pages
