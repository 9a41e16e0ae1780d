#pragma once

// The controls that the Boost, ministry, missionaries and keyboard programs (and the personal
// programs) build their pages from, so that all of them look and sound alike. Each is a view of
// what it is given and holds nothing else. They are placed inside a NativeThemed subtree (the
// native page is one), whose theme gives fields and buttons their colours; the rest is drawn
// from the look they are given.
//
// Every button press runs its action and then the OS press sound; a button given no action is
// shown disabled (the pages disable a button so while its operation runs).
//
//   column.pack_start(*Gtk::manage(nativeButton(look, {.key = "native-boost-prepare-raruz",
//       .label = "BEGIN", .icon = kNativeSparkleIcon, .action = [this] { begin(); }}).release()));

#include <diro/boost/pages/native_look.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::boost {

// The theme icons that the programs' controls show.
inline constexpr const char* kNativeInfoIcon = "dialog-information-symbolic";
inline constexpr const char* kNativeSparkleIcon = "starred-symbolic";
inline constexpr const char* kNativeTreeIcon = "view-grid-symbolic";
inline constexpr const char* kNativeChevronIcon = "go-next-symbolic";
inline constexpr const char* kNativeCopyIcon = "edit-copy-symbolic";
inline constexpr const char* kNativeBookmarkIcon = "bookmark-new-symbolic";
inline constexpr const char* kNativeBookIcon = "accessories-dictionary-symbolic";
inline constexpr const char* kNativeSendIcon = "document-send-symbolic";
inline constexpr const char* kNativeDeleteIcon = "edit-delete-symbolic";

// A label in `look`'s text scale: `size` pixels, `weight`, and `colour` when given (else the
// subtree's text colour). Wraps at word boundaries unless `lines` limits it (0: no limit, 1: one
// line cut with an ellipsis, n: n lines, then an ellipsis).
struct NativeTextStyle {
  double size = 14;
  int weight = 400;
  std::optional<ui::Argb> colour;
  double letterSpacing = 0;
  double lineHeight = 0;
  std::string family;
  int lines = 0;
};
std::unique_ptr<Gtk::Label> nativeLabel(const NativeLook& look, const std::string& text, NativeTextStyle style);
// Gives `label` the style (for labels made elsewhere, such as a page's title).
void styleNativeLabel(Gtk::Label& label, const NativeLook& look, const NativeTextStyle& style);

// A box with a rounded info icon (25 px) and the text (14 px).
std::unique_ptr<Gtk::Widget> nativeNotice(const NativeLook& look, const std::string& text, const std::string& key = {});

struct NativeTextFieldOptions {
  std::string key;
  std::string label;
  std::string hint;
  int minLines = 4;
  int maxLines = 8;
};
// An outlined, filled multi-line field on `controller` (16 px text, sentences capitalised); when
// focused it is kept 100 px above the on-screen keyboard.
std::unique_ptr<ui::MultilineTextField> nativeTextField(platform::TextEditingController& controller,
                                                        NativeTextFieldOptions options);

struct NativeButtonOptions {
  std::string key;
  std::string label;
  std::string icon;
  // None: the button is disabled.
  std::function<void()> action;
};
// A filled button across the full width, 56 px high: icon 25 px, the label on one line (14 px,
// heaviest weight, cut with an ellipsis).
std::unique_ptr<Gtk::Button> nativeButton(const NativeLook& look, NativeButtonOptions options);
// The same, outlined (icon 24 px).
std::unique_ptr<Gtk::Button> nativeOutlinedButton(const NativeLook& look, NativeButtonOptions options);
// An outlined text button, 60 px high: the label (12 px) centred in at most two lines. No icon.
// On a phone the outline is drawn around the button (the widget returned holds it).
std::unique_ptr<Gtk::Widget> smallNativeButton(const NativeLook& look, NativeButtonOptions options);

// The controls side by side, each taking an equal share of the width, 8 px apart.
std::unique_ptr<Gtk::Widget> nativeActionRow(std::vector<std::unique_ptr<Gtk::Widget>> controls);

// The text as selectable text (14 px) in a surface-coloured box; its menu offers copying. The box
// is keyed `key`, the text `key` + "-text".
std::unique_ptr<Gtk::Widget> nativeOutput(const NativeLook& look, const std::string& key, const std::string& text);

// The text (13 px, heaviest weight, letter spacing 1.2) in the action colour, 8 px below it.
std::unique_ptr<Gtk::Widget> nativeSectionTitle(const NativeLook& look, const std::string& text);

// A panel-coloured card: the heading (15 px, heaviest weight, action colour), 6 px, the body
// (14 px); 10 px below it.
std::unique_ptr<Gtk::Widget> infoBlock(const NativeLook& look, const std::string& heading, const std::string& body);

}  // namespace diro::boost
