// The finance page's screen: the kept header with its panels and controls, the ranked cards,
// the closing panels and the methods sheet. The page's state and its reloads are in
// finance_page.cpp.

#include <diro/finance/pages/finance_page.h>
#include <diro/dashboard/app_bar.h>

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/finance/pages/finance_frame.h>
#include <diro/finance/zu_vaderezuz_format.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_tree.h>

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>

#include "finance_panel.h"
#include "page_parts.h"

namespace diro::finance {

namespace {

using Format = ZuVaderezuzFormat;
using ui::wrappingLabel;

const OrderedJson& member(const OrderedJson& object, std::string_view key) { return zuVaderezuzMember(object, key); }

// A count as the feed sent it, or `fallback` when it sent none.
std::string countOr(const OrderedJson& value, const std::string& fallback) {
  // Null gives the fallback. A string is taken as it stands because dump() would put quotes around
  // it, while the number 1200 dumps as plain 1200.
  if (value.is_null()) return fallback;
  return value.is_string() ? value.get<std::string>() : value.dump();
}

Gtk::Button& filledButton(const std::string& text, const std::string& key) {
  return parts::button(text, key, "diro-filled");
}

std::unique_ptr<Gtk::Box> column(int spacing = 6) {
  return std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
}

// A search field with its search icon before it (the field draws its hint where an icon inside
// it would sit).
Gtk::Widget& searchRow(Gtk::Widget& field) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("system-search-symbolic", Gtk::ICON_SIZE_BUTTON);
  icon->set_valign(Gtk::ALIGN_CENTER);
  icon->get_style_context()->add_class("diro-icon-color");
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(field, Gtk::PACK_EXPAND_WIDGET);
  return *row;
}

// The code is compared with the asset's kind in content() and also ends the chip's widget key, so
// changing one alters both the filter and the key.
struct KindChip {
  const char* label;
  const char* code;
};
// "All" is no kind of its own: content() tests for exactly this word and then skips the kind
// filter.
constexpr KindChip kKinds[] = {{"All markets", "All"}, {"Stocks", "stock"},  {"ETFs", "etf"},
                               {"Indexes", "index"},   {"Crypto", "crypto"}, {"On-chain", "onchain"}};
// The position here is the value of tabIndex_: 0 projected, 1 historical, 2 Portfolio. content(),
// showTabArea() and showRows() test these numbers, and the keys below follow the same order.
constexpr const char* kTabs[] = {"Projected increase", "Historical hits", "Portfolio"};
constexpr const char* kTabKeys[] = {"zu-vaderezuz-tab-projected", "zu-vaderezuz-tab-historical",
                                    "zu-vaderezuz-tab-portfolio"};

}  // namespace

// Makes a panel and records it in panels_, so followTablet() can change its form later. Only
// panels that live as long as the header belong here, because the list holds plain pointers and
// nothing takes them out again. Panels that are rebuilt or belong to rows get their form directly.
FinancePanel& ZuVaderezuzPage::panel(std::unique_ptr<Gtk::Widget> content) {
  auto* made = Gtk::make_managed<FinancePanel>(std::move(content));
  panels_.push_back(made);
  return *made;
}

// Runs once, from the constructor, and stores pointers to the parts that show() updates later.
// Everything is built regardless of state; which part of the tab area is visible is decided
// afterwards by showTabArea().
std::unique_ptr<Gtk::Widget> ZuVaderezuzPage::buildHeader() {
  auto header = column(12);
  header->pack_start(buildTopRow(), Gtk::PACK_SHRINK);

  // Starts empty; showStatus() fills it on the first show().
  status_ = &wrappingLabel("");
  ui::setKey(*status_, "zu-vaderezuz-feed-status");
  if (auto accessible = status_->get_accessible()) accessible->set_role(Atk::ROLE_STATUSBAR);  // a live region
  header->pack_start(*status_, Gtk::PACK_SHRINK);

  auto intro = column();
  intro->pack_start(wrappingLabel("Find an asset. Study its pattern.", "diro-title-large"), Gtk::PACK_SHRINK);
  intro->pack_start(wrappingLabel("Two views of the same method: projected increase and historical target hits. Every "
                          "ranking keeps its evidence visible."),
                    Gtk::PACK_SHRINK);
  header->pack_start(panel(std::move(intro)), Gtk::PACK_SHRINK);
  header->pack_start(buildLookup(), Gtk::PACK_SHRINK);
  header->pack_start(buildTabs(), Gtk::PACK_SHRINK);

  // Holds the failure panel, the spinner and the research controls side by side.
  // updateSavedPanel() adds the Portfolio panel at the end while that tab is open.
  tabArea_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto failure = column();
  failure->pack_start(wrappingLabel("Unable to load the shared list.", "diro-title-medium"), Gtk::PACK_SHRINK);
  Gtk::Button& retry = filledButton("Try again", "zu-vaderezuz-feed-retry");
  // Takes the same path as the refresh button, so pressing it during a load has no effect.
  retry.signal_clicked().connect([this] { refresh(); });
  failure->pack_start(retry, Gtk::PACK_SHRINK);
  FinancePanel& failurePanel = panel(std::move(failure));
  ui::setKey(failurePanel, "zu-vaderezuz-feed-failed");
  failurePanel_ = &failurePanel;
  tabArea_->pack_start(failurePanel, Gtk::PACK_SHRINK);
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  ui::setKey(*spinner, "zu-vaderezuz-feed-loading");
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_size_request(36, 36);
  spinner->start();
  loadingView_ = spinner;
  tabArea_->pack_start(*spinner, Gtk::PACK_SHRINK);
  tabArea_->pack_start(buildResearchControls(), Gtk::PACK_SHRINK);
  header->pack_start(*tabArea_, Gtk::PACK_SHRINK);
  header->show_all();
  // show_all() above has already shown the children inside these four, so making one visible later
  // reveals it complete. The flag must come after that call; it then keeps the constructor's
  // show_all_children() from revealing them, which leaves showTabArea() in charge.
  for (Gtk::Widget* hidden : {failurePanel_, loadingView_, static_cast<Gtk::Widget*>(researchControls_), emptyPanel_}) {
    hidden->set_no_show_all(true);
    hidden->hide();
  }
  sizeAllocated_ = signal_size_allocate().connect([this](Gtk::Allocation&) {
    // Layout passes are frequent, so nothing is queued when the form is unchanged or a switch is
    // already waiting.
    if (dashboard::diroIsTablet(*this) == tablet_ || pendingTablet_.connected()) return;
    // The tree may not change while GTK lays it out: the panels change form right after.
    pendingTablet_ = Glib::signal_idle().connect([this] {
      // followTablet() reads the form again when it runs, so a size that changed back in the
      // meantime ends in the right form.
      followTablet();
      return false;
    }, Glib::PRIORITY_HIGH_IDLE);
  });
  return header;
}

Gtk::Widget& ZuVaderezuzPage::buildTopRow() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  names->pack_start(*Gtk::make_managed<ZuVaderezuzWordmark>("diro-headline-medium"), Gtk::PACK_SHRINK);
  names->pack_start(wrappingLabel("Viruradov uderurazade \u00B7 Research", "diro-body-medium"), Gtk::PACK_SHRINK);
  row->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& methods = dashboard::diroIconButton("dialog-information-symbolic", "How Fibonacci works", "zu-vaderezuz-methods");
  methods.set_valign(Gtk::ALIGN_CENTER);
  methods.signal_clicked().connect([this] { showMethods(); });
  row->pack_start(methods, Gtk::PACK_SHRINK);
  // Kept as a member because show() greys it out while a load runs.
  refreshButton_ = &dashboard::diroIconButton("view-refresh-symbolic", "Refresh shared list", "zu-vaderezuz-refresh");
  refreshButton_->set_valign(Gtk::ALIGN_CENTER);
  refreshButton_->signal_clicked().connect([this] { refresh(); });
  row->pack_start(*refreshButton_, Gtk::PACK_SHRINK);
  return *row;
}

// The field and both buttons work on lookup_, and findMarketAsset() reads the text when it is
// called. Submitting from the keyboard does the same as the Google button; the crypto search is
// reached only through its own button.
Gtk::Widget& ZuVaderezuzPage::buildLookup() {
  auto lookup = column(8);
  auto* field = Gtk::make_managed<ui::TextField>(
      lookup_, ui::TextFieldOptions{
                   .key = "zu-vaderezuz-asset-lookup",
                   .label = "Any ticker or asset",
                   .hint = "Stock, crypto, fund, currency or asset name",
                   .maxLength = kLookupLength,
                   // The counter's colour does not read on the glass surface of the tablet form.
                   .showCounter = false,
                   .textInputAction = ui::TextInputAction::search,
                   .onSubmitted = [this](const std::string&) { findMarketAsset(false); }});
  lookup->pack_start(searchRow(*field), Gtk::PACK_SHRINK);
  Gtk::FlowBox* buttons = &parts::wrappingRow(8, 8);
  Gtk::Button& google = filledButton("Search Google Finance", "zu-vaderezuz-search-google");
  google.signal_clicked().connect([this] { findMarketAsset(false); });
  Gtk::Button& crypto = filledButton("Search CoinMarketCap", "zu-vaderezuz-search-crypto");
  crypto.signal_clicked().connect([this] { findMarketAsset(true); });
  parts::addToRow(*buttons, google);
  parts::addToRow(*buttons, crypto);
  lookup->pack_start(*buttons, Gtk::PACK_SHRINK);
  return panel(std::move(lookup));
}

Gtk::Widget& ZuVaderezuzPage::buildTabs() {
  // Drawn as a row of the theme's chips: its tab-bar and segmented colours (action on the soft
  // accent, muted on an action tint) miss the contrast a label needs on this page's backgrounds.
  auto strip = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (int i = 0; i < 3; ++i) {
    auto* tab = Gtk::make_managed<Gtk::ToggleButton>(kTabs[i]);
    tab->get_style_context()->add_class("diro-chip");
    ui::setKey(*tab, kTabKeys[i]);
    // Set before the handler is connected. Otherwise the signal would reach selectTab() while
    // tabs_ is still being filled, and that method indexes all three entries.
    tab->set_active(i == tabIndex_);
    tab->signal_toggled().connect([this, i] { selectTab(i); });
    tabs_.push_back(tab);
    strip->pack_start(*tab, Gtk::PACK_SHRINK);
  }
  // The strip scrolls sideways when the tabs do not fit.
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroller->set_propagate_natural_height(true);
  // release() gives up the unique_ptr and manage() lets the scroller own the strip, so it is
  // deleted once, together with its container.
  scroller->add(*Gtk::manage(strip.release()));
  // Made directly rather than through panel(), because it needs the tab strip form; followTablet()
  // therefore updates it separately.
  tabStrip_ = Gtk::make_managed<FinancePanel>(std::move(scroller), FinancePanel::Form::tabStrip);
  return *tabStrip_;
}

Gtk::Widget& ZuVaderezuzPage::buildResearchControls() {
  researchControls_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // An empty place in the layout. rebuildStatistics() swaps its content, so the statistics keep
  // their position above the chips.
  statistics_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  researchControls_->pack_start(*statistics_, Gtk::PACK_SHRINK);

  Gtk::FlowBox* chips = &parts::wrappingRow(8, 8);
  for (const KindChip& kind : kKinds) {
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>(kind.label);
    chip->get_style_context()->add_class("diro-chip");
    ui::setKey(*chip, std::string("zu-vaderezuz-kind-") + kind.code);
    // Set before the handler is connected, so building the chips does not run the filter.
    chip->set_active(kindFilter_ == kind.code);
    std::string code = kind.code;
    chip->signal_toggled().connect([this, code] {
      // set_active() in the loop below emits toggled again for each chip it changes; the flag
      // turns those nested calls away.
      if (syncingTabs_) return;
      kindFilter_ = code;  // selecting the selected chip keeps it selected
      syncingTabs_ = true;
      // With Stocks chosen, tapping Crypto stores "crypto" and switches Stocks off here, whose own
      // signal returns at the guard, so show() runs once. Tapping Crypto again first switches it
      // off, and this loop switches it back on.
      for (auto& [chipCode, button] : chips_) button->set_active(chipCode == kindFilter_);
      syncingTabs_ = false;
      show();
    });
    chips_.emplace_back(code, chip);
    parts::addToRow(*chips, *chip);
  }
  researchControls_->pack_start(*chips, Gtk::PACK_SHRINK);

  auto* search = Gtk::make_managed<ui::TextField>(
      research_, ui::TextFieldOptions{.key = "zu-vaderezuz-research-search",
                                      .label = "Find a research asset",
                                      .textInputAction = ui::TextInputAction::search,
                                      .onChanged = [this](const std::string& text) {
                                        // Kept as typed; content() lower-cases it for each
                                        // comparison run, and the list follows with every edit.
                                        query_ = text;
                                        show();
                                      }});
  researchControls_->pack_start(searchRow(*search), Gtk::PACK_SHRINK);

  auto* staleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  staleRow->pack_start(wrappingLabel("Awaiting fresh review", "diro-body-large"), Gtk::PACK_EXPAND_WIDGET);
  staleSwitch_ = Gtk::make_managed<Gtk::Switch>();
  ui::setKey(*staleSwitch_, "zu-vaderezuz-stale");
  // A screen reader says what the switch shows, as the row's words do on screen.
  staleSwitch_->get_accessible()->set_name("Awaiting fresh review");
  staleSwitch_->set_valign(Gtk::ALIGN_CENTER);
  staleSwitch_->property_active().signal_changed().connect([this] {
    // The switch is read back instead of flipping a flag, so showStale_ cannot drift from what the
    // screen shows.
    showStale_ = staleSwitch_->get_active();
    show();
  });
  staleRow->pack_start(*staleSwitch_, Gtk::PACK_SHRINK);
  researchControls_->pack_start(*staleRow, Gtk::PACK_SHRINK);

  auto empty = column();
  // The title is chosen in showTabArea(), which knows whether the list is empty by itself, through
  // a filter or because of the stale switch.
  emptyTitle_ = &wrappingLabel("", "diro-title-large");
  ui::setKey(*emptyTitle_, "zu-vaderezuz-empty-title");
  empty->pack_start(*emptyTitle_, Gtk::PACK_SHRINK);
  empty->pack_start(wrappingLabel("An asset needs enough observed annual history before it can be ranked. Source "
                          "availability and historical coverage vary."),
                    Gtk::PACK_SHRINK);
  FinancePanel& emptyPanel = panel(std::move(empty));
  ui::setKey(emptyPanel, "zu-vaderezuz-empty");
  emptyPanel_ = &emptyPanel;
  researchControls_->pack_start(emptyPanel, Gtk::PACK_SHRINK);
  return *researchControls_;
}

// Needs a feed, which showTabArea() checks before calling. Replaces the whole panel instead of
// editing its labels, since the number of lines depends on the feed.
void ZuVaderezuzPage::rebuildStatistics() {
  // show() also runs on every edit of the research search, so the panel is kept while the feed
  // revision and the form are the same.
  if (statisticsContent_ && statisticsRevision_ == feedRevision_ && statisticsTablet_ == tablet_) return;
  statisticsRevision_ = feedRevision_;
  statisticsTablet_ = tablet_;
  const OrderedJson& data = lastFeed_->data();
  auto content = column();
  content->pack_start(wrappingLabel(countOr(member(data, "catalogCount"), "0") + " instruments indexed", "diro-title-medium"),
                      Gtk::PACK_SHRINK);
  // With 40 screened and no target sent, this reads "40 / 100 histories studied in this quota
  // day".
  content->pack_start(wrappingLabel(countOr(member(data, "screened"), "0") + " / " +
                            countOr(member(data, "targetDaily"), "100") + " histories studied in this quota day"),
                      Gtk::PACK_SHRINK);
  // When the feed sends no total, the number of picks it holds is shown instead.
  content->pack_start(wrappingLabel(countOr(member(data, "researchQualified"), "0") + " supported Fibonacci candidates \u00B7 " +
                            countOr(member(data, "totalListed"), std::to_string(lastFeed_->picks().size())) +
                            " publicly listed"),
                      Gtk::PACK_SHRINK);
  content->pack_start(wrappingLabel("Latest study: " + Format::date(member(data, "lastScanAt"))), Gtk::PACK_SHRINK);
  // Anything but a JSON true, null included, counts as incomplete, so the note is left out only
  // when the feed states full coverage.
  if (member(data, "coverageComplete") != true) {
    content->pack_start(wrappingLabel("Coverage and historical availability are incomplete."), Gtk::PACK_SHRINK);
  }
  const std::string message = Format::text(member(data, "message"));
  if (!message.empty()) content->pack_start(wrappingLabel(message), Gtk::PACK_SHRINK);
  auto* shown = Gtk::make_managed<FinancePanel>(std::move(content));
  // Gets its form here because it is not in panels_: it is replaced with each new feed, and a
  // pointer recorded there would be left behind. A change of form rebuilds it through the test at
  // the top.
  shown->setTablet(tablet_);
  ui::setKey(*shown, "zu-vaderezuz-statistics");
  // The page owns this outer box through statisticsContent_, while GTK owns the panel inside it,
  // so handing over the box takes the panel along.
  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  holder->pack_start(*shown, Gtk::PACK_SHRINK);
  // The old content must be handed off before the assignment below, which would otherwise destroy
  // it on the spot.
  if (statisticsContent_) ui::destroyLater(std::move(statisticsContent_));
  statisticsContent_ = std::move(holder);
  statistics_->pack_start(*statisticsContent_, Gtk::PACK_SHRINK);
  statisticsContent_->show_all();
}

void ZuVaderezuzPage::selectTab(int index) {
  // Ends the nested calls that set_active() causes in the loop below.
  if (syncingTabs_) return;
  tabIndex_ = index;  // tapping the shown tab keeps it shown
  syncingTabs_ = true;
  // Going from tab 0 to tab 2 switches tab 0 off here. Tapping the shown tab has just switched it
  // off, and this switches it on again, so exactly one tab stays active.
  for (int i = 0; i < 3; ++i) tabs_[i]->set_active(i == tabIndex_);
  syncingTabs_ = false;
  show();
}

// Switches the lasting panels and the tab strip in place. The statistics and the stewardship row
// are renewed by the show() at the end, since both compare or carry tablet_, so tablet_ must be
// set before it.
void ZuVaderezuzPage::followTablet() {
  pendingTablet_.disconnect();
  tablet_ = dashboard::diroIsTablet(*this);
  for (FinancePanel* shown : panels_) shown->setTablet(tablet_);
  tabStrip_->setTablet(tablet_);
  show();
}

// Builds the widget for one position of rows_. The list calls it through the builder given in the
// constructor, and a ranked or saved row finds its data in listed_ or in the saved panel, not in
// the row itself.
std::unique_ptr<Gtk::Widget> ZuVaderezuzPage::buildRow(int index) {
  const Row& row = rows_.at(index);
  switch (row.kind) {
    case RowKind::ranked:
      // The list index doubles as the index into listed_, which holds because showRows() puts the
      // ranked rows first. at() throws rather than reading past the end if the two ever disagree.
      return buildCard(listed_.at(static_cast<std::size_t>(index)));
    case RowKind::saved:
      // The panel may already have been given up on leaving the Portfolio tab; an empty box then
      // stands in for the row.
      return savedPanel_ ? savedPanel_->buildEntryCard(row.index) : std::make_unique<Gtk::Box>();
    case RowKind::stewardship:
      return buildStewardship(row.tablet);
    case RowKind::sources:
      return buildSources();
    case RowKind::bottomGap: {
      auto gap = std::make_unique<Gtk::Box>();
      // A width of -1 sets no request, so only the height is fixed.
      gap->set_size_request(-1, kBottomGap);
      return gap;
    }
    // Leaves the switch for the small print built below.
    case RowKind::smallPrint:
      break;
  }
  auto print = std::make_unique<Gtk::Box>();
  print->pack_start(wrappingLabel("Reference targets have no promised arrival date. Research the asset, its risks, and your "
                          "own circumstances.",
                          "diro-body-small"),
                    Gtk::PACK_EXPAND_WIDGET);
  print->show_all();
  return print;
}

// Builds one ranked card from a feed entry. Its handlers share ownership of the feed, so they stay
// valid even when a newer feed has replaced lastFeed_ before the card is rebuilt.
std::unique_ptr<Gtk::Widget> ZuVaderezuzPage::buildCard(const Listed& listed) {
  const ZuVaderezuzAsset& asset = listed.entry->asset;
  const OrderedJson& data = asset.data();
  // This id is the key updateSaves() used for saves_; the widget keys for the title and links take
  // the entry's plain id member instead.
  const std::string id = zuVaderezuzAssetId(data);

  // The whole card opens the market source; its buttons take their own taps.
  auto card = std::make_unique<Gtk::EventBox>();
  auto* surface = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box* body = &parts::cardBody(*surface, 16);
  Gtk::Label& title = wrappingLabel("#" + std::to_string(listed.rank) + " \u00B7 " + asset.name(), "diro-title-medium");
  ui::setKey(title, "wi-card-title-" + Format::text(member(data, "id")));
  body->pack_start(title, Gtk::PACK_SHRINK);
  // For such an entry the price is left out and the symbol is shown as the feed sent it; the
  // projected gain and hits below appear either way.
  const bool restricted = member(data, "presentation") == "selections-only";
  body->pack_start(wrappingLabel(restricted ? Format::text(member(data, "symbol"))
                                    : asset.symbol() + " \u00B7 " + Format::money(member(data, "price"), asset.currency())),
                   Gtk::PACK_SHRINK);
  auto* figures = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  figures->pack_start(wrappingLabel("Projected: " + Format::pct(member(asset.study(), "projectedGainPct"))), Gtk::PACK_SHRINK);
  figures->pack_start(wrappingLabel("Hits: " + asset.hitSummary()), Gtk::PACK_SHRINK);
  body->pack_start(*figures, Gtk::PACK_SHRINK);
  if (listed.entry->status == "stale") {
    body->pack_start(wrappingLabel("Dated assessment \u00B7 awaiting fresh history"), Gtk::PACK_SHRINK);
  }
  body->pack_start(wrappingLabel("Tap to open the market source", "diro-body-small"), Gtk::PACK_SHRINK);

  // The card shows a state it does not own. That state stays in saves_ when the card is rebuilt,
  // so a save in progress is not lost.
  auto* save = Gtk::make_managed<ZuVaderezuzAssetActions>(saves_.at(id));
  ui::setKey(*save, "wi-actions-" + ZuVaderezuzSavedPanel::keyPartOf(id));
  body->pack_start(*save, Gtk::PACK_SHRINK);

  Gtk::FlowBox* buttons = &parts::wrappingRow(8, 4);
  const std::string keyPart = Format::text(member(data, "id"));
  // Points at this entry's data while sharing ownership of the whole feed; copying it into the
  // handlers below is cheap.
  std::shared_ptr<const OrderedJson> shared(lastFeed_, &data);
  Gtk::Button* analysis = &parts::button("Our Fibonacci analysis", "wi-analysis-" + keyPart, "diro-outlined");
  analysis->signal_clicked().connect([this, shared] { openAnalysis(*shared); });
  parts::addToRow(*buttons, *analysis);
  // Only the presence of a string is tested here; openMarketLink() still checks the address and
  // does nothing if it is unusable.
  if (member(data, "googleUrl").is_string()) {
    Gtk::Button& google = parts::iconTextButton("Google Finance", "wi-google-" + keyPart);
    google.signal_clicked().connect([this, shared] { openMarketLink(*shared, "googleUrl"); });
    parts::addToRow(*buttons, google);
  }
  if (member(data, "source") == "coinmarketcap") {
    Gtk::Button* attribution =
        &parts::button("Data provided by " + dependencies_.search.attributionDomain, "wi-attribution-" + keyPart, "diro-text");
    attribution->signal_clicked().connect([this, shared] { openMarketLink(*shared, "attributionUrl"); });
    parts::addToRow(*buttons, *attribution);
  }
  body->pack_start(*buttons, Gtk::PACK_SHRINK);
  card->add(*surface);
  card->add_events(Gdk::BUTTON_RELEASE_MASK);
  card->signal_button_release_event().connect([this, shared, cardWidget = card.get()](GdkEventButton* event) {
    // Returning false lets other mouse buttons travel on to the widgets outside the card.
    if (event->button != 1) return false;
    // A release that ends a tap on one of the card's buttons belongs to that button.
    for (GtkWidget* at = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event)); at && at != GTK_WIDGET(cardWidget->gobj());
         at = gtk_widget_get_parent(at)) {
      // The walk goes from the widget that got the release up to the card. A release inside the
      // Google Finance button meets that button on the way and stops; one on the title reaches the
      // card and falls through to the link.
      if (GTK_IS_BUTTON(at)) return false;
    }
    // If the entry has no usable source address, this opens the analysis page instead, so a tap on
    // the card still leads somewhere.
    openMarketLink(*shared, "sourceUrl");
    return true;
  });
  card->show_all();
  return card;
}

// Takes the form from the row rather than from tablet_, so the widget matches the row it was built
// for. The panel stays out of panels_ because the list owns it and may drop it.
std::unique_ptr<Gtk::Widget> ZuVaderezuzPage::buildStewardship(bool tablet) {
  auto content = column();
  content->pack_start(wrappingLabel("Faith-centered stewardship", "diro-title-medium"), Gtk::PACK_SHRINK);
  content->pack_start(wrappingLabel("Invest wisely. Build patiently. Consider working toward investing 20% of your income "
                            "when your essential needs, obligations and reserves allow. Start with an amount you can "
                            "sustain. This is faith-centered encouragement, not financial advice or a promise of "
                            "wealth."),
                      Gtk::PACK_SHRINK);
  auto shown = std::make_unique<FinancePanel>(std::move(content));
  shown->setTablet(tablet);
  shown->show_all();
  return shown;
}

std::unique_ptr<Gtk::Widget> ZuVaderezuzPage::buildSources() {
  auto block = column(8);
  block->pack_start(wrappingLabel("Market sources", "diro-title-medium"), Gtk::PACK_SHRINK);
  const OrderedJson& sources = member(lastFeed_->data(), "sources");
  // Any other shape, null included, leaves just the heading.
  if (sources.is_array()) {
    for (const OrderedJson& source : sources) {
      if (!source.is_object()) continue;
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      // Only the exact word counts; any other state, or none, gets the offline icon.
      const bool connected = member(source, "state") == "connected";
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name(connected ? "emblem-ok-symbolic" : "network-offline-symbolic", Gtk::ICON_SIZE_BUTTON);
      icon->set_valign(Gtk::ALIGN_START);
      // The icon alone carries this meaning on screen, so a screen reader needs it as a name.
      if (auto accessible = icon->get_accessible()) accessible->set_name(connected ? "Connected" : "Not connected");
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      text->pack_start(wrappingLabel(Format::text(member(source, "source")), "diro-body-large"), Gtk::PACK_SHRINK);
      std::string state = Format::text(member(source, "state"));
      // Turns the feed's hyphenated state into words: "not-connected" reads "not connected".
      std::replace(state.begin(), state.end(), '-', ' ');
      text->pack_start(wrappingLabel(countOr(member(source, "catalogCount"), "0") + " indexed \u00B7 " + state + "\n" +
                                 Format::text(member(source, "message")),
                             "diro-body-medium"),
                       Gtk::PACK_SHRINK);
      row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      block->pack_start(*row, Gtk::PACK_SHRINK);
    }
  }
  block->show_all();
  return block;
}

// Builds the explanation afresh for each opening and shows it as a sheet above the page. The page
// reloads nothing while it is covered and catches up when the sheet closes.
void ZuVaderezuzPage::showMethods() {
  auto content = column(12);
  content->set_border_width(24);
  content->pack_start(wrappingLabel("Inside Fibonacci", "diro-title-large"), Gtk::PACK_SHRINK);
  for (const char* text :
       {"Projected increase adds the previous two completed calendar-year price returns. For example, +30% and "
        "+15% give a +45% reference gain. Each issued annual reference price stays fixed.",
        "Historical hits checks earlier year-start targets using only the two preceding years. It counts whether "
        "later observed closing prices reached the target, how long that took, and the loss while waiting. "
        "Unresolved targets remain unresolved.",
        "The two lists have separate rankings. Historical hits shows the number reached and the number observed, "
        "so a long record is visible. This experimental method is not a validated prediction or a probability of "
        "profit."}) {
    content->pack_start(wrappingLabel(text), Gtk::PACK_SHRINK);
  }
  content->pack_start(wrappingLabel("Dollar-cost averaging", "diro-title-medium"), Gtk::PACK_SHRINK);
  for (const char* text :
       {"With dollar-cost averaging, a fixed amount is invested on a regular schedule through market rises and "
        "falls. The same amount buys more units at lower prices and fewer at higher prices. For example, investing "
        "$100 monthly keeps the contribution steady while the units purchased vary.",
        "Fibonacci supplies research targets; dollar-cost averaging sets a contribution schedule. Transaction fees "
        "can add up. Spreading money already available over time can miss gains while cash waits. This does not "
        "guarantee profit or protect against losses.",
        "For deeper investing study through textbooks and audio, explore Zizede du Dazizod.",
        "Catalogs can contain thousands of listings. The server studies their histories in resumable batches within "
        "50% of configured free credit allowances. Listed symbols are not completed analyses. Some sources have "
        "limited history or do not permit public display."}) {
    content->pack_start(wrappingLabel(text), Gtk::PACK_SHRINK);
  }
  Gtk::Button& close = filledButton("Close", "zu-vaderezuz-methods-close");
  content->pack_start(close, Gtk::PACK_SHRINK);
  // Capturing the button by reference works because the handler belongs to that button and goes
  // with it. The route is looked up at the tap, since the button is not yet in one when this is
  // connected.
  close.signal_clicked().connect([&close] {
    if (ui::Route* route = ui::Route::maybeOf(close)) route->close();
  });

  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Lets a short text keep its natural height; the scroll bar appears only when the sheet has less
  // room than the text needs.
  scroller->set_propagate_natural_height(true);
  scroller->add(*Gtk::manage(content.release()));
  std::unique_ptr<Gtk::Widget> sheet = std::move(scroller);
  // Looked up from the page, because the sheet is not in any tree yet. Without a presentation it
  // goes up without this coloured backing.
  if (const auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) {
    auto colored = std::make_unique<ui::ColoredBox>(presentation->palette().surface);
    // The scroller must leave the unique_ptr before sheet is assigned on the next line, or it
    // would be deleted while the box still holds it.
    colored->add(*Gtk::manage(sheet.release()));
    sheet = std::move(colored);
  }
  ui::setKey(*sheet, "zu-vaderezuz-methods-sheet");
  sheet->show_all();
  // The sheet covers the page's route: the page counts as hidden until it closes.
  ui::showModalBottomSheet(*this, std::move(sheet), {.isScrollControlled = true}).then([this, ticket = lifetime_.ticket()](const std::any&) {
    if (ticket.holds()) scheduleVisibilityCheck();
  });
  // The check is queued and so runs after the sheet is up: the route is no longer current, which
  // stops the reload timer. The callback above checks again on closing, and becoming visible then
  // refreshes at once. Its ticket covers a page that went away while the sheet was open.
  scheduleVisibilityCheck();
}

}  // namespace diro::finance
