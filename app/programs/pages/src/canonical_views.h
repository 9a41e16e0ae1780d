#pragma once

// The views every profile page is made of, drawn from the look of the page they sit in (the
// community palette when one is in scope, else the appearance's fixed dark colours; the tablet
// forms where the tablet rule gives a palette). Each is made from what it is given and holds
// nothing; a page builds it again when what it shows changes.
//
// - CanonicalStatus: one sentence in a full-width rounded box, in a green-mint tone when
//   positive, else an amber attention tone.
// - canonicalActionCard: a row of icon, title over subtitle and a trailing chevron, all one tap
//   target (announced as a button only when it has an action). On a phone a filled rounded card
//   at least 76 pixels high; on a tablet a dashboard surface with corners of 24, the icon on a
//   tinted 12-pixel tile and the title in 24-pixel "Libre Caslon Display".
// - canonicalFilledButton, canonicalOutlinedButton: full width, at least 56 pixels high, 15-pixel
//   labels: filled in the palette's primary colour (gold on near-black without one), outlined in
//   the palette's action and border colours (cream without one).
// - CanonicalSwitchRow: a full-width switch row, the title in heavy type over the subtitle.
//
// The helpers push a page onto the navigator that holds a widget (inside a tab of the tab host
// the workspace navigator opens it as a new tab) and pop it again.

#include "program_controls.h"
#include "program_look.h"

#include <diro/dashboard/spirit_route.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/described_rows.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route_result.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

// The theme icons of the profile programs.
inline constexpr const char* kCanonicalInfoIcon = "dialog-information-symbolic";
inline constexpr const char* kCanonicalRefreshIcon = "view-refresh-symbolic";
inline constexpr const char* kCanonicalCheckIcon = "emblem-ok-symbolic";
inline constexpr const char* kCanonicalChevronIcon = "go-next-symbolic";

class CanonicalStatus : public ui::DecoratedBox {
 public:
  // Keyed `key` (the text `key` + "-text") when one is given.
  CanonicalStatus(const ProgramLook& look, std::string message, bool positive, const std::string& key = {});

  const std::string& message() const { return message_; }
  bool positive() const { return positive_; }

 private:
  std::string message_;
  bool positive_;
};

// A status as a row of a program list.
ui::DescribedRow canonicalStatusRow(const ProgramLook& look, std::string key, std::string message, bool positive);

struct CanonicalActionCardOptions {
  std::string icon;
  std::string title;
  std::string subtitle;
  // None: the card is not a button and does nothing.
  std::function<void()> onTap;
  // The key of its tappable area.
  std::string key;
};
// The tap runs `onTap`, then the press sound.
std::unique_ptr<Gtk::Widget> canonicalActionCard(const ProgramLook& look, CanonicalActionCardOptions options);

std::unique_ptr<Gtk::Button> canonicalFilledButton(const ProgramLook& look, ProgramButtonOptions options);
std::unique_ptr<Gtk::Button> canonicalOutlinedButton(const ProgramLook& look, ProgramButtonOptions options);

struct CanonicalSwitchOptions {
  // The switch's key; the row is keyed `key` + "-row".
  std::string key;
  std::string title;
  std::string subtitle;
  bool value = false;
  // Runs with the value the user asks for; the switch keeps showing `value` (the page shows a
  // change by building the row again). None: the switch is disabled.
  std::function<void(bool)> onChanged;
  double titleSize = 16;
  // Whether a flip sounds (toggle_enabled / toggle_disabled) through the sound scope.
  bool toggleSound = true;
};

class CanonicalSwitchRow : public Gtk::Box {
 public:
  CanonicalSwitchRow(const ProgramLook& look, CanonicalSwitchOptions options);
  Gtk::Switch& toggle() { return switch_; }

 private:
  void flipped();

  CanonicalSwitchOptions options_;
  std::function<void(bool)> changed_;
  Gtk::Switch switch_;
  bool restoring_ = false;
};

// Pushes the page onto the navigator that holds `context`, on the shell's page route with
// `settings`; the result is the value the page is popped with (none when it is closed
// otherwise). Throws StateError when no navigator holds `context`.
ui::RouteResult pushCanonical(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page,
                              ui::RouteSettings settings = {});
// Pops the page that holds `context` from its navigator (nothing when it is the first one),
// completing the page's push with `result`.
void canonicalPop(const Gtk::Widget& context, std::any result = {});

}  // namespace diro::programs
