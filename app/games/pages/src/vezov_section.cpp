/*
 * Plays Vezov on top of a host that holds the running, paused and over states, the records and the
 * message. start() builds a field on the shared rules_, then step() and tap() let that field
 * change lives, score and combo, compare them with the values from before, and report the
 * difference to controller_ and the host. refresh() hands a fresh boardState() to whichever of the
 * two boards exist, and their callbacks lead back into tap(), togglePause() and nextLevel().
 * Saving a level and showing the details dialog are coroutines on life_, which check a ticket
 * after waiting before they touch the section again.
 */
#include <diro/games/pages/vezov_section.h>

#include <diro/games/pages/vezov_parts.h>

#include <diro/dashboard/community_colors.h>
#include <diro/games/pages/game_controls.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::games {
namespace {

constexpr const char* kGameOver = "Vezov is ready when you are, Guardian.";
constexpr const char* kLevelUnsaved = "This level could not be saved.";
// The 100 is plain text and does not come from kVezovLevels, so the two have to be changed
// together.
constexpr const char* kAllComplete = "All 100 levels complete \u00b7 Eternal Guardian";
constexpr int kBarHeight = 64;

// The button is managed, so the caller must pack it into a container, which then owns it. The
// tooltip doubles as the accessible name because the button shows just an icon.
Gtk::Button& barButton(const std::string& key, const char* icon, const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*button, key);
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  button->set_tooltip_text(tooltip);
  setAccessibleName(*button, tooltip);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_valign(Gtk::ALIGN_CENTER);
  // A tap leaves the keyboard with the game's controls.
  button->set_focus_on_click(false);
  button->get_style_context()->add_class("diro-icon");
  return *button;
}

}  // namespace

VezovSection::VezovSection(SevenGameHost& host, ui::FrameSource& frames) : host_(host), frames_(frames) {}

VezovSection::~VezovSection() {
  // Ended first so that unlock() and details(), if they are still waiting, find their tickets no
  // longer holding and return without using members.
  life_.end();
  controller_.dispose();
}

// ---- Starting and stepping ----

void VezovSection::start(const SevenGameStart& start) {
  // A start without a level keeps the level already in rules_, which makes it a replay.
  if (start.level) rules_.level = VezovLevel::clampLevel(*start.level);
  rules_.begin();
  // The boards let go of the last field before it goes.
  const std::unique_ptr<VezovField> previous = std::move(field_);
  // The field works on this same rules_ object. That is why step() and tap() can read lives, score
  // and combo from rules_ right after calling the field.
  field_ = std::make_unique<VezovField>(rules_, host_.random());
  refresh();
  controller_.begin(rules_.level);
}

// Needs a field, so start() must have run. Returns true when a life was lost or the game ended,
// and false for an ordinary frame. Going from 3 lives to 2 records a hit and returns true; going
// from 1 to 0 records the hit and then the game over.
bool VezovSection::step() {
  const int livesBefore = rules_.lives;
  // With no active sphere the centre stands in as the place of the hit.
  const VezovSphere* threat = field_->nearestActiveSphere();
  // Where the threat was before the step, not where it hit.
  const VezovPoint hit = threat ? threat->position : kVezovCenter;
  field_->step(kStep);
  bool rebuild = false;
  if (rules_.lives < livesBefore) {
    controller_.recordHit(hit);
    // Stays false on the last life because the game-over branch below sets it.
    rebuild = rules_.lives > 0;
  }
  controller_.advanceFrame();
  if (rules_.lives <= 0) {
    controller_.recordGameOver();
    host_.end(kGameOver);
    rebuild = true;
  }
  return rebuild;
}

// Level 2 with 3 lives, 40 points and 5 of 12 deflections reads "Level 2 · Lives 3 · Points 40 ·
// 5/12".
std::string VezovSection::summary() const {
  return "Level " + std::to_string(rules_.level) + " \u00b7 Lives " + std::to_string(rules_.lives) + " \u00b7 Points " +
         std::to_string(rules_.score) + " \u00b7 " + std::to_string(rules_.deflections) + "/" +
         std::to_string(rules_.rules().targetDeflections);
}

// A missing record counts as level 1. The 64-bit value is capped at 1000 before it is narrowed to
// int, since a stored 5000000000 would otherwise turn into 705032704; clampLevel then has the last
// word.
int VezovSection::savedLevel() const {
  const auto found = host_.records().find("vezov_level");
  return VezovLevel::clampLevel(found == host_.records().end() ? 1 : static_cast<int>(std::min<std::int64_t>(found->second, 1000)));
}

// ---- Taps, records and levels ----

void VezovSection::tap(VezovPoint point) {
  if (!host_.running() || !field_) return;
  // Score and best are read before the field sees the tap, because the tap changes the score and
  // the save further down may change the record.
  const int before = rules_.score;
  const std::int64_t best = host_.record("vezov_best");
  // A tap the field does not accept leaves no trace: nothing is recorded, saved or rebuilt.
  if (!field_->tap(point)) return;
  const int score = rules_.score;
  const bool newBest = best < score;
  // The controller gets the points of this one tap, so a score going from 40 to 55 passes 15. The
  // combo is read after the tap, and its flag is set at 5, 10, 15 and so on.
  controller_.recordDeflection(field_->lastDeflection().value_or(point), score - before,
                               VezovRules::multiplierFor(rules_.combo), rules_.combo % 5 == 0, newBest);
  host_.save("vezov_best", score);
  if (rules_.complete) {
    // Spawned rather than awaited, so the level ends at once while the save goes on. On the last
    // level the target stays at kVezovLevels instead of passing it.
    life_.spawn(unlock(std::min(rules_.level + 1, kVezovLevels)), "Saving the next Vezov level");
    controller_.recordCompletion(rules_.level);
    host_.end(rules_.level < kVezovLevels ? "Level " + std::to_string(rules_.level) + " protected" : kAllComplete);
  }
  host_.rebuild();
}

// Saves the level as reached and announces it once the save has succeeded. The ticket is taken
// before the first wait, while the section is certain to exist.
platform::Task<void> VezovSection::unlock(int level) {
  const platform::LifetimeTicket ticket = life_.ticket();
  level = VezovLevel::clampLevel(level);
  // Replaying a lower level never lowers or announces the saved one again.
  if (savedLevel() >= level) co_return;
  bool saved = true;
  try {
    co_await host_.progress().record("vezov_level", level);
  } catch (const std::exception&) {
    // Just a flag is set here, so that success and failure both pass the ticket check before any
    // member is used.
    saved = false;
  }
  // The section may have ended during the save. The ticket is a local of the coroutine, so it can
  // still be asked.
  if (!ticket.holds()) co_return;
  if (saved) {
    host_.noteRecord("vezov_level", level);
    controller_.recordLevelUnlocked(level);
  } else {
    host_.setMessage(kLevelUnsaved);
  }
  host_.rebuild();
}

// Does nothing before the first start or after the game is over.
void VezovSection::togglePause() {
  if (host_.paused()) {
    host_.resume();
  } else if (host_.started() && !host_.over()) {
    host_.pause();
  }
}

// Guarded here as well as by the board's state, so a late press on an unfinished or final level
// has no effect. From a completed level 4 it restarts at 5.
void VezovSection::nextLevel() {
  if (rules_.complete && rules_.level < kVezovLevels) host_.restart({rules_.level + 1});
}

// The standard control is kept while a game is started or when there is no higher level to
// continue from. With level 7 saved the player gets "Continue at level 7" and "Start from level
// 1". The saved level is captured by value, so the button starts the level its label names.
std::vector<SevenGameControl> VezovSection::startControls(SevenGameControl standard) {
  const int saved = savedLevel();
  if (host_.started() || saved < 2) return {std::move(standard)};
  return {{.key = "vezov-continue",
           .label = "Continue at level " + std::to_string(saved),
           .onPressed = [this, saved] { host_.restart({saved}); }},
          {.key = "vezov-start-level-1", .label = "Start from level 1", .onPressed = [this] { host_.restart({1}); }}};
}

// ---- The details dialog ----

void VezovSection::showDetails() { life_.spawn(details(), "Showing the Vezov game details"); }

// Pauses a running game while the dialog is open and resumes it afterwards. detailsOpen_ keeps a
// second request from opening another dialog or overwriting resumeAfterDetails_.
platform::Task<void> VezovSection::details() {
  if (detailsOpen_) co_return;
  detailsOpen_ = true;
  // Read before pausing, so a game the player had already paused stays paused when the dialog
  // closes.
  resumeAfterDetails_ = host_.running();
  if (resumeAfterDetails_) host_.pause();
  // Taken after the pause: it stops holding at any later stop or start.
  const platform::LifetimeTicket run = host_.runTicket();
  const platform::LifetimeTicket page = life_.ticket();
  // The plain values are fixed at this moment, while rules and field are pointers to the section's
  // own objects. The coach shows on level 1 for deflection counts 0, 1 and 2 and is gone at 3.
  VezovGameDetails::Facts facts{.rules = &rules_,
                                .field = field_.get(),
                                .vezovBest = static_cast<int>(host_.record("vezov_best")),
                                .showCoach = rules_.level == 1 && rules_.deflections < 3,
                                .ended = host_.over(),
                                .message = controller_.state().message,
                                .awake = host_.awake()};
  ui::AlertDialog dialog;
  dialog.title = "Game details";
  dialog.content = std::make_unique<VezovGameDetails>(facts, frames_);
  dialog.scrollable = true;
  dialog.actions.push_back({.label = "Done", .key = "vezov-details-done", .filled = true});
  std::exception_ptr failure;
  try {
    ui::RouteResult closed = ui::showAlertDialog(host_.pageWidget(), std::move(dialog), {.key = "vezov-details"});
    co_await closed;
  } catch (...) {
    // Held back so that the flags are reset and the game resumed before the error goes on to the
    // caller.
    failure = std::current_exception();
  }
  // Once the section has ended, its flags and host must be left alone, so a held failure is
  // dropped too.
  if (!page.holds()) co_return;
  const bool resume = resumeAfterDetails_;
  detailsOpen_ = false;
  resumeAfterDetails_ = false;
  // Resumes just the run this dialog paused. If the game was restarted meanwhile, run no longer
  // holds and the new game is left as it is.
  if (resume && run.holds() && host_.paused() && !host_.over()) host_.resume();
  if (failure) std::rethrow_exception(failure);
}

// ---- Boards and pages ----

VezovBoardState VezovSection::boardState() {
  return {.rules = &rules_,
          .field = field_.get(),
          .controller = &controller_,
          .running = host_.running(),
          .paused = host_.paused(),
          .ended = host_.over(),
          .vezovBest = static_cast<int>(host_.record("vezov_best")),
          .showCoach = rules_.level == 1 && rules_.deflections < 3,
          .onTap = [this](VezovPoint point) { tap(point); },
          .onTogglePause = [this] { togglePause(); },
          .onInformation = [this] { host_.showInformation(); },
          .onNextLevel = [this] { nextLevel(); }};
}

// Before the first start there is no field and nothing to show. A phoneBoard_ also proves that
// buildFullPage() has set the labels and bar used by refreshFullPage().
void VezovSection::refresh() {
  if (!field_) return;
  if (phoneBoard_) {
    phoneBoard_->update(boardState());
    refreshFullPage();
  }
  if (tabletBoard_) tabletBoard_->update(boardState());
}

// A board that exists may be off screen, so the key goes to the one that is mapped, with the
// tablet board asked first.
bool VezovSection::handleKey(const GdkEventKey& event) {
  if (tabletBoard_ && tabletBoard_->get_mapped()) return tabletBoard_->handleKey(event);
  if (phoneBoard_ && phoneBoard_->get_mapped()) return phoneBoard_->handleKey(event);
  return false;
}

std::unique_ptr<Gtk::Widget> VezovSection::informationContent() { return std::make_unique<VezovInformationContent>(); }

// The board is made on the first request and stays owned by the section. If a game exists already
// it is filled at once; otherwise start() fills it through refresh().
Gtk::Widget* VezovSection::arcadeField() {
  if (!tabletBoard_) {
    tabletBoard_ = std::make_unique<VezovBoard>(true, frames_);
    tabletBoard_->set_border_width(12);
    if (field_) tabletBoard_->update(boardState());
  }
  return tabletBoard_.get();
}

std::vector<SevenGameControl> VezovSection::arcadeControls() {
  return {{.key = "vezov-game-details", .label = "Game details", .onPressed = [this] { showDetails(); }}};
}

Gtk::Widget* VezovSection::fullPage() {
  if (!fullPage_) buildFullPage();
  refresh();
  return fullPage_.get();
}

// Creates the widgets once, with placeholder colours and no texts; refreshFullPage() supplies
// both. The section owns fullPage_, and the other members are plain pointers to managed children
// that live as long as it does.
void VezovSection::buildFullPage() {
  fullPage_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*fullPage_, "vezov-fullscreen");
  fullBackground_ = Gtk::make_managed<ui::ColoredBox>(kGameNight);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  fullBackground_->add(*column);
  fullPage_->pack_start(*fullBackground_, Gtk::PACK_EXPAND_WIDGET);

  topBar_ = Gtk::make_managed<ui::ColoredBox>(kGameNavy);
  topBar_->set_size_request(-1, kBarHeight);
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  bar->set_margin_start(4);
  bar->set_margin_end(4);
  Gtk::Button& back = barButton("vezov-back", "go-previous-symbolic", "Back");
  back.signal_clicked().connect([this] {
    if (ui::Navigator* navigator = ui::Navigator::maybeOf(host_.pageWidget())) navigator->maybePop();
  });
  bar->pack_start(back, Gtk::PACK_SHRINK);
  fullSummary_ = &vezov::boardLabel("vezov-fullscreen-summary", 16, 700, kGameGold);
  // Without wrapping and with an ellipsis, a long summary is cut short instead of making the bar
  // taller or pushing the buttons out.
  fullSummary_->set_line_wrap(false);
  fullSummary_->set_ellipsize(Pango::ELLIPSIZE_END);
  fullSummary_->set_valign(Gtk::ALIGN_CENTER);
  bar->pack_start(*fullSummary_, Gtk::PACK_EXPAND_WIDGET);

  fullAction_ = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*fullAction_, "vezov-fullscreen-action");
  fullAction_->set_relief(Gtk::RELIEF_NONE);
  fullAction_->set_focus_on_click(false);
  fullAction_->set_valign(Gtk::ALIGN_CENTER);
  auto* actionRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  fullActionIcon_ = Gtk::make_managed<Gtk::Image>();
  fullActionLabel_ = &vezov::boardLabel("vezov-fullscreen-action-label", 15, 700, kGameGold);
  fullActionLabel_->set_line_wrap(false);
  actionRow->pack_start(*fullActionIcon_, Gtk::PACK_SHRINK);
  actionRow->pack_start(*fullActionLabel_, Gtk::PACK_SHRINK);
  fullAction_->add(*actionRow);
  // One button serves both replay and pause. It tests over() first, in the same order as the label
  // in refreshFullPage(), so that the press does what the label says.
  fullAction_->signal_clicked().connect([this] {
    if (host_.over()) {
      host_.restart(replayStart());
    } else {
      togglePause();
    }
  });
  bar->pack_start(*fullAction_, Gtk::PACK_SHRINK);
  Gtk::Button& information = barButton("vezov-fullscreen-information", "dialog-information-symbolic", "Information");
  information.signal_clicked().connect([this] { host_.showInformation(); });
  bar->pack_start(information, Gtk::PACK_SHRINK);
  barButtons_ = {&back, &information};
  topBar_->add(*bar);
  column->pack_start(*topBar_, Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  ui::setKey(*scroller, "vezov-fullscreen-list");
  // No sideways scrolling, so the body has to fit the page width and just its height can overflow.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_vexpand(true);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body->set_margin_start(16);
  body->set_margin_end(16);
  body->set_margin_top(12);
  body->set_margin_bottom(16);
  fullMessage_ = &vezov::boardLabel("vezov-fullscreen-message", 20, 400, 0xFFFFFFFF);
  // Keeps the show_all() below from revealing an empty message; refreshFullPage() decides when it
  // is visible.
  fullMessage_->set_no_show_all(true);
  body->pack_start(*fullMessage_, Gtk::PACK_SHRINK);
  phoneBoard_ = Gtk::make_managed<VezovBoard>(false, frames_);
  body->pack_start(*phoneBoard_, Gtk::PACK_SHRINK);
  scroller->add(*body);
  column->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  fullPage_->show_all();
}

// Needs the widgets from buildFullPage(). Colours are looked up again on each call, with the
// game's own colours passed along to the lookup.
void VezovSection::refreshFullPage() {
  const Gtk::Widget& page = host_.pageWidget();
  fullBackground_->setColor(dashboard::diroCommunityBackground(page, kGameNight));
  topBar_->setColor(ui::withOpacity(dashboard::diroCommunityPanel(page, kGameNavy), 0.94));
  const ui::Argb ink = dashboard::diroCommunityAction(page, kGameGold);
  fullSummary_->set_text(summary());
  vezov::restyle(*fullSummary_, 16, 700, ink);
  // The same text serves as label, tooltip and accessible name, so the three cannot drift apart.
  const char* label = host_.over() ? "Replay level" : host_.paused() ? "Resume" : "Pause";
  const char* icon = host_.over()     ? "media-playlist-repeat-symbolic"
                     : host_.paused() ? "media-playback-start-symbolic"
                                      : "media-playback-pause-symbolic";
  fullActionLabel_->set_text(label);
  vezov::restyle(*fullActionLabel_, 15, 700, ink);
  fullActionIcon_->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  fullAction_->set_tooltip_text(label);
  setAccessibleName(*fullAction_, label);
  fullMessage_->set_visible(!host_.message().empty());
  fullMessage_->set_text(host_.message());
  vezov::restyle(*fullMessage_, 20, 400, dashboard::diroCommunityInk(page, 0xFFFFFFFF));
}

}  // namespace diro::games
