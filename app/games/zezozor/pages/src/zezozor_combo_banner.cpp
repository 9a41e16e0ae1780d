/*
 * Animates the combo banner between looks. show() turns a banner description into a goal look and
 * restarts one animation, whose ticks blend from_ towards goal_ and hand the result to apply().
 * apply() styles the label and the box and records the result in shown_, so a change that arrives
 * in mid-animation carries on from what is on screen.
 */
#include <diro/games/zezozor/pages/zezozor_combo_banner.h>

#include <diro/games/zezozor/pages/zezozor_colors.h>
#include <diro/games/zezozor/pages/zezozor_controls.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/keys.h>

namespace diro::games {
namespace {

namespace C = zezozor_colors;

double between(double from, double to, double t) { return from + (to - from) * t; }

}  // namespace

ZezozorComboBannerView::ZezozorComboBannerView(ui::FrameSource& frames)
    : ui::DecoratedBox(ui::BoxDecoration{}),
      change_(*this, kChange, kChange,
              [this] {
                const double t = change_.value();
                apply({.fontSize = between(from_.fontSize, goal_.fontSize, t),
                       .letterSpacing = between(from_.letterSpacing, goal_.letterSpacing, t),
                       .ink = ui::mix(from_.ink, goal_.ink, t),
                       .groundOpacity = between(from_.groundOpacity, goal_.groundOpacity, t),
                       .outlineOpacity = between(from_.outlineOpacity, goal_.outlineOpacity, t),
                       .outlineWidth = between(from_.outlineWidth, goal_.outlineWidth, t),
                       .opacity = between(from_.opacity, goal_.opacity, t)});
              },
              frames) {
  ui::setKey(*this, "zezozor-combo-banner");
  ui::setKey(text_, "zezozor-combo-status");
  text_.set_margin_start(12);
  text_.set_margin_end(12);
  text_.set_margin_top(4);
  text_.set_margin_bottom(4);
  add(text_);
  text_.show();
  // Keeps a parent's show_all() from revealing an empty banner; from here on apply() decides the
  // visibility.
  set_no_show_all(true);
  hide();
}

ZezozorComboBannerView::Look ZezozorComboBannerView::lookOf(const ZezozorComboBanner& banner) {
  // Icy in snow mode, else orange, gold while a milestone glows; larger and wider then.
  return {.fontSize = banner.fontSize,
          .letterSpacing = banner.milestone ? 1.5 : 0.5,
          .ink = banner.snow ? C::kIce : banner.milestone ? C::kGold : C::kOrange,
          .groundOpacity = banner.milestone ? 0.85 : 0.7,
          .outlineOpacity = banner.milestone ? 0.9 : 0.4,
          .outlineWidth = banner.milestone ? 2.0 : 1.0,
          .opacity = 1};
}

void ZezozorComboBannerView::show(const ZezozorComboBanner& banner, double textScale) {
  const bool rescaled = textScale != textScale_;
  textScale_ = textScale;
  Look goal = goal_;
  if (banner.shown) {
    if (text_.get_text() != banner.text) text_.set_text(banner.text);
    setZezozorAccessible(text_, banner.semantics);
    goal = lookOf(banner);
  }
  // Going, the banner keeps its last words and look while it fades.
  if (!banner.shown) goal.opacity = 0;
  // An unchanged goal leaves a running animation alone. Only a new text scale needs work, so the
  // look now on screen is applied again at that scale.
  if (goal == goal_) {
    if (rescaled) apply(shown_);
    return;
  }
  // Coming from nothing, only its opacity moves.
  from_ = shown_.opacity > 0 ? shown_ : Look{goal};
  // A milestone banner coming from nothing thus has its 2.0 outline and 1.5 spacing from the first
  // frame, and halfway through only its opacity is at 0.5.
  if (shown_.opacity <= 0) from_.opacity = 0;
  goal_ = goal;
  if (ui::animationsDisabled()) {
    // Stops a change still under way, so that no later tick overwrites the goal look.
    change_.stop();
    apply(goal_);
    return;
  }
  // goal_ is already set by now, which the next line depends on: from_ may have opacity 0, and
  // apply() then makes the banner visible only because the goal's opacity is above 0.
  change_.forward(0.0);
  apply(from_);
}

void ZezozorComboBannerView::apply(const Look& look) {
  shown_ = look;
  // Shown while it is seen or on its way in (a hidden banner's animation would not tick).
  set_visible(look.opacity > 0 || goal_.opacity > 0);
  set_opacity(look.opacity);
  setZezozorText(text_, text_.get_text(),
                 {.size = look.fontSize, .colour = look.ink, .heavy = true, .letterSpacing = look.letterSpacing},
                 textScale_);
  setDecoration({.color = ui::withOpacity(C::kBackground, look.groundOpacity),
                 .borderRadius = 14,
                 .borderColor = ui::withOpacity(look.ink, look.outlineOpacity),
                 .borderWidth = look.outlineWidth});
}

}  // namespace diro::games
