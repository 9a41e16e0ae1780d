/*
 * Runs the Dorod 3O page: it holds the setup choices and the phase (setup, chamber or report), and
 * turns session changes, application state and button presses into a new list of rows through
 * refresh(). startRun() shows the chamber and spawns run(), which awaits the session and then lets
 * a timer reveal the events one by one until showReport(). runToken_ is raised whenever a run is
 * started or abandoned, so a coroutine or tick carrying an older number stops. Coroutines that use
 * the page after an await test their lifetime ticket first.
 */
#include <diro/university/dorod3o/dorod3o_page.h>

#include "dorod3o_chamber.h"

#include <diro/dashboard/app_bar.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/keys.h>

#include <gtkmm/label.h>

namespace diro::university {

const std::vector<std::string>& Dorod3oPage::beneficialEntities() {
  static const std::vector<std::string> names{"Beneficial Lactobacillus", "Bifidobacterium", "White blood cell",
                                              "Red blood cell",           "Osteoblast",      "Macrophage",
                                              "Platelet",                 "Fibroblast"};
  return names;
}

const std::vector<std::string>& Dorod3oPage::harmfulEntities() {
  static const std::vector<std::string> names{"Influenza virus",       "Scorpion venom peptide", "Pathogenic E. coli",
                                              "Staphylococcus aureus", "Plasmodium parasite",    "Cancer cell"};
  return names;
}

const std::vector<std::string>& Dorod3oPage::environments() {
  static const std::vector<std::string> names{
      "Respiratory tissue", "Bloodstream",  "Digestive tract", "Bone microenvironment", "Peripheral tissue",
      "Skin surface",       "Oral cavity",  "Liver tissue",    "Tumor microenvironment", "Wound site",
      "Urinary tract",      "Neural tissue"};
  return names;
}

Dorod3oPage::Dorod3oPage(std::shared_ptr<Dorod3oSession> session) : Dorod3oPage(std::move(session), Options{}) {}

Dorod3oPage::Dorod3oPage(std::shared_ptr<Dorod3oSession> session, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(std::move(session)),
      clock_(options.clock ? *options.clock : platform::systemClock()),
      motion_(*this, kMotionPeriod, [this] {
        // The drawing exists only while a chamber row is built, so the motion may tick with
        // nothing to redraw.
        if (chamber_) chamber_->queue_draw();
      }, options.frames ? *options.frames : ui::frameClockSource()),
      list_(rows_.model(), [this](int index) { return rows_.build(index); },
            ui::ListViewOptions{.rowSpacing = 16, .padding = {16, 16, 16, 24}, .dropFocusOnDrag = true}) {
  ui::setKey(*this, "dorod3o");
  get_style_context()->add_class("diro-scaffold");
  auto* title = Gtk::make_managed<Gtk::Label>("Dorod 3O");
  title->set_xalign(0);
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title}), Gtk::PACK_SHRINK);
  ui::setKey(list_, "dorod3o-list");
  list_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  list_.set_vexpand(true);
  pack_start(list_, Gtk::PACK_EXPAND_WIDGET);

  const std::optional<ui::AppLifecycleState> state = lifecycle_.state();
  // With no state reported the page counts as resumed; otherwise updateMotion() would keep the
  // chamber still until the first change arrived.
  resumed_ = !state || *state == ui::AppLifecycleState::resumed;
  sessionChanges_ = session_->listen([this] { sessionChanged(); });
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState changed) { lifecycleChanged(changed); });
  animationSetting_ = ui::listenToAnimationsDisabled([this](bool) {
    updateMotion();
    refresh();
  });
  show_all_children();
  refresh();
}

// The listeners go first, so nothing done by the later steps, dispose() above all, can call back
// into a page that is being destroyed. Ending lifetime_ makes the tickets held by waiting
// coroutines fail their test.
Dorod3oPage::~Dorod3oPage() {
  lifecycleChanges_ = {};
  sessionChanges_ = {};
  animationSetting_ = {};
  runTimer_.cancel();
  lifetime_.end();
  motion_.stop();
  session_->dispose();
}

bool Dorod3oPage::enabled() const { return !session_->busy() && !session_->ended(); }

Dorod3oScenario Dorod3oPage::scenario() const {
  return Dorod3oScenario(entity_, environment_, temperature_, ph_, frequency_, qrMode_);
}

void Dorod3oPage::sessionChanged() {
  if (session_->ended()) {
    runTimer_.cancel();
    motion_.stop();
    interviewText_.clear();
    brainText_.clear();
    ++runToken_;
  }
  refresh();
}

// Anything but resumed is the application leaving the foreground: a run under way is
// abandoned and the page settles on what it holds.
void Dorod3oPage::lifecycleChanged(ui::AppLifecycleState state) {
  resumed_ = state == ui::AppLifecycleState::resumed;
  if (!resumed_) {
    // Raised before cancel(), because cancelling may let run() continue: it must then find its
    // token out of date and leave the phase alone. cancelRequest() keeps the same order.
    ++runToken_;
    runTimer_.cancel();
    if (session_->busy()) session_->cancel();
    phase_ = session_->experience() ? MicroPhase::report : MicroPhase::setup;
  }
  updateMotion();
  refresh();
}

void Dorod3oPage::updateMotion() {
  // The ticker itself stands still while the page is hidden or its window in the background.
  if (resumed_ && phase_ == MicroPhase::chamber && !ui::animationsDisabled()) {
    motion_.repeat();
  } else {
    motion_.stop();
  }
}

void Dorod3oPage::refresh() {
  rows_.setRows(describeRows());
}

void Dorod3oPage::chooseGroup(bool beneficial) {
  // Choosing the current group again keeps the chosen entity. A real change has to replace it,
  // since the old name is not in the other list; the first name is the default, so neither list
  // may be empty.
  if (beneficial == beneficial_) return;
  beneficial_ = beneficial;
  entity_ = (beneficial ? beneficialEntities() : harmfulEntities()).front();
  refresh();
}

void Dorod3oPage::startRun() {
  if (!enabled() || !contribute_) return;
  const int token = ++runToken_;
  runTimer_.cancel();
  phase_ = MicroPhase::chamber;
  revealedSteps_ = 0;
  updateMotion();
  refresh();
  lifetime_.spawn(run(lifetime_.ticket(), token), "Running a Dorod 3O experience");
}

platform::Task<void> Dorod3oPage::run(platform::LifetimeTicket ticket, int token) {
  // Taken before the first await, so later changes to the setup do not reach a run already sent.
  const Dorod3oScenario chosen = scenario();
  platform::Task<bool> pending = session_->run(chosen, contribute_);
  const bool ran = co_await pending;
  // The ticket is tested first because the page may be gone, and then its members must not be
  // read. A stale token means that another run or a cancel has already settled the phase.
  if (!ticket.holds() || token != runToken_ || session_->ended()) co_return;
  if (!ran || ui::animationsDisabled() || !session_->experience()) {
    showReport();
    co_return;
  }
  // The first event shows at once and each tick adds one. With four events, three ticks bring the
  // count to 4 and the fourth tick opens the report.
  revealedSteps_ = 1;
  refresh();
  runTimer_.start(clock_, kRevealPeriod, [this, token](std::int64_t) { revealTick(token); });
}

void Dorod3oPage::revealTick(int token) {
  if (!resumed_ || token != runToken_) {
    runTimer_.cancel();
    return;
  }
  const std::optional<Dorod3oExperience>& experience = session_->experience();
  if (experience && revealedSteps_ < static_cast<int>(experience->events().size())) {
    ++revealedSteps_;
    refresh();
  } else {
    showReport();
  }
}

void Dorod3oPage::showReport() {
  runTimer_.cancel();
  phase_ = session_->experience() ? MicroPhase::report : MicroPhase::setup;
  updateMotion();
  refresh();
}

void Dorod3oPage::cancelRequest() {
  ++runToken_;
  session_->cancel();
  showReport();
}

void Dorod3oPage::setUpAnother() {
  ++runToken_;
  runTimer_.cancel();
  phase_ = MicroPhase::setup;
  updateMotion();
  refresh();
}

// A field is emptied only when what was sent is still what it holds.
platform::Task<void> Dorod3oPage::askBrain(platform::LifetimeTicket ticket) {
  const std::string question = brainText_.text();
  const std::optional<Dorod3oExperience>& experience = session_->experience();
  // Outside setup the question concerns the experience on show, whose scenario may differ from
  // what the setup fields now hold. During setup it concerns those fields.
  const Dorod3oScenario about =
      phase_ != MicroPhase::setup && experience ? experience->scenario() : scenario();
  platform::Task<bool> pending = session_->query(question, about);
  const bool answered = co_await pending;
  if (!ticket.holds()) co_return;
  if (answered && brainText_.text() == question) brainText_.clear();
}

platform::Task<void> Dorod3oPage::askAboutRun(platform::LifetimeTicket ticket) {
  const std::string question = interviewText_.text();
  platform::Task<bool> pending = session_->interview(question);
  const bool answered = co_await pending;
  if (!ticket.holds()) co_return;
  if (answered && interviewText_.text() == question) interviewText_.clear();
}

namespace {

// Turns a Task<bool> into the Task<void> that spawnOperation() hands to lifetime_. The result is
// dropped; the panels read the outcome from the session.
platform::Task<void> settle(platform::Task<bool> operation) { (void)co_await operation; }

}  // namespace

void Dorod3oPage::spawnOperation(platform::Task<bool> operation, std::string label) {
  lifetime_.spawn(settle(std::move(operation)), std::move(label));
}

}  // namespace diro::university
