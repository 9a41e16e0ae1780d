#pragma once

// The maps page's own look: deep navy and gold over the dark map, following the shell's
// presentation palette when one is in scope and fixed colours otherwise; the recolouring of
// the page's button finishes; and the two wrappers that put the page's controls and details on
// dashboard cards on a tablet.

#include <diro/dashboard/dash_palette.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/widget.h>

#include <memory>
#include <optional>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::maps {

class DiroMapsVisualSystem {
 public:
  // The defaults without a presentation.
  static constexpr ui::Argb kBackground = 0xFF07101F;
  static constexpr ui::Argb kSurface = 0xFF10254B;
  static constexpr ui::Argb kPanel = 0xFF18345F;
  static constexpr ui::Argb kAction = 0xFFF4C95D;
  static constexpr ui::Argb kInk = 0xFFFFF8E8;
  static constexpr ui::Argb kMuted = 0xFFC8D6E8;
  static constexpr ui::Argb kError = 0xFFFF7A72;
  static constexpr const char* kFont = "Libre Caslon Display";

  explicit DiroMapsVisualSystem(std::optional<dashboard::DiroDashPalette> palette) : palette_(palette) {}
  // The palette of the presentation above `context`, if any.
  static DiroMapsVisualSystem of(const Gtk::Widget& context);

  ui::ThemeData theme(const ui::ThemeData& base) const;
  // A focused field's edge: the action colour, 2 wide.
  ui::BorderSide focusBorder() const { return ui::BorderSide{action(), 2}; }

  const std::optional<dashboard::DiroDashPalette>& palette() const { return palette_; }
  ui::Argb background() const { return palette_ ? palette_->background : kBackground; }
  ui::Argb surface() const { return palette_ ? palette_->surface : kSurface; }
  ui::Argb panel() const { return palette_ ? palette_->panel : kPanel; }
  ui::Argb action() const { return palette_ ? palette_->action : kAction; }
  ui::Argb ink() const { return palette_ ? palette_->ink : kInk; }
  ui::Argb muted() const { return palette_ ? palette_->muted : kMuted; }

 private:
  std::optional<dashboard::DiroDashPalette> palette_;
};

// `finish` unchanged without a presentation; with one, recoloured from its palette: surface
// ground (panel when disabled), the soft accent as wash (none when disabled), the border
// colour as edge in every state; the shape stays the finish's.
ui::ButtonFinish _mapsActionStyle(const Gtk::Widget& context, const ui::ButtonFinish& finish);

// `child` as it is on a phone; on a tablet (a presentation and a screen of 760 or more) on a
// dashboard card of radius 24 that lets the backdrop blur through, at most 640 wide: the
// controls 24 from the left and 16 from the top, as tall as they are; the details as placed.
// The child keeps its state when the form switches (setTablet).
std::unique_ptr<dashboard::DiroDashResponsiveChrome> _mapsTabletControls(const Gtk::Widget& context,
                                                                         std::unique_ptr<Gtk::Widget> child);
std::unique_ptr<dashboard::DiroDashResponsiveChrome> _mapsTabletDetails(const Gtk::Widget& context,
                                                                        std::unique_ptr<Gtk::Widget> child);

}  // namespace diro::maps
