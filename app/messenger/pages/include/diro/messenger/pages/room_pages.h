#pragma once

// The room pages of the messenger.
//
// VeshTrendingRoomsPage: the session's trending (automatic hashtag) rooms; a card opens the
// room's detail through the open operation. VeshTrendingRoomDetailPage: one trending room,
// joined or left through the adapter, and its conversation. VeshPrivateRoomsPage: rooms
// prepared on this phone (session only, never synchronized) and the list of private rooms.
// VeshRoomPage: one room's messages (refreshed every 5 s while the page is on top and no post
// runs), posting settled by the correction host, and a message's author opened as a private
// conversation. VeshRoomWelcome: the panel at the head of a room.
//
// A room prepared on the phone is a room like any other for the room page: it asks the backend
// for its messages and posts to it, and the backend, which knows no such room, refuses both, so
// such a room shows the failure texts.

#include <diro/messenger/pages/composer.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/pages/vesh_navigation.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace diro::messenger {

// The icon name of a room's glyph.
const char* veshRoomIcon(DiroPublicRoomIcon icon);
// "#" and the room's topic, or its name when it has no topic.
std::string veshRoomTopic(const DiroPublicRoom& room);

class VeshRoomWelcome : public Gtk::Box {
 public:
  VeshRoomWelcome(const Gtk::Widget& context, const DiroPublicRoom& room);
};

class VeshTrendingRoomsPage : public Gtk::Box, public VeshSessionView {
 public:
  VeshTrendingRoomsPage(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open,
                        platform::Clock& clock = platform::systemClock());
  ~VeshTrendingRoomsPage() override;
  void sessionChanged() override { rebuild(); }

 private:
  void build();
  void rebuild();
  std::unique_ptr<Gtk::Widget> buildRow(int index);

  VeshSession& session_;
  DiroSocialAdapter adapter_;
  VeshOpen open_;
  platform::Clock& clock_;
  ui::VectorListModel<DiroPublicRoom> rooms_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Widget* empty_ = nullptr;
  std::unique_ptr<ui::ListView> list_;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

class VeshTrendingRoomDetailPage : public Gtk::Box {
 public:
  VeshTrendingRoomDetailPage(VeshSession& session, DiroPublicRoom room, DiroSocialAdapter adapter,
                             platform::Clock& clock = platform::systemClock());
  ~VeshTrendingRoomDetailPage() override;

  bool joined() const;

 private:
  void build();
  void rebuild();
  platform::Task<void> toggleJoin();
  platform::Task<void> openConversation();

  VeshSession& session_;
  DiroPublicRoom room_;
  DiroSocialAdapter adapter_;
  platform::Clock& clock_;
  std::optional<std::string> status_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Button* join_ = nullptr;
  Gtk::Box statusSlot_{Gtk::ORIENTATION_VERTICAL};
  ui::CountListModel noRows_{0};
  std::unique_ptr<ui::ListView> list_;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

class VeshPrivateRoomsPage : public Gtk::Box, public VeshSessionView {
 public:
  VeshPrivateRoomsPage(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open,
                       platform::Clock& clock = platform::systemClock());
  ~VeshPrivateRoomsPage() override;
  void sessionChanged() override { rebuild(); }

  platform::TextEditingController& roomName() { return name_; }

 private:
  void build();
  void rebuild();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  platform::Task<void> createLocalRoom();

  VeshSession& session_;
  DiroSocialAdapter adapter_;
  VeshOpen open_;
  platform::Clock& clock_;
  platform::TextEditingController name_;
  std::optional<std::string> status_;
  ui::VectorListModel<DiroPublicRoom> rooms_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Box statusSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* empty_ = nullptr;
  std::unique_ptr<ui::ListView> list_;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

// One message of a room as its row shows it: the bubble shows its opening state while its
// author is being opened.
struct VeshRoomRow {
  DiroSocialMessage message;
  bool opening = false;
  friend bool operator==(const VeshRoomRow&, const VeshRoomRow&) = default;
};

class VeshRoomPage : public Gtk::Box, public VeshSessionView {
 public:
  static constexpr std::chrono::milliseconds kRefreshPeriod{5000};

  VeshRoomPage(VeshSession& session, DiroPublicRoom room, DiroSocialAdapter adapter,
               platform::Clock& clock = platform::systemClock());
  ~VeshRoomPage() override;
  void sessionChanged() override { rebuild(); }

  bool refreshing() const { return refreshing_; }
  bool sending() const { return sending_; }
  const std::optional<std::string>& status() const { return status_; }
  const std::string& openingAuthor() const { return openingAuthor_; }
  platform::TextEditingController& composerText() { return controller_; }

 private:
  void build();
  void rebuild();
  void refreshComposer();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  bool routeIsCurrent() const;
  void tick();

  platform::Task<void> refresh();
  platform::Task<void> send();
  platform::Task<void> openAuthor(DiroSocialMessage message);

  VeshSession& session_;
  DiroPublicRoom room_;
  DiroSocialAdapter adapter_;
  platform::Clock& clock_;
  platform::TextEditingController controller_;
  platform::PeriodicTimer timer_;
  bool refreshing_ = false;
  std::string openingAuthor_;
  bool sending_ = false;
  std::optional<std::string> status_;

  ui::VectorListModel<VeshRoomRow> rows_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Widget* empty_ = nullptr;
  std::unique_ptr<ui::ListView> list_;
  VeshComposer* composer_ = nullptr;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
