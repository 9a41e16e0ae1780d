/*
 * Lets the user write, dictate and send a chat message. The options, the voice state and the
 * palette all reach the widgets through rebuild(), which runs after update(), on a voice change
 * and on anchoring in a window. Enter in the field and the send button both end in send(), which
 * tests again whether sending is allowed. The text itself stays in the controller that the caller
 * passes in and must keep alive, as it must the voice state.
 */
#include <diro/dashboard/dash_composer.h>

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/platform/utf16_text.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/spinner.h>

namespace diro::dashboard {
namespace {

// These values are handed to the field once, at construction. The key and the hint come from id
// and partnerName, which is why update() keeps those two as they were.
ui::TextFieldOptions fieldOptions(const DiroDashComposerOptions& options, std::function<void()> submit) {
  return {.key = "chat-composer-" + options.id,
          .hint = "Share your thoughts with " + options.partnerName + "\u2026",
          .textInputAction = ui::TextInputAction::send,
          .onSubmitted = [submit = std::move(submit)](const std::string&) { submit(); },
          .minLines = 1,
          .maxLines = 5,
          // A tap on the chat outside any control puts the keyboard away.
          .unfocusOnTapOutside = true};
}

}  // namespace

// field_ is built from options_, so options_ has to be initialised before it, and members are
// initialised in the order the class declares them. The submit function only keeps the pointer to
// this composer and uses it later.
DiroDashComposer::DiroDashComposer(correction::DiroWendrilEditingController& controller,
                                   DiroDashVoiceState& voiceInput, DiroDashComposerOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      controller_(controller),
      voice_(voiceInput),
      options_(std::move(options)),
      field_(controller, fieldOptions(options_, [this] { send(); })) {
  ui::setKey(*this, "dash-composer-" + options_.id);
  ui::setKey(microphone_, "microphone-" + options_.id);
  microphone_.set_relief(Gtk::RELIEF_NONE);
  microphone_.set_valign(Gtk::ALIGN_END);
  // The callback is read from options_ at each press, so one replaced through update() takes
  // effect without connecting again.
  microphone_.signal_clicked().connect(sound::DiroOsSoundControls::press(microphone_, [this] {
    if (options_.onToggleVoice) options_.onToggleVoice();
  }));
  ui::setKey(send_, "send-" + options_.id);
  send_.set_tooltip_text("Send");
  send_.set_valign(Gtk::ALIGN_END);
  send_.set_size_request(44, 44);
  send_.signal_clicked().connect(sound::DiroOsSoundControls::press(send_, [this] { send(); }));
  // Shift+Enter breaks the line where the selection is (the field itself sends on Enter).
  field_.textView().signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
        // Other keys and a plain Enter go on to the field. The handler is connected ahead of the
        // text view's own, so returning true for Shift+Enter keeps the view from adding a second
        // line break.
        if (!enter || !(event->state & GDK_SHIFT_MASK)) return false;
        breakLine();
        return true;
      },
      false);
  row_.pack_start(microphone_, Gtk::PACK_SHRINK);
  row_.pack_start(field_, Gtk::PACK_EXPAND_WIDGET);
  row_.pack_start(send_, Gtk::PACK_SHRINK);
  pack_start(row_, Gtk::PACK_SHRINK);
  for (Gtk::Label* line : {&notice_, &voiceMessage_}) {
    line->set_xalign(0);
    line->set_line_wrap(true);
    // Keeps show_all() from revealing lines that have no text; rebuild() decides when each one
    // shows.
    line->set_no_show_all(true);
    pack_start(*line, Gtk::PACK_SHRINK);
  }
  ui::setKey(notice_, "unity-learning-speech-notice");
  voiceChanges_ = voice_.listen([this] { rebuild(); });
  // The palette depends on where the composer stands, so the colours are set again once it is in a
  // window.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { rebuild(); });
  show_all();
  rebuild();
}

DiroDashComposer::~DiroDashComposer() = default;

// The widget keys and the field's hint were made from id and partnerName, so the old values win
// over whatever the new options carry.
void DiroDashComposer::update(DiroDashComposerOptions options) {
  options.id = options_.id;
  options.partnerName = options_.partnerName;
  options_ = std::move(options);
  rebuild();
}

// Sending waits while a message is under way, while the caller forbids it and while voice input is
// still listening.
bool DiroDashComposer::sendingEnabled() const {
  const bool listening = voice_.value().phase == correction::DiroOstrelVoicePhase::listening;
  return !options_.busy && options_.canSend && !listening;
}

// The test is needed here as well as on the button: Enter arrives from the field whatever the
// button's sensitivity.
void DiroDashComposer::send() {
  if (sendingEnabled() && options_.onSend) options_.onSend();
}

// Puts a line break in place of the selection. Selections count UTF-16 units while the string is
// UTF-8, so both ends are converted to bytes first. In "héllo" with 2 to 4 selected, the bytes are
// 3 and 5, the text becomes "hé\no" and the caret stands at 3.
void DiroDashComposer::breakLine() {
  platform::TextEditingValue value = controller_.value();
  const int length = platform::utf16Length(value.text);
  // With no valid selection, or one reaching past the text, the break goes at the end.
  int start = length;
  int end = length;
  if (value.selection.isValid() && value.selection.end() <= length) {
    start = value.selection.start();
    end = value.selection.end();
  }
  const std::size_t from = platform::byteOffsetOfUtf16(value.text, start);
  const std::size_t to = platform::byteOffsetOfUtf16(value.text, end);
  value.text = value.text.substr(0, from) + "\n" + value.text.substr(to);
  value.selection = platform::TextSelection::collapsed(start + 1);
  // The composing range counted positions in the old text, so it cannot be carried over.
  value.composing = platform::TextRange::none();
  controller_.setValue(std::move(value));
}

// Safe to repeat: it replaces the button contents and sets every state afresh from the options,
// the voice phase and the palette.
void DiroDashComposer::rebuild() {
  const DiroDashPalette& palette = diroCommunityPaletteOrLinen(*this);
  const bool listening = voice_.value().phase == correction::DiroOstrelVoicePhase::listening;
  microphone_.set_tooltip_text(listening ? "Stop voice input" : "Start voice input");
  // A button holds a single child, so the old icon has to go before the new one is added.
  if (Gtk::Widget* old = microphone_.get_child()) ui::removeAndDestroy(microphone_, *old);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(listening ? "media-playback-stop-symbolic" : "audio-input-microphone-symbolic",
                                                 22, palette.accent);
  // rebuild() also runs long after the constructor's show_all(), so each new child is shown by
  // hand.
  icon->show();
  microphone_.add(*icon);
  // Stays usable while listening, since the same button stops the voice input.
  microphone_.set_sensitive(!options_.busy);

  if (Gtk::Widget* old = send_.get_child()) ui::removeAndDestroy(send_, *old);
  if (options_.busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(20, 20);
    spinner->start();
    ui::setKey(*spinner, "send-progress-" + options_.id);
    spinner->show();
    send_.add(*spinner);
  } else {
    auto* arrow = Gtk::make_managed<ui::TintedIcon>("go-up-symbolic", 20, palette.onPrimary);
    arrow->show();
    send_.add(*arrow);
  }
  ui::setOwnLook(send_, "background-image: none; background-color: " + ui::cssColor(palette.primary) +
                            "; color: " + ui::cssColor(palette.onPrimary) + "; border-radius: 22px; border: none;");
  send_.set_sensitive(sendingEnabled());

  // Ink text, by day and at night alike. The field's fill and rounded outline are the theme's
  // field decoration, drawn by the field around its text: a background here would cover them
  // with a square box.
  ui::setOwnLook(field_.textView(), "color: " + ui::cssColor(palette.ink) + ";");
  const std::string muted = "color: " + ui::cssColor(palette.muted) + "; font-size: 12px;";
  notice_.set_text(options_.speechNotice.value_or(""));
  // Visibility follows the presence of a notice and not its length; the voice message below works
  // the same way.
  notice_.set_visible(options_.speechNotice.has_value());
  ui::setOwnLook(notice_, muted);
  const std::optional<std::string>& message = voice_.value().message;
  voiceMessage_.set_text(message.value_or(""));
  voiceMessage_.set_visible(message.has_value());
  ui::setOwnLook(voiceMessage_, muted);
}

}  // namespace diro::dashboard
