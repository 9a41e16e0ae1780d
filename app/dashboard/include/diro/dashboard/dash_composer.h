#pragma once

// DiroDashComposer: the message composer of the dashboard's persona chats: a microphone for
// voice typing, a field of one to five lines where Enter sends and Shift+Enter breaks the
// line, and a send button. Sending is possible only while the pane is not busy, is ready for a
// message and voice typing is not listening; every way of sending does nothing otherwise. The
// chat pane does the sending and the dictation itself; the composer follows the voice state.

#include <diro/correction/voice_input.h>
#include <diro/correction/wendril_editing_controller.h>
#include <diro/platform/signal.h>
#include <diro/platform/value_notifier.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::dashboard {

using DiroDashVoiceState = platform::ValueNotifier<correction::DiroOstrelVoiceState>;

struct DiroDashComposerOptions {
  std::string id;           // the persona id, part of the keys
  std::string partnerName;  // the persona's display name, in the hint
  bool busy = false;        // a message is being sent
  bool canSend = false;     // the conversation is loaded and not being refreshed
  std::function<void()> onToggleVoice;
  std::function<void()> onSend;
  std::optional<std::string> speechNotice;
};

class DiroDashComposer : public Gtk::Box {
 public:
  DiroDashComposer(correction::DiroWendrilEditingController& controller, DiroDashVoiceState& voiceInput,
                   DiroDashComposerOptions options);
  ~DiroDashComposer() override;

  // The chat pane's new state (the id and partner name stay those of the first build).
  void update(DiroDashComposerOptions options);

  bool sendingEnabled() const;
  ui::MultilineTextField& field() { return field_; }

 private:
  void send();
  void breakLine();
  void rebuild();

  correction::DiroWendrilEditingController& controller_;
  DiroDashVoiceState& voice_;
  DiroDashComposerOptions options_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Button microphone_;
  ui::MultilineTextField field_;
  Gtk::Button send_;
  Gtk::Label notice_;
  Gtk::Label voiceMessage_;
  platform::Subscription voiceChanges_;
  platform::Subscription anchoring_;
};

}  // namespace diro::dashboard
