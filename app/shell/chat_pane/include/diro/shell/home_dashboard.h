#pragma once

// DiroHomeDashboard: what the home puts into the dashboard workspace. The three persona chats
// (a DiroRealChatPane each, the first built at once, the others on their first selection, all
// kept), the persona tabs, the scripture card whose open action opens the Bible reader, the
// favourites bar over the catalogue's supported destinations, the Temple button and the
// account button. The home owns it for its whole run.
//
// diroServiceChatPage: the same chat pane for any other persona or service, as a page; the
// "bible" and "zazev" chats stand on the dark page ground of the appearance.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/correction/speech_front_end.h>
#include <diro/dashboard/dash_favorites_bar.h>
#include <diro/dashboard/dash_favorites_store.h>
#include <diro/dashboard/dash_scripture_card.h>
#include <diro/dashboard/dash_workspace.h>
#include <diro/page_services/ring_press_destination.h>
#include <diro/shell/chat_pane_state.h>
#include <diro/shell/persona_panes.h>
#include <diro/sound/os_sound_event.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::shell {

// What a chat pane the home opens is given besides its persona.
struct DiroHomeChatSetup {
  // The session as the panes use it (the shell session's, see chatPaneAccountOf), and the name
  // on the user's bubbles ("You" when it is empty).
  DiroChatPaneState::Account account;
  std::function<std::string()> userLabel;
  // How the answers reach the chat service, and the rest of the pane's services.
  DiroChatPaneState::Services services;
  // The speech front end every pane's own recogniser runs over (none: no voice typing).
  std::shared_ptr<correction::DiroSpeechFrontEnd> speech;
  std::function<void()> onOpenCommunity;
  std::function<void()> onConnectAccount;
};

class DiroHomeDashboard : public Gtk::Box {
 public:
  struct Options {
    DiroHomeChatSetup chat;
    // The launcher catalogue in its order, and which of its ids the home opens.
    std::vector<page_services::DiroRingPressDestination> catalogue;
    std::function<bool(const std::string& id)> supported;
    dashboard::DiroDashFavoriteOpener openDestination;
    std::function<void()> openTempleSuite;
    std::function<void()> openAccount;
    std::function<void()> openBible;
    std::function<void(sound::DiroOsSoundEvent)> emitSound;
    // The favourites' store (none: one over the shared preferences) and the Bible text of the
    // scripture card (none: the shared one); both must outlive the dashboard.
    const dashboard::DiroDashFavoritesStore* favorites = nullptr;
    bible::DiroBibleRepository* bible = nullptr;
  };
  explicit DiroHomeDashboard(Options options);
  ~DiroHomeDashboard() override;

  // The persona panes (0 kaelo, 1 word, 2 god): see DiroPersonaPanes::select.
  void select(int pane) { personas_.select(pane); }
  int selected() const { return personas_.selected(); }
  bool built(int pane) const { return personas_.built(pane); }
  dashboard::DiroDashFavoritesBar& favoritesBar() { return *favorites_; }

 private:
  Gtk::Widget* buildPane(const DiroPersonaDestination& persona);

  Options options_;
  std::unique_ptr<dashboard::DiroDashFavoritesStore> ownFavorites_;
  DiroPersonaPanes personas_;
  std::unique_ptr<dashboard::DiroDashScriptureCard> scripture_;
  std::unique_ptr<dashboard::DiroDashFavoritesBar> favorites_;
  std::unique_ptr<dashboard::DiroDashWorkspace> workspace_;
};

// What a service chat may be given besides its persona: the draft put into its composer and,
// from the Bible navigator, the local study context of a question and the report of the
// user's activity in the chat.
struct DiroServiceChatExtras {
  std::string initialDraft;
  std::function<platform::Task<platform::OrderedJson>(std::string question)> studyContext;
  std::function<void()> onStudyInteraction;
};

// The chat pane of persona `id` titled `title` (its label the title, its colour gold), closed
// by `onClose`.
std::unique_ptr<Gtk::Widget> diroServiceChatPage(const DiroHomeChatSetup& setup, std::string icon, std::string id,
                                                 std::string title, std::function<void()> onClose,
                                                 DiroServiceChatExtras extras = {});

}  // namespace diro::shell
