// The home's dashboard as the user meets it under Xvfb at 360 x 720, against the loopback chat
// service and backend: the persona tabs switch the chats (the word chat built on its first
// press), the favourites bar offers only what the home opens, the Temple button opens the
// temple suite; and the service chats, the two that stand on the dark page ground.

#include <diro/shell/home_dashboard.h>

#include <diro/shell/chat_message_views.h>
#include <diro/shell/real_chat_pane.h>

#include <diro/accounts/testing/fake_conversation_functions.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/preferences.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/fake_chat_service.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/keys.h>

#include <gtest/gtest.h>

namespace diro::shell {
namespace {

using diro::testing::press;
using diro::testing::pumpUntil;
using sound::DiroOsSoundEvent;

// Builds a catalogue entry with just the fields these tests set; the others keep their defaults.
// An entry is enabled unless the caller passes false.
page_services::DiroRingPressDestination entry(std::string id, std::string title, bool enabled = true) {
  page_services::DiroRingPressDestination d;
  d.id = std::move(id);
  d.title = std::move(title);
  d.enabled = enabled;
  return d;
}

// Holds a signed-in account, a fake backend and chat service, and a real window, so the dashboard
// runs through its normal paths. Later members refer to earlier ones (conversations_ to
// user_.backend, favorites_ to preferences_, the scopes to root_), so their declaration order must
// be kept.
class HomeDashboardTest : public ::testing::Test {
 protected:
  HomeDashboardTest() {
    sounds_.clock.advanceOnEveryReading();
    presented_.emplace(root_, testing::allPresentations().front());
    soundScope_ = sound::DiroOsSoundScope::attach(root_, *sounds_.engine);
  }
  // The body runs before any member is destroyed, so events still pending are handled while the
  // objects their callbacks use exist.
  ~HomeDashboardTest() override { diro::testing::pump(); }

  // Both the dashboard and the service chat pages take their setup from here. The label callback
  // reads the username when it is called, not when the setup is made, and gives an empty string if
  // there is none. It captures the fixture, so a setup must not outlive it.
  DiroHomeChatSetup chat() {
    DiroHomeChatSetup setup{.account = DiroChatPaneState::Account::of(user_.controller),
                            .userLabel = [this] { return user_.controller->username().value_or(""); }};
    setup.services.chat = {.origin = chat_.origin(), .makeHttpClient = chat_.httpClientFactory()};
    return setup;
  }
  DiroHomeDashboard& show() {
    // The three catalogue entries cover the cases of the favourites filter: enabled and supported,
    // enabled but unsupported, and supported but disabled. Support is decided by the prefix
    // "tools/" alone.
    dashboard_ = Gtk::make_managed<DiroHomeDashboard>(DiroHomeDashboard::Options{
        .chat = chat(),
        .catalogue = {entry("tools/calculator", "Calculator"), entry("social/unsupported", "Elsewhere"),
                      entry("tools/terminal", "Terminal", false)},
        .supported = [](const std::string& id) { return id.starts_with("tools/"); },
        .openDestination = [this](std::string id) -> platform::Task<void> {
          opened_.push_back(std::move(id));
          co_return;
        },
        .openTempleSuite = [this] { ++templeOpenings_; },
        .openAccount = [this] { ++accountOpenings_; },
        .emitSound = [this](DiroOsSoundEvent event) { sounds_.engine->emit(event); },
        .favorites = &favorites_});
    // The dashboard is managed, so root_ owns it once it is packed, and dashboard_ is only a plain
    // pointer to it.
    root_.pack_start(*dashboard_, Gtk::PACK_EXPAND_WIDGET);
    window_.show(root_);
    diro::testing::pumpFrame(window_.window());
    return *dashboard_;
  }
  // Lists the channel of each recorded history request in the order the backend holds them. A
  // channel read twice appears twice, which lets a test notice a needless reload.
  std::vector<std::string> channelsRead() const {
    std::vector<std::string> channels;
    for (const auto& call : user_.backend.calls("listDiroConversationMessages")) {
      channels.push_back(call.data.at("channel").get<std::string>());
    }
    return channels;
  }

  accounts::testing::SignedInTestAccount user_;
  accounts::testing::FakeConversationFunctions conversations_{user_.backend};
  diro::testing::FakeChatService chat_;
  diro::testing::TemporaryDirectory home_{"home-dashboard"};
  // The preferences live in the fixture's temporary directory, so favourites saved by one test do
  // not reach another.
  platform::PreferenceStore preferences_{home_ / "preferences.json"};
  dashboard::DiroDashFavoritesStore favorites_{&preferences_};
  diro::testing::OsSoundEngineHarness sounds_;
  // Declared before root_, so the root box is destroyed first, while the window showing it still
  // exists.
  testing::TestWindow window_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  std::optional<testing::Presented> presented_;
  ui::ScopeAttachment soundScope_;
  DiroHomeDashboard* dashboard_ = nullptr;
  std::vector<std::string> opened_;
  int templeOpenings_ = 0;
  int accountOpenings_ = 0;
};

TEST_F(HomeDashboardTest, ThePersonaTabsSwitchTheChatsAndBuildTheWordChatOnItsFirstPress) {
  // The history is seeded before anything is shown, so it is in place whenever the word chat asks
  // for it.
  conversations_.seed(user_.uid, "word", {{"user", "Where do I begin?"}, {"assistant", "In the beginning."}});
  DiroHomeDashboard& dashboard = show();
  // One request shows that opening the dashboard loads the Kaelo chat alone; the word chat at
  // index 1 must not have been built yet.
  ASSERT_TRUE(pumpUntil([&] { return channelsRead().size() == 1; }, "the Kaelo chat's history"));
  EXPECT_FALSE(dashboard.built(1));
  EXPECT_NE(ui::findByKey(root_, "chat-composer-kaelo"), nullptr);

  press(root_, "dash-persona-0-0");
  EXPECT_EQ(sounds_.count(DiroOsSoundEvent::navigationSwitched), 0) << "the selected tab plays nothing";
  press(root_, "dash-persona-0-1");
  ASSERT_TRUE(pumpUntil([&] { return testing::showsText(root_, "In the beginning."); }, "the word chat's history"));
  // The exact list shows that switching tabs added one read for "word" and did not read "kaelo"
  // again.
  EXPECT_EQ(channelsRead(), (std::vector<std::string>{"kaelo", "word"}));
  // Two tabs were pressed, but the first was already selected, so only the second press counts.
  EXPECT_EQ(sounds_.count(DiroOsSoundEvent::navigationSwitched), 1);
  EXPECT_EQ(dashboard.selected(), 1);
  diro::testing::pumpFrame(window_.window());
  testing::saveScreenshot(window_.window(), "home-dashboard-360x720");
}

// The dashboard follows the presentation: readable in all four (the screenshot checks it).
TEST(HomeDashboardLooksTest, TheDashboardInEachPresentation) {
  // Everything is created anew in each round instead of coming from the fixture, so no
  // presentation inherits stored state. The locals are destroyed in reverse order, which removes
  // the root box and its dashboard before the stores and services they use.
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    accounts::testing::SignedInTestAccount user;
    accounts::testing::FakeConversationFunctions conversations(user.backend);
    conversations.seed(user.uid, "kaelo", {{"user", "Good morning"}, {"assistant", "Good morning to you."}});
    diro::testing::FakeChatService chat;
    diro::testing::TemporaryDirectory home("home-dashboard-looks");
    platform::PreferenceStore preferences(home / "preferences.json");
    dashboard::DiroDashFavoritesStore favorites(&preferences);
    testing::TestWindow window;
    Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
    testing::Presented presented(root, look);
    DiroHomeChatSetup setup{.account = DiroChatPaneState::Account::of(user.controller),
                            .userLabel = [&user] { return user.controller->username().value_or(""); }};
    setup.services.chat = {.origin = chat.origin(), .makeHttpClient = chat.httpClientFactory()};
    auto* dashboard = Gtk::make_managed<DiroHomeDashboard>(DiroHomeDashboard::Options{
        .chat = setup, .favorites = &favorites});
    root.pack_start(*dashboard, Gtk::PACK_EXPAND_WIDGET);
    window.show(root);
    // Waiting for the seeded reply makes the screenshot show a conversation and not a chat that is
    // still loading.
    ASSERT_TRUE(pumpUntil([&] { return testing::showsText(root, "Good morning to you."); }, "the Kaelo chat"));
    diro::testing::pumpFrame(window.window());
    testing::saveScreenshot(window.window(), look.screenshotName("home-dashboard-kaelo-360x720"));
  }
}

// The favourites bar offers the catalogue's enabled entries that the home opens, and nothing
// else; the Temple button opens the temple suite.
TEST_F(HomeDashboardTest, TheFavouritesOfferOnlyWhatTheHomeOpensAndTheTempleButtonOpensTheSuite) {
  DiroHomeDashboard& dashboard = show();
  // The bar loads its contents after it is shown, so the test waits for that before assigning
  // anything.
  ASSERT_TRUE(pumpUntil([&] { return dashboard.favoritesBar().loaded(); }, "the favourites"));
  const struct {
    const char* id;
    bool offered;
  } cases[] = {{"tools/calculator", true}, {"social/unsupported", false}, {"tools/terminal", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Each round assigns to slot 0. The calculator passes both conditions; "social/unsupported"
    // fails the prefix check although it is enabled, and "tools/terminal" has the right prefix but
    // is disabled.
    auto assigned = diro::testing::startTask(dashboard.favoritesBar().assign(0, std::string(c.id)));
    ASSERT_TRUE(assigned.finish());
    // The expected value is wrapped in an optional, so a refusal must be a real false; a task that
    // finished without a value would not match it.
    EXPECT_EQ(assigned.state->value, std::optional<bool>(c.offered));
  }
  press(root_, "dash-temple");
  EXPECT_EQ(templeOpenings_, 1);
}

// "bible" and "zazev" chats stand on the dark page ground; the others are the pane itself.
TEST_F(HomeDashboardTest, TheBibleAndZazevServiceChatsStandOnTheDarkGround) {
  const struct {
    const char* id;
    bool dark;
  } cases[] = {{"bible", true}, {"zazev", true}, {"chef", false}, {"missionary", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<Gtk::Widget> page =
        diroServiceChatPage(chat(), "chat", c.id, "Service", [] {}, {.initialDraft = "A draft"});
    // A page on the dark ground wraps the pane, so the cast to the pane type must fail exactly for
    // the dark cases.
    EXPECT_EQ(dynamic_cast<DiroRealChatPane*>(page.get()) == nullptr, c.dark);
    EXPECT_EQ(page->get_name() == "service-chat-ground", c.dark);
    DiroRealChatPane* pane = dynamic_cast<DiroRealChatPane*>(page.get());
    // When the page is not the pane itself it is taken to be a box with the pane as its first
    // child. A change to that wrapping has to be followed here, since the static cast checks
    // nothing.
    if (!pane) pane = dynamic_cast<DiroRealChatPane*>(static_cast<Gtk::Box&>(*page).get_children().front());
    ASSERT_NE(pane, nullptr);
    // The draft must reach the composer whether or not the pane is wrapped.
    EXPECT_EQ(pane->state().composer().text(), "A draft");
  }
}

}  // namespace
}  // namespace diro::shell

namespace diro::shell {
namespace {

// A service chat from the Bible navigator reports every press and wheel turn in it as study
// activity; the user's bubbles carry the account's name.
TEST_F(HomeDashboardTest, AStudyChatReportsPressesAndWheelTurnsAndNamesTheUsersBubbles) {
  int interactions = 0;
  std::unique_ptr<Gtk::Widget> page = diroServiceChatPage(chat(), "chat", "bible", "Vovev Arir", [] {},
                                                          {.onStudyInteraction = [&] { ++interactions; }});
  // Releasing the pointer and marking the widget as managed hands ownership from the unique_ptr to
  // root_, so exactly one owner remains.
  root_.pack_start(*Gtk::manage(page.release()), Gtk::PACK_EXPAND_WIDGET);
  window_.show(root_);
  diro::testing::pumpFrame(window_.window());
  // The title stands in for a part of the page outside the composer and the send button, since a
  // press there must count as study activity too.
  Gtk::Widget& empty = diro::testing::find<Gtk::Widget>(root_, "chat-title-bible");
  diro::testing::tap(empty);
  diro::testing::pump();
  EXPECT_EQ(interactions, 1) << "a press";
  diro::testing::scroll(empty, 1);
  diro::testing::pump();
  // The press must count exactly once, but the wheel turn is only required to add at least one
  // more, so several reports for one turn are accepted.
  EXPECT_GE(interactions, 2) << "a wheel turn";

  diro::testing::typeInto(diro::testing::find<Gtk::Widget>(root_, "chat-composer-bible"), "Hello");
  press(root_, "send-bible");
  ASSERT_TRUE(pumpUntil([&] { return ui::findByKey(root_, "message-bubble-user") != nullptr; }, "the user's bubble"));
  // Casting to a reference throws if the keyed widget is of another type, so the test fails here
  // instead of reading a wrong object.
  auto& bubble = dynamic_cast<DiroMessageBubble&>(*ui::findByKey(root_, "message-bubble-user"));
  // The test account must have a username, as the optional is dereferenced. A bubble that got no
  // name would read "You", so equality shows that the label callback from chat() was used.
  EXPECT_EQ(bubble.label(), *user_.controller->username());
}

}  // namespace
}  // namespace diro::shell
