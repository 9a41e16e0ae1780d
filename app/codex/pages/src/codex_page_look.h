#pragma once

// The look the Codex pages share where no community palette is in scope (the catalogue, the
// reader and the bookshelf): their own dark ground and the Codex surface theme over a dark
// theme seeded with the action colour; with a palette they keep the theme in force.

#include <diro/ui/color.h>

#include <gtkmm/widget.h>

namespace diro::ui {
class SubtreeTheme;
}

namespace diro::codex {

inline constexpr ui::Argb kCodexAwakeGround = 0xFF0C1715;
inline constexpr ui::Argb kCodexDreamGround = 0xFF090D1A;
inline constexpr ui::Argb kCodexAction = 0xFF6DA8FF;
inline constexpr ui::Argb kCodexInk = 0xFFF2F5FF;

// The Codex surface theme (artifact pages in their own accent) on `themed`, where `context`
// finds no community palette; nothing otherwise.
void applyCodexSurfaceLook(ui::SubtreeTheme& themed, const Gtk::Widget& context, bool artifact);

// The page's ground: the community background, else the Codex ground of the appearance.
ui::Argb codexPageGround(const Gtk::Widget& context);
// What the top bar's title and icons are drawn in: the bar's own foreground in a community
// palette, else the Codex ink.
ui::Argb codexBarInk(const Gtk::Widget& context);

}  // namespace diro::codex
