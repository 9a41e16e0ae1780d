#pragma once

// VeshComposer: the bottom bar of a thread or a room: the chat tools (when a prayer action is
// given), the status line, the prayer mode button, the text field and the send button. It
// draws and forwards presses; the page owns every action and calls update() whenever its
// text, status, prayer mode or busy state changes (the field itself stays, with its focus).
//
// Keys: with a dashboard palette (the desktop layout) Enter and keypad Enter send unless
// sending, and Shift with either breaks the line (insertNewline). On the phone the field's
// Enter is the new-line key and only the send button sends.

#include <diro/messenger/pages/chat_tools.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::messenger {

struct VeshComposerState {
  std::string label;
  std::optional<std::string> status;
  bool sending = false;
  bool prayerMode = false;
  std::function<void()> send;
  std::function<void()> togglePrayer;
  // The chat tools are shown only with a choose-prayer action.
  std::function<void()> choosePrayer;
  std::function<void()> chooseEmoji;
  std::function<void()> chooseWordboard;
  std::function<void()> chooseGift;
};

class VeshComposer : public Gtk::Box {
 public:
  VeshComposer(const Gtk::Widget& context, std::string fieldKey, std::string sendKey,
               platform::TextEditingController& controller, platform::Clock& clock = platform::systemClock());

  void update(VeshComposerState state);
  // Shift+Enter: the selection (or the end) becomes one line break; nothing while sending.
  void insertNewline();

  ui::MultilineTextField& field() { return *field_; }
  DiroChatToolsTab* tools() { return tools_; }
  bool desktopKeys() const { return desktop_; }

 private:
  bool onKey(GdkEventKey* event);

  platform::TextEditingController& controller_;
  VeshColors colors_;
  bool desktop_ = false;
  VeshComposerState state_;
  std::string sendKey_;
  DiroChatToolsTab* tools_ = nullptr;
  Gtk::Box toolsSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label* status_ = nullptr;
  Gtk::Button* prayerToggle_ = nullptr;
  ui::MultilineTextField* field_ = nullptr;
  Gtk::Button* sendButton_ = nullptr;
  // The icon the send button shows: its image is made only when that changes.
  std::string sendIcon_ = "mail-send-symbolic";
  Gtk::Box* fieldBox_ = nullptr;
};

}  // namespace diro::messenger
