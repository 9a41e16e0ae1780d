/*
 * Draws the two blocks a chat list is made of, the message bubble and the status card, each with
 * its width capped by a MaxSizeBox. Both build their labels once and never change the text, so new
 * content means a new widget. The bubble takes its colours from the palette of the place it stands
 * in and repaints through recolor when its ancestors change; the card has fixed colours and is
 * painted in its constructor.
 */
#include <diro/shell/chat_message_views.h>

#include <diro/dashboard/dash_backdrop.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

#include <glibmm/ustring.h>
#include <gtkmm/box.h>

namespace diro::shell {

namespace {

// Light text on the status card's dark ground, whatever the presentation.
constexpr ui::Argb kStatusGround = 0xE6101418;
constexpr ui::Argb kStatusText = 0xFFF3F1EA;

}  // namespace

DiroMessageBubble::DiroMessageBubble(Options options)
    : ui::DecoratedBox(ui::BoxDecoration{.borderRadius = 16, .borderWidth = 1}), isUser_(options.isUser) {
  // Trimming comes before the test for empty, so a name of blanks counts as none: "  " gives
  // "You", and " Ana " gives "Ana". The assistant's label is used as it is given.
  const std::string user = platform::diroTrimmedText(options.userLabel);
  label_ = isUser_ ? (user.empty() ? "You" : user) : options.assistantLabel;
  ui::setKey(*this, isUser_ ? "message-bubble-user" : "message-bubble-assistant");
  set_halign(isUser_ ? Gtk::ALIGN_END : Gtk::ALIGN_START);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  column->set_margin_start(14);
  column->set_margin_end(14);
  column->set_margin_top(10);
  column->set_margin_bottom(12);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  icon_ = Gtk::make_managed<ui::TintedIcon>(isUser_ ? "avatar-default-symbolic" : "starred-symbolic", 14, ui::kBlack);
  top->pack_start(*icon_, Gtk::PACK_SHRINK);
  // The upper case is made on a ustring because it must work on UTF-8 characters, not bytes.
  // label_ keeps its own case for the spoken name: the heading shows "YOU" while the announcement
  // begins "You said:".
  heading_ = Gtk::make_managed<Gtk::Label>(Glib::ustring(label_).uppercase());
  heading_->get_style_context()->add_class("diro-label-small");
  heading_->set_xalign(0);
  top->pack_start(*heading_, Gtk::PACK_SHRINK);
  column->pack_start(*top, Gtk::PACK_SHRINK);
  text_ = Gtk::make_managed<Gtk::Label>(options.text);
  text_->set_line_wrap(true);
  // Lets a line break inside a word when the word alone is too long for it, such as a long web
  // address; breaking between words only would force the bubble wider.
  text_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  text_->set_xalign(0);
  text_->set_selectable(false);
  column->pack_start(*text_, Gtk::PACK_SHRINK);

  // The empty second bound leaves the height free, so a long message grows downwards.
  auto* bounded = Gtk::make_managed<ui::MaxSizeBox>(kMaxWidth, std::nullopt);
  bounded->add(*column);
  add(*bounded);

  // One element for assistive technology: the inner texts are not announced on their own.
  if (auto accessible = get_accessible()) {
    accessible->set_name(label_ + " said: " + options.text);
    accessible->set_role(Atk::ROLE_PARAGRAPH);
  }
  for (Gtk::Widget* inner : {static_cast<Gtk::Widget*>(heading_), static_cast<Gtk::Widget*>(text_), icon_}) {
    if (auto accessible = inner->get_accessible()) accessible->set_role(Atk::ROLE_REDUNDANT_OBJECT);
  }
  // A first painting before the bubble has a parent; on_hierarchy_changed repeats it once the
  // bubble is placed and the palette around it can be found.
  recolor();
}

void DiroMessageBubble::on_hierarchy_changed(Gtk::Widget* previous) {
  ui::DecoratedBox::on_hierarchy_changed(previous);
  recolor();
}

// setDecoration replaces the whole decoration, so the radius and border width from the constructor
// are given again; leaving them out here would lose them. The cast of icon_ holds because the
// constructor always stores a TintedIcon there.
void DiroMessageBubble::recolor() {
  const dashboard::DiroDashPalette& p = dashboard::diroDashMaterialTheme(*this).palette();
  setDecoration({.color = isUser_ ? p.softAccent : p.panel, .borderRadius = 16, .borderColor = p.border, .borderWidth = 1});
  static_cast<ui::TintedIcon*>(icon_)->setColour(p.ink);
  ui::setOwnLook(*heading_, "color: " + ui::cssColor(p.ink) + "; letter-spacing: 1px;");
  ui::setOwnLook(*text_, "color: " + ui::cssColor(p.ink) + ";");
}

// The accent colours just the border, at 0.42 opacity; the ground and the text stay the same for
// every persona.
DiroAdapterStatus::DiroAdapterStatus(const std::string& text, ui::Argb accent)
    : ui::DecoratedBox(ui::BoxDecoration{.color = kStatusGround,
                                         .borderRadius = 14,
                                         .borderColor = ui::withOpacity(accent, 0.42),
                                         .borderWidth = 1}) {
  set_halign(Gtk::ALIGN_START);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_line_wrap(true);
  label->set_xalign(0);
  label->set_margin_start(14);
  label->set_margin_end(14);
  label->set_margin_top(10);
  label->set_margin_bottom(10);
  ui::setOwnLook(*label, "color: " + ui::cssColor(kStatusText) + ";");
  auto* bounded = Gtk::make_managed<ui::MaxSizeBox>(kMaxWidth, std::nullopt);
  bounded->add(*label);
  add(*bounded);
}

}  // namespace diro::shell
