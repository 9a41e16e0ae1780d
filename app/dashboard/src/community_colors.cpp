/*
 * Looks up colours for a widget from the palette that applies at its place in the widget tree. One
 * shared lookup asks the presentation around the widget first, then the dash extension of its
 * theme, and gives null when neither exists. The colour getters build on that lookup and return
 * the caller's fallback when it finds nothing. No result is kept here, so a caller has to ask
 * again after the widget moves or its theme changes.
 */
#include <diro/dashboard/community_colors.h>

#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_theme_data.h>
#include <diro/ui/media_query.h>
#include <diro/ui/theme_host.h>

namespace diro::dashboard {
namespace {

// The member pointer picks which palette colour to read. The fallback covers only a missing
// palette; a colour found in one is returned as it is, even if it is 0.
ui::Argb slot(const Gtk::Widget& widget, ui::Argb fallback, ui::Argb DiroDashPalette::*member) {
  const DiroDashPalette* palette = diroCommunityPalette(widget);
  return palette ? palette->*member : fallback;
}

}  // namespace

const DiroDashPalette* diroCommunityPalette(const Gtk::Widget& widget) {
  if (const DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(widget)) {
    return &presentation->palette();
  }
  if (auto extension = ui::Theme::extensionOf<DiroDashThemeData>(widget)) return &extension->palette();
  return nullptr;
}

// For callers that need a whole palette and cannot handle null: royal linen stands in when the
// widget has none.
const DiroDashPalette& diroCommunityPaletteOrLinen(const Gtk::Widget& widget) {
  const DiroDashPalette* palette = diroCommunityPalette(widget);
  return palette ? *palette : diroDashPaletteOf(DiroDashVisualStyle::royalLinen, false);
}

ui::Argb diroCommunityBackground(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::background); }
ui::Argb diroCommunitySurface(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::surface); }
ui::Argb diroCommunityPanel(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::panel); }
ui::Argb diroCommunityPrimary(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::primary); }
ui::Argb diroCommunityAction(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::action); }
ui::Argb diroCommunityOnPrimary(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::onPrimary); }
ui::Argb diroCommunityInk(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::ink); }
ui::Argb diroCommunityMuted(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::muted); }
ui::Argb diroCommunityBorder(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::border); }
ui::Argb diroCommunityAccent(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::accent); }
ui::Argb diroCommunitySoftAccent(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::softAccent); }
ui::Argb diroCommunityScriptureSurface(const Gtk::Widget& w, ui::Argb f) {
  return slot(w, f, &DiroDashPalette::scriptureSurface);
}
ui::Argb diroCommunityTopbar(const Gtk::Widget& w, ui::Argb f) { return slot(w, f, &DiroDashPalette::topbar); }

// With a palette present, the theme's app bar foreground comes first, then the scheme's onSurface,
// then the palette's ink. Zero counts as not set in the first two, so fully transparent black
// cannot be chosen there.
ui::Argb diroCommunityHeaderInk(const Gtk::Widget& widget, ui::Argb fallback) {
  const DiroDashPalette* palette = diroCommunityPalette(widget);
  if (!palette) return fallback;
  const ui::ThemeData& theme = ui::Theme::of(widget);
  if (theme.appBar.foreground != 0) return theme.appBar.foreground;
  if (theme.colorScheme.onSurface != 0) return theme.colorScheme.onSurface;
  return palette->ink;
}

ui::Argb diroAccentInk(ui::Argb colour) { return diroAccentInkForLuminance(ui::relativeLuminance(colour)); }

ui::Argb diroAccentInkForLuminance(double luminance) { return luminance > 0.179 ? ui::kBlack : ui::kWhite; }

// Without a presentation around the widget the answer is false at any width. With one, 760 itself
// already counts as a tablet.
bool diroIsTablet(const Gtk::Widget& widget) {
  if (!DiroDashPresentation::maybeOf(widget)) return false;
  return ui::MediaQuery::of(widget).width >= 760;
}

}  // namespace diro::dashboard
