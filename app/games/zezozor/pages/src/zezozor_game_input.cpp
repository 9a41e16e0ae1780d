// The Zezozor screen's input: the SPIT button and the space key (a tap fires one shot, a hold
// sprays, and with automatic seconds a long hold starts automatic spray), the WELL, the mouse
// over the arena, the AIM dial, and the actions of assistive tools.

#include <diro/games/zezozor/pages/zezozor_game.h>

#include <diro/games/zezozor/zezozor_aim.h>
#include <diro/ui/keyboard_handlers.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/settings.h>

#include <cmath>

namespace diro::games {
namespace {

// Turns presses, keys, mouse moves and dial drags into calls on the engine and redraws with
// refresh(). The pointer and the space key each keep a down flag and a timer but share one press:
// it starts with the first of them, and the last release decides between a single shot and the end
// of a spray. The mouse only leaves a target, which updateMouseAim() turns towards with a time
// step, while the dial and the assistive slider turn the aim at once. Starting the well drops spit
// and aim input first, so these have to begin anew afterwards.
constexpr platform::Milliseconds kKeyHold{500};
constexpr double kAccessibleAimStep = M_PI / 18;  // 10 degrees

// The platform's standard long-press delay.
platform::Milliseconds longPressDelay() {
  // 500 ms remains the answer when GTK has no default settings object to ask.
  int delay = 500;
  if (Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default()) {
    settings->get_property("gtk-long-press-time", delay);
  }
  return platform::Milliseconds(delay);
}

bool isMouse(const ui::PointerEvent& event) { return !event.touch && event.source == GDK_SOURCE_MOUSE; }

}  // namespace

void ZezozorGame::connectInput() {
  // SPIT: pointer down and up; clicked() only from the keyboard or an assistive tool (a tap).
  subscriptions_.push_back(ui::listenToPointers(spit_, [this](const ui::PointerEvent& event) {
    if (event.kind == ui::PointerKind::down) startSpitInput(false);
    if (event.kind == ui::PointerKind::up) endSpitInput(false, false);
    if (event.kind == ui::PointerKind::cancel) endSpitInput(true, false);
  }));
  connections_.push_back(spit_.signal_clicked().connect([this] {
    // A pointer's click raises clicked() besides the down and up handled above, so without this
    // test one tap could shoot twice.
    if (!ZezozorRoundButton::clickIsFromPointer()) fireOnce();
  }));

  // WELL: refills while held; an assistive tool's tap toggles it.
  subscriptions_.push_back(ui::listenToPointers(well_, [this](const ui::PointerEvent& event) {
    if (event.kind == ui::PointerKind::down) startRefilling();
    if (event.kind == ui::PointerKind::up || event.kind == ui::PointerKind::cancel) stopRefilling();
  }));
  connections_.push_back(well_.signal_clicked().connect([this] {
    // The listener above has already started and stopped the refill for a pointer; toggling as
    // well would switch it on again after the release.
    if (ZezozorRoundButton::clickIsFromPointer()) return;
    engine_->setRefilling(!engine_->snapshot()->refilling);
    refresh();
  }));

  // The arena area: mouse aim.
  mouseAim_.add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::LEAVE_NOTIFY_MASK);
  ui::reportHoverMoves(mouseAim_);
  subscriptions_.push_back(
      ui::listenToPointers(mouseAim_, [this](const ui::PointerEvent& event) { onArenaPointer(event); }));
  connections_.push_back(mouseAim_.signal_leave_notify_event().connect([this](GdkEventCrossing* crossing) {
    // Inferior means the pointer went into a child window and is still over the arena, so the
    // target stays.
    if (crossing->detail != GDK_NOTIFY_INFERIOR) mouseTarget_.reset();
    return false;
  }));
  connections_.push_back(mouseAim_.signal_realize().connect([this] {
    if (auto window = mouseAim_.get_window()) {
      window->set_cursor(Gdk::Cursor::create(mouseAim_.get_display(), "crosshair"));
    }
  }));

  // The AIM dial, and its slider for assistive tools.
  trackpad_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK |
                       Gdk::TOUCH_MASK);
  subscriptions_.push_back(
      ui::listenToPointers(trackpad_, [this](const ui::PointerEvent& event) { onPadPointer(event); }));
  connections_.push_back(aimSemantics_.signal_value_changed().connect([this] { onAimValueChanged(); }));

  // The space key, while the controls have the focus.
  subscriptions_.push_back(
      ui::KeyboardHandlers::addFor(*this, [this](const GdkEventKey& event) { return onKeyPress(event); }));
  connections_.push_back(controls_.signal_key_release_event().connect([this](GdkEventKey* event) {
    return onKeyRelease(event);
  }, false));
  // The release of space goes to whichever widget has the focus by then, so a held space is
  // dropped here or the spray would run on. It counts as cancelled and fires no shot; a pointer's
  // hold on SPIT is left as it is.
  connections_.push_back(controls_.signal_focus_out_event().connect([this](GdkEventFocus*) {
    mouseTarget_.reset();
    endSpitInput(true, true);
    return false;
  }));
  // Connected after the default handler (true), which maps the children; earlier, controls_ would
  // be unmapped and focusControls() would do nothing.
  connections_.push_back(signal_map().connect([this] { focusControls(); }, true));
}

void ZezozorGame::focusControls() {
  if (controls_.get_mapped()) controls_.grab_focus();
}

void ZezozorGame::feedback(std::optional<ZezozorHaptic> pulse, std::optional<ZezozorAccent> accent) {
  if (pulse) runZezozorFeedback(dependencies_.haptics, *pulse);
  if (accent) playZezozorAccent(*this, *accent);
}

// ---- SPIT ------------------------------------------------------------------------------------

void ZezozorGame::startSpitInput(bool fromKey) {
  const auto state = engine_->snapshot();
  if (!canRun() || state->refilling || state->water <= 0 || (fromKey ? keySpitDown_ : pointerSpitDown_)) return;
  if (fromKey) {
    keySpitDown_ = true;
    // The key starts its timer only with automatic seconds in hand; the pointer's timer starts
    // regardless and leaves that check to startAutomaticFiring().
    if (state->automaticSeconds > 0) {
      holdTimer_ = clock_.startTimer(kKeyHold, [this] {
        if (keySpitDown_ && canRun()) startAutomaticFiring();
      });
    }
  } else {
    focusControls();
    pointerSpitDown_ = true;
    longPressTimer_ = clock_.startTimer(longPressDelay(), [this] {
      if (pointerSpitDown_ && canRun()) startAutomaticFiring();
    });
  }
  if (!pressActive_) startHeldSpitting();
}

void ZezozorGame::startHeldSpitting() {
  const auto state = engine_->snapshot();
  if (!state->running || state->refilling || state->water <= 0 || state->outcome != ZezozorOutcome::playing) return;
  pressActive_ = true;
  automaticTriggered_ = false;
  // endSpitPress() compares the water at release with this. From 40, a release at 40 is a tap and
  // fires one shot; at 38 the hold has already sprayed and gets none.
  pressStartWater_ = state->water;
  // With automatic seconds the press waits: a tap fires one shot, a hold sprays automatically.
  if (state->automaticSeconds <= 0) engine_->setSpitting(true);
  refresh();
}

void ZezozorGame::endSpitInput(bool cancelled, bool fromKey) {
  if (fromKey) {
    if (!keySpitDown_) return;
    keySpitDown_ = false;
    holdTimer_.cancel();
  } else {
    if (!pointerSpitDown_) return;
    pointerSpitDown_ = false;
    longPressTimer_.cancel();
  }
  // The other source still holds, so the press goes on. This release's cancelled flag is dropped;
  // only that of the last release counts.
  if (fromKey ? pointerSpitDown_ : keySpitDown_) {
    refresh();
    return;
  }
  endSpitPress(cancelled);
}

void ZezozorGame::endSpitPress(bool cancelled) {
  // A down can be noted while startHeldSpitting() refuses the press, and its timer may still have
  // started automatic fire, so both modes are switched off even here.
  if (!pressActive_) {
    engine_->setSpitting(false);
    engine_->setAutomaticFiring(false);
    refresh();
    return;
  }
  const auto state = engine_->snapshot();
  const bool tap = !cancelled && !automaticTriggered_ && state->running && !state->refilling &&
                   state->outcome == ZezozorOutcome::playing && state->water == pressStartWater_;
  // Cleared before fireOnce(), whose refresh() lights the button while pressActive_ is set.
  pressActive_ = false;
  automaticTriggered_ = false;
  engine_->setSpitting(false);
  engine_->setAutomaticFiring(false);
  if (tap) {
    fireOnce();
  } else {
    refresh();
  }
}

void ZezozorGame::startAutomaticFiring() {
  const auto state = engine_->snapshot();
  if (state->refilling || state->automaticSeconds <= 0 || state->outcome != ZezozorOutcome::playing) return;
  // Keeps the release from firing an extra shot, even if no water has been spent yet.
  if (pressActive_) automaticTriggered_ = true;
  feedback(ZezozorHaptic::heavyImpact, std::nullopt);
  engine_->setSpitting(false);
  engine_->setAutomaticFiring(true);
  refresh();
}

void ZezozorGame::toggleAutomaticFiring() {
  if (engine_->snapshot()->automatic) {
    engine_->setAutomaticFiring(false);
    refresh();
  } else {
    // Without a press it runs until toggled off, the seconds or the water run out, or the
    // screen suspends.
    startAutomaticFiring();
  }
}

void ZezozorGame::cancelSpitInput() {
  holdTimer_.cancel();
  longPressTimer_.cancel();
  keySpitDown_ = false;
  pointerSpitDown_ = false;
  pressActive_ = false;
  automaticTriggered_ = false;
  engine_->setSpitting(false);
  engine_->setAutomaticFiring(false);
}

void ZezozorGame::fireOnce() {
  if (engine_->snapshot()->water > 0 && engine_->fireOnce()) {
    feedback(ZezozorHaptic::mediumImpact, ZezozorAccent::energyTransfer);
  } else {
    // Refused, sputtered or dry.
    feedback(ZezozorHaptic::heavyImpact, ZezozorAccent::warning);
  }
  refresh();
}

// ---- WELL ------------------------------------------------------------------------------------

void ZezozorGame::startRefilling() {
  // Marks a refill held by the pointer. The assistive toggle leaves it unset, so a stray release
  // does not stop a refill it started.
  wellDown_ = true;
  feedback(ZezozorHaptic::selectionClick, std::nullopt);
  focusControls();
  cancelSpitInput();
  mouseTarget_.reset();
  forgetPad();
  engine_->setRefilling(true);
  refresh();
}

void ZezozorGame::stopRefilling() {
  if (!wellDown_) return;
  wellDown_ = false;
  engine_->setRefilling(false);
  refresh();
}

// ---- Mouse aim -------------------------------------------------------------------------------

void ZezozorGame::onArenaPointer(const ui::PointerEvent& event) {
  if (!isMouse(event)) return;
  if (event.kind == ui::PointerKind::down) focusControls();
  if (event.kind != ui::PointerKind::move && event.kind != ui::PointerKind::down) return;
  if (canRun() && !engine_->snapshot()->refilling && std::isfinite(event.x) && std::isfinite(event.y)) {
    mouseTarget_.emplace(event.x, event.y);
  } else {
    mouseTarget_.reset();
  }
}

void ZezozorGame::updateMouseAim(double dt) {
  if (!mouseTarget_) return;
  const auto state = engine_->snapshot();
  if (!canRun() || state->refilling) {
    mouseTarget_.reset();
    return;
  }
  Gtk::Widget* window = arena_.get_toplevel();
  int left = 0;
  int top = 0;
  if (!window || !arena_.get_realized() || !arena_.translate_coordinates(*window, 0, 0, left, top)) return;
  const ZezozorRect box = arenaSquare();
  if (box.empty()) return;
  const double px = mouseTarget_->first - left - box.left;
  const double py = mouseTarget_->second - top - box.top;
  const double side = std::min(box.width(), box.height());
  // The orbit scales with the drawn square: the factor is 1 at a side of 340 pixels and 1.5 at
  // 510. The aim angle is taken from this orbiting point, not from the arena's centre.
  const double zx = box.width() / 2 + std::cos(state->orbitAngle) * ZezozorEngine::kOrbitRadius * side / 340;
  const double zy = box.height() / 2 + std::sin(state->orbitAngle) * ZezozorEngine::kOrbitRadius * side / 340;
  const std::optional<double> target = zezozorCursorTargetAngle(px, py, zx, zy);
  if (!target) return;
  const double turn = zezozorSmoothedAimDelta(state->aimAngle, dt, *target);
  if (turn != 0) engine_->rotateAim(turn);
}

// ---- AIM dial --------------------------------------------------------------------------------

void ZezozorGame::forgetPad() {
  padDown_ = false;
  padLastAngle_.reset();
  padAimDelta_ = 0;
}

void ZezozorGame::onPadPointer(const ui::PointerEvent& event) {
  if (event.kind == ui::PointerKind::up || event.kind == ui::PointerKind::cancel) {
    forgetPad();
    return;
  }
  if (event.kind == ui::PointerKind::down) {
    padDown_ = true;
    padLastAngle_.reset();
  }
  if ((event.kind != ui::PointerKind::down && event.kind != ui::PointerKind::move) || !padDown_) return;
  if (engine_->snapshot()->refilling || pausedByLifecycle_) return;
  // Otherwise updateMouseAim() would pull the aim back towards the mouse.
  mouseTarget_.reset();
  Gtk::Widget* window = trackpad_.get_toplevel();
  int left = 0;
  int top = 0;
  if (!window || !trackpad_.translate_coordinates(*window, 0, 0, left, top)) return;
  const double dx = event.x - left - trackpad_.get_allocated_width() / 2.0;
  const double dy = event.y - top - trackpad_.get_allocated_height() / 2.0;
  // Near the centre a tiny move swings the angle widely, so points closer than 18 pixels are
  // skipped and the last angle is kept.
  if (std::hypot(dx, dy) < 18) return;
  const double angle = std::atan2(dy, dx);
  // The first point only sets the reference, so touching the dial does not make the aim jump.
  // After that the change counts: from 0.5 to 0.6 radians, 0.1 goes into the smoothing.
  if (padLastAngle_) {
    padAimDelta_ = smoothedAimDelta(padAimDelta_, signedAngleDelta(*padLastAngle_, angle));
    engine_->rotateAim(padAimDelta_);
    refresh();
  }
  padLastAngle_ = angle;
}

void ZezozorGame::onAimValueChanged() {
  // Set while refreshControls() copies the engine's aim into the slider.
  if (updatingAimValue_) return;
  const auto state = engine_->snapshot();
  const int shown = zezozorAimDegrees(*state);
  const int asked = static_cast<int>(std::lround(aimSemantics_.get_value()));
  if (!state->refilling && !pausedByLifecycle_ && asked != shown) {
    // An assistive tool turns the aim in steps of ten degrees either way.
    const int forward = ((asked - shown) % 360 + 360) % 360;
    mouseTarget_.reset();
    // Showing 350 and asked for 0, the difference of -350 wraps to 10 and the aim turns forward;
    // showing 0 and asked for 350, it wraps to 350 and turns back.
    engine_->rotateAim(forward <= 180 ? kAccessibleAimStep : -kAccessibleAimStep);
  }
  // Also runs when nothing turned: the slider then jumps back to the engine's real aim.
  refresh();
}

// ---- Keyboard --------------------------------------------------------------------------------

bool ZezozorGame::onKeyPress(const GdkEventKey& event) {
  if (event.keyval != GDK_KEY_space) return false;
  // With the focus on another widget, space is left to it, so a focused button can still be
  // pressed by key.
  if (!canRun() || !controls_.has_focus()) return false;
  // A repeat of a held key is swallowed.
  if (!keySpitDown_) startSpitInput(true);
  return true;
}

bool ZezozorGame::onKeyRelease(GdkEventKey* event) {
  if (event->keyval != GDK_KEY_space || !keySpitDown_) return false;
  endSpitInput(false, true);
  return true;
}

}  // namespace diro::games
