#pragma once

// The messenger as the home connects it for alice: the shared fixture's two members, and one
// navigator (DiroSocialDizododav) over alice's real online adapter, through which her
// collaboration opens conversations. The world room and a trending room stand in the fake
// database; bob's username can be looked up. Pages are pushed as the home pushes them, with
// the manual clock driving the 30 s gates and the 5 s rooms.

#include "messenger_fixture.h"

#include <diro/dashboard/phone_scaffold.h>
#include <diro/messenger/pages/remote_gate.h>
#include <diro/messenger/pages/room_pages.h>
#include <diro/messenger/pages/social_hub.h>
#include <diro/messenger/pages/social_navigator.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/overlay_host.h>

#include <gtkmm/label.h>

namespace diro::messenger {

// Operations that wait for a gate, or fail. Plain functions: a coroutine lambda's captures go
// with the adapter that holds it.
inline platform::Task<DiroSocialInitialData> heldLoad(std::shared_ptr<platform::Completer<void>> gate,
                                                      DiroSocialOperation<DiroSocialInitialData> real) {
  co_await *gate;
  co_return co_await real();
}
inline platform::Task<DiroSocialInitialData> failedLoad() {
  throw StateError("Kaelo Online could not complete this request.");
  co_return DiroSocialInitialData{};
}
inline platform::Task<DiroConversationSummary> heldSummary(
    std::shared_ptr<platform::Completer<void>> gate,
    DiroSocialOperation<DiroConversationSummary, std::string> real, std::string id) {
  co_await *gate;
  co_return co_await real(id);
}

class HubFixture : public MessengerFixture {
 public:
  static constexpr const char* kTrending = "hope";

  explicit HubFixture(bool palette = false, int width = 360, int height = 720)
      : MessengerFixture(palette, width, height) {
    seedRooms();
  }
  HubFixture(std::optional<diro::testing::PresentationCase> look, int width, int height)
      : MessengerFixture(std::move(look), width, height) {
    seedRooms();
  }
  void seedRooms() {
    db.seed("rooms/public_room", {{"isActive", true}, {"isPublic", true}, {"name", "Kaelo World"},
                                  {"participants", platform::Json::array()}});
    db.seed(std::string("rooms/") + kTrending,
            {{"isActive", true}, {"isPublic", true}, {"name", "Hope"}, {"type", "public_auto_thread"},
             {"topic_name", "hope"}, {"participantCount", 3},
             {"participants", platform::Json::array({bob->uid})}});
    db.seed("usernames/bob", {{"uid", bob->uid}});
    connect(alice->adapter);
  }
  ~HubFixture() override {
    alice->opensConversations = nullptr;
    while (navigator.canPop()) navigator.pop();
    route.reset();
    platform::drainMainLoop();
  }

  // A new navigator over `adapter` (alice's, or one of a test's own around it), wired to
  // alice's collaboration as the home does.
  void connect(DiroSocialAdapter adapter) {
    dizododav = DiroSocialDizododav::create(std::move(adapter), clock);
    std::weak_ptr<DiroSocialDizododav> weak = dizododav;
    alice->opensConversations = [weak](Gtk::Widget& context, std::string chatId) -> platform::Task<void> {
      auto navigator = weak.lock();
      if (!navigator) throw StateError("The messenger is closed.");
      return navigator->openConversation(context, std::move(chatId));
    };
  }
  VeshSession& shared() { return dizododav->session(); }

  // The hub as the shell opens it, inside a phone scaffold or on its own.
  DiroLiteKaeloOnline& openHub(DiroSocialSection section = DiroSocialSection::home, bool inPhoneScaffold = false) {
    auto hub = std::make_unique<DiroLiteKaeloOnline>(DiroSocialInitialData::empty(), section, dizododav);
    DiroLiteKaeloOnline& shown = *hub;
    if (inPhoneScaffold) {
      open(std::make_unique<dashboard::DiroPhoneScaffold>(
          dashboard::DiroPhoneScaffold::Options{.onBack = [] {}, .onHome = [] {}}, std::move(hub)));
    } else {
      open(std::move(hub));
    }
    settleGate(shown.hub().gate());
    return shown;
  }
  Gtk::Widget& openEntry(DiroSocialDestination destination) {
    Gtk::Widget& page = open(dizododav->page(destination));
    settleGate(*dynamic_cast<VeshRemoteGate*>(diro::testing::maybeFind(page, "vesh-remote-gate", ui::Reach::all)));
    return page;
  }
  void settleGate(VeshRemoteGate& gate) {
    EXPECT_TRUE(diro::testing::pumpUntil([&] { return !gate.loading(); }, "the gate's load"));
    pumpFrames();
    pumpFrames();
  }

  // Lets the 30 s of a gate's timer pass, and what it started end.
  void gateTick() {
    clock.advance(VeshRemoteGate::kRefreshPeriod);
    drainLoads();
  }
  void roomTick() {
    clock.advance(VeshRoomPage::kRefreshPeriod);
    drainLoads();
  }
  void drainLoads() {
    for (int i = 0; i < 6; ++i) pumpFrames();
  }

  // The page of type P that holds the widget with `key` (a page keys its scaffold).
  template <class P>
  P& pageOf(const std::string& key) {
    for (Gtk::Widget* at = &diro::testing::find<Gtk::Widget>(window, key, ui::Reach::all); at; at = at->get_parent()) {
      if (auto* page = dynamic_cast<P*>(at)) return *page;
    }
    throw diro::testing::ScreenTestFailure("No page holds \"" + key + "\".");
  }

  // What the top page of the navigator is, by its widget key.
  bool topIs(const std::string& key) {
    auto top = std::dynamic_pointer_cast<ui::PageRoute>(navigator.currentRoute());
    return top && top->page() && diro::testing::maybeFind(*top->page(), key, ui::Reach::all) != nullptr;
  }
  void popTop() {
    navigator.pop();
    pumpFrames();
    pumpFrames();
  }
  std::string shownStatus() {
    auto* label = dynamic_cast<Gtk::Label*>(diro::testing::maybeFind(window, "vesh-status-text"));
    return label ? std::string(label->get_text()) : std::string();
  }
  std::string composerStatus() {
    auto* label = dynamic_cast<Gtk::Label*>(diro::testing::maybeFind(window, "vesh-composer-status"));
    return label ? std::string(label->get_text()) : std::string();
  }
  // Puts the pages under a correction host as the shell does, with the layer of dialogs, sheets
  // and snack bars inside it, so a dialog's fields settle too.
  correction::testing::CorrectionHostFixture& underCorrection() {
    correction.emplace();
    overlays.emplace(clock);
    correction->host.add(*overlays);
    overlays->add(root);
    return *correction;
  }
  ui::OverlayHost& overlayHost() { return overlays ? *overlays : window.host(); }

  // Whether the snack bar shown now says `text`.
  bool snackBarSays(const std::string& text) {
    Gtk::Widget* bar = overlayHost().currentSnackBar();
    return bar && diro::testing::showsText(*bar, text);
  }

  std::shared_ptr<DiroSocialDizododav> dizododav;
  std::optional<ui::OverlayHost> overlays;
};

}  // namespace diro::messenger
