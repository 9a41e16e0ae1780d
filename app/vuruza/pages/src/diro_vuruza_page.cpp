/*
 * Draws the Vuruza page from the state held in VuruzaPageModel and sends presses back to it. Model
 * changes and a switch between phone and tablet layout ask for a rebuild, which makes the bar, the
 * header controls and the list of card items afresh, while the list widget and the issue field
 * live as long as the page. Choosing a date, writing notes and editing preferences run as
 * coroutines tied to the page's lifetime: each opens a dialog or route, waits for its answer,
 * checks that the page and the ownership still hold, and only then hands the result to the model.
 */
#include <diro/vuruza/pages/diro_vuruza_page.h>

#include <diro/vuruza/pages/vuruza_preferences_form.h>
#include <diro/vuruza/pages/vuruza_sub_pages.h>

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/button_finish.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/date_time_pickers.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>

#include <atkmm/object.h>
#include <glib.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/spinner.h>
#include <gtkmm/togglebutton.h>

namespace diro::vuruza {
namespace {

using std::chrono::year_month_day;

// One tab chip. rebuildHeader() picks a row by the integer value of the current tab, so the rows
// of kTabs must stay in the order of the VuruzaTab values.
struct TabEntry {
  VuruzaTab tab;
  const char* label;
  const char* keyWord;
  // Shown in the header when the tab's collection is empty. The discover row leaves it blank
  // because that tab never reaches the lookup and has a hint of its own.
  const char* emptyText;
};
const TabEntry kTabs[] = {
    {VuruzaTab::discover, "Discover", "discover", ""},
    {VuruzaTab::consider, "Consider", "consider", "Consider experiences here, then commit when you are ready."},
    {VuruzaTab::commit, "Commit", "commit", "Your dated experiences and appointment times will appear here."},
    {VuruzaTab::memories, "Memories", "memories", "Finished experiences and your reflections will be saved here."},
};
// The first word of each pair is what selectMode() receives and what model_->mode() is compared
// with; the second is the chip's label. rebuildHeader() also tests for "switch" and "ultra" by
// name, so changing a word here means changing it there too.
const std::pair<const char*, const char*> kModes[] = {
    {"discover", "Vuruza"}, {"switch", "Switch It Up"}, {"ultra", "Vuruza Ultra"}};
const std::pair<const char*, const char*> kIssueKinds[] = {{"event", "Specific event"},
                                                           {"ongoing", "Ongoing issue or cycle"}};

// The handler is connected after the chip exists in its selected state, because GTK also emits
// clicked when a toggle button's state is set from code, and that must not count as a tap.
Gtk::ToggleButton& chip(const std::string& label, const std::string& key, bool selected, std::function<void()> onTap) {
  Gtk::ToggleButton& chip = vuruzaChip(label, key, selected);
  // The model decides what is selected; the chips are built again from it.
  chip.signal_clicked().connect(std::move(onTap));
  return chip;
}

// The button is managed, so the container the caller packs it into owns it.
Gtk::Button& actionButton(const std::string& label, const std::string& key, bool filled) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  if (filled) button->get_style_context()->add_class("suggested-action");
  ui::setKey(*button, key);
  return *button;
}

// A card of the page: on a phone the theme's card; on a tablet no card of its own, the content
// on a dashboard surface, the emphasised (frosted) one for the hero.
std::unique_ptr<Gtk::Widget> vuruzaCard(Gtk::Widget& content, bool tablet, bool major) {
  // The surface brings its own insets, so the content gets no margins here, unlike the phone form
  // below.
  if (tablet) {
    auto surface = std::make_unique<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .borderRadius = dashboard::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(16),
        .frost = major});
    surface->add(content);
    return surface;
  }
  // A plain frame has no padding option, so the 16 pixel gap is made from margins on the content
  // itself.
  auto card = std::make_unique<Gtk::Frame>();
  card->get_style_context()->add_class("diro-card");
  card->set_shadow_type(Gtk::SHADOW_NONE);
  content.set_margin_start(16);
  content.set_margin_end(16);
  content.set_margin_top(16);
  content.set_margin_bottom(16);
  card->add(content);
  return card;
}

// The tab chips: on a tablet on a dashboard surface of their own.
Gtk::Widget& vuruzaTabStrip(Gtk::Widget& chips, bool tablet) {
  if (!tablet) return chips;
  auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = dashboard::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(12)});
  surface->add(chips);
  return *surface;
}

// The clock may tick finer than microseconds, so its time is cut down to the precision
// VuruzaDateTime::local() is given elsewhere.
VuruzaDateTime localNow(const platform::Clock& clock) {
  return VuruzaDateTime::local(std::chrono::time_point_cast<std::chrono::microseconds>(clock.now()));
}

}  // namespace

// Both functions hold the lifecycle by reference, so it must outlive the returned object and
// whatever still calls it.
VuruzaForeground vuruzaForegroundOf(ui::AppLifecycle& lifecycle) {
  return VuruzaForeground{
      .isResumed = [&lifecycle]() -> std::optional<bool> {
        std::optional<ui::AppLifecycleState> state = lifecycle.state();
        // An unknown state stays distinct from "not resumed", so the caller can tell the two
        // apart.
        if (!state) return std::nullopt;
        return *state == ui::AppLifecycleState::resumed;
      },
      .listen = [&lifecycle](std::function<void(bool)> listener) {
        // Each state other than resumed reaches the listener as false, and the subscription goes
        // back to the caller, who decides how long it lasts.
        return lifecycle.listen([listener](ui::AppLifecycleState state) {
          listener(state == ui::AppLifecycleState::resumed);
        });
      }};
}

// Formats the moment in the device's time zone with the zone's abbreviation at the end. Seconds
// are not shown, so two moments within the same minute read alike.
std::string DiroVuruzaPage::dateText(const VuruzaDateTime& moment) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(moment.instant().time_since_epoch()).count();
  GDateTime* local = g_date_time_new_from_unix_local(seconds);
  gchar* text = g_date_time_format(local, "%Y-%m-%d %H:%M %Z");
  std::string result = text ? text : "";
  // GLib allocated the text and result already holds a copy, so it is freed here; the date object
  // is released separately by its reference count.
  g_free(text);
  g_date_time_unref(local);
  return result;
}

// The model is built from options_, since the parameter has been moved from by then, and the issue
// field is built from model_->issue(), so options_, model_ and issueField_ must be initialised in
// that order.
DiroVuruzaPage::DiroVuruzaPage(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      model_(std::make_unique<VuruzaPageModel>(VuruzaPageModel::Options{
          .store = options_.store,
          .recommend = options_.recommend,
          .owned = options_.owned,
          .auth = options_.auth,
          .session = options_.session.get(),
          .sessionRefreshing = options_.sessionRefreshing,
          .sessionMessage = options_.sessionMessage,
          .clock = options_.clock})),
      cards_([](const VuruzaCardItem& item) {
        // The prefix keeps a suggestion and a saved record of the same experience apart: id "a1"
        // gives "vuruza-discover-a1" or "vuruza-saved-a1".
        return std::string(item.record ? "vuruza-saved-" : "vuruza-discover-") + item.experience.id();
      }),
      issueField_(model_->issue(), {.key = "vuruza-issue",
                                    .label = "What's your issue?",
                                    .hint = "Describe what happened and the change you would welcome.",
                                    .maxLength = 2000,
                                    .minLines = 3,
                                    .maxLines = 3}),
      lifecycle_(*this) {
  ui::setKey(*this, "vuruza-page");
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  pack_start(*barSlot_, Gtk::PACK_SHRINK);
  // The body's window alone owns it, in either form.
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The raw pointer is taken before the box is moved into its window, as body is empty afterwards.
  bodySlot_ = body.get();
  pack_start(vuruzaTabletWindow(*this, std::move(body), false), Gtk::PACK_EXPAND_WIDGET);

  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The list takes over the header box below, so the page keeps only plain pointers to it and to
  // dynamicHeader_, the part that rebuildHeader() refills.
  headerBox_ = header.get();
  dynamicHeader_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  headerBox_->pack_start(*dynamicHeader_, Gtk::PACK_SHRINK);
  // Rows are made on demand: the list passes an index and card() builds the widget from the item
  // that cards_ holds there at that moment.
  list_ = Gtk::make_managed<ui::ListView>(cards_, [this](int index) { return card(cards_.at(index)); },
                                          ui::ListViewOptions{.header = std::move(header),
                                                              .rowSpacing = 16,
                                                              .padding = {16, 16, 16, 48},
                                                              .estimatedRowHeight = 320,
                                                              .dropFocusOnDrag = true});
  ui::setKey(*list_, "vuruza-list");
  list_->set_vexpand(true);
  bodySlot_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);

  // A change only asks for a rebuild, because it may be reported from inside a press on a widget
  // that the rebuild would replace.
  modelChanges_ = model_->listen([this] { rebuildSoon_.ask(); });
  lifecycleChanges_ = lifecycle_.listen(
      [this](ui::AppLifecycleState state) { model_->lifecycleChanged(state == ui::AppLifecycleState::resumed); });
  // Loading starts after the subscriptions are in place, so a change it reports is not missed. The
  // rebuild that follows gives the page its first content whether or not loading has finished.
  model_->load();
  rebuild();
  show_all();
}

// The waiting rebuild and both subscriptions go before the model is closed, so nothing reported
// during closing can call back into a page that is being destroyed.
DiroVuruzaPage::~DiroVuruzaPage() {
  rebuildSoon_.cancel();
  modelChanges_ = {};
  lifecycleChanges_ = {};
  model_->close();
}

// Only asks for a rebuild, since replacing children in the middle of an allocation would disturb
// the layout under way. rebuild() stores the new form in tablet_, so the request is not repeated
// at the next allocation of the same form.
void DiroVuruzaPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The body's window switches its form by itself; the cards and the tabs follow here.
  if (dashboard::diroIsTablet(*this) != tablet_) rebuildSoon_.ask();
}

void DiroVuruzaPage::rebuild() {
  // This pass reads the current state, so a request still waiting would only repeat it.
  rebuildSoon_.cancel();
  // Stored before the header and the card items are made, because both take their form from
  // tablet_.
  tablet_ = dashboard::diroIsTablet(*this);
  // The bar.
  // The old bar goes at the next turn: its refresh press can be what rebuilds.
  for (Gtk::Widget* old : barSlot_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(old));
  auto* title = Gtk::make_managed<Gtk::Label>("Vuruza");
  title->set_xalign(0);
  // Outside a presentation and the awake appearance the actions take the dream finish.
  const bool dream = !page_services::DiroAppearanceScope::isAwake(*this) && !dashboard::DiroDashPresentation::maybeOf(*this);
  // Both branches give an icon button with the same tooltip and key; only the dream form carries
  // the finish and has to set its image and style class by hand.
  auto action = [dream](const char* icon, const std::string& tooltip, const std::string& key) -> Gtk::Button& {
    if (!dream) return dashboard::diroIconButton(icon, tooltip, key);
    auto* button = Gtk::make_managed<ui::FinishedButton>(dashboard::diroItalianActionFinish());
    button->set_image_from_icon_name(icon);
    button->set_tooltip_text(tooltip);
    button->get_style_context()->add_class("diro-icon");
    ui::setKey(*button, key);
    return *button;
  };
  Gtk::Button& tune = action("preferences-system-symbolic", "Interests and budget", "vuruza-preferences");
  // Matches the checks at the start of preferences(), so a press that would do nothing is mostly
  // ruled out; ownership is checked only there.
  tune.set_sensitive(model_->loaded() && !model_->saving());
  tune.signal_clicked().connect([this] { lifetime_.spawn(preferences(), "Opening Vuruza preferences"); });
  Gtk::Button& refresh = action("view-refresh-symbolic", "Refresh experiences", "vuruza-refresh");
  refresh.set_sensitive(model_->loaded() && !model_->busy());
  refresh.signal_clicked().connect([this] { model_->refresh(); });
  dashboard::DiroAppBar::Options bar;
  bar.usableWidth = dashboard::DiroAppBar::usableWidthOf(*this);
  bar.title = title;
  bar.actions = {&tune, &refresh};
  if (dream) bar.buttonFinish = dashboard::diroItalianActionFinish();
  barSlot_->pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(bar), Gtk::PACK_SHRINK);
  barSlot_->show_all();

  // The body: the sentence, the progress, or the list.
  for (Gtk::Widget* old : bodySlot_->get_children()) {
    // The list is kept for the page's whole life. The message and the spinner have no press
    // handlers that could be running now, so they can be destroyed at once, unlike the bar.
    if (old != list_) ui::removeAndDestroy(*bodySlot_, *old);
  }
  // Both are needed: being loaded does not show the list to someone who does not own the data, and
  // owning it does not show the list before loading is done.
  const bool showList = model_->owned() && model_->loaded();
  list_->set_visible(showList);
  if (!showList) {
    std::optional<std::string> status = model_->statusText();
    // Without ownership the sign-in sentence wins even if a status exists. With ownership, this
    // branch is entered only when there is a status, which is why *status can be read below;
    // otherwise the spinner shows.
    if (!model_->owned() || status) {
      Gtk::Label& text = ui::wrappingLabel(model_->owned() ? *status : "Sign in to open your experiences.");
      ui::setKey(text, "vuruza-body-message");
      text.set_justify(Gtk::JUSTIFY_CENTER);
      text.set_xalign(0.5);
      text.set_valign(Gtk::ALIGN_CENTER);
      text.set_vexpand(true);
      bodySlot_->pack_start(text, Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      spinner->set_vexpand(true);
      bodySlot_->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
    }
    bodySlot_->show_all();
    // The list is still a child of the body, so show_all() has just made it visible again and it
    // must be hidden after that call.
    list_->hide();
    // Emptied so that cards from before ownership was lost do not stay behind in the hidden list.
    cards_.assign({});
    return;
  }
  rebuildHeader();
  // The saving flag and the tablet form are copied into each item because card() reads them from
  // there and not from the page.
  std::vector<VuruzaCardItem> items;
  if (model_->tab() == VuruzaTab::discover) {
    for (VuruzaExperience& experience : model_->visibleSuggestions()) {
      items.push_back({std::move(experience), std::nullopt, model_->saving(), tablet_});
    }
  } else {
    for (const VuruzaRecord& record : model_->collectionFor(model_->tab())) {
      items.push_back({record.experience(), record, model_->saving(), tablet_});
    }
  }
  cards_.assign(std::move(items));
}

// Refills dynamicHeader_ from the model: hero and tabs for each tab, then either the empty text of
// a collection or the search controls of Discover.
void DiroVuruzaPage::rebuildHeader() {
  // Must come before the loop below. That loop takes ownership of each remaining child, and the
  // issue field is a member of the page, so it would be deleted twice. Taking it out also keeps
  // the same field, with its text, across rebuilds.
  if (Gtk::Container* parent = issueField_.get_parent()) parent->remove(issueField_);
  // The issue field is the page's own and only taken out; the rest goes at the next turn, since
  // a press on its tabs or actions can be what rebuilds.
  for (Gtk::Widget* old : dynamicHeader_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(old));
  Gtk::Box& column = *dynamicHeader_;
  const VuruzaStore& store = model_->store();

  auto* heroColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::Label& heroTitle = ui::wrappingLabel("Make room for a memory.", "diro-headline-small");
  if (tablet_) ui::setOwnLook(heroTitle, "font-family: \"Libre Caslon Display\"; font-size: 30px;");
  heroColumn->pack_start(heroTitle, Gtk::PACK_SHRINK);
  heroColumn->pack_start(ui::wrappingLabel("A new place, a shared meal, a meaningful adventure. Create moments worth "
                                           "remembering and discover new possibilities beyond familiar routines."),
                         Gtk::PACK_SHRINK);
  // With no area set, the line starts with "Choose your area" in its place and still ends with the
  // budget. The copy is used again below to choose what the find button does.
  const std::string area = store.preferences().area();
  Gtk::Label& areaLine = ui::wrappingLabel((area.empty() ? std::string("Choose your area") : area) + " \u00B7 " +
                                           vuruzaBudgetLabel(store.preferences().budget()));
  ui::setKey(areaLine, "vuruza-area-line");
  heroColumn->pack_start(areaLine, Gtk::PACK_SHRINK);
  Gtk::Button& choose = actionButton("Choose interests, area and budget", "vuruza-choose", false);
  choose.set_relief(Gtk::RELIEF_NONE);
  choose.set_halign(Gtk::ALIGN_START);
  choose.signal_clicked().connect([this] { lifetime_.spawn(preferences(), "Opening Vuruza preferences"); });
  heroColumn->pack_start(choose, Gtk::PACK_SHRINK);
  // The card comes as a unique_ptr; releasing it into Gtk::manage passes ownership to the column
  // it is packed into.
  Gtk::Widget* hero = Gtk::manage(vuruzaCard(*heroColumn, tablet_, true).release());
  ui::setKey(*hero, "vuruza-hero");
  column.pack_start(*hero, Gtk::PACK_SHRINK);

  auto* tabs = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (const TabEntry& entry : kTabs) {
    const VuruzaTab tab = entry.tab;
    tabs->add(chip(entry.label, std::string("vuruza-tab-") + entry.keyWord, model_->tab() == tab,
                   [this, tab] { model_->selectTab(tab); }));
  }
  Gtk::Widget& tabStrip = vuruzaTabStrip(*tabs, tablet_);
  ui::setKey(tabStrip, "vuruza-tabs");
  column.pack_start(tabStrip, Gtk::PACK_SHRINK);

  if (std::optional<std::string> status = model_->statusText()) {
    Gtk::Label& text = ui::wrappingLabel(*status);
    ui::setKey(text, "vuruza-status");
    // The accessible name adds a prefix, so a screen reader says what the sentence belongs to.
    if (Glib::RefPtr<Atk::Object> accessible = text.get_accessible()) accessible->set_name("Vuruza status: " + *status);
    column.pack_start(text, Gtk::PACK_SHRINK);
  }
  // The saved collections need no search controls, so their header ends here. The new widgets
  // still have to be shown before returning, as GTK creates them hidden.
  if (model_->tab() != VuruzaTab::discover) {
    if (model_->collectionFor(model_->tab()).empty()) {
      column.pack_start(ui::wrappingLabel(kTabs[static_cast<int>(model_->tab())].emptyText), Gtk::PACK_SHRINK);
    }
    column.show_all();
    return;
  }
  auto* modes = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (const auto& [mode, label] : kModes) {
    // A std::string copy, so that the comparison is by content and the handler holds its own value
    // after the loop has moved on.
    const std::string chosen = mode;
    modes->add(chip(label, "vuruza-mode-" + chosen, model_->mode() == chosen, [this, chosen] { model_->selectMode(chosen); }));
  }
  column.pack_start(*modes, Gtk::PACK_SHRINK);
  // In the other modes the issue field is simply left out of the tree, and it comes back unchanged
  // when this mode is chosen again.
  if (model_->mode() == "switch") {
    auto* kinds = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
    for (const auto& [kind, label] : kIssueKinds) {
      const std::string chosen = kind;
      kinds->add(chip(label, "vuruza-issue-kind-" + chosen, model_->issueKind() == chosen,
                      [this, chosen] { model_->selectIssueKind(chosen); }));
    }
    column.pack_start(*kinds, Gtk::PACK_SHRINK);
    column.pack_start(issueField_, Gtk::PACK_SHRINK);
  }
  if (model_->mode() == "ultra") {
    column.pack_start(ui::wrappingLabel("Two or three experiences, thoughtfully combined into one memorable outing or trip."),
                      Gtk::PACK_SHRINK);
  }
  // While a search runs the progress bar stands in place of the find button, so a second search
  // cannot be started from here.
  if (model_->busy()) {
    column.pack_start(ui::wrappingLabel("Finding experiences\u2026"), Gtk::PACK_SHRINK);
    auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
    ui::setKey(*progress, "vuruza-progress");
    progress->pulse();
    column.pack_start(*progress, Gtk::PACK_SHRINK);
  } else {
    // Without an area the button leads to the preferences instead of a search. The handler
    // captures the flag, so a press does what the label said when the button was built.
    const bool hasArea = !area.empty();
    Gtk::Button& find = actionButton(hasArea ? "Find experiences" : "Set your area", "vuruza-find", true);
    find.set_image_from_icon_name("system-search-symbolic");
    find.signal_clicked().connect([this, hasArea] {
      if (hasArea) {
        model_->refresh();
      } else {
        lifetime_.spawn(preferences(), "Opening Vuruza preferences");
      }
    });
    column.pack_start(find, Gtk::PACK_SHRINK);
    if (model_->visibleSuggestions().empty()) {
      column.pack_start(ui::wrappingLabel("Your next memory starts with an interest. Choose what you love, then "
                                          "discover something to do."),
                        Gtk::PACK_SHRINK);
    }
  }
  column.show_all();
}

// Builds one row for a suggestion, which has no record, or for a saved experience, which has one.
// The item is only a reference, so the handlers capture copies of what they need for a later
// press.
std::unique_ptr<Gtk::Widget> DiroVuruzaPage::card(const VuruzaCardItem& item) {
  const VuruzaExperience& experience = item.experience;
  const std::optional<VuruzaRecord>& record = item.record;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  column->pack_start(ui::wrappingLabel(experience.title(), "diro-title-large"), Gtk::PACK_SHRINK);
  column->pack_start(ui::wrappingLabel(experience.description()), Gtk::PACK_SHRINK);
  column->pack_start(ui::wrappingLabel(experience.why()), Gtk::PACK_SHRINK);
  column->pack_start(ui::wrappingLabel(experience.location() + " \u00B7 " + experience.cost()), Gtk::PACK_SHRINK);
  column->pack_start(ui::wrappingLabel(std::to_string(experience.durationMinutes()) + " minutes \u00B7 " +
                                       vuruzaBudgetLabel(experience.budget())),
                     Gtk::PACK_SHRINK);
  const std::optional<VuruzaDateTime> date = record ? record->date() : std::nullopt;
  // The proposed times appear only while no appointment is set. A departure at 18:00 with a
  // duration of 150 minutes gives a return at 20:30.
  if (!date && experience.startsAt()) {
    const VuruzaDateTime departure = VuruzaDateTime::local(*experience.startsAt());
    column->pack_start(ui::wrappingLabel("Proposed departure: " + dateText(departure)), Gtk::PACK_SHRINK);
    column->pack_start(ui::wrappingLabel("Return home: " + dateText(departure.plusMinutes(experience.durationMinutes()))),
                       Gtk::PACK_SHRINK);
    // The departure zone is only named; dateText() has already put the times above into the
    // device's zone.
    column->pack_start(ui::wrappingLabel("Departure time zone: " + experience.timeZone() +
                                         ". All displayed times use your device time zone."),
                       Gtk::PACK_SHRINK);
  }
  if (date) column->pack_start(ui::wrappingLabel("Appointment: " + dateText(*date)), Gtk::PACK_SHRINK);
  // A single step is not listed.
  if (experience.steps().size() >= 2) {
    // Steps count from the appointment if there is one, otherwise from the proposed departure,
    // otherwise from nothing.
    std::optional<VuruzaDateTime> base = date;
    if (!base && experience.startsAt()) base = VuruzaDateTime::local(*experience.startsAt());
    for (const VuruzaStep& step : experience.steps()) {
      // With a base of 18:00, an offset of 90 and a duration of 45 minutes, the step runs from
      // 19:30 to 20:15. Without a base it reads "After 90 minutes".
      const std::string timing =
          base ? dateText(base->plusMinutes(step.offsetMinutes())) + " \u2013 " +
                     dateText(base->plusMinutes(step.offsetMinutes() + step.durationMinutes()))
               : "After " + std::to_string(step.offsetMinutes()) + " minutes";
      column->pack_start(ui::wrappingLabel(timing + " \u00B7 " + step.title()), Gtk::PACK_SHRINK);
      column->pack_start(ui::wrappingLabel(step.location() + " \u00B7 " + step.cost()), Gtk::PACK_SHRINK);
      // A meal is marked "Restaurant" instead of showing its budget, even if it has one.
      if (step.role() == "meal") {
        column->pack_start(ui::wrappingLabel("Restaurant"), Gtk::PACK_SHRINK);
      } else if (step.budget()) {
        column->pack_start(ui::wrappingLabel(vuruzaBudgetLabel(*step.budget())), Gtk::PACK_SHRINK);
      }
      Gtk::Button& details = actionButton("View activity details", "", false);
      details.set_relief(Gtk::RELIEF_NONE);
      details.set_halign(Gtk::ALIGN_START);
      const std::string address = step.sourceUrl();
      details.signal_clicked().connect([this, address] { open(address); });
      column->pack_start(details, Gtk::PACK_SHRINK);
    }
  }
  if (record && !record->notes().empty()) column->pack_start(ui::wrappingLabel(record->notes()), Gtk::PACK_SHRINK);
  const std::string id = experience.id();
  const bool committed = record && record->status() == kVuruzaCommitted;
  Gtk::Button& source =
      actionButton(committed ? "Arrange booking or payment" : "View source and availability", "vuruza-source-" + id, false);
  source.set_relief(Gtk::RELIEF_NONE);
  source.set_halign(Gtk::ALIGN_START);
  const std::string address = experience.sourceUrl();
  source.signal_clicked().connect([this, address] { open(address); });
  column->pack_start(source, Gtk::PACK_SHRINK);

  // The buttons follow the record: none gives Consider and Commit, a considered one gives Commit
  // and Notes, a committed one gives Notes and Finish Experience, and a record with another status
  // gives Notes alone.
  auto* actions = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  if (!record) {
    Gtk::Button& consider = actionButton("Consider", "vuruza-consider-" + id, false);
    consider.signal_clicked().connect([this, experience] { model_->consider(experience); });
    actions->add(consider);
  }
  if (!record || record->status() == kVuruzaConsidered) {
    Gtk::Button& commitButton = actionButton("Commit", "vuruza-commit-" + id, true);
    commitButton.signal_clicked().connect([this, experience] { lifetime_.spawn(commit(experience), "Committing"); });
    actions->add(commitButton);
  }
  if (record) {
    Gtk::Button& notesButton = actionButton("Notes", "vuruza-notes-" + id, false);
    const VuruzaRecord held = *record;
    notesButton.signal_clicked().connect([this, held] { lifetime_.spawn(notes(held, false), "Writing notes"); });
    actions->add(notesButton);
    if (committed) {
      Gtk::Button& finish = actionButton("Finish Experience", "vuruza-finish-" + id, true);
      finish.signal_clicked().connect([this, held] { lifetime_.spawn(notes(held, true), "Finishing"); });
      actions->add(finish);
    }
  }
  // Only the actions that change data are blocked during a save; the source and step links above
  // stay usable.
  for (Gtk::Widget* button : actions->get_children()) button->set_sensitive(!item.saving);
  column->pack_start(*actions, Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Widget> card = vuruzaCard(*column, item.tablet, false);
  card->show_all();
  return card;
}

// Does nothing when no opener was given. Otherwise the task is spawned on the page's lifetime,
// like the dialogs.
void DiroVuruzaPage::open(std::string address) {
  if (!options_.openSource) return;
  platform::Task<void> opening = options_.openSource(std::move(address));
  lifetime_.spawn(std::move(opening), "Opening a source");
}

// Asks for a day, a time and a confirmation in turn, and saves nothing until all three are given.
// The experience is taken by value because the coroutine outlasts the press that started it. After
// each wait the ticket is checked before the page is touched, and ownership is read again, as both
// can change while a dialog is open.
platform::Task<void> DiroVuruzaPage::commit(VuruzaExperience experience) {
  if (!model_->mayCommit()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const platform::Clock& clock = options_.clock ? *options_.clock : platform::systemClock();
  // The proposed moment fills in both pickers: its date the first, its hour and minute the second.
  const CalendarFields proposed = model_->proposedMoment(experience).fields();
  const CalendarFields today = localNow(clock).fields();
  // Days run from today to 1 January five calendar years on, so in mid-year the range is about
  // four and a half years, not five.
  ui::DatePickerOptions dateOptions{
      .initialDate = year_month_day(std::chrono::year(proposed.year), std::chrono::month(proposed.month),
                                    std::chrono::day(proposed.day)),
      .firstDate = year_month_day(std::chrono::year(today.year), std::chrono::month(today.month),
                                  std::chrono::day(today.day)),
      .lastDate = year_month_day(std::chrono::year(today.year + 5), std::chrono::January, std::chrono::day(1)),
      .key = "vuruza-date"};
  ui::RouteResult datePicked = ui::showDatePicker(*this, std::move(dateOptions));
  std::optional<year_month_day> day = co_await datePicked.as<year_month_day>();
  ticket.check();
  // A closed picker gives no value, which ends the whole flow quietly.
  if (!day || !model_->owned()) co_return;
  ui::TimePickerOptions timeOptions{.initialTime = {proposed.hour, proposed.minute}, .key = "vuruza-time"};
  ui::RouteResult timePicked = ui::showTimePicker(*this, std::move(timeOptions));
  std::optional<ui::TimeOfDay> time = co_await timePicked.as<ui::TimeOfDay>();
  ticket.check();
  if (!time || !model_->owned()) co_return;
  // The calendar types convert to int only through explicit casts, and month and day go by way of
  // unsigned.
  const VuruzaDateTime appointment =
      VuruzaDateTime::localAt(static_cast<int>(day->year()), static_cast<int>(static_cast<unsigned>(day->month())),
                              static_cast<int>(static_cast<unsigned>(day->day())), time->hour, time->minute);
  // The date picker allows today but the time picker sets no lower limit, so at 15:00 someone can
  // pick today at 14:00. The check therefore needs the combined moment, and it comes before the
  // confirmation.
  if (model_->refusePast(appointment)) co_return;
  ui::AlertDialog confirm{
      .title = "Let's commit on a date",
      .message = experience.title() + "\n" + dateText(appointment) + "\n" + experience.cost() +
                 "\n\nAdd this plan to your calendar, then arrange any reservation or payment using its source. This "
                 "does not book or pay automatically.",
      .actions = {{.label = "Back", .value = false, .key = "vuruza-confirm-back"},
                  {.label = "Confirm date", .value = true, .key = "vuruza-confirm-date", .filled = true}}};
  ui::RouteResult confirming = ui::showAlertDialog(*this, std::move(confirm));
  std::optional<bool> confirmed = co_await confirming.as<bool>();
  ticket.check();
  // Closing the dialog gives no value and Back gives false; both leave the plan uncommitted.
  if (!confirmed || !*confirmed || !model_->owned()) co_return;
  platform::Task<void> committing = model_->commitAt(std::move(experience), appointment);
  co_await std::move(committing);
}

// Serves both Notes and Finish Experience; the flag goes to the notes page and again to
// saveNotes(). The record is the copy from when the card was built and supplies only the starting
// text and the id.
platform::Task<void> DiroVuruzaPage::notes(VuruzaRecord record, bool finish) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::unique_ptr<Gtk::Widget> page = std::make_unique<VuruzaNotesPage>(record.notes(), finish);
  // With an auth source the page sits inside a gate that asks the model about ownership; without
  // one it is pushed bare.
  if (options_.auth) {
    page = std::make_unique<VuruzaOwnershipGate>([this] { return model_->owned(); }, *options_.auth, std::move(page));
  }
  auto route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"vuruza-notes"});
  ui::RouteResult pushed = ui::Navigator::of(*this).push(route);
  std::optional<std::string> text = co_await pushed.as<std::string>();
  ticket.check();
  // No text means the page was left without a result. An empty string is still a result and is
  // saved, so notes can be cleared.
  if (!text || !model_->owned()) co_return;
  platform::Task<void> saving = model_->saveNotes(record.experience().id(), *text, finish);
  co_await std::move(saving);
}

// Reached from the bar, the hero button and the find button without an area. The last two are not
// disabled while loading or saving, so the conditions are checked here before anything opens.
platform::Task<void> DiroVuruzaPage::preferences() {
  if (!model_->loaded() || model_->saving() || !model_->owned()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::unique_ptr<Gtk::Widget> page = std::make_unique<VuruzaPreferencesPage>(model_->store().preferences());
  if (options_.auth) {
    page = std::make_unique<VuruzaOwnershipGate>([this] { return model_->owned(); }, *options_.auth, std::move(page));
  }
  auto route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"vuruza-preferences"});
  ui::RouteResult pushed = ui::Navigator::of(*this).push(route);
  std::optional<VuruzaPreferences> chosen = co_await pushed.as<VuruzaPreferences>();
  ticket.check();
  // Leaving the form without a result, or losing ownership while it was open, keeps the stored
  // preferences as they are.
  if (!chosen || !model_->owned()) co_return;
  platform::Task<void> saving = model_->savePreferences(std::move(*chosen));
  co_await std::move(saving);
}

}  // namespace diro::vuruza
