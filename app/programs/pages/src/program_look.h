#pragma once

// The look of the personal programs: every colour from the community palette when one is in
// scope (on a phone too), else fixed colours of the appearance (awake or dream, those of the
// input programs); the tablet layout exactly where the input programs' rule gives a palette
// (diroNativeDash: 760 pixels and more). Fields and buttons take their colours through a theme
// made from the look (programControlsTheme), never from style strings of their own.

#include <diro/boost/pages/native_look.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/ui/color.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/widget.h>

#include <functional>
#include <optional>

namespace diro::programs {

struct ProgramLook {
  // The appearance, the text size and the fixed colours without a palette.
  boost::NativeLook native;
  // The community palette in scope, at any width.
  std::optional<dashboard::DiroDashPalette> palette;
  bool tablet = false;

  ui::Argb background = 0;  // the page on a phone
  ui::Argb panel = 0;       // the phone's header bar, stat tiles
  ui::Argb surface = 0;     // cards, field fill
  ui::Argb ink = 0;
  ui::Argb muted = 0;
  ui::Argb border = 0;      // card and field outlines, dividers
  ui::Argb action = 0;      // section titles, icons, the secondary button's label with a palette
  ui::Argb primary = 0;     // filled buttons
  ui::Argb onPrimary = 0;
  ui::Argb softAccent = 0;  // the header's icon box, the user's messages
  ui::Argb secondaryLabel = 0;
  ui::Argb secondaryOutline = 0;

  bool awake() const { return native.awake; }
  double textScale() const { return native.textScale; }
  bool operator==(const ProgramLook&) const = default;
};

ProgramLook programLook(const Gtk::Widget& context);

// `base` with the look's colours for text, fields (the surface fill and a 14-pixel outline),
// filled and outlined buttons (at least 52 pixels high), chips and progress bars.
ui::ThemeData programControlsTheme(const ui::ThemeData& base, const ProgramLook& look);

// Tells its owner when the look for a widget changes: what the input programs' look follows
// (appearance, text size, the tablet width) and the presentation or theme above it, which may
// bring or take a palette on a phone too.
class ProgramLookWatch {
 public:
  // `changed` runs soon after the look differs from the one last reported (first when the
  // widget comes into a window); never inside a layout or a signal.
  ProgramLookWatch(Gtk::Widget& widget, std::function<void(const ProgramLook&)> changed);
  ProgramLookWatch(const ProgramLookWatch&) = delete;
  ProgramLookWatch& operator=(const ProgramLookWatch&) = delete;

  const ProgramLook& look() const { return look_; }

 private:
  void check();

  Gtk::Widget& widget_;
  std::function<void(const ProgramLook&)> changed_;
  ProgramLook look_;
  bool reported_ = false;
  ui::RebuildSoon checkSoon_{[this] { check(); }};
  boost::NativeLookWatch native_;
  dashboard::DiroDashMaterialWatch material_;
};

}  // namespace diro::programs
