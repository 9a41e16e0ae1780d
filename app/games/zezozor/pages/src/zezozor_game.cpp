// The Zezozor screen's state and flow: set-up, the frame loop, levels, progress, lifecycle and
// leaving. Input is in zezozor_game_input.cpp, the reward in zezozor_game_rewards.cpp and the
// view in zezozor_game_view.cpp.

#include <diro/games/zezozor/pages/zezozor_game.h>

#include <diro/games/zezozor/pages/zezozor_pictures.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <algorithm>

namespace diro::games {

using Sentences = ZezozorOverlaySentences;

ZezozorGame::ZezozorGame(ZezozorClaimReward claimReward, ZezozorCurrentUserId currentUserId,
                         ZezozorGameDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      claimReward_(std::move(claimReward)),
      currentUserId_(std::move(currentUserId)),
      dependencies_(std::move(dependencies)),
      preferences_(dependencies_.preferences ? *dependencies_.preferences : platform::PreferenceStore::shared()),
      clock_(dependencies_.clock ? *dependencies_.clock : platform::systemClock()),
      progress_(preferences_),
      comboBanner_(dependencies_.frames ? *dependencies_.frames : ui::frameClockSource()),
      ticker_(*this, [this](ui::FrameTime elapsed) { onFrame(elapsed); },
              dependencies_.frames ? *dependencies_.frames : ui::frameClockSource(), ui::PausedTime::counts,
              ui::FrameTickerUse::simulation),
      lifecycle_(*this) {
  buildView();
  connectInput();

  // 1. The lifecycle, resumed while the window has said nothing yet.
  lifecycleState_ = lifecycle_.state().value_or(ui::AppLifecycleState::resumed);
  subscriptions_.push_back(lifecycle_.listen([this](ui::AppLifecycleState state) { onLifecycle(state); }));
  // The page stops being the top page when another is pushed over it: it is no longer mapped.
  connections_.push_back(signal_unmap().connect([this] { onRouteCurrent(false); }));
  connections_.push_back(signal_map().connect([this] { onRouteCurrent(true); }));
  // A system back closes the page only while no won level is being written.
  subscriptions_.push_back(ui::onAnchored(*this, [this](Gtk::Window&) {
    // The route is looked up through the widget's ancestors, so this has to wait until the page is
    // anchored. Without a route no guard is added.
    if (ui::Route* route = ui::Route::maybeOf(*this)) {
      willPopGuard_ = route->addWillPop([this] { return allowSystemBack(); });
    }
  }));

  // 2-5.
  loadedUserId_ = this->currentUserId();
  // The engine must exist before resumeIfEligible(), because canResume() asks it for the outcome.
  // loadProgress() may soon replace it with one that has the stored automatic seconds.
  newEngine(1, 0);
  resumeIfEligible();
  // 6.
  loadProgress();
  loadPictures();
  if (loadZezozorFont()) refresh();
  refresh();
}

ZezozorGame::~ZezozorGame() {
  // Stops the ticker while the engine still exists, then cuts the signals so that unmapping cannot
  // call back into a page being torn down. Ending the lifetime last keeps a picture load still
  // under way from writing to it.
  suspendInteraction();
  for (sigc::connection& connection : connections_) connection.disconnect();
  subscriptions_.clear();
  willPopGuard_.cancel();
  lifetime_.end();
}

std::optional<std::string> ZezozorGame::currentUserId() const {
  std::optional<std::string> uid = currentUserId_ ? currentUserId_() : std::nullopt;
  // An empty id counts as signed out, the same as no id.
  if (uid && uid->empty()) return std::nullopt;
  return uid;
}

bool ZezozorGame::playing() const { return engine_->snapshot()->outcome == ZezozorOutcome::playing; }

// Leaves pausedByLifecycle_ out on purpose: resumeIfEligible() clears that flag itself once all of
// these hold. canRun() adds it for code that must not act while paused.
bool ZezozorGame::canResume() const {
  return routeCurrent_ && lifecycleState_ == ui::AppLifecycleState::resumed && !infoOpen_ &&
         !pendingRewardLevel_ && playing();
}

bool ZezozorGame::canRun() const { return canResume() && !pausedByLifecycle_; }

void ZezozorGame::newEngine(int level, double automaticSeconds) {
  engine_ = std::make_unique<ZezozorEngine>(level, automaticSeconds, dependencies_.random);
  engine_->begin();
}

// ---- Lifecycle and pages ---------------------------------------------------------------------

void ZezozorGame::onLifecycle(ui::AppLifecycleState state) {
  lifecycleState_ = state;
  if (state == ui::AppLifecycleState::resumed) {
    resumeIfEligible();
  } else if (playing()) {
    // Nothing is written on a pause.
    suspendInteraction();
    // Stays set until resumeIfEligible() finds the game eligible, so coming back to an open story
    // or a pending reward does not restart play.
    pausedByLifecycle_ = true;
  }
  refresh();
}

void ZezozorGame::onRouteCurrent(bool current) {
  if (current == routeCurrent_) return;
  routeCurrent_ = current;
  if (current) {
    resumeIfEligible();
  } else {
    suspendInteraction();
  }
  refresh();
  if (current) focusControls();
}

// Lets go of the spray, the mouse target, the well and the pad before stopping the ticker, so no
// held press carries on after a resume. It may be called when already suspended.
void ZezozorGame::suspendInteraction() {
  cancelSpitInput();
  mouseTarget_.reset();
  engine_->setRefilling(false);
  wellDown_ = false;
  forgetPad();
  ticker_.stop();
}

void ZezozorGame::resumeIfEligible() {
  if (!canResume()) return;
  if (pausedByLifecycle_) {
    pausedByLifecycle_ = false;
    refresh();
  }
  // Forgets the old frame time, so the time spent away is not counted as play.
  lastFrameTime_.reset();
  if (!ticker_.isActive()) ticker_.start();
}

// ---- Frames ----------------------------------------------------------------------------------

void ZezozorGame::onFrame(ui::FrameTime elapsed) {
  // The step is capped at 0.05 seconds: frames at 10.000 and 10.016 advance the game by 0.016, but
  // after a stall of 2 seconds it moves on by only 0.05.
  const double now = std::chrono::duration<double>(elapsed).count();
  // The first frame after a start only takes the time.
  const double dt = lastFrameTime_ ? std::clamp(now - *lastFrameTime_, 0.0, 0.05) : 0.0;
  // Updated even when the frame is then skipped, so skipped time is not made up later.
  lastFrameTime_ = now;
  if (!canRun() || dt == 0) return;
  engine_->step(dt);
  updateMouseAim(dt);
  const ZezozorOutcome outcome = engine_->snapshot()->outcome;
  if (outcome != ZezozorOutcome::playing && !outcomeHandled_) {
    suspendInteraction();
    // Set before the outcome is acted on, so a level's end is handled once; startLevel() clears it
    // for the next level.
    outcomeHandled_ = true;
    if (outcome == ZezozorOutcome::won) {
      completeLevel();
    } else {
      feedback(ZezozorHaptic::heavyImpact, ZezozorAccent::warning);
    }
  }
  refresh();
}

// ---- Progress --------------------------------------------------------------------------------

void ZezozorGame::loadProgress() {
  const std::optional<std::string> uid = currentUserId();
  const ZezozorProgress::Loaded loaded = progress_.load(uid);
  loadedUserId_ = uid;
  highestLevel_ = loaded.highestLevel;
  pendingRewardLevel_ = loaded.pendingLevel;
  if (pendingRewardLevel_) rewardStatus_ = Sentences::kPending;
  // A level that has barely begun starts again with the stored automatic seconds.
  if (engine_->snapshot()->elapsed < 0.1) newEngine(level_, loaded.automaticSeconds);
  // canResume() refuses while a reward is pending, so a level still owed its reward also holds
  // back play after a reload.
  if (!pendingRewardLevel_) {
    resumeIfEligible();
  } else {
    suspendInteraction();
  }
  refresh();
}

void ZezozorGame::completeLevel() {
  const int level = level_;
  // Read once, so the completion and the reward attempt use the same account even if the sign-in
  // changes meanwhile.
  const std::optional<std::string> uid = currentUserId();
  feedback(ZezozorHaptic::heavyImpact, ZezozorAccent::flameSuccess);
  // While this is set, allowSystemBack() refuses to close the page.
  savingProgress_ = true;
  rewardStatus_ = Sentences::kBanking;
  refresh();

  const ZezozorProgress::Completion completion = progress_.completionOf(level, uid);
  rewardStatus_ = completion.alreadyRewarded ? Sentences::kAlreadySaved : Sentences::kBanking;
  pendingRewardLevel_ = completion.alreadyRewarded ? std::nullopt : std::optional<int>(level);
  savingProgress_ = !completion.alreadyRewarded;
  refresh();

  // The completion is written before the reward is attempted, so the attempt starts from progress
  // already handed to the store.
  progress_.writeCompletion(level, uid, completion);
  loadedUserId_ = uid;
  highestLevel_ = completion.newHighest;
  savingProgress_ = false;
  refresh();
  if (!completion.alreadyRewarded) attemptReward(level, uid);
}

void ZezozorGame::startLevel(int level) {
  // Taken before newEngine() replaces the engine. A win gives the next level the full automatic
  // limit; otherwise the seconds left carry over.
  const auto state = engine_->snapshot();
  const double seconds =
      state->outcome == ZezozorOutcome::won ? ZezozorEngine::kAutomaticLimit : state->automaticSeconds;
  // With a highest level of 3, a request for 5 starts level 3 and a request for 0 starts level 1.
  // The highest level must be at least 1 for the clamp to be valid.
  level_ = std::clamp(level, 1, highestLevel_);
  lastFrameTime_.reset();
  mouseTarget_.reset();
  forgetPad();
  pausedByLifecycle_ = false;
  outcomeHandled_ = false;
  rewardStatus_.reset();
  rewardInFlight_ = false;
  // Cleared before resumeIfEligible(), which would otherwise leave the new level standing still.
  pendingRewardLevel_.reset();
  infoOpen_ = false;
  newEngine(level_, seconds);
  resumeIfEligible();
  refresh();
}

void ZezozorGame::loadPictures() {
  // The page and the ticket are passed as parameters, not captured: a coroutine copies its
  // parameters into its frame, while the lambda's captures would be gone once the temporary lambda
  // is destroyed.
  lifetime_.spawn(
      [](ZezozorGame* self, platform::LifetimeTicket ticket) -> platform::Task<void> {
        ZezozorPictures pictures = co_await loadZezozorPictures();
        // A screen gone by now lets both pictures go with this frame.
        ticket.check();
        self->pictures_ = std::move(pictures);
        self->refresh();
      }(this, lifetime_.ticket()),
      "Loading the Zezozor pictures");
}

// ---- Story, leaving --------------------------------------------------------------------------

void ZezozorGame::openStory() {
  suspendInteraction();
  // Keeps canResume() false, so a window or page event cannot restart play behind the story.
  infoOpen_ = true;
  refresh();
}

void ZezozorGame::closeStory() {
  infoOpen_ = false;
  // A fresh frame time: no jump reaches the engine.
  lastFrameTime_.reset();
  resumeIfEligible();
  refresh();
  focusControls();
}

void ZezozorGame::suspendAndPersistAutomatic() {
  suspendInteraction();
  // Read after the suspension, when no further frame can change the value.
  progress_.setAutomaticSeconds(engine_->snapshot()->automaticSeconds);
}

void ZezozorGame::backToGames() {
  suspendAndPersistAutomatic();
  ui::popPageFrom(*this);
  // Otherwise the game stays suspended until a page or lifecycle change resumes it.
}

bool ZezozorGame::allowSystemBack() {
  // A refusal leaves the game running untouched; only an allowed back suspends it and stores the
  // automatic seconds.
  if (savingProgress_) return false;
  suspendAndPersistAutomatic();
  return true;
}

}  // namespace diro::games
