#pragma once

// The colours and text looks that the Throne Room's pages and workspaces paint with: a
// palette's slots when one is in force, else a fixed light pair (one for the awake
// appearance, one for the dream).

#include <diro/dashboard/dash_palette.h>
#include <diro/ui/color.h>

#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <string>

namespace diro::desktop::throne {

struct ThroneInk {
  ui::Argb background;
  ui::Argb surface;
  ui::Argb panel;
  ui::Argb primary;
  ui::Argb action;
  ui::Argb onPrimary;
  ui::Argb ink;
  ui::Argb muted;
  ui::Argb border;
  ui::Argb accent;
  ui::Argb softAccent;
  ui::Argb topbar;
  bool fromPalette = false;
  bool awake = false;
};

// The palette's slots, or the light pair of the appearance under `context`.
ThroneInk throneInkOf(const Gtk::Widget& context, const dashboard::DiroDashPalette* palette);

struct TextLook {
  ui::Argb colour;
  double pixelSize = 14;
  int weight = 400;
  std::string family;  // empty: the theme's
  double letterSpacing = 0;
  bool tabularFigures = false;
};
void setTextLook(Gtk::Widget& widget, const TextLook& look);

// A label that wraps (or, with `lines` 1 or 2, ends in an ellipsis), keyed when `key` is set.
Gtk::Label& throneLabel(const std::string& text, const std::string& key = {}, int lines = 0);

}  // namespace diro::desktop::throne
