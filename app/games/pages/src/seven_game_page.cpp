/*
 * Hosts one game section and drives its cycle of start, step, pause, resume and end, along with
 * its records, its words and the three forms of the page. Actions and timers change started_,
 * paused_, over_ and message_ and then lead to rebuild, which picks the form and refreshes it from
 * the section. Asynchronous work hangs on one of two lifetimes: page_ lasts until the page is
 * destroyed, while run_ moves to a new generation at each stop, so late callbacks of an earlier
 * run find their ticket expired.
 */
#include <diro/games/pages/seven_game_page.h>

#include "arcade_bar.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/shell_gesture.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keyboard_handlers.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>

#include <algorithm>

namespace diro::games {
namespace {

using ui::Argb;

constexpr const char* kWordsLoading = "Loading original game words\u2026";
constexpr const char* kWordsFailed = "Game words could not be loaded.";
constexpr const char* kRecordsUnread = "Saved scores could not be read.";
constexpr const char* kScoreUnsaved = "This score could not be saved.";
constexpr const char* kResultUnsaved = "This result could not be saved.";
constexpr int kListPadding = 16;
constexpr int kHelpNarrowestChars = 20;

const char* arcadeIcon(GameKind kind) {
  switch (kind) {
    case GameKind::vezov: return "weather-clear-night-symbolic";
    case GameKind::vozozev: return "view-grid-symbolic";
    default: return "emoji-nature-symbolic";
  }
}

// Puts a game's own page or field in `slot` to fill it, the first time it is shown.
void fillOnce(Gtk::Box& slot, Gtk::Widget& content) {
  // A widget has one parent, so packing it again at a later refresh would be an error; the early
  // return makes repeated calls harmless.
  if (content.get_parent() == &slot) return;
  content.set_vexpand(true);
  slot.pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  slot.show_all();
}

}  // namespace

SevenGameLayout chooseSevenGameLayout(GameKind kind, bool started, bool tablet) {
  // Before the start every kind uses the standard form. Once started, vezov gets the arcade form
  // on a tablet and the full page elsewhere, while caterpillar and vozozev get the arcade form on
  // a tablet and stay standard elsewhere.
  const bool arcadeKind = kind == GameKind::caterpillar || kind == GameKind::vezov || kind == GameKind::vozozev;
  if (started && tablet && arcadeKind) return SevenGameLayout::arcade;
  if (started && kind == GameKind::vezov) return SevenGameLayout::fullPage;
  return SevenGameLayout::standard;
}

// The clock must be supplied, as it is dereferenced at once; the progress store and the section
// factory have defaults when they are left out.
SevenGamePage::SevenGamePage(GameKind kind, Dependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      kind_(kind),
      clock_(*dependencies.clock),
      progress_(dependencies.progress ? *dependencies.progress : GameProgressStore::defaultProgress()),
      random_(unseededGameRandom()) {
  ui::setKey(*this, "seven-game-page");
  // The section receives this page as its host before the page's widgets exist, so its constructor
  // cannot rely on them.
  section_ = dependencies.sections ? dependencies.sections(kind_, *this) : makeSevenGameSection(kind_, *this);

  background_ = std::make_unique<ui::ColoredBox>(kGameNight);
  // The keyboard node of the games steered by keys; it holds every form of the page, so a key
  // reaches the game while it or anything inside it has the focus.
  controlsFocus_.set_visible_window(false);
  controlsFocus_.set_can_focus(true);
  ui::setKey(controlsFocus_, "seven-game-controls");
  setAccessibleName(controlsFocus_, "game controls");
  buildStandard();
  forms_.add(standard_, "standard");
  arcade_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  forms_.add(*arcade_, "arcade");
  fullPageSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  forms_.add(*fullPageSlot_, "full");
  forms_.set_vexpand(true);
  controlsFocus_.add(forms_);
  background_->add(controlsFocus_);
  pack_start(*background_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();

  lifecycleSubscription_ = lifecycle_.listen([this](ui::AppLifecycleState state) { onLifecycle(state); });
  keys_ = ui::KeyboardHandlers::addFor(*this, [this](const GdkEventKey& event) {
    if (!section_ || !section_->usesControlsFocus()) return false;
    Gtk::Window* window = ui::anchoringWindow(*this);
    Gtk::Widget* focus = window ? window->get_focus() : nullptr;
    // With the focus elsewhere in the window, or nowhere, the key is passed on untouched, so
    // typing in another part of the window does not steer the game.
    if (!focus || (focus != &controlsFocus_ && !focus->is_ancestor(controlsFocus_))) return false;
    return section_->handleKey(event);
  });
  // Releases reach the focused widget and then the widgets around it: the game may keep its
  // keys' releases from going further.
  controlsFocus_.add_events(Gdk::KEY_RELEASE_MASK);
  // The final false connects this ahead of the default handler, which lets a true result from the
  // game stop the release there.
  controlsFocus_.signal_key_release_event().connect(
      [this](GdkEventKey* event) { return section_ && section_->usesControlsFocus() && section_->handleKey(*event); },
      false);
  // The scopes are looked up from this widget's place in the tree, so the subscriptions are made
  // again whenever the page is anchored in a window.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    followScopes();
    rebuild();
  });

  if (gameKindNeedsWords(kind_)) loadWords(false);
  // Both reads finish later and rebuild by themselves; the rebuild below shows the page in the
  // meantime, with the loading line if words are needed.
  page_.spawn(readRecords(), "Reading the game records");
  rebuild();
}

SevenGamePage::~SevenGamePage() {
  stop();
  // The pending microtask captures this page and would otherwise run after it is gone.
  relayout_.cancel();
  run_.end();
  page_.end();
}

// ---- The game cycle ----

void SevenGamePage::startGame(const SevenGameStart& start) {
  if (!section_ || wordsMissing()) return;
  // Drops the timer and tasks of the previous run and opens a new generation, so tickets taken
  // below belong to this run.
  stop();
  started_ = true;
  paused_ = false;
  over_ = false;
  message_.clear();
  section_->start(start);
  if (section_->schedulesAfterFirstFrame()) {
    // The full-screen fields size themselves in the first frame; their first step waits.
    afterNextFrame([this, ticket = run_.ticket()] {
      if (!ticket.holds() || !running()) return;
      focusControls();
      schedule();
    });
  } else {
    schedule();
  }
  if (section_->usesControlsFocus()) afterNextFrame([this] { focusControls(); });
  rebuild();
}

// The common first step of starting, pausing, ending and closing. It leaves started_, paused_ and
// over_ alone; the callers set those themselves.
void SevenGamePage::stop() {
  timer_.cancel();
  run_.nextGeneration();
  if (section_) section_->stop();
}

void SevenGamePage::pause() {
  stop();
  // On a closing page the work is still stopped, but nothing is redrawn.
  if (page_.ended()) return;
  paused_ = true;
  rebuild();
}

void SevenGamePage::resume() {
  paused_ = false;
  rebuild();
  // Pausing dropped the timer and the tickets of the run, so the section has to arm its work anew
  // under the present generation.
  schedule();
  if (section_ && section_->usesControlsFocus()) afterNextFrame([this] { focusControls(); });
}

void SevenGamePage::schedule() {
  if (!section_ || !running()) return;
  section_->schedule();
}

// Leaves the redraw to the caller: MemorySection::press rebuilds right after it, and
// stepTimerFired does so when step returns true.
void SevenGamePage::end(const std::string& message) {
  stop();
  over_ = true;
  message_ = message;
  if (section_) section_->ended();
}

void SevenGamePage::setMessage(std::string message) { message_ = std::move(message); }

void SevenGamePage::spawn(platform::Task<void> task, std::string label) { run_.spawn(std::move(task), std::move(label)); }

// Unlike stop, this drops the run's tasks without touching the step timer or telling the section
// to stop, so a section can replace its own work in the middle of a game.
void SevenGamePage::abandonPendingWork() { run_.nextGeneration(); }

// The period is chosen at each arming, so a section can change its speed from step to step. The
// ticket and the running test discard a firing that comes after a pause, an end or a new start.
void SevenGamePage::armStepTimer(platform::Milliseconds period) {
  timer_ = clock_.startTimer(period, [this, ticket = run_.ticket()] {
    if (!ticket.holds() || !running()) return;
    stepTimerFired();
  });
}

void SevenGamePage::stepTimerFired() {
  // step reports whether the page needs drawing again. schedule is called either way and does
  // nothing once the step has ended the game.
  if (section_->step()) rebuild();
  schedule();
}

void SevenGamePage::afterNextFrame(std::function<void()> step) {
  // Runs only while the page is open.
  ui::addPostFrameCallback(*this, [ticket = page_.ticket(), step = std::move(step)] {
    if (ticket.holds()) step();
  });
}

void SevenGamePage::focusControls() {
  if (controlsFocus_.get_mapped()) controlsFocus_.grab_focus();
}

void SevenGamePage::onLifecycle(ui::AppLifecycleState state) {
  // Every other state pauses a running game. Coming back does not resume it: the player does that
  // with the Resume button.
  if (state == ui::AppLifecycleState::resumed) return;
  if (section_) section_->leftForeground();
  if (running()) pause();
}

void SevenGamePage::showInformation() { page_.spawn(informationTask(), "Showing the game's information"); }

platform::Task<void> SevenGamePage::informationTask() {
  platform::LifetimeTicket ticket = page_.ticket();
  // Remembers whether the dialog itself paused the game, so that a game the player had paused
  // earlier stays paused after the dialog closes.
  const bool pausedHere = running();
  if (pausedHere) pause();
  std::string title = section_ ? section_->informationTitle() : std::string();
  if (title.empty()) title = gameKindTitle(kind_);
  std::unique_ptr<Gtk::Widget> content = section_ ? section_->informationContent() : nullptr;
  // A section without content of its own falls back to the general help text of its kind.
  if (!content) {
    auto help = std::make_unique<Gtk::Label>(gameKindHelp(kind_));
    help->set_line_wrap(true);
    help->set_xalign(0);
    ui::setKey(*help, "seven-game-information-text");
    content = std::move(help);
  }
  ui::AlertDialog dialog;
  dialog.title = title;
  dialog.content = std::move(content);
  ui::DialogAction done;
  done.label = "Done";
  done.key = "seven-game-information-done";
  done.filled = true;
  dialog.actions.push_back(std::move(done));
  dialog.scrollable = true;
  ui::DialogOptions options;
  options.key = "seven-game-information";
  // Named, not built inside the co_await (see the note on g++ 12 in the architecture).
  ui::RouteResult closed = ui::showAlertDialog(*this, std::move(dialog), std::move(options));
  co_await closed;
  // The page may have closed while the dialog was open, so the ticket is checked before any member
  // is used again.
  ticket.check();
  if (pausedHere && !over_) resume();
}

// ---- Records and words ----

void SevenGamePage::save(const std::string& key, std::int64_t value) {
  // Records only rise: with 7 stored, saving 5 or 7 does nothing and saving 8 goes on. records_ is
  // changed before the store is asked, so a second save made meanwhile compares with the new
  // value.
  if (record(key) >= value) return;
  records_[key] = value;
  page_.spawn(saveTask(key, value), "Saving a game record");
}

// The key is taken by value because the coroutine may still be suspended after save has returned
// and its argument is gone.
platform::Task<void> SevenGamePage::saveTask(std::string key, std::int64_t value) {
  platform::LifetimeTicket ticket = page_.ticket();
  bool failed = false;
  try {
    co_await progress_.record(key, value);
  } catch (const std::exception&) {
    failed = true;
  }
  // A failed write is reported only while the page is open; the page goes on showing the new
  // record in either case.
  if (!failed || !ticket.holds()) co_return;
  message_ = kScoreUnsaved;
  rebuild();
}

void SevenGamePage::win() { page_.spawn(winTask(), "Recording an alphabet win"); }

platform::Task<void> SevenGamePage::winTask() {
  platform::LifetimeTicket ticket = page_.ticket();
  // The store outlives the page: a win is recorded even when the page closes during the read.
  GameProgressStore& progress = progress_;
  std::optional<GameRecords> stored;
  try {
    // The count comes from the store and not from records_, which may not have been read yet. With
    // 4 wins stored, 5 is written and then read back for the page.
    GameRecords before = co_await progress.read();
    const auto wins = before.find("alphabet_wins");
    co_await progress.record("alphabet_wins", (wins == before.end() ? 0 : wins->second) + 1);
    stored = co_await progress.read();
  } catch (const std::exception&) {
  }
  // Up to here the coroutine used only its locals, since the page may have been destroyed during
  // an await; its members are used from this point on.
  if (!ticket.holds()) co_return;
  if (stored) {
    records_ = std::move(*stored);
  } else {
    message_ = kResultUnsaved;
  }
  rebuild();
}

platform::Task<void> SevenGamePage::readRecords() {
  platform::LifetimeTicket ticket = page_.ticket();
  std::optional<GameRecords> stored;
  try {
    stored = co_await progress_.read();
  } catch (const std::exception&) {
  }
  if (!ticket.holds()) co_return;
  if (!stored) {
    message_ = kRecordsUnread;
  } else {
    // A score made while the read was under way must not be lost: if the page already holds 9 and
    // the store returns 7, 9 stays.
    for (const auto& [key, value] : *stored) records_[key] = std::max(record(key), value);
  }
  rebuild();
}

void SevenGamePage::loadWords(bool retry) { page_.spawn(loadWordsTask(retry), "Loading the game words"); }

platform::Task<void> SevenGamePage::loadWordsTask(bool retry) {
  platform::LifetimeTicket ticket = page_.ticket();
  std::shared_ptr<const GameWords> loaded;
  try {
    loaded = co_await GameWordList::original(retry);
  } catch (const std::exception&) {
  }
  if (!ticket.holds()) co_return;
  // A failure leaves wordsError_ set, which is what makes refreshStandard offer Retry; a later
  // success clears it.
  if (loaded) {
    words_ = std::move(loaded);
    wordsError_.reset();
  } else {
    wordsError_ = kWordsFailed;
  }
  rebuild();
}

// ---- Presentation ----

bool SevenGamePage::tablet() const { return dashboard::diroIsTablet(*this); }

bool SevenGamePage::awake() const { return page_services::DiroAppearanceScope::isAwake(*this); }

double SevenGamePage::textScale() const {
  page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(*this);
  return size ? size->value() : 1.0;
}

double SevenGamePage::boardWidth() const {
  const int allocated = list_ ? list_->get_allocated_width() : 0;
  // GTK reports a width of 1 for a widget that has not been laid out yet, so until then the width
  // comes from the media query. A width of 600 leaves 568 after the padding on both sides.
  const double width = allocated > 1 ? allocated : ui::MediaQuery::of(*this).width;
  return std::max(0.0, width - 2 * kListPadding);
}

void SevenGamePage::followScopes() {
  dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
  // Assigning replaces the subscription made at the previous anchoring, and an absent controller
  // leaves an empty one.
  presentation_ = presentation ? presentation->listen([this] { rebuild(); }) : platform::Subscription();
  page_services::DiroAppearanceController* appearance = page_services::DiroAppearanceScope::maybeOf(*this);
  appearance_ = appearance ? appearance->listen([this] { rebuild(); }) : platform::Subscription();
}

void SevenGamePage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // A new width may change the form, the bar and the size of the board: shown again after
  // this layout pass, not inside it.
  if (tablet() != tabletShown_ || dashboard::DiroAppBar::usableWidthOf(*this) != shownWidth_) {
    // Several allocations in a row end in a single rebuild.
    relayout_.cancel();
    relayout_ = ui::scheduleMicrotask([this] { rebuild(); });
  }
}

void SevenGamePage::buildStandard() {
  appBarSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  standard_.pack_start(*appBarSlot_, Gtk::PACK_SHRINK);

  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  list_->set_border_width(kListPadding);

  controlRow_ = Gtk::make_managed<Gtk::FlowBox>();
  ui::setKey(*controlRow_, "seven-game-controls-row");
  styleGameWrap(*controlRow_, 12);
  controlRow_->set_max_children_per_line(8);
  // Buttons are added to the row when their key first appears, which need not be the order wanted.
  // The position comes from controlOrder_; wrappers without an entry count as 0, and
  // refreshControls has hidden those.
  controlRow_->set_sort_func([this](Gtk::FlowBoxChild* a, Gtk::FlowBoxChild* b) {
    auto order = [this](const Gtk::Widget* child) {
      auto found = controlOrder_.find(child);
      return found == controlOrder_.end() ? 0 : found->second;
    };
    return order(a) - order(b);
  });
  list_->pack_start(*controlRow_, Gtk::PACK_SHRINK);

  help_ = &gameLabel(gameKindHelp(kind_), 18, 400, ui::kWhite);
  ui::setKey(*help_, "seven-game-help");
  // A wrapping label's narrowest form is measured by laying its text out in the fewest
  // characters a line it may take: with no floor, a word a line, and the text shaped again for
  // every line. The help of the longer games was laid out so a hundred lines at each measure.
  help_->set_width_chars(kHelpNarrowestChars);
  list_->pack_start(*help_, Gtk::PACK_SHRINK);

  wordsStatus_ = &gameLabel("", 18, 400, ui::kWhite);
  ui::setKey(*wordsStatus_, "seven-game-words-status");
  list_->pack_start(*wordsStatus_, Gtk::PACK_SHRINK);
  retry_ = Gtk::make_managed<GameButton>("seven-game-words-retry");
  retry_->set_halign(Gtk::ALIGN_START);
  list_->pack_start(*retry_, Gtk::PACK_SHRINK);

  playing_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  summary_ = &gameLabel("", 20, 700, kGameGold);
  ui::setKey(*summary_, "seven-game-summary");
  pausedLine_ = &gameLabel("Paused", 20, 400, ui::kWhite);
  ui::setKey(*pausedLine_, "seven-game-paused");
  messageLine_ = &gameLabel("", 20, 400, ui::kWhite);
  ui::setKey(*messageLine_, "seven-game-message");
  boardSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Touches on a board never swipe between the shell's tabs.
  auto* boardArea = Gtk::make_managed<page_services::DiroShellGestureExclusion>();
  boardArea->add(*boardSlot_);
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{summary_, pausedLine_, messageLine_, boardArea}) {
    playing_->pack_start(*part, Gtk::PACK_SHRINK);
  }
  list_->pack_start(*playing_, Gtk::PACK_SHRINK);
  // Shown and hidden by the state; what they hold is always shown.
  summary_->show();
  boardSlot_->show();
  boardArea->show();
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{wordsStatus_, retry_, playing_, pausedLine_,
                                                               messageLine_}) {
    // show_all skips these widgets and does not go below them, so the contents of playing_ that
    // have no state were shown by hand above.
    part->set_no_show_all(true);
  }

  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  ui::setKey(*scroller, "seven-game-list");
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // A touch reaches the board under it at once (a board that steers by touch keeps it); a drag
  // elsewhere still pans the list.
  scroller->set_capture_button_press(false);
  scroller->add(*list_);
  scroller->set_vexpand(true);
  // The chrome hands a slot to wideForm, which sets it in a padded surface on a backdrop;
  // refreshStandard decides through setTablet when that form is used.
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(
      false, std::move(scroller), [this](Gtk::Container& slot) { return wideForm(slot); });
  chrome_->set_vexpand(true);
  standard_.pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
}

Gtk::Widget* SevenGamePage::wideForm(Gtk::Container& slot) {
  auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
  ui::setKey(*backdrop, "seven-game-backdrop");
  auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = ui::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(24)});
  ui::setKey(*surface, "seven-game-surface");
  surface->set_margin_start(24);
  surface->set_margin_end(24);
  surface->set_margin_top(24);
  surface->set_margin_bottom(24);
  surface->add(slot);
  backdrop->add(*surface);
  backdrop->show_all();
  return backdrop;
}

void SevenGamePage::refreshAppBar() {
  const double usable = dashboard::DiroAppBar::usableWidthOf(*this);
  const Argb topbar = dashboard::diroCommunityTopbar(*this, kGameNavy);
  const Argb ink = dashboard::diroCommunityHeaderInk(*this, ui::kWhite);
  // The width and both colours together form a key. While it stays the same the bar is kept, so
  // the rebuild after each game step does not replace the bar or a button being pressed.
  const std::string look = std::to_string(usable) + "/" + std::to_string(topbar) + "/" + std::to_string(ink);
  if (appBar_ && appBarLook_ == look) return;
  appBarLook_ = look;
  if (appBar_) {
    appBarSlot_->remove(*appBar_);
    // The old bar may be the one whose button is being handled now.
    ui::destroyLater(std::move(appBar_));
  }
  auto* title = Gtk::make_managed<Gtk::Label>(gameKindTitle(kind_));
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_lines(1);
  ui::setKey(*title, "seven-game-title");
  auto* information = Gtk::make_managed<Gtk::Button>();
  information->set_image_from_icon_name("dialog-information-symbolic", Gtk::ICON_SIZE_DND);
  if (auto* image = dynamic_cast<Gtk::Image*>(information->get_image())) image->set_pixel_size(36);
  information->set_tooltip_text("Information");
  setAccessibleName(*information, "Information");
  information->get_style_context()->add_class("diro-icon");
  ui::setKey(*information, "seven-game-information-button");
  information->signal_clicked().connect([this] { showInformation(); });
  appBar_ = std::make_unique<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.usableWidth = usable,
                                                                      .title = title,
                                                                      .actions = {information},
                                                                      .toolbarHeight = 96,
                                                                      .leadingWidth = 88,
                                                                      .backgroundColor = topbar,
                                                                      .foregroundColor = ink});
  appBarSlot_->pack_start(*appBar_, Gtk::PACK_SHRINK);
  appBar_->show();
}

std::vector<SevenGameControl> SevenGamePage::controls() {
  SevenGameControl start{.key = "seven-game-start",
                         .label = !started_ ? "Start" : kind_ == GameKind::vezov ? "Replay level" : "Restart"};
  // Without a section or its words the control has no action, and GameButton::update then shows it
  // disabled.
  if (section_ && !wordsMissing()) start.onPressed = [this] { startGame(); };
  std::vector<SevenGameControl> shown =
      section_ ? section_->startControls(std::move(start)) : std::vector<SevenGameControl>{std::move(start)};
  if (started_ && !over_) {
    shown.push_back({.key = "seven-game-pause", .label = paused_ ? "Resume" : "Pause", .onPressed = [this] {
                       if (paused_) {
                         resume();
                       } else {
                         pause();
                       }
                     }});
  }
  // Setup choices are offered until the first start and are gone from then on, after the game is
  // over as well.
  if (!started_ && section_) {
    for (SevenGameControl& setup : section_->setupControls()) shown.push_back(std::move(setup));
  }
  return shown;
}

void SevenGamePage::refreshControls() {
  const GameButton::Look look = GameButton::lookFor(*this);
  // The wrappers are hidden and not destroyed, because a button is often in the middle of its own
  // click when this runs. Those still wanted are found again by key and shown below.
  for (auto& [key, button] : controlButtons_) button->get_parent()->hide();
  controlOrder_.clear();
  int index = 0;
  for (SevenGameControl& control : controls()) {
    // A new key creates an empty entry in the map, and the reference lets the new button be stored
    // straight into it.
    GameButton*& button = controlButtons_[control.key];
    if (!button) {
      button = Gtk::make_managed<GameButton>(control.key);
      button->set_halign(Gtk::ALIGN_START);
      addToGameWrap(*controlRow_, *button);
    }
    // The entry is for the wrapper and not the button, since wrappers are what the flow box passes
    // to the sort function.
    controlOrder_[button->get_parent()] = index++;
    button->update(control.label, std::move(control.onPressed), look);
    button->show();
    button->get_parent()->show();
  }
  // The flow box cannot know that controlOrder_ has changed, so it has to be told to sort again.
  controlRow_->invalidate_sort();
}

void SevenGamePage::showLayout(SevenGameLayout layout) {
  layout_ = layout;
  switch (layout) {
    case SevenGameLayout::standard:
      forms_.set_visible_child("standard");
      break;
    case SevenGameLayout::arcade:
      // The arcade bar and field area are built the first time this form is needed and kept, as
      // the game may move between forms when the width changes.
      if (!arcadeBar_) {
        arcadeBar_ = Gtk::make_managed<detail::ArcadeBar>(arcadeIcon(kind_));
        arcade_->pack_start(*arcadeBar_, Gtk::PACK_SHRINK);
        auto* fieldArea = Gtk::make_managed<page_services::DiroShellGestureExclusion>();
        fieldArea->set_vexpand(true);
        arcade_->pack_start(*fieldArea, Gtk::PACK_EXPAND_WIDGET);
        arcadeFieldSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
        fieldArea->add(*arcadeFieldSlot_);
        fieldArea->show();
      }
      // rebuild has checked that the section offers this field, and likewise the full page below,
      // before it asks for the form; the results are dereferenced without another test.
      fillOnce(*arcadeFieldSlot_, *section_->arcadeField());
      forms_.set_visible_child("arcade");
      break;
    case SevenGameLayout::fullPage:
      fillOnce(*fullPageSlot_, *section_->fullPage());
      forms_.set_visible_child("full");
      break;
  }
}

void SevenGamePage::rebuild() {
  if (page_.ended()) return;
  const bool isTablet = tablet();
  SevenGameLayout layout = chooseSevenGameLayout(kind_, started_, isTablet);
  // The section needs no test of its own here: both special forms require started_, and startGame
  // sets that only when there is a section.
  if (layout == SevenGameLayout::arcade && !section_->arcadeField()) layout = SevenGameLayout::standard;
  if (layout == SevenGameLayout::fullPage && !section_->fullPage()) layout = SevenGameLayout::standard;
  showLayout(layout);
  background_->setColor(dashboard::diroCommunityBackground(*this, kGameNight));
  // Noted for on_size_allocate, which asks for a new rebuild when either value no longer matches.
  tabletShown_ = isTablet;
  shownWidth_ = dashboard::DiroAppBar::usableWidthOf(*this);
  if (layout == SevenGameLayout::standard) refreshStandard();
  if (layout == SevenGameLayout::arcade) refreshArcade();
  // Comes last, when the form is chosen and the board has been put in its slot, so the section
  // draws into widgets that are already in place.
  if (section_ && started_) section_->refresh();
}

void SevenGamePage::refreshStandard() {
  refreshAppBar();
  // The framed tablet form belongs to the page before the start; a started game uses the plain
  // form.
  chrome_->setTablet(tabletShown_ && !started_);
  refreshControls();

  const Argb ink = dashboard::diroCommunityInk(*this, ui::kWhite);
  const Argb action = dashboard::diroCommunityAction(*this, kGameGold);
  styleGameLabel(*help_, 18, 400, ink);

  wordsStatus_->set_visible(wordsMissing());
  // With no error noted, missing words mean that loading is still going on, so the loading text is
  // the default and Retry stays hidden.
  wordsStatus_->set_text(wordsError_.value_or(kWordsLoading));
  styleGameLabel(*wordsStatus_, 18, 400, ink);
  retry_->set_visible(wordsMissing() && wordsError_.has_value());
  retry_->update("Retry", [this] { loadWords(true); }, GameButton::lookFor(*this));

  playing_->set_visible(started_);
  summary_->set_text(section_ && started_ ? section_->summary() : std::string());
  styleGameLabel(*summary_, 20, 700, action);
  pausedLine_->set_visible(paused_);
  styleGameLabel(*pausedLine_, 20, 400, ink);
  messageLine_->set_visible(!message_.empty());
  messageLine_->set_text(message_);
  styleGameLabel(*messageLine_, 20, 400, ink);
  // The board is packed at the first refresh after a start and then stays; later starts reuse it.
  if (started_ && section_ && boardSlot_->get_children().empty()) {
    boardSlot_->pack_start(section_->board(), Gtk::PACK_SHRINK);
    section_->board().show_all();
  }
}

void SevenGamePage::refreshArcade() {
  using Action = detail::ArcadeBarState::Action;
  detail::ArcadeBarState state;
  state.title = gameKindTitle(kind_);
  state.summary = section_->summary();
  state.highlight = section_->arcadeHighlight();
  state.message = message_;
  state.gameControls = section_->arcadeControls();
  // A finished game takes precedence over a paused one, so the button offers replay even if both
  // flags are set.
  state.action = over_ ? Action::replay : paused_ ? Action::resume : Action::pause;
  // The flags are read when the button is pressed and not when the state is built, so the action
  // fits the game as it is at that moment.
  state.onAction = [this] {
    if (over_) {
      startGame(section_->replayStart());
    } else if (paused_) {
      resume();
    } else {
      pause();
    }
  };
  state.restart = [this] { startGame(section_->replayStart()); };
  state.information = [this] { showInformation(); };
  state.back = [this] {
    // Without a navigator around the page, the back button does nothing.
    if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) navigator->maybePop();
  };
  state.textScale = textScale();
  state.panel = dashboard::diroCommunityPanel(*this, kGameNavy);
  state.softAccent = dashboard::diroCommunitySoftAccent(*this, 0x33F4C95D);
  state.accent = dashboard::diroCommunityAccent(*this, kGameGold);
  state.ink = dashboard::diroCommunityInk(*this, ui::kWhite);
  state.muted = dashboard::diroCommunityMuted(*this, 0xFFB8C0CC);
  arcadeBar_->update(std::move(state));
}

}  // namespace diro::games
