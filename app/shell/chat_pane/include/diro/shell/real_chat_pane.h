#pragma once

// DiroRealChatPane: the full-page chat with one assistant persona, the view over
// DiroChatPaneState. A column of the header (the dashboard's chat header for the living
// personas kaelo, word and god; DiroChatHeader for the others), the body (the loading emblem
// while the history loads and nothing is shown; the messages with the sending emblem or the
// status card with "Connect your account" / "Try again" as the last row; else the empty-chat
// card) and the dashboard's composer inside the "composer-container" and "ostrel-composer"
// areas. It rebuilds from the state on every change and plays the chat's OS sounds through the
// nearest sound scope. A tap outside a control removes the keyboard focus.
//
//   auto* pane = Gtk::make_managed<DiroRealChatPane>(DiroRealChatPane::Options{
//       .persona = {"kaelo", "Living Kaelo", "Living Kaelo", 0xFF6C2BD9},
//       .account = DiroChatPaneState::Account::of(auth), .onClose = openTempleSuite});

#include <diro/correction/speech_front_end.h>
#include <diro/correction/wendril_adaptive_engine.h>
#include <diro/correction/wendril_editing_controller.h>
#include <diro/correction/wendril_submit_finalizer.h>
#include <diro/dashboard/dash_composer.h>
#include <diro/shell/chat_pane_state.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::ui {
class ListView;
}

namespace diro::shell {

class DiroRealChatPane : public Gtk::Box {
 public:
  struct Options {
    DiroChatPersona persona;
    DiroChatPaneState::Account account;
    DiroChatPaneState::Services services;
    // The correction engine of the composer and of the step before each send (the shared one
    // when none); it must outlive the pane.
    correction::DiroWendrilAdaptiveTextEngine* correctionEngine = nullptr;
    // The speech front end the pane's own recogniser and voice typing run over (the
    // application's shared one at home); none leaves the microphone doing nothing.
    std::shared_ptr<correction::DiroSpeechFrontEnd> speech;
    std::function<void()> onSettings;
    std::function<void()> onOpenCommunity;
    std::function<void()> onConnectAccount;
    std::function<void()> onClose;
    // Put into the composer at start.
    std::string initialDraft;
    // The user's name on their bubbles ("You" when none).
    std::function<std::string()> userLabel;
  };
  explicit DiroRealChatPane(Options options);
  ~DiroRealChatPane() override;

  DiroChatPaneState& state() { return *state_; }
  // The correction context of the composer and of the step before a send: this user's
  // conversation with this persona in this generation, with its last ten messages.
  correction::DiroWendrilContext wendrilContext() const;

 protected:
  void on_map() override;

 private:
  // One row as it is shown: a row whose content changes is built again.
  struct Row {
    enum class Kind { message, sending, status } kind = Kind::message;
    int index = 0;
    std::string text;
    bool isUser = false;
    bool connect = false;      // "Connect your account"
    bool retry = false;        // "Try again"
    bool retryEnabled = false;
    bool operator==(const Row&) const = default;
  };
  void rebuild();
  void rebuildHeader();
  Gtk::Widget* buildRow(int index);
  Gtk::Widget* buildRowContent(const Row& row);
  void emit(DiroChatSound sound);
  void focusComposer();
  void unfocusComposer();
  // The microphone: the focus goes, and after this frame dictation starts (keeping the
  // composer's text before what is said), stops or is cancelled.
  void toggleVoice();
  void toggleVoiceAfterFrame();

  Options options_;
  correction::DiroWendrilEditingController composer_;
  dashboard::DiroDashVoiceState idleVoice_;
  std::shared_ptr<correction::DiroWendrilSubmitFinalizer> finalizer_;
  platform::Subscription invalidateOnEdit_;
  std::unique_ptr<DiroChatPaneState> state_;
  // The pane's recogniser and voice typing, kept alive by a toggle or cancel still under way.
  struct Voice;
  std::shared_ptr<Voice> voice_;
  sigc::connection cancelVoiceOnFocus_;
  // Every press and wheel turn in the pane counts as study activity (when that is reported).
  platform::Subscription pointers_;
  ui::RebuildSoon toggleSoon_{[this] { toggleVoiceAfterFrame(); }};
  Gtk::EventBox input_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box header_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Stack body_;
  ui::VectorListModel<Row> rows_;
  std::unique_ptr<ui::ListView> list_;
  std::unique_ptr<dashboard::DiroDashComposer> composerView_;
  std::string headerSignature_;
  bool started_ = false;
  platform::Subscription stateChanges_;
  sigc::connection startSoon_;
};

}  // namespace diro::shell
