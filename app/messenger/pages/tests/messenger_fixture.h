#pragma once

// Two members of the community, "alice" (whose phone the test holds) and "bob", each signed in
// on the loopback fake backend with the real online adapter over the real document client.
// Both send through one "sendDiroSocialMessage" handler, which stores the message in the fake
// database as the hosted function does. They share the private chat "c1". Their Dropboxes and
// friend calendars (`social`) and their DIRO Mail (`mail`) are the hosted functions' in-memory
// fakes; neither holds a mail name until a test claims one. The page under test
// is pushed over a first page on a navigator in a 360 x 720 window with the manual clock,
// inside the appearance and sound scopes, with or without a presentation (a dashboard palette),
// and, when the test asks for it, under a correction host.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/diro_username.h>
#include <diro/accounts/online/online_adapter.h>
#include <diro/accounts/online/online_service.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/correction/testing/correction_host_fixture.h>
#include <diro/messenger/account_collaboration.h>
#include <diro/messenger/mail_service.h>
#include <diro/messenger/testing/fake_social_functions.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/fake_mailbox.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace diro::messenger {

class Member {
 public:
  Member(diro::testing::FakeFirebaseBackend& backend, const accounts::FirebaseProjectConfig& config,
         const std::string& name, platform::Clock& clock) {
    uid = backend.addAccount(accounts::DiroUsername::firebaseEmail(name), accounts::testing::SignedInTestAccount::kPassword);
    auth = accounts::DiroAuthController::signedOut(accounts::testing::fakeBackendDependencies(backend, config));
    signedIn = platform::runUntilComplete(auth->signIn(name, accounts::testing::SignedInTestAccount::kPassword));
    // As the home wires it: the collaboration opens conversations through the navigator built
    // in the same step, which a test sets once it has one.
    collaboration = makeAccountCollaboration(auth, [this](Gtk::Widget& context, std::string chatId) {
      return opensConversations ? opensConversations(context, std::move(chatId)) : nothing();
    });
    accounts::DiroOnlineDependencies dependencies;
    dependencies.config = config;
    dependencies.clock = &clock;
    service = accounts::DiroOnlineService::forAccount(auth, backend.httpClientFactory()(), dependencies);
    online = accounts::DiroOnlineAdapter::create(service, collaboration, nullptr, [this] { return auth->uid(); });
    adapter = online->adapter();
  }
  ~Member() {
    online->close();
    auth->dispose();
  }

  static platform::Task<void> nothing() { co_return; }

  std::string uid;
  bool signedIn = false;
  DiroSocialCollaboration::ConversationOpener opensConversations;
  std::shared_ptr<accounts::DiroAuthController> auth;
  std::shared_ptr<DiroSocialCollaboration> collaboration;
  std::shared_ptr<accounts::DiroOnlineService> service;
  std::shared_ptr<accounts::DiroOnlineAdapter> online;
  DiroSocialAdapter adapter;
};

class MessengerFixture {
 public:
  static constexpr const char* kSend = "sendDiroSocialMessage";
  static constexpr const char* kChat = "c1";

  explicit MessengerFixture(bool palette, int width = 360, int height = 720)
      : MessengerFixture(palette ? std::optional(diro::testing::allPresentations().front()) : std::nullopt, width, height) {}
  MessengerFixture(std::optional<diro::testing::PresentationCase> look, int width, int height)
      : backend(accounts::testing::fakeHostsFor(config)),
        db(backend.firestore()),
        social(backend),
        mail(backend, DiroMailService::buildMailDomainSuffix().substr(1)),
        window(width, height, clock) {
    backend.function(kSend, [this](const diro::testing::FakeCallableRequest& call) { return storeMessage(call); });
    alice.emplace(backend, config, "alice", clock);
    bob.emplace(backend, config, "bob", clock);
    for (const Member* member : {&*alice, &*bob}) {
      const std::string name = member == &*alice ? "Alice" : "Bob";
      db.seed("users/" + member->uid, {{"uid", member->uid}, {"displayName", name}, {"handle", name == "Alice" ? "alice" : "bob"}});
      social.names[member->uid] = name;
    }
    db.seedTyped(std::string("chats/") + kChat,
                 {{"participants", diro::testing::FakeFirestore::typedValue(platform::Json::array({alice->uid, bob->uid}))},
                  {"type", diro::testing::FakeFirestore::typedValue("private")},
                  {"lastMessageTime", diro::testing::FakeFirestore::timestamp("2026-01-01T00:00:00Z")}});
    // Each phone loads its first data set (the connecting gate's step) before a page opens.
    (void)platform::runUntilComplete(alice->adapter.load());
    (void)platform::runUntilComplete(bob->adapter.load());
    sounds.clock.advanceOnEveryReading();
    if (look) presented.emplace(root, *look);
    appearanceScope = page_services::DiroAppearanceScope::attach(root, appearance);
    soundScope = sound::DiroOsSoundScope::attach(root, *sounds.engine);
    root.pack_start(navigator, Gtk::PACK_EXPAND_WIDGET);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Home"), ui::RouteSettings{"home", {}}));
  }
  // The pages go (their widgets are destroyed on the main loop) while the session they write
  // their drafts into still lives.
  virtual ~MessengerFixture() {
    while (navigator.canPop()) navigator.pop();
    route.reset();
    platform::drainMainLoop();
  }

  // The conversation as alice's list has it.
  DiroConversationSummary conversation() const { return {kChat, "Bob", "", bob->uid}; }

  // A message as the hosted function stores it: the sender from the identity token, the time
  // a second after the one before.
  diro::testing::ScriptedResponse storeMessage(const diro::testing::FakeCallableRequest& call) {
    const std::string chatId = call.data.value("chatId", "");
    const std::string id = call.data.value("messageId", "");
    char time[32];
    ++seconds;
    std::snprintf(time, sizeof time, "2026-02-01T10:%02d:%02dZ", seconds / 60 % 60, seconds % 60);
    db.seedTyped("chats/" + chatId + "/messages/" + id,
                 {{"text", diro::testing::FakeFirestore::typedValue(call.data.value("text", ""))},
                  {"senderId", diro::testing::FakeFirestore::typedValue(call.uid.value_or(""))},
                  {"isPrayer", diro::testing::FakeFirestore::typedValue(call.data.value("isPrayer", false))},
                  {"timestamp", diro::testing::FakeFirestore::timestamp(time)}});
    return diro::testing::FakeFirebaseBackend::result({{"messageId", id}});
  }

  // A message written by `member` through its own adapter, as its phone sends it.
  void sendAs(Member& member, const std::string& text, bool prayer = false) {
    DiroSocialActionResult sent =
        platform::runUntilComplete((*member.adapter.sendMessage)(DiroConversationDraft{kChat, text, prayer}));
    ASSERT_EQ(sent.message, "Message sent.");
  }

  // The stored groups of the chat, as plain values.
  platform::Json storedGroups() {
    auto document = db.document(std::string("chats/") + kChat);
    if (!document) return nullptr;
    platform::Json plain = document->plain();
    return plain.contains("bubbleGroups") ? plain["bubbleGroups"] : platform::Json();
  }

  // Puts the pages under a correction host (before the first page opens): sending and saving
  // then wait for their texts to settle.
  correction::testing::CorrectionHostFixture& underCorrection() {
    correction.emplace();
    correction->host.add(root);
    return *correction;
  }

  // Pushes `page` over the first page and shows the window.
  template <class Page>
  Page& open(std::unique_ptr<Page> page) {
    Page& shown = *page;
    route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"page", {}});
    result = navigator.push(route);
    if (!windowShown) {
      if (correction) {
        window.show(correction->host);
      } else {
        window.show(root);
      }
      windowShown = true;
    }
    diro::testing::pumpFrame(window.window());
    return shown;
  }

  // Types `text` at the end of `field`. A field that lost the focus (a tap outside it) is
  // clicked first; a click so soon on the spot of the one before counts as a double click and
  // selects the last word, so the caret goes to the end before typing.
  static void typeAtTheEnd(Gtk::Widget& field, const std::string& text) {
    diro::testing::typeInto(field, "");
    Gtk::Widget& typing = dynamic_cast<ui::EditableText&>(field).editingWidget();
    diro::testing::pressKey(typing, GDK_KEY_End, GDK_CONTROL_MASK);
    diro::testing::typeInto(field, text);
  }

  void pumpFrames() {
    diro::testing::pump();
    diro::testing::pumpFrame(window.window());
  }

  accounts::FirebaseProjectConfig config = accounts::testing::testProjectConfig();
  diro::testing::FakeFirebaseBackend backend;
  diro::testing::FakeFirestore& db;
  messenger::testing::FakeSocialFunctions social;
  diro::testing::FakeMailbox mail;
  platform::ManualClock clock;
  int seconds = 0;
  std::optional<Member> alice;
  std::optional<Member> bob;
  VeshSession session;
  std::optional<correction::testing::CorrectionHostFixture> correction;
  diro::testing::TestWindow window;
  Gtk::Box root{Gtk::ORIENTATION_VERTICAL};
  std::optional<diro::testing::Presented> presented;
  page_services::DiroAppearanceController appearance;
  ui::ScopeAttachment appearanceScope;
  diro::testing::OsSoundEngineHarness sounds;
  ui::ScopeAttachment soundScope;
  ui::Navigator navigator;
  std::shared_ptr<ui::PageRoute> route;
  std::optional<ui::RouteResult> result;
  bool windowShown = false;
};

}  // namespace diro::messenger
