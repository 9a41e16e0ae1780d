/*
 * Builds the controls that the Boost pages share, styled from the NativeLook they are given. Text
 * goes through nativeLabel() and styleNativeLabel(), the button variants through one private
 * button(), and the filled panels through roundedBox(), so a change in one of these reaches all of
 * its users. The factories return unmanaged widgets whose ownership passes to the caller, while
 * the parts inside are managed by their containers. Nothing here follows later changes of the
 * look: a new look needs new controls.
 */
#include <diro/boost/pages/native_controls.h>

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keyboard_inset.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/wrapping_label.h>

#include <gtkmm/image.h>

namespace diro::boost {
namespace {

// The inner space shared by the notice, the output and the info block, which keeps their texts at
// the same distance from the edge.
constexpr int kBoxPadding = 14;

std::unique_ptr<ui::DecoratedBox> roundedBox(const NativeLook& look, ui::Argb fill,
                                             std::optional<ui::Argb> border = std::nullopt) {
  auto box = std::make_unique<ui::DecoratedBox>(
      ui::BoxDecoration{.color = fill, .borderRadius = look.radius, .borderColor = border});
  return box;
}

enum class ButtonKind { filled, outlined, small };

// The common build behind the three public button functions. An option without an action gives a
// button that is shown but insensitive, which is how a page displays a busy state.
std::unique_ptr<Gtk::Button> button(const NativeLook& look, NativeButtonOptions options, ButtonKind kind) {
  auto button = std::make_unique<Gtk::Button>();
  ui::setKey(*button, options.key);
  // A phone's buttons wear the programs' colours through the subtree's theme (a small button is
  // a text button there, outlined by smallNativeButton); a tablet's keep the theme's own style.
  const char* style = kind == ButtonKind::filled                         ? "diro-filled"
                      : kind == ButtonKind::outlined || look.tablet() ? "diro-outlined"
                                                                      : "diro-text";
  button->get_style_context()->add_class(style);
  button->set_hexpand(true);
  // The width of -1 sets no minimum. Small buttons are a little taller because their label may
  // take two lines.
  button->set_size_request(-1, kind == ButtonKind::small ? 60 : 56);

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  content->set_halign(Gtk::ALIGN_CENTER);
  // A small button leaves its icon out even when the options name one.
  if (!options.icon.empty() && kind != ButtonKind::small) {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(options.icon, Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(kind == ButtonKind::filled ? 25 : 24);
    content->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  const bool small = kind == ButtonKind::small;
  std::unique_ptr<Gtk::Label> label = nativeLabel(
      look, options.label, {.size = small ? 12.0 : 14.0, .weight = small ? 700 : 900, .lines = small ? 2 : 1});
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_xalign(0.5);
  // Without a key the label gets none either; otherwise all keyless buttons would share the key
  // "-label".
  ui::setKey(*label, options.key.empty() ? std::string() : options.key + "-label");
  content->pack_start(*Gtk::manage(label.release()), Gtk::PACK_EXPAND_WIDGET);
  button->add(*content);
  content->show_all();

  if (options.action) {
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(options.action)));
  } else {
    button->set_sensitive(false);
  }
  return button;
}

}  // namespace

// The style's line count picks one of three forms: 1 keeps a single line that ends in an ellipsis,
// 2 or more wraps up to that many lines and then cuts, and 0 wraps without a limit. Sizes are
// given unscaled, as the look's text scale is passed along separately.
void styleNativeLabel(Gtk::Label& label, const NativeLook& look, const NativeTextStyle& style) {
  ui::applyTextStyle(label,
                     {.fontFamily = style.family,
                      .size = style.size,
                      .weight = style.weight,
                      .height = style.lineHeight,
                      .letterSpacing = style.letterSpacing,
                      .color = style.colour},
                     look.textScale);
  label.set_xalign(0);
  if (style.lines == 1) {
    label.set_line_wrap(false);
    label.set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    label.set_line_wrap(true);
    // Breaks between words where possible and inside a word that is too long for the line, so one
    // long word cannot widen the page.
    label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    if (style.lines > 1) {
      // Gtk::Label respects the line limit only when it both wraps and ellipsizes, so the three
      // settings belong together.
      label.set_lines(style.lines);
      label.set_ellipsize(Pango::ELLIPSIZE_END);
    }
  }
}

// The label is left aligned by styleNativeLabel(); callers that want it centred set the alignment
// afterwards, as button() does.
std::unique_ptr<Gtk::Label> nativeLabel(const NativeLook& look, const std::string& text, NativeTextStyle style) {
  auto label = std::make_unique<ui::WrappingLabel>(text);
  styleNativeLabel(*label, look, style);
  return label;
}

std::unique_ptr<Gtk::Widget> nativeNotice(const NativeLook& look, const std::string& text, const std::string& key) {
  auto box = roundedBox(look, look.surface, look.noticeBorder);
  ui::setKey(*box, key);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(kBoxPadding);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(kNativeInfoIcon, 25, look.noticeIcon);
  // Holds the icon beside the first line when the text wraps; centred, it would drift down with
  // longer notices.
  icon->set_valign(Gtk::ALIGN_START);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Label> label = nativeLabel(look, text, {.size = 14, .colour = look.ink});
  ui::setKey(*label, key.empty() ? std::string() : key + "-text");
  row->pack_start(*Gtk::manage(label.release()), Gtk::PACK_EXPAND_WIDGET);
  box->add(*row);
  row->show_all();
  return box;
}

// The text lives in the controller, which is held by reference and must outlive the field. A field
// made later for the same controller therefore shows what was typed before.
std::unique_ptr<ui::MultilineTextField> nativeTextField(platform::TextEditingController& controller,
                                                        NativeTextFieldOptions options) {
  auto field = std::make_unique<ui::MultilineTextField>(
      controller, ui::TextFieldOptions{.key = options.key,
                                       .label = options.label,
                                       .hint = options.hint,
                                       .minLines = options.minLines,
                                       .maxLines = options.maxLines});
  field->textView().get_style_context()->add_class("diro-body-large");
  // A hint for on-screen keyboards and input methods to start sentences with a capital; it does
  // not alter the text.
  field->textView().property_input_hints() = Gtk::INPUT_HINT_UPPERCASE_SENTENCES;
  // A long label (a report's prompt) wraps instead of widening the field past the page.
  if (auto* label = dynamic_cast<Gtk::Label*>(ui::findByKey(*field, options.key + "-label", ui::Reach::all))) {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    label->set_xalign(0);
  }
  ui::keepRoomAboveKeyboard(*field, 100);
  return field;
}

std::unique_ptr<Gtk::Button> nativeButton(const NativeLook& look, NativeButtonOptions options) {
  return button(look, std::move(options), ButtonKind::filled);
}

std::unique_ptr<Gtk::Button> nativeOutlinedButton(const NativeLook& look, NativeButtonOptions options) {
  return button(look, std::move(options), ButtonKind::outlined);
}

// Returns a plain Widget because the outcome differs: the button itself on a tablet, a box around
// it on a phone. The key and the action sit on the button in both cases, so look it up by key
// rather than casting the result.
std::unique_ptr<Gtk::Widget> smallNativeButton(const NativeLook& look, NativeButtonOptions options) {
  std::unique_ptr<Gtk::Button> small = button(look, std::move(options), ButtonKind::small);
  if (look.tablet()) return small;
  auto outline = std::make_unique<ui::DecoratedBox>(
      ui::BoxDecoration{.borderRadius = look.radius, .borderColor = look.smallBorder},
      ui::DecorationPosition::foreground);
  outline->add(*Gtk::manage(small.release()));
  outline->show_all();
  return outline;
}

// Gives the controls equal widths in the order passed and takes them over, leaving null pointers
// in the vector. Entries must not be null on the way in. The row itself is left for the caller to
// show.
std::unique_ptr<Gtk::Widget> nativeActionRow(std::vector<std::unique_ptr<Gtk::Widget>> controls) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_homogeneous(true);
  for (std::unique_ptr<Gtk::Widget>& control : controls) {
    // button() shows the content but not the button, and GTK 3 widgets start hidden, so a small
    // button on a tablet would stay invisible without this.
    control->show();
    row->pack_start(*Gtk::manage(control.release()), Gtk::PACK_EXPAND_WIDGET);
  }
  return row;
}

// A panel without a border for a reply. The text can be selected, so the user can copy parts of
// it; the label has the key with "-text" added.
std::unique_ptr<Gtk::Widget> nativeOutput(const NativeLook& look, const std::string& key, const std::string& text) {
  auto box = roundedBox(look, look.surface);
  ui::setKey(*box, key);
  std::unique_ptr<Gtk::Label> label = nativeLabel(look, text, {.size = 14, .colour = look.ink});
  label->set_selectable(true);
  label->set_margin_start(kBoxPadding);
  label->set_margin_end(kBoxPadding);
  label->set_margin_top(kBoxPadding);
  label->set_margin_bottom(kBoxPadding);
  ui::setKey(*label, key + "-text");
  box->add(*Gtk::manage(label.release()));
  box->show_all();
  return box;
}

std::unique_ptr<Gtk::Widget> nativeSectionTitle(const NativeLook& look, const std::string& text) {
  std::unique_ptr<Gtk::Label> label =
      nativeLabel(look, text, {.size = 13, .weight = 900, .colour = look.action, .letterSpacing = 1.2});
  // Space towards the section that follows, so callers need not add their own.
  label->set_margin_bottom(8);
  return label;
}

// A heading above a body text on one card. The margin below it separates blocks that are stacked
// in a list.
std::unique_ptr<Gtk::Widget> infoBlock(const NativeLook& look, const std::string& heading, const std::string& body) {
  auto card = roundedBox(look, look.panel);
  card->set_margin_bottom(10);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  column->set_border_width(kBoxPadding);
  column->pack_start(*Gtk::manage(nativeLabel(look, heading, {.size = 15, .weight = 900, .colour = look.action}).release()),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::manage(nativeLabel(look, body, {.size = 14, .colour = look.ink}).release()), Gtk::PACK_SHRINK);
  card->add(*column);
  column->show_all();
  return card;
}

}  // namespace diro::boost
