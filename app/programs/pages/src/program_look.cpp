/*
 * Resolves the colours for a widget from what surrounds it, turns them into a theme for controls
 * and reports when they change. programLook reads the surroundings afresh on each call, and
 * programControlsTheme writes its result over a copy of a base theme. ProgramLookWatch keeps the
 * last look: its two watches only ask for a check, and the comparison made there decides whether
 * the owner hears of it.
 */
#include "program_look.h"

#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/dashboard/community_colors.h>
#include <diro/ui/anchoring.h>

namespace diro::programs {
namespace {

constexpr ui::Argb kGold = 0xFFF4C95D;
constexpr ui::Argb kOnGold = 0xFF1C1606;
constexpr double kRadius = 14;
constexpr double kButtonHeight = 52;
// Small enough that a one-line label leaves the button at its 52 pixels.
constexpr ui::EdgeInsets kButtonPadding{.horizontal = 16, .vertical = 6};

}  // namespace

ProgramLook programLook(const Gtk::Widget& context) {
  ProgramLook look;
  look.native = boost::nativeLook(context);
  look.tablet = boost::diroNativeDash(context) != nullptr;
  // With a palette the function returns from this branch, so the fixed colours below never mix
  // with it. The secondary button's label takes the action colour here, but the ink without a
  // palette.
  if (const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(context)) {
    look.palette = *palette;
    look.background = palette->background;
    look.panel = palette->panel;
    look.surface = palette->surface;
    look.ink = palette->ink;
    look.muted = palette->muted;
    look.border = palette->border;
    look.action = palette->action;
    look.primary = palette->primary;
    look.onPrimary = palette->onPrimary;
    look.softAccent = palette->softAccent;
    look.secondaryLabel = palette->action;
    look.secondaryOutline = palette->border;
    return look;
  }
  const boost::NativeLook& fixed = look.native;
  look.background = fixed.background;
  look.panel = fixed.panel;
  look.surface = fixed.surface;
  look.ink = fixed.ink;
  look.muted = fixed.muted;
  look.border = fixed.noticeBorder;
  look.action = fixed.action;
  look.primary = kGold;
  look.onPrimary = kOnGold;
  look.softAccent = ui::mix(fixed.panel, fixed.action, 0.18);
  look.secondaryLabel = fixed.ink;
  look.secondaryOutline = ui::withOpacity(fixed.ink, 0.45);
  return look;
}

ui::ThemeData programControlsTheme(const ui::ThemeData& base, const ProgramLook& look) {
  ui::ThemeData theme = base;
  boost::applyNativeFieldColours(theme, {.ink = look.ink, .muted = look.muted, .action = look.action,
                                         .fill = look.surface, .border = look.border, .radius = kRadius});
  boost::applyNativeButtonColours(theme, {.filled = look.primary, .onFilled = look.onPrimary,
                                          .outlinedLabel = look.secondaryLabel, .outline = look.secondaryOutline,
                                          .ink = look.ink, .radius = kRadius});
  // Set after the colour call, so these sizes hold whatever it wrote.
  for (ui::ButtonTheme* button : {&theme.filledButton, &theme.outlinedButton}) {
    button->minHeight = kButtonHeight;
    button->padding = kButtonPadding;
  }

  theme.chip.color = look.surface;
  theme.chip.selectedColor = look.softAccent;
  theme.chip.disabledColor = look.surface;
  theme.chip.shape = {.radius = kRadius, .side = ui::BorderSide{.color = look.border, .width = 1}};
  theme.chip.labelStyle = {.color = look.ink};

  theme.progressIndicator.color = look.action;
  theme.progressIndicator.linearTrackColor = look.panel;
  return theme;
}

// The look is read at once, so look() has a value before the first report. native_ and material_
// are declared after checkSoon_, which therefore exists before they can ask and outlives them.
ProgramLookWatch::ProgramLookWatch(Gtk::Widget& widget, std::function<void(const ProgramLook&)> changed)
    : widget_(widget),
      changed_(std::move(changed)),
      look_(programLook(widget)),
      native_(widget, [this](const boost::NativeLook&) { checkSoon_.ask(); }),
      material_(widget, [this] { checkSoon_.ask(); }) {}

void ProgramLookWatch::check() {
  if (!ui::anchoringWindow(widget_)) return;
  ProgramLook now = programLook(widget_);
  // The first check in a window reports even a look equal to the one read in the constructor,
  // since the owner was not told of that one; later equal looks are dropped.
  if (reported_ && now == look_) return;
  reported_ = true;
  // Stored before the call, so look() already gives the new look inside the handler.
  look_ = std::move(now);
  changed_(look_);
}

}  // namespace diro::programs
