/*
 * Corrects the text fields below one overlay widget while the user writes and after they move on.
 * Edits, focus changes and a repeating scan all lead to startPass: a null argument means the
 * focused field, a pointer means another visible one. A pass notes the state it started from,
 * waits for the engine, and writes only if passIsCurrent still finds that state. Events that make
 * a running result stale raise generation_ or epoch_ instead of stopping the coroutine. Animation
 * of a written correction is handed to motion_.
 */
#include <diro/correction/wendril_host.h>

#include <diro/correction/wendril_document_engine.h>
#include <diro/correction/wendril_field_policy.h>
#include <diro/correction/wendril_text.h>
#include <diro/correction/wendril_text_editing_adapter.h>
#include <diro/platform/tick_timer.h>
#include <diro/platform/utf16_text.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/focus.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include "wendril_motion.h"
#include "wendril_edits.h"

#include <algorithm>

namespace diro::correction {

using platform::TextEditingController;
using platform::TextEditingValue;

namespace {

// A comma counts as well as the sentence marks, while a colon or semicolon does not.
bool isBoundaryUnit(char16_t unit) {
  return isWhitespaceUnit(unit) || unit == u'.' || unit == u'!' || unit == u'?' || unit == u',';
}

// A null controller gives null, so callers may pass focusedController_ without checking it first.
DiroWendrilEditingController* ownController(TextEditingController* controller) {
  return dynamic_cast<DiroWendrilEditingController*>(controller);
}

// Compares ids rather than pointers, so two objects for one conversation are the same. Two
// contexts without a conversation match, and one with and one without do not.
bool sameConversation(const DiroWendrilContext& a, const DiroWendrilContext& b) {
  const bool aHas = a.conversation != nullptr;
  const bool bHas = b.conversation != nullptr;
  if (aHas != bHas) return false;
  return !aHas || a.conversation->id() == b.conversation->id();
}

}  // namespace

// What a pass noted when it started; its result is written only while all of it still holds.
struct DiroWendrilHost::PassNote {
  ui::EditableText* field = nullptr;
  TextEditingController* controller = nullptr;
  bool focused = false;
  // Null when the focused field has no scan record yet; such a pass runs without the repeat check.
  SurfaceRef record;
  TextEditingValue value;
  std::uint64_t revision = 0;
  // Raised by edits, focus changes, scrolling, presence changes and app state changes. Only a pass
  // on the focused field compares it, so typing there does not discard passes on other fields.
  std::uint64_t generation = 0;
  // Raised by app state changes and by finishWriting, and compared by both kinds of pass.
  std::uint64_t epoch = 0;
};

// Stops two corrections from undoing each other for ever. After "a" became "b", "a" is in the
// list, so a later pass that would turn "b" back into "a" is refused. The text before the change
// is stored, not the result, and the oldest entry goes once the list is over its limit.
bool DiroWendrilHost::Surface::admit(const std::string& before, const std::string& after) {
  if (std::find(recent.begin(), recent.end(), after) != recent.end()) return false;
  recent.push_back(before);
  while (recent.size() > kRecentTexts) recent.pop_front();
  return true;
}

DiroWendrilHost::DiroWendrilHost(bool reduceMotion, bool awake)
    : DiroWendrilHost(reduceMotion, awake, Dependencies{}) {}

// The clock and the frame source are dereferenced here and must be set. Engine and presence may be
// null, and the shared ones then take their place.
DiroWendrilHost::DiroWendrilHost(bool reduceMotion, bool awake, Dependencies dependencies)
    : reduceMotion_(reduceMotion),
      awake_(awake),
      engineOverride_(dependencies.engine),
      presence_(dependencies.presence ? *dependencies.presence : DiroWendrilPresence::shared()),
      clock_(*dependencies.clock),
      lifecycle_(*this) {
  set_name("diro-wendril-host");
  // The hooks are asked each time, and awake_ is passed by address, so the motion sees the current
  // settings without being told of a change.
  motion_ = std::make_unique<WendrilMotion>(
      *this, clock_, *dependencies.frames,
      WendrilMotion::Hooks{[this] { return mayShine(); }, [this] { return noMotion(); }, &awake_});
  add_overlay(motion_->overlay());
  // The shine only paints: every touch and click goes to the fields and pages beneath it.
  ui::letPointersThrough(motion_->overlay());
  motion_->overlay().show();
  presenceSubscription_ = presence_.listen([this] { presenceChanged(); });
  lifecycleSubscription_ = lifecycle_.listen([this](ui::AppLifecycleState state) { lifecycleChanged(state); });
  animationSetting_ = ui::listenToAnimationsDisabled([this](bool) { syncMotionPolicy(); });
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK |
             Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  pointers_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) { hold_.handle(event); });
  // The focus manager belongs to a window, so its subscription has to wait until the host is
  // anchored in one.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window& window) {
    focusSubscription_ = ui::FocusManager::of(window).listen([this] { focusChanged(); });
  });
  lastNoMotion_ = noMotion();
}

// The lifetime ends first, so that a pass still waiting finds its ticket void instead of using a
// host that is going away. The subscriptions go before the last stopBreeze, so that what it
// changes on a controller no longer calls back into this host.
DiroWendrilHost::~DiroWendrilHost() {
  lifetime_.end();
  correctionTimer_.cancel();
  scanTimer_.cancel();
  firstFrameStep_.cancel();
  focusRefresh_.cancel();
  rerunStep_.cancel();
  motion_->cancelAmbient();
  surfaces_.clear();
  hold_.dispose();
  presenceSubscription_ = {};
  focusSubscription_ = {};
  lifecycleSubscription_ = {};
  controllerSubscription_ = {};
  transitionSubscription_ = {};
  for (auto& [scroller, connections] : scrolling_) {
    for (sigc::connection& connection : connections) connection.disconnect();
  }
  motion_->stopBreeze();
}

// The static_cast is sound because the search accepts nothing but a DiroWendrilHost. With no such
// ancestor the answer is null.
DiroWendrilHost* DiroWendrilHost::maybeOf(const Gtk::Widget& widget) {
  return static_cast<DiroWendrilHost*>(ui::findAncestor(
      widget, [](Gtk::Widget& at) { return dynamic_cast<DiroWendrilHost*>(&at) != nullptr; }));
}

void DiroWendrilHost::on_realize() {
  Gtk::Overlay::on_realize();
  // GTK can realize a widget more than once, for example after it moved to another window; the
  // timers and the first scan must start only once.
  if (started_) return;
  started_ = true;
  firstFrameStep_ = ui::addPostFrameCallback(*this, [this] { firstFrame(); });
}

void DiroWendrilHost::firstFrame() {
  focusChanged();
  motion_->scheduleAmbient();
  scan();
  scanTimer_ = platform::startTickTimer(clock_, kScanEvery, [this] { scanTick(); });
  queueFocusRefresh();
  lifetime_.spawn(presence_.initialize(), "Reading the correction presence");
}

void DiroWendrilHost::scanTick() {
  // Each timer fires once, so it is set again here, and before the scan, so that the next tick is
  // due even if this scan throws.
  scanTimer_ = platform::startTickTimer(clock_, kScanEvery, [this] { scanTick(); });
  scan();
}

// ---- Motion policy ----

bool DiroWendrilHost::noMotion() const { return reduceMotion_ || ui::animationsDisabled(); }

// Light is allowed only after the first realize, in the foreground and with motion on.
bool DiroWendrilHost::mayShine() const { return started_ && inForeground_ && !noMotion(); }

// Compares the combined policy, not the single switches. Turning reduceMotion on while animations
// are already disabled in the system changes nothing and interrupts nothing.
void DiroWendrilHost::syncMotionPolicy() {
  const bool now = noMotion();
  if (now == lastNoMotion_) return;
  lastNoMotion_ = now;
  motion_->applyPolicy(now, ownController(focusedController_));
}

void DiroWendrilHost::setReduceMotion(bool reduceMotion) {
  reduceMotion_ = reduceMotion;
  syncMotionPolicy();
  queueFocusRefresh();
}

void DiroWendrilHost::setAwake(bool awake) {
  awake_ = awake;
  motion_->overlay().queue_draw();
  queueFocusRefresh();
}

// ---- Focus ----

void DiroWendrilHost::queueFocusRefresh() {
  // Several requests before the next frame share one callback.
  if (focusRefreshQueued_ || !started_) return;
  focusRefreshQueued_ = true;
  // Once after the next frame, not every frame: a step that asked for every frame would keep
  // the display drawing while nothing moves. The scan checks the focus every second besides.
  focusRefresh_ = ui::addPostFrameCallback(*this, [this] {
    focusRefreshQueued_ = false;
    // holds comes first because focusedField_ may point to a field that no longer exists; its
    // controller is read only once the field is known to be in the tree.
    if (focusedField_ && (!holds(focusedField_) || &focusedField_->controller() != focusedController_)) {
      focusChanged();
    }
  });
}

// Brings all state about the focused field in step with the focus manager. A new controller on the
// same field counts as a change too, because the subscriptions hang on the controller. If neither
// changed it returns early, so it is cheap to call from many places.
void DiroWendrilHost::focusChanged() {
  ui::EditableText* field = nullptr;
  if (ui::FocusManager* focus = ui::FocusManager::maybeOf(*this)) {
    field = focus->focusedField();
    // Only fields below this host.
    if (field && !ui::findAncestor(*field, [this](Gtk::Widget& at) { return &at == this; })) field = nullptr;
  }
  TextEditingController* controller = field ? &field->controller() : nullptr;
  if (field == focusedField_ && controller == focusedController_) return;
  // From here on, a pass still running for the old field can no longer write.
  ++generation_;
  correctionTimer_.cancel();
  motion_->stopBreeze();
  controllerSubscription_ = {};
  transitionSubscription_ = {};
  focusedField_ = field;
  focusedController_ = controller;
  revertCandidate_.reset();
  lastKeystroke_.reset();
  // The new field's text becomes the baseline, so its first edit is compared with its own text and
  // not with that of the field left behind.
  lastText_ = controller ? controller->text() : std::string();
  lastValue_ = controller ? std::optional<TextEditingValue>(controller->value()) : std::nullopt;
  if (!controller) return;
  controllerSubscription_ = controller->listen([this] { edited(); });
  if (DiroWendrilEditingController* own = ownController(controller)) {
    own->animateTransitions = !noMotion();
    transitionSubscription_ = own->activeTransition().listen([this] { transitionShown(); });
  }
  // Text already in the field is corrected at once, without waiting for a first edit.
  startPass(nullptr);
}

// Runs when the controller's active transition changes. The end of one arrives as null and is
// ignored, so the revert candidate outlives its animation.
void DiroWendrilHost::transitionShown() {
  DiroWendrilEditingController* own = ownController(focusedController_);
  if (!own || !focusedField_ || !holds(focusedField_)) return;
  DiroWendrilTransitionRef transition = own->activeTransition().value();
  if (!transition) return;
  revertCandidate_ = transition;
  motion_->startBreeze(*focusedField_, *own, *transition);
}

// ---- Edits of the focused field ----

void DiroWendrilHost::edited() {
  TextEditingController* controller = focusedController_;
  if (!controller) return;
  // The old value is copied before lastValue_ is replaced, because the selection check further
  // down needs both.
  const std::optional<TextEditingValue> previous = lastValue_;
  const TextEditingValue& value = controller->value();
  lastValue_ = value;
  DiroWendrilEditingController* own = ownController(controller);
  const DiroWendrilTransitionRef running = own ? own->activeTransition().value() : nullptr;
  // True while the text is exactly what the running correction wrote. Such a change is not the
  // user's typing: it gives no rhythm sample and must not stop the animation.
  const bool showsRunning = running && running->after.text == value.text;
  if (value.text != lastText_) {
    const std::string oldText = std::exchange(lastText_, value.text);
    ++generation_;
    // A rerun asked for before this edit is dropped; the edit decides below whether a new pass is
    // due.
    rerunRequested_ = false;
    if (own && own->lastTransition() && own->lastTransition()->after.text == value.text) {
      revertCandidate_ = own->lastTransition();
    }
    // The host's own write ends here, after the baseline and the candidate are up to date but
    // before anything is learned from it.
    if (applying_) return;
    // The user has put back the exact text from before the correction. The engine is told once,
    // since the candidate is cleared right after.
    if (revertCandidate_ && value.text == revertCandidate_->before.text) {
      lifetime_.spawn(engine().observeReverted(revertCandidate_->after.text, value.text), "Learning a revert");
      revertCandidate_.reset();
    }
    const int oldUnits = platform::utf16Length(oldText);
    const int newUnits = platform::utf16Length(value.text);
    // Only growth by exactly one UTF-16 unit outside composition is timed as a keystroke. A paste,
    // a deletion or an emoji of two units gives no sample.
    if (newUnits == oldUnits + 1 && !value.isComposing() && !showsRunning) {
      const auto at = now();
      if (lastKeystroke_) {
        lifetime_.spawn(engine().observeTyping(std::chrono::duration_cast<std::chrono::microseconds>(at - *lastKeystroke_)),
                        "Learning the typing rhythm");
      }
      lastKeystroke_ = at;
    }
    if (showsRunning) return;
    motion_->stopBreeze();
    correctionTimer_.cancel();
    // "teh" growing to "teh " reaches a boundary and schedules a pass, while "te" growing to "teh"
    // does not. A jump of more than one unit, such as a paste, schedules one wherever the caret
    // stands.
    if (inForeground_ && !value.text.empty() &&
        (atWritingBoundary(value) || std::abs(newUnits - oldUnits) > 1)) {
      scheduleCorrection();
    }
    return;
  }
  if (applying_ || !previous) return;
  // A notification that changes neither text, selection nor composition must not cancel a pass
  // that is due.
  if (previous->selection == value.selection && previous->composing == value.composing) return;
  // Only the caret or the composition moved. A running pass started from the old value, so it is
  // given up, and a new one is scheduled only if the caret now stands at a boundary.
  ++generation_;
  rerunRequested_ = false;
  correctionTimer_.cancel();
  motion_->stopBreeze();
  if (!value.isComposing() && value.selection.isValid() && atWritingBoundary(value)) scheduleCorrection();
}

bool DiroWendrilHost::atWritingBoundary(const TextEditingValue& value) const {
  if (!value.selection.isValid() || !value.selection.isCollapsed()) return false;
  const int caret = value.selection.extentOffset;
  // Selection offsets count UTF-16 units, so the text is converted before indexing. For "Hi." a
  // caret at 3 looks at the full stop and answers true; at 2 it looks at the "i" and answers
  // false.
  const std::u16string units = toUtf16(value.text);
  if (caret <= 0 || caret > static_cast<int>(units.size())) return false;
  return isBoundaryUnit(units[caret - 1]);
}

// Each call restarts the delay, so a quick run of edits ends in one pass after the last of them.
void DiroWendrilHost::scheduleCorrection() {
  correctionTimer_.cancel();
  if (!inForeground_ || !focusedController_ || focusedController_->text().empty()) return;
  correctionTimer_ = clock_.startTimer(kFocusedDelay, [this] { startPass(nullptr); });
}

// ---- Discovery ----

bool DiroWendrilHost::holds(ui::EditableText* field) const {
  if (!field) return false;
  auto& self = const_cast<DiroWendrilHost&>(*this);
  const std::vector<ui::EditableText*> fields = ui::findEditableTexts(self, ui::Reach::all);
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// A field outside any route counts as current.
bool DiroWendrilHost::routeIsCurrent(ui::EditableText& field) {
  ui::Route* route = field.route();
  return !route || route->isCurrent();
}

bool DiroWendrilHost::isWritingSurface(ui::EditableText& field) const {
  if (!field.mounted()) return false;
  if (!DiroWendrilFieldPolicy::isEditable(field)) return false;
  if (!routeIsCurrent(field)) return false;
  if (!DiroWendrilFieldPolicy::contextFor(field, field.controller().text())) return false;
  // Offstage: a hidden widget or a hidden page between the field and the host.
  for (const Gtk::Widget* at = &field; at && at != this; at = at->get_parent()) {
    if (!at->get_visible() || !at->get_child_visible()) return false;
  }
  // GTK gives a widget that has not been laid out a size of one pixel, so a width of 1 means there
  // is no real place on screen yet.
  if (!field.get_mapped() || field.get_allocated_width() <= 1 || !get_realized() ||
      get_allocated_width() <= 1) {
    return false;
  }
  int x = 0;
  int y = 0;
  auto& self = const_cast<DiroWendrilHost&>(*this);
  if (!field.translate_coordinates(self, 0, 0, x, y)) return false;
  const int right = x + field.get_allocated_width();
  const int bottom = y + field.get_allocated_height();
  // Overlap with the host is enough. A field at x -50 that is 200 wide has its right edge at 150
  // and counts; at x -200 its right edge is 0 and it does not.
  return x < get_allocated_width() && right > 0 && y < get_allocated_height() && bottom > 0;
}

// Renews the records of the visible fields and starts the passes no edit has asked for. The
// focused field waits for a boundary or for kIdle without change; other fields are tried on every
// scan, and the checks in the pass turn away those already busy.
void DiroWendrilHost::scan() {
  if (!inForeground_ || finishing_) return;
  focusChanged();
  std::vector<ui::EditableText*> kept;
  for (ui::EditableText* field : ui::findEditableTexts(*this, ui::Reach::shown)) {
    if (isWritingSurface(*field)) kept.push_back(field);
  }
  followScrolling(kept);
  // A pass may still hold a dropped record. If the field comes back it gets a new one, and the old
  // pass then fails passIsCurrent because the two records differ.
  std::erase_if(surfaces_, [&kept](const auto& entry) {
    return std::find(kept.begin(), kept.end(), entry.first) == kept.end();
  });
  for (ui::EditableText* field : kept) {
    TextEditingController& controller = field->controller();
    SurfaceRef& record = surfaces_[field];
    if (!record || record->controller != &controller) {
      record = std::make_shared<Surface>();
      record->controller = &controller;
      record->value = controller.value();
      record->changedAt = now();
    }
    if (record->value != controller.value()) {
      record->value = controller.value();
      record->changedAt = now();
      // The text changed by other means than a pass, so the earlier texts no longer say anything
      // about corrections going in circles.
      record->recent.clear();
    }
    const TextEditingValue& value = controller.value();
    if (value.text.empty() || value.isComposing()) continue;
    if (&controller == focusedController_) {
      // A pending timer already stands for a pass, and a selected range is left alone while the
      // user works with it.
      if (correctionTimer_.active() || !value.selection.isCollapsed()) continue;
      if (atWritingBoundary(value) || now() - record->changedAt >= kIdle) startPass(nullptr);
      continue;
    }
    startPass(field);
  }
}

// ---- Scrolling ----

void DiroWendrilHost::followScrolling(const std::vector<ui::EditableText*>& fields) {
  std::map<Gtk::ScrolledWindow*, std::vector<sigc::connection>> following;
  for (ui::EditableText* field : fields) {
    for (Gtk::Widget* at = field->get_parent(); at && at != this; at = at->get_parent()) {
      auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
      if (!scroller || following.contains(scroller)) continue;
      if (auto found = scrolling_.find(scroller); found != scrolling_.end()) {
        following[scroller] = std::move(found->second);
        scrolling_.erase(found);
        continue;
      }
      std::vector<sigc::connection>& connections = following[scroller];
      for (Glib::RefPtr<Gtk::Adjustment> adjustment : {scroller->get_vadjustment(), scroller->get_hadjustment()}) {
        Gtk::Adjustment* raw = adjustment.get();
        scrollPositions_[raw] = adjustment->get_value();
        connections.push_back(adjustment->signal_value_changed().connect([this, raw] {
          const double value = raw->get_value();
          double& last = scrollPositions_[raw];
          const double delta = value - last;
          last = value;
          // Tiny shifts of up to 0.1 do not count as scrolling and leave a running pass alone.
          if (std::abs(delta) > 0.1) scrolled();
        }));
      }
    }
  }
  for (auto& [scroller, connections] : scrolling_) {
    for (sigc::connection& connection : connections) connection.disconnect();
  }
  scrolling_ = std::move(following);
}

// The old glyphs are drawn at the place where they were captured, so they would stay behind when
// the content moves. The raised generation also discards a pass running on the focused field.
void DiroWendrilHost::scrolled() {
  ++generation_;
  hold_.cancel();
  motion_->stopBreeze();
}

// ---- Lifecycle and presence ----

void DiroWendrilHost::lifecycleChanged(ui::AppLifecycleState state) {
  // Any state other than resumed counts as background.
  inForeground_ = state == ui::AppLifecycleState::resumed;
  // Raised on leaving and on returning alike, so a pass begun before the app went away cannot
  // write after it comes back.
  ++epoch_;
  ++generation_;
  correctionTimer_.cancel();
  hold_.cancel();
  motion_->stopBreeze();
  motion_->stopLight();
  motion_->scheduleAmbient();
  if (inForeground_) {
    focusChanged();
    // If focus did not change meanwhile, focusChanged started nothing, so the text is scheduled
    // here.
    scheduleCorrection();
  }
}

void DiroWendrilHost::presenceChanged() {
  ++generation_;
  correctionTimer_.cancel();
  hold_.cancel();
  motion_->stopBreeze();
  motion_->scheduleAmbient();
}

// ---- The pass ----

DiroWendrilAdaptiveTextEngine& DiroWendrilHost::engine() const {
  return engineOverride_ ? *engineOverride_ : DiroWendrilAdaptiveTextEngine::shared();
}

void DiroWendrilHost::startPass(ui::EditableText* surface) {
  lifetime_.spawn(correctPass(surface), "Correcting a writing field");
}

// Repeated after each wait, before anything is written. The order matters: holds proves the field
// is still in the tree before it is read. A focused pass must match the generation and still have
// the focus. Any other pass must still own the field's current record, and its controller must not
// have gained the focus meanwhile.
bool DiroWendrilHost::passIsCurrent(const PassNote& note) const {
  if (finishing_ || note.epoch != epoch_ || !inForeground_) return false;
  if (presence_.disposed() || presence_.revision() != note.revision) return false;
  if (!holds(note.field) || !note.field->mounted()) return false;
  if (&note.field->controller() != note.controller || note.controller->value() != note.value) return false;
  if (!isWritingSurface(*note.field)) return false;
  if (note.focused) return note.generation == generation_ && note.controller == focusedController_;
  auto found = surfaces_.find(note.field);
  return found != surfaces_.end() && found->second == note.record && note.controller != focusedController_;
}

// Runs one correction from checks through the engine to the write. Everything before the co_await
// may return freely, since no flag is set yet; after it, nothing noted earlier holds until it has
// been checked again.
platform::Task<void> DiroWendrilHost::correctPass(ui::EditableText* surface) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const bool focused = surface == nullptr;
  if (finishing_) co_return;
  // One focused pass at a time. A request during a running one is only remembered, and Leave
  // starts it afterwards.
  if (focused && correcting_) {
    rerunRequested_ = true;
    co_return;
  }
  ui::EditableText* field = focused ? focusedField_ : surface;
  if (!field || !holds(field)) co_return;
  TextEditingController* controller = focused ? focusedController_ : &field->controller();
  SurfaceRef record;
  if (auto found = surfaces_.find(field); found != surfaces_.end()) record = found->second;
  if (record && record->busy) co_return;
  if (field->mounted() && !isWritingSurface(*field)) co_return;
  // The focused field belongs to the focused pass, which knows about its caret and its typing.
  if (!focused && controller == focusedController_) co_return;
  if (field->mounted() && &field->controller() != controller) {
    focusChanged();
    co_return;
  }
  if (!inForeground_ || !field->mounted() || !controller || !DiroWendrilFieldPolicy::isEditable(*field) ||
      !routeIsCurrent(*field)) {
    co_return;
  }
  TextEditingValue start = controller->value();
  const bool withoutSelection = !focused && !start.selection.isValid();
  // The engine needs a caret, so an unfocused field that has none gets one at the end, such as 5
  // for "hello". This changes only the local copy; the note keeps the controller's real value, and
  // the later comparison depends on that.
  if (withoutSelection) start.selection = platform::TextSelection::collapsed(platform::utf16Length(start.text));
  if (start.isComposing() || !start.selection.isValid()) co_return;
  std::optional<DiroWendrilContext> context = DiroWendrilFieldPolicy::contextFor(*field, start.text);
  if (!context) co_return;

  PassNote note{field, controller, focused, record, controller->value(), presence_.revision(), generation_, epoch_};
  if (focused) correcting_ = true;
  // The flags go up only after the last early return. The guard below is created with nothing in
  // between that could leave them set.
  if (record) record->busy = true;
  // Clears the flags on every way out and runs the pass asked for meanwhile.
  struct Leave {
    DiroWendrilHost* host;
    platform::LifetimeTicket ticket;
    SurfaceRef record;
    bool focused;
    ~Leave() {
      if (record) record->busy = false;
      if (!ticket.holds() || !focused) return;
      host->correcting_ = false;
      if (host->rerunRequested_) {
        host->rerunRequested_ = false;
        // From the main loop, not from inside the pass that is ending.
        host->rerunStep_ = ui::scheduleMicrotask([host = host] { host->startPass(nullptr); });
      }
    }
  } leave{this, ticket, record, focused};

  // Captures a copy of the note, so the check remains valid for the document engine however long
  // it works.
  auto isCurrent = [this, note, ticket] { return ticket.holds() && passIsCurrent(note); };
  std::unique_ptr<DiroWendrilDocumentEngine> document;
  DiroWendrilTextEngine* engineForPass = &engine();
  // A text of exactly kChunkUnits still goes straight to the engine; one unit more takes the
  // document engine. The pointer is declared outside the block so that the object lives through
  // the wait.
  if (platform::utf16Length(start.text) > DiroWendrilDocumentEngine::kChunkUnits) {
    document = std::make_unique<DiroWendrilDocumentEngine>(engine(), isCurrent);
    engineForPass = document.get();
  }
  std::optional<DiroWendrilResult> result;
  const TextEditingValue corrected = co_await DiroWendrilTextEditingAdapter::correct(
      start, *engineForPass, *context, [&result](const DiroWendrilResult& answer) { result = answer; });
  // The host must be known to exist before passIsCurrent reads its members.
  ticket.check();
  if (!passIsCurrent(note)) co_return;
  if (&field->controller() != controller) {
    focusChanged();
    co_return;
  }
  // The text is unchanged, but the field's settings may not be: correction may have been switched
  // off, or the field made multiline, during the wait.
  std::optional<DiroWendrilContext> now = DiroWendrilFieldPolicy::contextFor(*field, controller->text());
  if (!now || now->conversational != context->conversational || !DiroWendrilFieldPolicy::isEditable(*field)) co_return;
  if (DiroWendrilEditingController* own = ownController(controller)) {
    const DiroWendrilContext& current = own->correctionContext;
    if (!sameConversation(current, *context) || current.audience != context->audience ||
        current.dictated != context->dictated) {
      co_return;
    }
  }
  // The field's own formatters see the correction as they would an edit. They may change it or
  // turn it back into the start value, and then nothing is written.
  TextEditingValue written =
      platform::applyFormatters(field->inputFormatters(), start, corrected);
  const bool formattersKept = written == corrected;
  if (written == start) co_return;
  // Asked after the equality check, so a pass that changes nothing leaves no entry in the list.
  if (record && !record->admit(start.text, written.text)) co_return;
  // An unfocused field that never held a caret gains none.
  if (withoutSelection) written.selection = note.value.selection;
  // Tells edited that the coming change is the host's own, so it neither counts as typing nor
  // schedules another pass.
  applying_ = true;
  try {
    DiroWendrilTextEditingAdapter::commit(*controller, [&] {
      if (DiroWendrilEditingController* own = ownController(controller)) {
        own->animateTransitions = focused && !noMotion() && formattersKept;
        std::optional<std::vector<DiroWendrilEdit>> hints;
        // The edits describe the engine's text. Once a formatter has altered that text their
        // positions may not fit, so they are left out, and the animation is off for the same
        // reason.
        if (formattersKept && result) hints = result->edits();
        own->commitCorrection(written, hints);
      } else {
        controller->setValue(written);
      }
    });
    // Without this the next scan would take the correction for an outside change and clear the
    // list that stops corrections from going in circles.
    if (record) record->value = written;
    // Still under applying_, so text the handler sets on this controller in turn is not taken for
    // typing.
    if (field->onChanged()) field->onChanged()(written.text);
  } catch (...) {
    applying_ = false;
    throw;
  }
  applying_ = false;
}

}  // namespace diro::correction
