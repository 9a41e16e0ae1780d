#pragma once

// The look of the input programs' pages and controls. Each colour role comes from the tablet
// palette (diroNativeDash) when there is one, else from a fixed colour of the appearance
// (awake or dream). The controls draw in a theme made from the look (nativeControlsTheme), so
// fields and buttons take their colours through the theme's translator, never from style
// strings of their own.
//
// NativeLookWatch tells its owner when the look for a widget changes: the presentation, the
// theme, the appearance or the text size above it, or the screen crossing the tablet width.

#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/color.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/box.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::boost {

struct NativeLook {
  // The tablet palette; none on a phone.
  std::optional<dashboard::DiroDashPalette> palette;
  bool awake = false;
  // The refined presentation: the phone layouts take the theme's page background.
  bool refined = false;

  ui::Argb surface = 0;     // notice and output boxes, the notebook sheet
  ui::Argb panel = 0;       // field fill, cards, notebook rows
  ui::Argb action = 0;      // filled buttons, section titles, card headings, row icons
  ui::Argb ink = 0;         // body text, outlined button text
  ui::Argb muted = 0;       // secondary text
  ui::Argb background = 0;  // text on filled buttons
  ui::Argb border = 0;      // fields, dividers, the tablet's lines
  ui::Argb noticeBorder = 0;
  ui::Argb noticeIcon = 0;
  ui::Argb outlinedBorder = 0;
  ui::Argb smallBorder = 0;
  // Rounded boxes and field borders.
  double radius = 14;
  // The text size the user chose (1 to 1.5).
  double textScale = 1;

  bool tablet() const { return palette.has_value(); }
  bool operator==(const NativeLook&) const = default;
};

NativeLook nativeLook(const Gtk::Widget& context);

// What a page is drawn on. On a tablet nothing of its own (the frame's card shows through). On a
// phone the theme's page background in the refined presentation, as long as the look's text
// reads on it; else the look's own dark ground, which the fixed colours of a phone are made for
// (a light presentation above a phone would otherwise leave its light text on a light page).
std::optional<ui::Argb> nativePageGround(const Gtk::Widget& context, const NativeLook& look);

// `base` with the look's colours for fields and text (and, on a phone, for the filled, outlined
// and small buttons; on a tablet the buttons keep the base theme's style).
ui::ThemeData nativeControlsTheme(const ui::ThemeData& base, const NativeLook& look);

// The writing colours of a subtree's theme: text in `ink` (secondary text `muted`), the caret and
// the selection, and fields filled with `fill` inside an outline of `border` with corners of
// `radius` (two pixels of `action` while focused), their label in `ink`, floating in `action`.
struct NativeFieldColours {
  ui::Argb ink, muted, action, fill, border;
  double radius;
};
void applyNativeFieldColours(ui::ThemeData& theme, const NativeFieldColours& colours);

// The button colours of a subtree's theme: filled buttons in `filled` with `onFilled` labels,
// outlined ones with `outlinedLabel` labels inside an outline of `outline`, text and icon buttons
// in `ink`; all with corners of `radius`.
struct NativeButtonColours {
  ui::Argb filled, onFilled, outlinedLabel, outline, ink;
  double radius;
};
void applyNativeButtonColours(ui::ThemeData& theme, const NativeButtonColours& colours);

class NativeLookWatch {
 public:
  // `changed` runs soon after the look for `widget` differs from the one last reported (and
  // first when the widget comes into a window); never inside a layout or a signal.
  NativeLookWatch(Gtk::Widget& widget, std::function<void(const NativeLook&)> changed);
  ~NativeLookWatch();
  NativeLookWatch(const NativeLookWatch&) = delete;
  NativeLookWatch& operator=(const NativeLookWatch&) = delete;

  // The look last reported (nativeLook of the widget before it was placed).
  const NativeLook& look() const { return look_; }

 private:
  void follow();
  void check();

  Gtk::Widget& widget_;
  std::function<void(const NativeLook&)> changed_;
  NativeLook look_;
  bool reported_ = false;
  ui::RebuildSoon checkSoon_{[this] { check(); }};
  dashboard::DiroDashMaterialWatch material_;
  platform::Subscription appearance_;
  platform::Subscription textSize_;
  platform::Subscription media_;
  sigc::connection resized_;
  sigc::connection moved_;
};

// A subtree drawn in the controls' theme for the look where it sits, kept in step with it: the
// controls of native_controls.h are placed inside one (the native page holds one).
class NativeThemed : public Gtk::Box {
 public:
  // `changed`, when given, runs after the subtree took a new look (first when it comes into a
  // window), for owners that build their content from the look.
  explicit NativeThemed(std::function<void(const NativeLook&)> changed = {});
  ~NativeThemed() override;

  const NativeLook& look() const { return watch_.look(); }
  // Where the content goes.
  Gtk::Container& content() { return themed_; }

 private:
  void follow(const NativeLook& look);

  std::function<void(const NativeLook&)> changed_;
  ui::SubtreeTheme themed_;
  NativeLookWatch watch_;
};

}  // namespace diro::boost
