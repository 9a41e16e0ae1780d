/*
 * Runs the verse memory screen: its frame, its three tabs and the saving of verses, repetitions
 * and rewards. The constructor builds the bars and a loader, then spawns load(), which replaces
 * the loader with the tabs or a failure message. Taps lead to select() or confirmSpoken(), which
 * save a changed copy of state_ and put it into state_ only when the save succeeds. Both use busy_
 * to keep out a second change meanwhile, and notice_ carries their result to the pages. Work that
 * waits holds a lifetime ticket and asks it before touching the screen again.
 */
#include <diro/bible/pages/remember_that_verse_screen.h>

#include "lite_bible_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/own_look.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::bible {
namespace {

using pages::liteLabel;

constexpr ui::Argb kNightBlue = 0xFF0E1A2E;
constexpr ui::Argb kCream = 0xFFF4ECD8;
constexpr ui::Argb kGold = 0xFFE3C06E;
constexpr ui::Argb kPaleBlue = 0xFFA9CBF2;

const char* const kTabNames[] = {"Discover", "Active Verse", "Verse Bank"};

// A name that is neither of the first two gets the Verse Bank's key, so another entry in kTabNames
// needs its own line here.
std::string tabKey(std::string_view name) {
  if (name == "Discover") return "remember-tab-discover";
  if (name == "Active Verse") return "remember-tab-active";
  return "remember-tab-bank";
}

// The screen's own night theme, over the theme above: cream text, gold accents in the dream
// appearance and pale blue ones awake.
std::shared_ptr<const ui::ThemeData> nightThemeOver(const ui::ThemeData& above, bool awake) {
  // The changes go into a copy; the theme above stays as it was for the widgets outside this
  // screen.
  auto theme = std::make_shared<ui::ThemeData>(above);
  const ui::Argb accent = awake ? kPaleBlue : kGold;
  // The scheme is generated first and then corrected role by role; the other order would lose the
  // fixed colours.
  ui::ColorScheme scheme = ui::ColorScheme::fromSeed(accent, ui::Brightness::dark);
  scheme.primary = accent;
  scheme.onPrimary = kNightBlue;
  scheme.surface = kNightBlue;
  scheme.onSurface = kCream;
  scheme.onSurfaceVariant = kCream;
  theme->colorScheme = scheme;
  theme->scaffoldBackground = kNightBlue;
  theme->canvasColor = kNightBlue;
  theme->cardColor = 0xFF1A2A44;
  ui::TextTheme& text = theme->textTheme;
  for (ui::TextStyle* style : {&text.displayLarge, &text.displayMedium, &text.displaySmall, &text.headlineLarge,
                               &text.headlineMedium, &text.headlineSmall, &text.titleLarge, &text.titleMedium,
                               &text.titleSmall, &text.bodyLarge, &text.bodyMedium, &text.bodySmall, &text.labelLarge,
                               &text.labelMedium, &text.labelSmall}) {
    style->color = kCream;
  }
  return theme;
}

// Anything that is not a std::exception gives an empty text, and load()'s message then ends after
// its own first sentence.
std::string failureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return "";
}

}  // namespace

std::string RememberThatVerseScreen::number(long long value) { return pages::groupedNumber(value); }

// Builds what does not need the stored state and spawns load() last, because load() empties and
// refills the body_ made here. The keys given by the two models are the same ones the cards get in
// verseCard(), so both places must change together.
RememberThatVerseScreen::RememberThatVerseScreen(RememberThatVerseStore& store, RememberThatVerseRewardClaim claim)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      store_(store),
      claim_(std::move(claim)),
      listed_(std::make_unique<ui::VectorListModel<RememberedVerse>>(
          [](const RememberedVerse& verse) { return "remember-verse-" + verse.id(); })),
      bank_(std::make_unique<ui::VectorListModel<VerseBankRow>>([](const VerseBankRow& row) {
        // A row is either a verse or a heading. A heading has no id and is keyed by its text:
        // "LEARNING" becomes "remember-bank-group-LEARNING".
        return row.verse ? "remember-bank-" + row.verse->id() : "remember-bank-group-" + row.heading;
      })) {
  ui::setKey(*this, "remember-that-verse");
  theme_ = Gtk::make_managed<ui::SubtreeTheme>();
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");
  tabBar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  tabBar_->set_homogeneous(true);
  // The same 48 is passed as the phone bar's bottomHeight below, so that the strip fits its row.
  tabBar_->set_size_request(-1, 48);
  // Under a palette the tabs stand on a strip of its surface colour; else the bar shows through.
  tabStrip_ = Gtk::make_managed<ui::ColoredBox>(0);
  ui::setKey(*tabStrip_, "remember-tab-strip");
  tabStrip_->add(*tabBar_);
  for (const char* name : kTabNames) {
    auto* tab = Gtk::make_managed<Gtk::Button>(name);
    ui::setKey(*tab, tabKey(name));
    tab->get_style_context()->add_class("diro-text");
    // The tabs can be tapped while the loader still runs; showTab() ignores that until the pages
    // exist.
    tab->signal_clicked().connect([this, name] { showTab(name); });
    tabBar_->pack_start(*tab);
  }
  // Two bars, one shown: the phone's carries the tabs as its bottom row, the tablet's none.
  Gtk::Label& title = liteLabel(kTitle, "diro-app-bar-title", 1);
  ui::setKey(title, "remember-title");
  phoneTabSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  phoneTabSlot_->pack_start(*tabStrip_, Gtk::PACK_SHRINK);
  phoneBar_ = Gtk::make_managed<dashboard::DiroAppBar>(
      dashboard::DiroAppBar::Options{.title = &title, .bottom = phoneTabSlot_, .bottomHeight = 48});
  Gtk::Label& tabletTitle = liteLabel(kTitle, "diro-app-bar-title", 1);
  ui::setKey(tabletTitle, "remember-title-tablet");
  tabletBar_ = Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = &tabletTitle});
  for (dashboard::DiroAppBar* bar : {phoneBar_, tabletBar_}) {
    // Keeps the show_all() at the end of the constructor from showing both bars; from then on
    // placeForm() decides which one is visible.
    bar->set_no_show_all(true);
    page->pack_start(*bar, Gtk::PACK_SHRINK);
  }
  // Ownership moves into chrome_ below, while body_ keeps a plain pointer through which load()
  // changes the contents.
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body_ = body.get();
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 64, .turnPeriod = std::chrono::milliseconds(5000), .color = kGold, .label = "Loading"});
  ui::setKey(*loader, "remember-loading");
  loader->set_valign(Gtk::ALIGN_CENTER);
  loader->set_halign(Gtk::ALIGN_CENTER);
  body_->pack_start(*loader, Gtk::PACK_EXPAND_WIDGET);
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(
      false, std::move(body), [this](Gtk::Container& slot) { return buildTabletForm(slot); });
  page->pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  theme_->add(*page);
  pack_start(*theme_, Gtk::PACK_EXPAND_WIDGET);
  // The palette is looked up through the parent widget, which a screen under construction does not
  // have yet, so this waits until the screen is anchored in a window.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { followPalette(); });
  show_all();
  phoneBar_->show();
  tabletBar_->hide();  // a bar shows itself when built
  lifetime_.spawn(load(), "Opening verse memory");
}

RememberThatVerseScreen::~RememberThatVerseScreen() {
  // Pending asks are dropped before the lifetime ends, so that none of them runs against a screen
  // that is being destroyed.
  activeSoon_.cancel();
  bankSoon_.cancel();
  formSoon_.cancel();
  lifetime_.end();
}

void RememberThatVerseScreen::followPalette() {
  if (!get_parent()) return;
  // With a community palette the page keeps the theme and the palette's colours as they are.
  const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*get_parent());
  palette_ = palette != nullptr;
  // palette_ is half of the tablet condition in placeForm(), so a change of palette can change the
  // form even at the same width.
  formSoon_.ask();
  if (palette) {
    theme_->clearTheme();
    tabStrip_->setColor(palette->surface);
    tabStrip_->setDecorationHidden(false);
    tabInk_ = palette->ink;
  } else {
    tabStrip_->setDecorationHidden(true);
    // With no ink set, restyleTabs() writes no colour and the tabs inherit theirs.
    tabInk_.reset();
    theme_->setTheme(nightThemeOver(ui::Theme::of(*get_parent()), page_services::DiroAppearanceScope::isAwake(*this)));
  }
  restyleTabs();
}

void RememberThatVerseScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // Without a palette the screen keeps its phone form however wide it is. placeForm() repeats this
  // test, because palette or width may have changed again by the time it runs.
  const bool tablet = palette_ && allocation.get_width() >= dashboard::DiroDashModuleFrame::kTabletWidth;
  // The form changes after this layout, never inside it.
  if (tablet != chrome_->tablet()) formSoon_.ask();
}

void RememberThatVerseScreen::placeForm() {
  const bool tablet = palette_ && get_allocated_width() >= dashboard::DiroDashModuleFrame::kTabletWidth;
  if (tablet == chrome_->tablet()) return;
  if (tablet) {
    chrome_->setTablet(true);  // builds the card with its tab slot
    moveTabStrip(*tabletTabSlot_);
  } else {
    moveTabStrip(*phoneTabSlot_);  // out of the card before the card goes
    chrome_->setTablet(false);
    // The slot went with the card, so the pointer is cleared; buildTabletForm() sets it anew for
    // the next card.
    tabletTabSlot_ = nullptr;
  }
  phoneBar_->set_visible(!tablet);
  tabletBar_->set_visible(tablet);
}

// Called back by chrome_ when it turns to the tablet form. Stacks a new tab slot, a divider and
// the given slot in a card, and leaves the tab slot in tabletTabSlot_, where placeForm() picks it
// up to receive the strip.
Gtk::Widget* RememberThatVerseScreen::buildTabletForm(Gtk::Container& slot) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  tabletTabSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*tabletTabSlot_, Gtk::PACK_SHRINK);
  auto* divider = Gtk::make_managed<ui::ColoredBox>(ui::withOpacity(ui::Theme::of(*this).colorScheme.outline, 0.4));
  ui::setKey(*divider, "remember-tab-divider");
  divider->set_size_request(-1, 1);
  column->pack_start(*divider, Gtk::PACK_SHRINK);
  slot.set_vexpand(true);
  column->pack_start(slot, Gtk::PACK_EXPAND_WIDGET);
  auto* backdrop = static_cast<Gtk::Bin*>(dashboard::diroDashTabletCard(*column, 1040, 100000, "remember-tablet-card"));
  // The card runs the screen's height (the tab pages scroll inside it), clear of its edges.
  if (Gtk::Widget* card = backdrop->get_child()) {
    card->set_valign(Gtk::ALIGN_FILL);
    card->set_margin_top(20);
    card->set_margin_bottom(24);
    card->set_margin_start(24);
    card->set_margin_end(24);
  }
  return backdrop;
}

void RememberThatVerseScreen::moveTabStrip(Gtk::Container& to) {
  Gtk::Container* from = tabStrip_->get_parent();
  if (from == &to) return;
  // The parent holds the strip's only reference, so remove() alone would destroy it and its
  // buttons. The count goes from 1 to 2 here, to 1 on removal, to 2 in the new parent and back to
  // 1 on release.
  tabStrip_->reference();  // held while it has no parent
  if (from) from->remove(*tabStrip_);
  to.add(*tabStrip_);
  tabStrip_->unreference();
  tabStrip_->show_all();
}

// Reads the Bible first and the stored state second. The catch block only keeps a failure; it is
// shown after ticket.check(), so a screen closed meanwhile is left alone. A cancellation passes
// through and is not shown as a failure.
platform::Task<void> RememberThatVerseScreen::load() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::exception_ptr failure;
  RememberThatVerseState stored;
  try {
    platform::Task<void> reading = repository_.load();
    co_await std::move(reading);
    ticket.check();  // before the screen's store: it may have closed during the read
    platform::Task<RememberThatVerseState> loading = store_.load();
    stored = co_await std::move(loading);
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  ticket.check();
  // The loader goes in either case; body_ then holds the message or the tabs.
  ui::removeAndDestroyChildren(*body_);
  if (failure) {
    Gtk::Label& message = liteLabel("The Elvar Bible could not be opened.\n" + failureText(failure), "diro-body-large");
    ui::setKey(message, "remember-failure");
    message.set_justify(Gtk::JUSTIFY_CENTER);
    message.set_xalign(0.5);
    message.set_valign(Gtk::ALIGN_CENTER);
    message.set_margin_start(24);
    message.set_margin_end(24);
    body_->pack_start(message, Gtk::PACK_EXPAND_WIDGET);
    message.show();
    co_return;
  }
  state_ = std::move(stored);
  listed_->assign(repository_.category(VerseDiscoveryCategory::popular));
  showLoaded();
}

// Each built page passes to the stack: release() gives up the unique_ptr and manage() leaves the
// widget to its container. The names given here must match kTabNames, since showTab() and
// restyleTabs() compare them, and rebuildBank() finds its page by "Verse Bank".
void RememberThatVerseScreen::showLoaded() {
  tabs_ = Gtk::make_managed<Gtk::Stack>();
  tabs_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
  tabs_->set_transition_duration(200);
  tabs_->add(*Gtk::manage(buildDiscover().release()), "Discover");
  tabs_->add(*Gtk::manage(buildActive().release()), "Active Verse");
  tabs_->add(*Gtk::manage(buildBank().release()), "Verse Bank");
  body_->pack_start(*tabs_, Gtk::PACK_EXPAND_WIDGET);
  // A Gtk::Stack switches only to a child that is visible, so the pages are shown before showTab()
  // is called.
  tabs_->show_all();
  refreshActive();
  refreshBank();
  showTab("Discover");
}

std::string RememberThatVerseScreen::currentTab() const { return tabs_ ? tabs_->get_visible_child_name() : "Discover"; }

void RememberThatVerseScreen::showTab(const std::string& name) {
  if (!tabs_) return;
  tabs_->set_visible_child(name);
  restyleTabs();
}

// Buttons are matched to kTabNames by position, so the constructor must add them in that order.
// Tabs not shown keep a transparent border of the same 2px, so their text does not shift when the
// selection moves.
void RememberThatVerseScreen::restyleTabs() {
  const std::string shown = currentTab();
  const std::string ink = tabInk_ ? "color: " + ui::cssColor(*tabInk_) + ";" : "";
  std::vector<Gtk::Widget*> buttons = tabBar_->get_children();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    ui::setOwnLook(*buttons[i], ink + (kTabNames[i] == shown ? "border-bottom: 2px solid currentColor; font-weight: 700;"
                                                             : "border-bottom: 2px solid transparent;"));
  }
}

// One notice serves two pages: the Discover label changes at once, while Active Verse reads
// notice_ when it is next rebuilt.
void RememberThatVerseScreen::setNotice(std::optional<std::string> notice) {
  notice_ = std::move(notice);
  if (discoverNotice_) {
    discoverNotice_->set_text(notice_.value_or(""));
    discoverNotice_->set_visible(notice_.has_value());
  }
  refreshActive();
}

void RememberThatVerseScreen::select(const RememberedVerse& verse) {
  if (busy_) return;  // a choice made while busy is dropped
  busy_ = true;
  refreshActive();
  lifetime_.spawn(saveChoice(verse), "Saving the chosen verse");
}

// The verse is taken by value, so the coroutine keeps its own copy while it waits, whatever
// becomes of the card that was tapped. select() has set busy_; it is cleared here whether or not
// the save succeeded.
platform::Task<void> RememberThatVerseScreen::saveChoice(RememberedVerse verse) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  RememberThatVerseState next = state_.select(verse);
  platform::Task<bool> saving = trySave(next);
  const bool saved = co_await std::move(saving);
  ticket.check();
  busy_ = false;
  if (saved) {
    state_ = std::move(next);
    setNotice(std::nullopt);
    showTab("Active Verse");
    refreshBank();
  } else {
    setNotice("That verse could not be saved. Please try again.");
  }
}

// Below the cap a tap saves the new count and then claims the levels still open. At the cap there
// is nothing to count, so a tap only claims, which lets a reward missed earlier be collected. With
// no active verse, or while busy, it does nothing.
platform::Task<void> RememberThatVerseScreen::confirmSpoken() {
  std::optional<RememberedVerse> verse = state_.activeVerse();
  if (!verse || busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const VerseMemoryProgress progress = progressOrStart(state_, verse->id());
  busy_ = true;  // the notice stays until the next save succeeds
  refreshActive();
  bool failed = false;
  if (progress.repetitions() < kVerseRepetitionCap) {
    const VerseMemoryProgress next = progress.confirmSpoken();
    RememberThatVerseState nextState = state_.update(next);
    // trySave() gets a copy, as nextState is still needed to replace state_ after the save.
    platform::Task<bool> saving = trySave(nextState);
    const bool saved = co_await std::move(saving);
    failed = !saved;
    ticket.check();  // closed meanwhile: no claim is made
    if (!failed) {
      // state_ must hold the new count before claimPending() runs, since that builds its own save
      // on state_. The old notice is cleared now, ahead of those the claims may set.
      state_ = std::move(nextState);
      setNotice(std::nullopt);
      platform::Task<bool> claiming = claimPending(*verse, next);
      const bool claimsSaved = co_await std::move(claiming);
      failed = !claimsSaved;
      ticket.check();
    }
    if (failed) setNotice("That repetition could not be saved. Tap again to retry.");
  } else {
    platform::Task<bool> claiming = claimPending(*verse, progress);
    co_await std::move(claiming);  // a failed save of the levels shows nothing at the cap
    ticket.check();
  }
  // Taps are let in again only after the claims are settled, so two runs cannot claim the same
  // levels side by side.
  busy_ = false;
  refreshActive();
  refreshBank();
}

// Asks for the reward of each unclaimed level in turn, marks the answered ones in a copy and saves
// them together at the end. If the first of two levels is answered and the second fails, the first
// is still saved and the second stays open for a later tap. Returns false only when that save
// failed; an unanswered claim shows in the notice instead.
platform::Task<bool> RememberThatVerseScreen::claimPending(RememberedVerse verse, VerseMemoryProgress progress) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  VerseMemoryProgress working = progress;
  for (VerseMemoryLevel level : progress.unclaimedLevels()) {
    long long rings = 0;
    bool answered = true;
    try {
      platform::Task<long long> asking = claim_(verse, level, progress.repetitions());
      rings = co_await std::move(asking);
    } catch (const platform::OperationCancelled&) {
      throw;
    } catch (...) {
      answered = false;
    }
    const std::string name(label(level));
    if (!answered) {
      if (ticket.holds()) setNotice(name + " reached. Connect and tap again to collect the Rings.");
      break;  // later levels are not tried
    }
    // An answer of 0 Rings counts as settled too: the level is marked claimed, and the notice says
    // the reward was collected before.
    working = working.claiming(level);
    if (!ticket.holds()) co_return true;  // closed: nothing is recorded
    setNotice(rings < 1 ? name + " reward was already collected."
                        : name + " reached — " + number(rings) + " Rings earned!");
  }
  // Nothing was answered, or nothing was open, so there is nothing to save.
  if (working == progress) co_return true;
  RememberThatVerseState next = state_.update(working);
  platform::Task<bool> saving = trySave(next);
  // A failed save leaves the levels unclaimed; a later tap claims them again.
  const bool saved = co_await std::move(saving);
  if (!saved) co_return false;
  // The save may finish after the screen has closed; the stored state is then right and only the
  // screen's own copy is left alone.
  if (ticket.holds()) state_ = std::move(next);
  co_return true;
}

// Turns a failed save into false, so callers can choose their notice. A cancellation is passed on,
// or closing the screen would look like a failed save.
platform::Task<bool> RememberThatVerseScreen::trySave(RememberThatVerseState state) {
  try {
    platform::Task<void> saving = store_.save(std::move(state));
    co_await std::move(saving);
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (...) {
    co_return false;  // the screen says so in its own words
  }
  co_return true;
}

}  // namespace diro::bible
