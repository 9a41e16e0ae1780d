#pragma once

// VeshThreadPage: one private conversation. The confirmed messages as bubbles with the newest
// at the bottom, reloaded every 5 s while the page is the top one; text sends (plain or
// prayer) settled by the correction host first; animated emoji; a prayer placed into the
// composer; the item gift; the Wordboard (with a palette); the peer's profile and adding the
// peer to the Vadov List; and dragging one bubble onto another to merge them on the server.
//
// Every remote step is an adapter operation. A page-wide busy flag admits one send, merge or
// gift at a time; one refresh runs at a time; after every wait the page checks it is still
// there. The composer's text is the conversation's draft in the session: kept when a send is
// not confirmed, and when the page goes (also while a send is still on its way).

#include <diro/messenger/pages/chat_tools.h>
#include <diro/messenger/pages/composer.h>
#include <diro/messenger/pages/message_bubble.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/messenger/vesh_thread_view.h>
#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::messenger {

// What the emoji picker's send hears back.
struct DiroEmojiSendAnswer {
  bool accepted = false;
  std::string message;
};

class VeshThreadPage : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kRefreshPeriod{5000};
  static constexpr std::chrono::milliseconds kPhoneHold{500};

  VeshThreadPage(VeshSession& session, DiroConversationSummary conversation, DiroSocialAdapter adapter,
                 bool prayerMode = false, platform::Clock& clock = platform::systemClock());
  ~VeshThreadPage() override;

  // The steps the controls run; public so the pickers' tests can drive the same paths.
  platform::Task<DiroEmojiSendAnswer> sendAnimatedEmoji(std::string wire);

  bool busy() const { return busy_; }
  bool refreshing() const { return refreshing_; }
  bool prayerMode() const { return prayerMode_; }
  const std::optional<std::string>& status() const { return status_; }
  platform::TextEditingController& composerText() { return controller_; }
  const std::vector<VeshThreadItem>& items() const { return items_; }

 private:
  void build();
  void rebuild();
  void refreshComposer();
  void setStatus(std::optional<std::string> status);
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  bool canAirdrop() const { return conversation_.peerUid.has_value(); }
  bool routeIsCurrent() const;
  void tick();

  platform::Task<void> refresh();
  platform::Task<void> send();
  platform::Task<void> mergeBubbles(std::string destination, std::string source);
  platform::Task<void> chooseAnimatedEmoji();
  platform::Task<void> choosePrayer();
  platform::Task<void> chooseAirdrop();
  platform::Task<void> chooseWordboard();
  platform::Task<void> addVadov();
  platform::Task<void> openPeerProfile();

  // Drag and merge, from the pointer events of the list.
  void onPointer(const ui::PointerEvent& event);
  VeshMessageBubble* bubbleAt(double x, double y) const;
  bool draggable(const VeshMessageBubble& bubble) const;
  void startDrag();
  void endDrag(bool drop);
  void moveDragImage(double x, double y);

  VeshSession& session_;
  DiroConversationSummary conversation_;
  DiroSocialAdapter adapter_;
  platform::Clock& clock_;
  bool prayerMode_;
  platform::TextEditingController controller_;
  bool busy_ = false;
  bool addingVadov_ = false;
  std::optional<DiroSocialBubbleSnapshot> snapshot_;
  platform::PeriodicTimer refreshTimer_;
  bool refreshing_ = false;
  std::shared_ptr<platform::Completer<void>> refreshDone_;
  bool dragging_ = false;
  std::optional<std::string> status_;

  std::vector<VeshThreadItem> items_;
  ui::CountListModel model_;
  // The page under the drag image, which follows the pointer while a bubble is dragged.
  Gtk::Overlay layers_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Widget* dragImage_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Box listSlot_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ui::ListView> list_;
  Gtk::Widget* empty_ = nullptr;
  Gtk::Button* addButton_ = nullptr;
  VeshComposer* composer_ = nullptr;
  // The thread's chat actions for the views below it.
  DiroChatToolsScope toolsScope_{*this};
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Subscription pointers_;

  // A press on a draggable bubble, before and while it drags.
  struct Press {
    std::string source;
    double x = 0, y = 0;
    // Where the pointer holds the dragged bubble, from its top left corner.
    double grabX = 0, grabY = 0;
    bool started = false;
    VeshMessageBubble* over = nullptr;
  };
  std::optional<Press> press_;
  platform::TimerHandle holdTimer_;

  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
