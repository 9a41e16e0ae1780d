/*
 * Shows the Vezov game with widgets built once, in a phone or a tablet arrangement, and rewritten
 * in place from the state handed to update(). New state, controller notifications, frames of the
 * end effect and changes of the animation and contrast settings lead to refresh(), which fills the
 * texts and then gives new painters to the arena's still and action layers. Input runs the other
 * way: taps, keys and the accessible action end in callbacks carried by the state. Layout is
 * separate, with sizeArena() asking for a new size only after the pass that showed the need for
 * it.
 */
#include <diro/games/pages/vezov_board.h>

#include <diro/games/pages/vezov_parts.h>

#include <diro/dashboard/community_colors.h>
#include <diro/games/pages/game_controls.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/shell_gesture.h>
#include <diro/ui/accessible_actions.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/high_contrast.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>

#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace vezov {

using namespace std::chrono_literals;

// The still background: its painter's picture is kept and painted again only when a new
// painter asks for it or the size changes, never on a tick of the world above it.
class StillLayer : public Gtk::DrawingArea {
 public:
  StillLayer() { ui::setKey(*this, "vezov-static-paint"); }

  void setPainter(const VezovArenaPainter& painter) {
    // refresh() sends a painter each time it runs, so this test is what keeps frequent refreshes
    // from repainting the background. The first painter is taken without a comparison.
    if (painter_ && !painter.shouldRepaint(*painter_)) return;
    painter_ = painter;
    // Dropping the surface is what makes the next draw paint afresh; queue_draw() alone would only
    // copy the kept picture again.
    picture_.clear();
    queue_draw();
  }
  int paints() const { return paints_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (!painter_) return true;
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    // A resize brings no new painter, so the size is compared at draw time. A missing surface and
    // one of the wrong size take the same path.
    if (!picture_ || picture_->get_width() != width || picture_->get_height() != height) {
      picture_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
      painter_->paint(Cairo::Context::create(picture_), width, height);
      ++paints_;
    }
    cr->set_source(picture_, 0, 0);
    cr->paint();
    return true;
  }

 private:
  std::optional<VezovArenaPainter> painter_;
  Cairo::RefPtr<Cairo::ImageSurface> picture_;
  int paints_ = 0;
};

// The world, painted again on every tick and every frame of the end effect.
class ActionLayer : public Gtk::DrawingArea {
 public:
  ActionLayer() { ui::setKey(*this, "vezov-dynamic-paint"); }

  void setPainter(const VezovActionPainter& painter) {
    painter_ = painter;
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (painter_) painter_->paint(cr, get_allocated_width(), get_allocated_height());
    return true;
  }

 private:
  std::optional<VezovActionPainter> painter_;
};

// A message that begins with exactly these characters gets the dismiss button, so the greeting's
// wording and this prefix have to change together.
constexpr const char* kGreetingStart = "Hi, Guardian";
// Floor for the height bound only. A narrow board can still end up with a smaller arena, because
// phoneArenaSide() takes the lesser of width and height.
constexpr int kMinArenaSide = 220;

namespace {

// A label over the arena that only shows something.
Gtk::Label& overlayText(const std::string& key, int pixels) {
  Gtk::Label& label = boardLabel(key, pixels, 800, kWhite);
  label.set_justify(Gtk::JUSTIFY_CENTER);
  label.set_xalign(0.5);
  return label;
}

}  // namespace
}  // namespace vezov

using namespace std::chrono_literals;
using vezov::boardLabel;
using vezov::CardLook;
using vezov::kDimWhite;
using vezov::kWhite;

VezovBoard::VezovBoard(bool fillViewport, ui::FrameSource& frames)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, fillViewport ? 8 : 12), fillViewport_(fillViewport), frames_(frames) {
  ui::setKey(*this, fillViewport ? "vezov-board-tablet" : "vezov-board");
  // This callback and the two setting listeners can do nothing before the first update(), as
  // refresh() returns while the rules or the controller are missing.
  endEffect_.emplace(*this, 900ms, 900ms, [this] { refresh(); }, frames_);
  // The widgets have to exist before anchoring is followed below: refreshFocusFrame() and
  // sizeArena() use them without a null test.
  build();
  motionSetting_ = ui::listenToAnimationsDisabled([this](bool) { refresh(); });
  contrastSetting_ = ui::listenToHighContrast([this](bool) { refresh(); });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window& window) {
    // The screen's height, insets and keyboard bound the phone arena.
    ui::MediaQuery* media = ui::MediaQuery::maybeOf(*this);
    media_ = media ? media->listen([this] { sizeArena(); }) : platform::Subscription();
    // The board may be anchored again in another window. Without this, the earlier window's focus
    // changes would go on driving the frame as well.
    focusChanges_.disconnect();
    focusChanges_ = window.signal_set_focus().connect([this](Gtk::Widget*) { refreshFocusFrame(); });
    refreshFocusFrame();
  });
}

// The window can outlive the board, and both pending callbacks capture this, so all three are
// ended before the members go away.
VezovBoard::~VezovBoard() {
  focusChanges_.disconnect();
  endEffectStart_.cancel();
  resize_.cancel();
}

double VezovBoard::endEffectProgress() const { return endEffect_->value(); }

int VezovBoard::stillPaints() const { return still_->paints(); }

void VezovBoard::build() {
  if (fillViewport_) {
    buildTablet();
  } else {
    buildPhone();
  }
  // The order matters. Everything is shown once, children included, and only then are the optional
  // widgets marked, so that a later show_all from outside leaves their visibility to refresh().
  // Marked first, they would be skipped here together with their children.
  show_all_children();
  for (Gtk::Widget* optional : std::initializer_list<Gtk::Widget*>{preview_, result_, nextLevel_, coachSlot_,
                                                                   openingCue_, liveResponse_, dismiss_, veil_}) {
    // The null test passes over the widgets that the tablet arrangement does not create, such as
    // the preview and the result card.
    if (optional) optional->set_no_show_all(true);
  }
}

// Packing order is the order on the screen from top to bottom. The widgets made here, apart from
// the arena, the guidance and the next-level button, have no tablet counterpart under the same
// pointer.
void VezovBoard::buildPhone() {
  rankStack_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  ui::setKey(*rankStack_, "vezov-rank-chapter-stack");
  rank_ = Gtk::make_managed<vezov::RankPill>();
  rankStack_->pack_start(*rank_, Gtk::PACK_SHRINK);
  chapter_ = &boardLabel("vezov-chapter", 17, 700, vezov::kGold);
  rankStack_->pack_start(*chapter_, Gtk::PACK_SHRINK);
  chapterProgress_ = &boardLabel("vezov-chapter-progress", 15, 400, kDimWhite);
  rankStack_->pack_start(*chapterProgress_, Gtk::PACK_SHRINK);
  pack_start(*rankStack_, Gtk::PACK_SHRINK);

  chips_ = Gtk::make_managed<Gtk::FlowBox>();
  styleGameWrap(*chips_, 6);
  chips_->set_max_children_per_line(6);
  auto chip = [&](const char* key, const char* label, bool pulses) {
    auto* made = Gtk::make_managed<vezov::StatusChip>(key, label, pulses, frames_);
    addToGameWrap(*chips_, *made);
    return made;
  };
  levelChip_ = chip("vezov-level-chip", "Level", false);
  livesChip_ = chip("vezov-lives-chip", "Lives", false);
  scoreChip_ = chip("vezov-score-emphasis", "Points", true);
  progressChip_ = chip("vezov-progress-chip", "Progress", false);
  multiplierChip_ = chip("vezov-multiplier-emphasis", "Multiplier", true);
  incomingChip_ = chip("vezov-incoming-chip", "Incoming", false);
  pack_start(*chips_, Gtk::PACK_SHRINK);

  progress_ = Gtk::make_managed<vezov::TargetProgress>(frames_);
  pack_start(*progress_, Gtk::PACK_SHRINK);

  auto* lines = Gtk::make_managed<Gtk::FlowBox>();
  styleGameWrap(*lines, 12);
  nextMultiplier_ = &boardLabel("vezov-next-multiplier", 15, 400, kDimWhite);
  bestCombo_ = &boardLabel("vezov-best-combo", 15, 400, kDimWhite);
  bestScore_ = &boardLabel("vezov-best-score", 15, 400, kDimWhite);
  for (Gtk::Label* line : {nextMultiplier_, bestCombo_, bestScore_}) {
    // With wrapping off a line stays whole, and the flow box moves it to another row when the
    // width runs out.
    line->set_line_wrap(false);
    addToGameWrap(*lines, *line);
  }
  pack_start(*lines, Gtk::PACK_SHRINK);

  // An empty slot that holds the coach card's place above the arena; refresh() fills and empties
  // it.
  coachSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  pack_start(*coachSlot_, Gtk::PACK_SHRINK);

  Gtk::Widget& arena = buildArena();
  arena.set_halign(Gtk::ALIGN_CENTER);
  arena.set_valign(Gtk::ALIGN_START);
  pack_start(arena, Gtk::PACK_SHRINK);

  guidance_ = &boardLabel("vezov-danger-guidance", 15, 400, kDimWhite);
  pack_start(*guidance_, Gtk::PACK_SHRINK);

  preview_ = &boardLabel("vezov-next-preview", 17, 400, kWhite);
  pack_start(*preview_, Gtk::PACK_SHRINK);
  nextLevel_ = Gtk::make_managed<GameButton>("vezov-next-level");
  nextLevel_->set_halign(Gtk::ALIGN_START);
  pack_start(*nextLevel_, Gtk::PACK_SHRINK);

  result_ = Gtk::make_managed<vezov::ResultCard>();
  pack_start(*result_, Gtk::PACK_SHRINK);
}

// The arena takes all the height that the row beneath it leaves. Chips, progress, coach slot,
// preview and result card are not made here, so code that uses them has to stay behind a test of
// fillViewport_.
void VezovBoard::buildTablet() {
  Gtk::Widget& arena = buildArena();
  arena.set_vexpand(true);
  arena.set_hexpand(true);
  pack_start(arena, Gtk::PACK_EXPAND_WIDGET);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->set_margin_start(8);
  row->set_margin_end(8);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  if (auto accessible = words->get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
  tabletRank_ = &boardLabel("vezov-tablet-rank", 14, 700, kWhite);
  guidance_ = &boardLabel("vezov-danger-guidance", 14, 400, kDimWhite);
  for (Gtk::Label* line : {tabletRank_, guidance_}) {
    line->set_line_wrap(false);
    // Ellipsizing lets an unwrapped line shrink below its full length, so a long rank or guidance
    // text does not force the board wider.
    line->set_ellipsize(Pango::ELLIPSIZE_END);
    words->pack_start(*line, Gtk::PACK_SHRINK);
  }
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  nextLevel_ = Gtk::make_managed<GameButton>("vezov-next-level");
  nextLevel_->set_valign(Gtk::ALIGN_CENTER);
  row->pack_end(*nextLevel_, Gtk::PACK_SHRINK);
  pack_start(*row, Gtk::PACK_SHRINK);
}

// Nests from the outside in: focus frame, playfield, gesture exclusion, overlay. Callers pack the
// returned frame, not the arena itself. Later overlays lie above earlier ones, so the order of the
// add_overlay() calls below decides what covers what.
Gtk::Widget& VezovBoard::buildArena() {
  focusFrame_ = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{}, fillViewport_ ? ui::DecorationPosition::foreground : ui::DecorationPosition::background);
  ui::setKey(*focusFrame_, "vezov-focus-frame");

  playfield_ = Gtk::make_managed<ui::ActionableBox>();
  ui::setKey(*playfield_, "vezov-playfield");
  playfield_->set_visible_window(false);
  playfield_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  playfield_->signal_button_release_event().connect([this](GdkEventButton* event) { return onRelease(event); });
  focusFrame_->add(*playfield_);

  // Touches on the arena never start the shell's edge gestures.
  auto* exclusion = Gtk::make_managed<page_services::DiroShellGestureExclusion>();
  playfield_->add(*exclusion);

  arena_ = Gtk::make_managed<Gtk::Overlay>();
  ui::setKey(*arena_, "vezov-arena");
  exclusion->add(*arena_);
  still_ = Gtk::make_managed<vezov::StillLayer>();
  still_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  arena_->add(*still_);

  action_ = Gtk::make_managed<vezov::ActionLayer>();
  arena_->add_overlay(*action_);
  // The layers drawn above the background let pointers through so that a tap on the world, the cue
  // or the veil still arrives at the playfield's release handler.
  ui::letPointersThrough(*action_);

  openingCue_ = &vezov::overlayText("vezov-opening-cue", 30);
  openingCue_->set_halign(Gtk::ALIGN_CENTER);
  openingCue_->set_valign(Gtk::ALIGN_CENTER);
  arena_->add_overlay(*openingCue_);
  ui::letPointersThrough(*openingCue_);

  // The veil of a paused or ended game lies under Vezov's live response, which stays readable.
  veil_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  ui::setKey(*veil_, "vezov-veil");
  // The veil's words on a card of their own: Vezov's light body may lie under them.
  auto* veilCard = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = 0xCC000000, .borderRadius = 14});
  veilCard->set_halign(Gtk::ALIGN_CENTER);
  veilCard->set_valign(Gtk::ALIGN_CENTER);
  veilText_ = &vezov::overlayText("vezov-veil-text", 22);
  veilText_->set_margin_start(14);
  veilText_->set_margin_end(14);
  veilText_->set_margin_top(8);
  veilText_->set_margin_bottom(8);
  veilCard->add(*veilText_);
  veil_->add(*veilCard);
  arena_->add_overlay(*veil_);
  ui::letPointersThrough(*veil_);

  liveResponse_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  ui::setKey(*liveResponse_, "vezov-live-response");
  liveResponse_->set_halign(Gtk::ALIGN_CENTER);
  liveResponse_->set_valign(Gtk::ALIGN_START);
  liveCard_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = 0xB3000000, .borderRadius = 14});
  auto* cardRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  cardRow->set_border_width(8);
  liveText_ = &vezov::overlayText("vezov-live-response-text", 15);
  liveText_->set_max_width_chars(30);
  cardRow->pack_start(*liveText_, Gtk::PACK_SHRINK);
  dismiss_ = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*dismiss_, "vezov-dismiss-greeting");
  dismiss_->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  dismiss_->set_tooltip_text("Dismiss greeting");
  setAccessibleName(*dismiss_, "Dismiss greeting");
  dismiss_->set_relief(Gtk::RELIEF_NONE);
  // A tap leaves the keyboard with the game's controls.
  dismiss_->set_focus_on_click(false);
  dismiss_->set_valign(Gtk::ALIGN_CENTER);
  dismiss_->signal_clicked().connect([this] {
    // The controller is read at the moment of the click, since update() may have replaced it after
    // this handler was connected.
    if (state_.controller) state_.controller->dismissFeedback();
  });
  cardRow->pack_start(*dismiss_, Gtk::PACK_SHRINK);
  liveCard_->add(*cardRow);
  liveResponse_->pack_start(*liveCard_, Gtk::PACK_SHRINK);
  arena_->add_overlay(*liveResponse_);
  // The row and its text let touches go on to the arena, while the dismiss button is left out of
  // this and keeps its own clicks.
  arena_->set_overlay_pass_through(*liveResponse_, true);
  ui::letPointersThrough(*liveText_);

  return *focusFrame_;
}

void VezovBoard::update(VezovBoardState state) {
  state_ = std::move(state);
  // Listening starts anew only when the controller differs, so repeated updates with the same one
  // do not pile up listeners. A null controller leaves an empty subscription.
  if (state_.controller != followed_) {
    followed_ = state_.controller;
    controllerChanges_ =
        followed_ ? followed_->listen([this] { refresh(); }) : platform::Subscription();
  }
  // Comes before refresh() so that a round which has just ended or restarted is painted with the
  // progress already back at 0.
  followEndEffect();
  refresh();
}

// Acts on a change of the ended flag and, through built_, on the first call whatever the flag
// says. If the first state is already ended, the effect is set to 0 and its start is scheduled; a
// second update that is still ended returns at once, so the effect does not begin again.
void VezovBoard::followEndEffect() {
  if (state_.ended == wasEnded_ && built_) return;
  const bool turnedOn = state_.ended;
  wasEnded_ = state_.ended;
  built_ = true;
  // A start may still be waiting for its frame. If the round is replayed before then, it must not
  // run over the new game.
  endEffectStart_.cancel();
  if (!turnedOn) {
    endEffect_->setValue(0);
    return;
  }
  endEffect_->setValue(0);
  endEffectStart_ = ui::addPostFrameCallback(*this, [this] {
    if (!wasEnded_) return;
    // With animations off the effect goes straight to its final value of 1, and the explicit
    // refresh paints that end state.
    if (ui::animationsDisabled()) {
      endEffect_->setValue(1);
      refresh();
    } else {
      endEffect_->forward(0.0);
    }
  });
}

// The running test comes first, so a paused or finished round never names a threat. A missing
// field and a field without an active sphere give the same advice to wait for the ring.
std::string VezovBoard::dangerGuidance() const {
  if (!state_.running) {
    return state_.paused ? "Paused \u00b7 Resume to protect Vezov" : "Round complete \u00b7 Replay when you are ready, Guardian";
  }
  const VezovSphere* nearest = state_.field ? state_.field->nearestActiveSphere() : nullptr;
  if (!nearest) return "Watch the warning ring. It is not tappable yet; tap when the file sphere appears.";
  return "Nearest visible threat: " + VezovPresentation::clockDirection(kVezovCenter, nearest->position) + " \u00b7 Tap now";
}

// Can be called at any time by any of the listeners: it reads the current state afresh and does
// nothing until rules and controller are both present. refreshArena() relies on that check.
void VezovBoard::refresh() {
  if (!state_.rules || !state_.controller) return;
  const VezovRules& rules = *state_.rules;
  const VezovPresentationState& presentation = state_.controller->state();
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const bool reduceMotion = ui::animationsDisabled();
  const bool highContrast = ui::highContrast();
  const CardLook look{awake};
  const VezovChapter& chapter = VezovPresentation::chapterAt(rules.level);
  const int incoming = state_.field ? state_.field->incoming() : 0;
  // A score above the stored best counts as the best at once: with a best of 300 and a score of
  // 340, the status is built with 340.
  const VezovStatus status = VezovStatus::fromGame(rules, std::max(state_.vezovBest, rules.score), incoming);
  // The last level offers no next one even when complete, which also hides the preview and the
  // button below.
  const bool nextOffered = rules.complete && rules.level < kVezovLevels;

  // The lines outside the cards stand on the page's background: white and 70 % white on the
  // night fallback, the palette's ink and muted colours where a presentation gives a light one.
  const ui::Argb background = dashboard::diroCommunityBackground(*this, kGameNight);
  const ui::Argb ink = dashboard::diroCommunityInk(*this, kWhite);
  const ui::Argb muted = dashboard::diroCommunityMuted(*this, kDimWhite);
  // 4.5 is the WCAG minimum contrast for normal text. An accent that reaches only 4.4 against this
  // background gives way to the page's ink.
  const ui::Argb chapterInk = ui::contrastRatio(chapter.accent, background) >= 4.5 ? chapter.accent : ink;
  if (!fillViewport_) {
    rank_->update(rules.rules().rankTitle, look);
    chapter_->set_text(chapter.name);
    vezov::restyle(*chapter_, 17, 700, chapterInk);
    chapterProgress_->set_text(VezovPresentation::chapterProgress(rules.level));
    vezov::restyle(*chapterProgress_, 15, 400, muted);
    for (Gtk::Label* line : {nextMultiplier_, bestCombo_, bestScore_}) vezov::restyle(*line, 15, 400, muted);
    vezov::restyle(*preview_, 17, 400, ink);
    levelChip_->update(status.levelText, look, reduceMotion);
    livesChip_->update(status.livesText, look, reduceMotion);
    scoreChip_->update(status.scoreText, look, reduceMotion);
    progressChip_->update(status.progressText, look, reduceMotion);
    multiplierChip_->update(status.multiplierText, look, reduceMotion);
    incomingChip_->update(status.incomingText, look, reduceMotion);
    // The cast has to come before the division: 3 deflections of a target of 12 give 0.25, where
    // dividing two integers would give 0.
    progress_->update(static_cast<double>(rules.deflections) / rules.rules().targetDeflections, chapter.accent,
                      reduceMotion);
    nextMultiplier_->set_text(status.nextMultiplierText);
    bestCombo_->set_text(status.bestComboText);
    bestScore_->set_text(status.bestScoreText);

    // Names the chapter and look the coach card was built for. The card is rebuilt only when this
    // text changes, for example from "/awake" to "/dream", and not on each refresh. Hiding the
    // coach empties the text, which removes the card too.
    const std::string coachLook = state_.showCoach ? std::string(chapter.name) + (awake ? "/awake" : "/dream") : "";
    if (coachLook != coachLook_) {
      coachLook_ = coachLook;
      for (Gtk::Widget* old : coachSlot_->get_children()) {
        coachSlot_->remove(*old);
        delete old;
      }
      // release() gives up the caller's ownership and manage() passes it on, so from here the slot
      // owns the card.
      if (state_.showCoach) coachSlot_->pack_start(*Gtk::manage(vezov::coachCard(chapter, look).release()), Gtk::PACK_SHRINK);
    }
    coachSlot_->set_visible(state_.showCoach);

    const std::optional<std::string> preview = nextOffered ? VezovPresentation::nextLevelPreview(rules.level) : std::nullopt;
    // Visibility follows the preview itself and not nextOffered, because an offered level may
    // still come without a preview text.
    preview_->set_visible(preview.has_value());
    if (preview) preview_->set_text(*preview);
    result_->set_visible(state_.ended || rules.complete);
    if (state_.ended || rules.complete) {
      result_->update(rules, presentation.message, look);
      result_->show_all();
    }
  } else {
    tabletRank_->set_text(rules.rules().rankTitle + " \u00b7 " + chapter.name);
    vezov::restyle(*tabletRank_, 14, 700, ink);
  }
  guidance_->set_text(dangerGuidance());
  vezov::restyle(*guidance_, fillViewport_ ? 14 : 15, 400, muted);
  nextLevel_->set_visible(nextOffered);
  // When no level is offered the button gets an empty function, so it does not hold on to the
  // callback of an earlier state.
  nextLevel_->update("Next level", nextOffered ? state_.onNextLevel : std::function<void()>(), GameButton::lookFor(*this));

  refreshArena(awake, reduceMotion, highContrast);
}

// Dereferences rules and controller without a test, so it may be called only after the check at
// the top of refresh().
void VezovBoard::refreshArena(bool awake, bool reduceMotion, bool highContrast) {
  const VezovRules& rules = *state_.rules;
  const VezovPresentationState& presentation = state_.controller->state();
  // The address of this chapter goes to a painter that draws after this method has returned.
  // chapterAt() therefore has to return a reference to lasting data; a chapter returned by value
  // would be gone by then.
  const VezovChapter& chapter = VezovPresentation::chapterAt(rules.level);

  still_->setPainter(VezovArenaPainter(chapter, highContrast));
  action_->setPainter(VezovActionPainter({.rules = state_.rules,
                                          .field = state_.field,
                                          .controller = state_.controller,
                                          .endEffectProgress = endEffect_->value(),
                                          .chapter = &chapter,
                                          .reduceMotion = reduceMotion,
                                          .highContrast = highContrast,
                                          .fillViewport = fillViewport_}));

  openingCue_->set_visible(presentation.openingFrames > 0);
  // At 17 frames or more the cue reads "Ready", from 16 down to 1 it reads "Guard!", and at 0 the
  // line above hides it.
  openingCue_->set_text(presentation.openingFrames >= 17 ? "Ready\u2026" : "Guard!");

  liveResponse_->set_visible(presentation.message.has_value());
  if (presentation.message) {
    liveText_->set_text(*presentation.message);
    // Searching backwards from position 0 can match only at the very start, so a message with the
    // greeting's words further in gets no dismiss button.
    dismiss_->set_visible(presentation.message->rfind(vezov::kGreetingStart, 0) == 0);
    // The dismiss button was marked in build() to be skipped by show-all calls, so this one does
    // not undo the visibility just chosen for it.
    liveCard_->show_all_children();
  }

  const bool veiled = state_.paused || state_.ended;
  veil_->set_visible(veiled);
  if (veiled) {
    veil_->setDecoration(ui::BoxDecoration{.color = awake ? 0xAA070E0D : 0xAA020713, .borderRadius = awake ? 10.0 : 22.0});
    // Paused is tested first and wins if both flags are set. Otherwise the round has ended, and
    // rules.complete tells a protected level from a lost one.
    veilText_->set_text(state_.paused ? "Paused \u00b7 Vezov is safe"
                                      : rules.complete ? "Level protected" : "Rest and try again, Guardian");
    veil_->show_all_children();
  }

  // What assistive technology is told about the playfield, and what it may do there.
  if (state_.running) {
    playfield_->setAccessibleActions({{.name = "Deflect nearest visible sphere",
                                       .description = "Turns away the sphere nearest to Vezov.",
                                       .perform = [this] { deflectNearest(); }}});
  } else {
    // An empty list withdraws the action, so assistive technology does not offer a move that
    // deflectNearest() would ignore.
    playfield_->setAccessibleActions({});
  }
  if (auto accessible = playfield_->get_accessible()) {
    accessible->set_name("Protect Vezov");
    const char* hint = state_.running ? "Tap a visible sphere after its warning ring."
                       : state_.paused ? "Game paused. Resume to protect Vezov."
                                       : "Round complete. Replay when you are ready.";
    accessible->set_description(VezovStatus::fromGame(rules, std::max(state_.vezovBest, rules.score),
                                                      state_.field ? state_.field->incoming() : 0)
                                    .summary +
                                ". " + hint);
    // A priority message outranks play: the playfield then has the notification role even while
    // the game is running.
    accessible->set_role(presentation.priority ? Atk::ROLE_NOTIFICATION
                         : state_.running      ? Atk::ROLE_PUSH_BUTTON
                                               : Atk::ROLE_PANEL);
  }
  refreshFocusFrame();
}

// Needs no game state, so the window's focus signal may call it before the first update(). Without
// an anchoring window the board counts as unfocused.
void VezovBoard::refreshFocusFrame() {
  Gtk::Window* window = ui::anchoringWindow(*this);
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  // The page's game controls hold the board: they have the keyboard when the focus is on them.
  focused_ = focus && (focus == this || is_ancestor(*focus));
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const double width = ui::highContrast() ? 5 : 3;
  const double radius = fillViewport_ ? 22 : awake ? 10 : 25;
  ui::BoxDecoration frame{.borderRadius = radius, .borderWidth = width};
  // Only the colour depends on focus. The width is the same either way, so gaining the keyboard
  // does not shift the arena.
  if (focused_) frame.borderColor = kWhite;
  if (!(focusFrame_->decoration() == frame)) focusFrame_->setDecoration(frame);
  // The gap is 6 pixels on each side normally and 8 in high contrast. phoneArenaSide() repeats
  // this sum, and the two have to stay in step.
  const int inset = static_cast<int>(width) + 3;
  // The four margins are only ever set together, so comparing one of them is enough to avoid
  // needless layout work.
  if (playfield_->get_margin_start() != inset) {
    playfield_->set_margin_start(inset);
    playfield_->set_margin_end(inset);
    playfield_->set_margin_top(inset);
    playfield_->set_margin_bottom(inset);
  }
}

// Takes the lesser of the width inside the frame and the height that insets leave. With 400
// allocated and normal contrast the width gives 400 - 12 = 388. A screen 640 high with 24 of
// padding and a keyboard of 300 leaves 316, so the side is 316; without the keyboard it would be
// 388.
int VezovBoard::phoneArenaSide() const {
  const ui::MediaQueryData media = ui::MediaQuery::of(*this);
  const int allocated = get_allocated_width();
  // GTK reports a width of 1 or less until the first allocation, so until then the side is
  // estimated from the media width.
  const double width = allocated > 1 ? allocated : media.width - 32;
  const double usable = std::max<double>(vezov::kMinArenaSide, media.height - media.padding.top - media.padding.bottom -
                                                         media.viewInsets.top - media.viewInsets.bottom);
  const int frame = 2 * (static_cast<int>(ui::highContrast() ? 5 : 3) + 3);
  // The height bound is the arena's own; the focus frame around it must fit the width.
  return std::max(1, static_cast<int>(std::min(width - frame, usable)));
}

void VezovBoard::on_size_allocate(Gtk::Allocation& allocation) {
  // The base class goes first because sizeArena() reads the heights that this pass gives to the
  // children.
  Gtk::Box::on_size_allocate(allocation);
  sizeArena();
}

void VezovBoard::sizeArena() {
  // In the tablet arrangement the side is compared with itself, so there only the position of the
  // words can call for a change.
  const int side = fillViewport_ ? arenaSide_ : phoneArenaSide();
  // Vezov's words sit at -0.72 of the arena's height (-1 the top edge, 0 the middle).
  const int height = fillViewport_ ? arena_->get_allocated_height() : side;
  // The factor is (1 - 0.72) / 2 = 0.14 of the free height. An arena 460 high with a response 50
  // high gives 0.14 * 410, cut to 57 pixels.
  const int wordsTop = static_cast<int>(0.14 * std::max(0, height - liveResponse_->get_allocated_height()));
  // This return ends the cycle: a size request causes another allocation, which comes back here
  // and finds nothing left to change.
  if (side == arenaSide_ && wordsTop == liveResponse_->get_margin_top()) return;
  // A new size is asked for after this layout pass, not inside it.
  resize_.cancel();
  resize_ = ui::scheduleMicrotask([this, side, wordsTop] {
    if (!fillViewport_) {
      arenaSide_ = side;
      arena_->set_size_request(side, side);
    }
    liveResponse_->set_margin_top(wordsTop);
  });
}

bool VezovBoard::onRelease(GdkEventButton* event) {
  // Returning false leaves the event to other handlers, for instance for a secondary button or a
  // tap while paused.
  if (event->button != 1 || !state_.running || !state_.onTap) return false;
  Gtk::Allocation area = arena_->get_allocation();
  int rootX = 0, rootY = 0;
  // Without a window of its own the overlay draws in an ancestor's, and its allocation tells where
  // in that window it begins. With its own window the origin is 0, 0.
  const int originX = arena_->get_has_window() ? 0 : area.get_x();
  const int originY = arena_->get_has_window() ? 0 : area.get_y();
  arena_->get_window()->get_root_coords(originX, originY, rootX, rootY);
  const VezovViewport viewport = VezovViewport::of(area.get_width(), area.get_height(), fillViewport_);
  // Root coordinates are used because the event's own x and y belong to whichever window received
  // it. A release at root x 520 over an arena that starts at 500 lies 20 pixels inside, and
  // toWorld() turns that into the world's units.
  state_.onTap(viewport.toWorld(event->x_root - rootX, event->y_root - rootY));
  return true;
}

// Shared by the keyboard and the accessible action. It repeats the running test because a key may
// arrive in any state.
void VezovBoard::deflectNearest() {
  if (!state_.running || !state_.field || !state_.onTap) return;
  // A centred tap, so the sphere gets no sideways push.
  if (const VezovSphere* nearest = state_.field->nearestActiveSphere()) state_.onTap(nearest->position);
}

// Returns true for its own keys even when there is no sphere to turn away or no callback set, so
// the caller sees them as used and not as free for something else.
bool VezovBoard::handleKey(const GdkEventKey& event) {
  // Key releases are ignored, otherwise one stroke would act twice.
  if (event.type != GDK_KEY_PRESS) return false;
  switch (event.keyval) {
    case GDK_KEY_space:
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      deflectNearest();
      return true;
    case GDK_KEY_p:
    case GDK_KEY_P:
      if (state_.onTogglePause) state_.onTogglePause();
      return true;
    case GDK_KEY_F1:
      if (state_.onInformation) state_.onInformation();
      return true;
    default: return false;
  }
}

}  // namespace diro::games
