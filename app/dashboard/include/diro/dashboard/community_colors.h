#pragma once

// The community colour helpers: pages written for their own colours take the matching
// dashboard slot instead whenever a palette can be found for them: the nearest presentation
// first, else the dashboard extension of the theme in force, else none (the fallback stays).
// Every call resolves afresh; nothing is cached.

#include <diro/dashboard/dash_palette.h>

#include <gtkmm/widget.h>

namespace diro::dashboard {

// The palette for `widget`, or null when neither a presentation nor the extension is found.
const DiroDashPalette* diroCommunityPalette(const Gtk::Widget& widget);
// As diroCommunityPalette, with the linen day palette when neither is found.
const DiroDashPalette& diroCommunityPaletteOrLinen(const Gtk::Widget& widget);

ui::Argb diroCommunityBackground(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunitySurface(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityPanel(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityPrimary(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityAction(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityOnPrimary(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityInk(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityMuted(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityBorder(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityAccent(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunitySoftAccent(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityScriptureSurface(const Gtk::Widget& widget, ui::Argb fallback);
ui::Argb diroCommunityTopbar(const Gtk::Widget& widget, ui::Argb fallback);

// The colour of text and icons in a page header: the fallback without a palette; with one,
// the theme's app-bar foreground (the scheme's on-surface when the theme sets none, the
// palette's ink when that is unset too).
ui::Argb diroCommunityHeaderInk(const Gtk::Widget& widget, ui::Argb fallback);

// Black on colours of relative luminance above 0.179, else white.
ui::Argb diroAccentInk(ui::Argb colour);
// The same rule for a relative luminance already worked out.
ui::Argb diroAccentInkForLuminance(double luminance);

// Whether a page uses its wide layout: inside a presentation, on a screen at least 760
// logical pixels wide.
bool diroIsTablet(const Gtk::Widget& widget);

}  // namespace diro::dashboard
