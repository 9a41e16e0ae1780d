/*
 * Lays out the message composer: chat tools, a status line, the prayer toggle, the text field and
 * the send button. The handlers are connected once in the constructor and read state_ when they
 * fire, so they follow whatever callbacks update stored last. update is the one entry for new
 * state and brings the widgets in line with it; an empty callback hides or disables its control.
 * The typed text goes through the controller passed in, not through the state.
 */
#include <diro/messenger/pages/composer.h>

#include <diro/dashboard/community_colors.h>

#include <diro/messenger/vesh_thread_view.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>

#include <gdk/gdkkeysyms.h>

namespace diro::messenger {

VeshComposer::VeshComposer(const Gtk::Widget& context, std::string fieldKey, std::string sendKey,
                           platform::TextEditingController& controller, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      colors_(VeshColors::of(context)),
      desktop_(colors_.palette),
      sendKey_(std::move(sendKey)) {
  ui::setKey(*this, "vesh-composer");
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  inner->set_margin_start(12);
  inner->set_margin_end(12);
  inner->set_margin_top(10);
  inner->set_margin_bottom(10);

  tools_ = Gtk::make_managed<DiroChatToolsTab>("vesh-chat-tools-handle", clock);
  toolsSlot_.pack_start(*tools_, Gtk::PACK_SHRINK);
  toolsSlot_.set_no_show_all(true);
  // The slot is barred from show_all, so the one that ends the constructor does not reach its
  // contents. They are shown here, and update then only has to switch the slot.
  tools_->show_all();
  inner->pack_start(toolsSlot_, Gtk::PACK_SHRINK);

  status_ = &veshText("", colors_.muted, 11);
  ui::setKey(*status_, "vesh-composer-status");
  status_->set_margin_bottom(7);
  status_->set_no_show_all(true);
  inner->pack_start(*status_, Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  prayerToggle_ = &dashboard::diroIconButton("emblem-favorite-symbolic", "Prayer Mode OFF", "vesh-thread-prayer-toggle");
  prayerToggle_->set_valign(Gtk::ALIGN_END);
  prayerToggle_->signal_clicked().connect(sound::DiroOsSoundControls::press(*this, [this] {
    if (!state_.sending && state_.togglePrayer) state_.togglePrayer();
  }));
  row->pack_start(*prayerToggle_, Gtk::PACK_SHRINK);
  // Comes before the next line, because show_all does nothing on a widget that is already barred
  // from it. The icon inside is thus shown, and later visibility is left to update.
  prayerToggle_->show_all();
  prayerToggle_->set_no_show_all(true);

  field_ = Gtk::make_managed<ui::MultilineTextField>(
      controller, ui::TextFieldOptions{.key = std::move(fieldKey),
                                       .label = "Write a message",
                                       .keyboardType = ui::KeyboardType{ui::KeyboardKind::multiline},
                                       .textInputAction = desktop_ ? ui::TextInputAction::send : ui::TextInputAction::newline,
                                       .onSubmitted = [this](const std::string&) {
                                         // update does not disable the field while a message is on
                                         // its way, so Enter can still arrive then; this test
                                         // prevents a second send.
                                         if (!state_.sending && state_.send) state_.send();
                                       },
                                       .minLines = 1,
                                       .maxLines = 4,
                                       .unfocusOnTapOutside = true});
  // The false puts the handler ahead of the text view's default one, which would otherwise insert
  // a line break before onKey could stop it.
  field_->textView().signal_key_press_event().connect([this](GdkEventKey* event) { return onKey(event); }, false);
  veshKeepFieldClear(*field_);
  row->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);

  sendButton_ = &dashboard::diroIconButton("mail-send-symbolic", "Send", sendKey_);
  sendButton_->set_valign(Gtk::ALIGN_END);
  ui::setOwnLook(*sendButton_, "background: " + ui::cssColor(colors_.action) + "; border-radius: 20px; color: " +
                                   ui::cssColor(dashboard::diroAccentInk(colors_.action)) + ";");
  sendButton_->signal_clicked().connect(sound::DiroOsSoundControls::press(*this, [this] {
    if (!state_.sending && state_.send) state_.send();
  }));
  row->pack_start(*sendButton_, Gtk::PACK_SHRINK);
  inner->pack_start(*row, Gtk::PACK_SHRINK);

  auto* divider = Gtk::make_managed<ui::ColoredBox>(colors_.border);
  divider->set_size_request(-1, 1);
  pack_start(*divider, Gtk::PACK_SHRINK);
  auto& surface = veshCard(*inner, colors_.surface, 0);
  pack_start(surface, Gtk::PACK_SHRINK);
  show_all();
}

void VeshComposer::update(VeshComposerState state) {
  state_ = std::move(state);
  const bool sending = state_.sending;
  // The choosePrayer callback stands for the whole tools area: without it the tools stay hidden,
  // even if other tool callbacks are set.
  toolsSlot_.set_visible(static_cast<bool>(state_.choosePrayer));
  if (state_.choosePrayer) {
    // While sending, each tool gets an empty function in place of its callback and is therefore
    // drawn disabled. The callbacks are copied, so state_ keeps its own.
    auto idle = [sending](std::function<void()> action) { return sending ? nullptr : std::move(action); };
    tools_->setActions(*this, {.wordBoard = idle(state_.chooseWordboard),
                               .prayerShare = idle(state_.choosePrayer),
                               .animatedEmojis = idle(state_.chooseEmoji),
                               .airDrop = idle(state_.chooseGift)});
  }
  status_->set_visible(state_.status.has_value());
  status_->set_text(state_.status.value_or(""));

  prayerToggle_->set_visible(static_cast<bool>(state_.togglePrayer));
  prayerToggle_->set_sensitive(!sending);
  const char* tip = state_.prayerMode ? "Prayer Mode ON" : "Prayer Mode OFF";
  prayerToggle_->set_tooltip_text(tip);
  if (auto accessible = prayerToggle_->get_accessible()) accessible->set_name(tip);
  ui::setOwnLook(*prayerToggle_, "color: " + ui::cssColor(state_.prayerMode ? colors_.accent : colors_.muted) + ";");

  // Prayer mode takes over the field's label, and the label from the state returns when the mode
  // ends.
  const std::string label = state_.prayerMode ? "Prayer Mode ON" : state_.label;
  // The label is found by the field's key with "-label" added, so a field keyed "note" would have
  // "note-label". If the lookup or the cast fails, the text stays as it was.
  if (Gtk::Widget* labelWidget = ui::findByKey(*field_, field_->key() + "-label")) {
    if (auto* text = dynamic_cast<Gtk::Label*>(labelWidget)) text->set_text(label);
  }
  // The field's fill and outlines are the theme's; prayer mode writes bold in the accent.
  ui::setOwnLook(field_->textView(), state_.prayerMode ? "color: " + ui::cssColor(veshReadable(colors_.accent, colors_.surface, colors_.ink)) +
                                                             "; font-weight: 700;"
                                                       : std::string());

  sendButton_->set_sensitive(!sending);
  // A new image is a new widget, styled and its icon looked up again, at every update (twice
  // before a room's first frame): made only when the icon changes.
  const char* icon = sending ? "content-loading-symbolic" : "mail-send-symbolic";
  if (sendIcon_ != icon) {
    sendIcon_ = icon;
    sendButton_->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  }
}

void VeshComposer::insertNewline() {
  if (state_.sending) return;
  // Goes through the controller's value and not the text view, so the break is made by
  // veshInsertNewline from the current value.
  controller_.setValue(veshInsertNewline(controller_.value()));
}

// Returning false passes the key on: outside the desktop form Enter reaches the text view and
// makes a line break there. On the desktop both Enter keys are consumed, with Shift or without,
// and Shift+Enter adds its break through insertNewline.
bool VeshComposer::onKey(GdkEventKey* event) {
  if (!desktop_) return false;
  const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
  if (!enter) return false;
  // Plain Enter reached the field's own handler first, which submits; only Shift is left.
  if (event->state & GDK_SHIFT_MASK) insertNewline();
  return true;
}

}  // namespace diro::messenger
