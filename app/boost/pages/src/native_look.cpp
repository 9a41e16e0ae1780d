/*
 * Works out the colours, corner radius and text scale that suit a widget's place in the tree, and
 * turns them into a control theme. nativeLook() takes a snapshot; NativeLookWatch listens to the
 * scopes around a widget and reports a new snapshot when it differs from the last one.
 * NativeThemed joins the two: each report becomes a theme for its inner widget, and then the
 * optional callback runs. Reports wait until the widget is in an anchoring window.
 */
#include <diro/boost/pages/native_look.h>

#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/media_query.h>
#include <diro/ui/theme_host.h>

namespace diro::boost {
namespace {

struct Fallback {
  ui::Argb surface, panel, action, ink, muted, background, noticeBorder, noticeIcon;
};
constexpr Fallback kAwake{0xFF104B44, 0xFF185F56, 0xFF70E1C6, 0xFFECFBF7,
                          0xFFC8E6E8, 0xFF0B1412, 0x558DE5B0, 0xFF8DE5B0};
constexpr Fallback kDream{0xFF10254B, 0xFF18345F, 0xFFF4C95D, 0xFFFFF8E8,
                          0xFFC8D6E8, 0xFF070B18, 0x558DE5B4, 0xFF8DE5B4};
// The top byte is alpha: 0x99 is 153 of 255, or 60% opaque, and 0x66 below is 102 of 255, or 40%.
constexpr ui::Argb kOutlinedBorder = 0x99F4C95D;
constexpr ui::Argb kSmallBorder = 0x669DE6FF;
constexpr ui::Argb kTransparent = 0x00000000;

ui::ShapeBorder rounded(double radius, ui::Argb side, double width = 1) {
  return {.radius = radius, .side = ui::BorderSide{.color = side, .width = width}};
}

}  // namespace

// A palette from diroNativeDash() supplies all the colours and ends the function early; otherwise
// the awake flag picks one of the two fallback sets. The radius depends on that flag in both
// cases, 7.7 when awake and 14 when not. Without a text size scope, textScale keeps its default.
NativeLook nativeLook(const Gtk::Widget& context) {
  NativeLook look;
  look.awake = page_services::DiroAppearanceScope::isAwake(context);
  look.refined = page_services::DiroAppearanceScope::usesRefinedPresentation(context);
  look.radius = look.awake ? 7.7 : 14;
  if (auto* textSize = page_services::DiroTextSizeScope::maybeOf(context)) look.textScale = textSize->value();
  if (const dashboard::DiroDashPalette* palette = diroNativeDash(context)) {
    look.palette = *palette;
    look.surface = palette->surface;
    look.panel = palette->panel;
    look.action = palette->action;
    look.ink = palette->ink;
    look.muted = palette->muted;
    look.background = palette->background;
    look.border = palette->border;
    look.noticeBorder = palette->border;
    look.noticeIcon = palette->action;
    look.outlinedBorder = palette->border;
    look.smallBorder = palette->border;
    return look;
  }
  const Fallback& f = look.awake ? kAwake : kDream;
  look.surface = f.surface;
  look.panel = f.panel;
  look.action = f.action;
  look.ink = f.ink;
  look.muted = f.muted;
  look.background = f.background;
  // The fallback sets have no separate general border, so the notice border serves for both.
  look.border = f.noticeBorder;
  look.noticeBorder = f.noticeBorder;
  look.noticeIcon = f.noticeIcon;
  look.outlinedBorder = kOutlinedBorder;
  look.smallBorder = kSmallBorder;
  return look;
}

// An empty result means the page paints no ground of its own, which is the tablet case. A refined
// look takes the theme's scaffold colour only if it is fully opaque and the ink reaches a contrast
// of 4.5 on it; through a translucent colour, the measured contrast would not be the one seen.
std::optional<ui::Argb> nativePageGround(const Gtk::Widget& context, const NativeLook& look) {
  if (look.tablet()) return std::nullopt;
  if (look.refined) {
    const ui::Argb page = ui::Theme::of(context).scaffoldBackground;
    if (ui::alphaOf(page) == 0xFF && ui::contrastRatio(look.ink, page) >= 4.5) return page;
  }
  return look.background;
}

// Changes the theme in place, so pass a copy that may be altered. Focus shows twice: the border
// goes from width 1 to 2 and takes the action colour.
void applyNativeFieldColours(ui::ThemeData& theme, const NativeFieldColours& colours) {
  ui::ColorScheme& scheme = theme.colorScheme;
  scheme.onSurface = colours.ink;
  scheme.onSurfaceVariant = colours.muted;
  theme.textSelection.cursorColor = colours.ink;
  theme.textSelection.selectionColor = ui::withOpacity(colours.action, 0.4);

  ui::InputDecorationTheme& input = theme.inputDecoration;
  input.filled = true;
  input.fillColor = colours.fill;
  input.border = rounded(colours.radius, colours.border);
  input.enabledBorder = input.border;
  input.focusedBorder = rounded(colours.radius, colours.action, 2);
  input.alignLabelWithHint = true;
  input.labelStyle = ui::StateValue<ui::TextStyle>::all({.color = colours.ink});
  input.floatingLabelStyle = ui::StateValue<ui::TextStyle>::all({.color = colours.action});
  input.hintStyle = ui::TextStyle{.color = colours.muted};
}

void applyNativeButtonColours(ui::ThemeData& theme, const NativeButtonColours& colours) {
  theme.filledButton.background = colours.filled;
  theme.filledButton.foreground = colours.onFilled;
  theme.filledButton.shape = {.radius = colours.radius};
  theme.outlinedButton.background = kTransparent;
  theme.outlinedButton.foreground = colours.outlinedLabel;
  theme.outlinedButton.shape = rounded(colours.radius, colours.outline);
  theme.textButton.background = kTransparent;
  theme.textButton.foreground = colours.ink;
  theme.textButton.shape = {.radius = colours.radius};
  theme.iconButton.background = kTransparent;
  theme.iconButton.foreground = colours.ink;
  theme.iconButton.shape = {.radius = colours.radius};
}

// Works on a copy of the base. Fields, expansion tiles and progress bars are coloured on both
// phone and tablet; the early return for tablets leaves the base's button colours as they were.
ui::ThemeData nativeControlsTheme(const ui::ThemeData& base, const NativeLook& look) {
  ui::ThemeData theme = base;
  applyNativeFieldColours(theme, {.ink = look.ink, .muted = look.muted, .action = look.action, .fill = look.panel,
                                  .border = look.border, .radius = look.radius});
  theme.textTheme.bodyLarge = {.size = 16};

  ui::ExpansionTileTheme& tile = theme.expansionTile;
  tile.background = tile.collapsedBackground = look.panel;
  tile.textColor = tile.collapsedTextColor = look.ink;
  tile.iconColor = tile.collapsedIconColor = look.ink;
  tile.shape = tile.collapsedShape = {.radius = look.radius};
  tile.tilePadding = {.horizontal = 12, .vertical = 10};
  tile.childrenPadding = {.left = 12, .top = 4, .right = 12, .bottom = 12};

  theme.progressIndicator.color = look.action;
  theme.progressIndicator.linearTrackColor = look.panel;
  if (look.tablet()) return theme;

  // On a phone the buttons wear the programs' own colours; on a tablet the theme's.
  applyNativeButtonColours(theme, {.filled = look.action, .onFilled = look.background, .outlinedLabel = look.ink,
                                   .outline = look.outlinedBorder, .ink = look.ink, .radius = look.radius});
  return theme;
}

NativeLookWatch::NativeLookWatch(Gtk::Widget& widget, std::function<void(const NativeLook&)> changed)
    : widget_(widget),
      changed_(std::move(changed)),
      look_(nativeLook(widget)),
      material_(widget, [this] { checkSoon_.ask(); }) {
  moved_ = widget_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { follow(); });
  // A window without a media query of its own crosses the tablet width as it is resized.
  resized_ = widget_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    // Allocations come often during a resize, so a check is asked for only when the look has
    // really changed, for instance on crossing the tablet width.
    if (nativeLook(widget_) != look_) checkSoon_.ask();
  });
  // The widget may already sit in a tree when the watch is made, and then no hierarchy signal
  // would start the listening.
  follow();
}

NativeLookWatch::~NativeLookWatch() {
  moved_.disconnect();
  resized_.disconnect();
}

// Runs again whenever the widget's ancestors change. The old subscriptions are cancelled first,
// because the scopes found from the new position may be different ones, or absent.
void NativeLookWatch::follow() {
  appearance_.cancel();
  textSize_.cancel();
  media_.cancel();
  if (auto* appearance = page_services::DiroAppearanceScope::maybeOf(widget_)) {
    appearance_ = appearance->listen([this] { checkSoon_.ask(); });
  }
  if (auto* textSize = page_services::DiroTextSizeScope::maybeOf(widget_)) {
    textSize_ = textSize->listen([this] { checkSoon_.ask(); });
  }
  if (ui::MediaQuery* media = ui::MediaQuery::maybeOf(widget_)) media_ = media->listen([this] { checkSoon_.ask(); });
  if (ui::anchoringWindow(widget_)) checkSoon_.ask();
}

void NativeLookWatch::check() {
  if (!ui::anchoringWindow(widget_)) return;
  NativeLook now = nativeLook(widget_);
  // The constructor already filled look_, so reported_ lets the first report through even when
  // nothing differs. Both fields are set before the callback, so a check reached from inside it
  // compares with the new look.
  if (reported_ && now == look_) return;
  reported_ = true;
  look_ = std::move(now);
  changed_(look_);
}

NativeThemed::NativeThemed(std::function<void(const NativeLook&)> changed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      changed_(std::move(changed)),
      watch_(*this, [this](const NativeLook& look) { follow(look); }) {
  themed_.set_visible_window(false);
  pack_start(themed_, Gtk::PACK_EXPAND_WIDGET);
  themed_.show();
}

NativeThemed::~NativeThemed() = default;

void NativeThemed::follow(const NativeLook& look) {
  // The base is read from this box, outside themed_, so repeated reports start from the
  // surrounding theme instead of piling up on the last result.
  themed_.setTheme(std::make_shared<const ui::ThemeData>(nativeControlsTheme(ui::Theme::of(*this), look)));
  if (changed_) changed_(look);
}

}  // namespace diro::boost
