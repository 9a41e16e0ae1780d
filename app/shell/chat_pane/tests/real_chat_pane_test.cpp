// The chat pane as the user meets it under Xvfb, against the loopback chat service and
// backend: typing and sending shows both bubbles with their sounds; a time-out gives its
// sentence, its sound and the draft back; signing out while waiting empties the pane, stores
// nothing more and plays nothing more.

#include <diro/shell/real_chat_pane.h>

#include <diro/shell/persona_panes.h>
#include <diro/shell/testing/playable_account.h>

#include <diro/accounts/testing/fake_conversation_functions.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/fake_chat_service.h>
#include <diro/testing/look_faults.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/keys.h>
#include <diro/ui/text_field.h>
#include <diro/correction/speech_platform.h>
#include <glibmm/main.h>

#include <gtest/gtest.h>
#include <array>
#include <gtkmm.h>

namespace diro::shell {
namespace {

using namespace std::chrono_literals;
using accounts::DiroAuthStatus;
using diro::testing::find;
using diro::testing::press;
using diro::testing::pumpUntil;
using sound::DiroOsSoundEvent;

// The speech platform as the dictation plug-in drives it, scripted: a capture starts listening
// at once, `say` delivers what was heard, a stop ends with the last words as final.
class ScriptedSpeechPlatform : public correction::DiroSpeechPlatform {
 public:
  platform::Task<bool> initialize(bool) override { co_return true; }
  platform::Task<bool> listen(correction::DiroSpeechListenOptions) override {
    ++captures;
    Glib::signal_idle().connect_once([this] { status("listening"); });
    co_return true;
  }
  platform::Task<void> stop() override {
    ++stops;
    if (!heard.empty()) result(heard, true);
    status("done");
    co_return;
  }
  platform::Task<void> cancel() override {
    ++cancels;
    status("notListening");
    co_return;
  }
  void say(const std::string& words) {
    heard = words;
    result(words, false);
  }
  int captures = 0, stops = 0, cancels = 0;

 private:
  void status(const std::string& word) {
    if (onStatus) onStatus(word);
  }
  void result(const std::string& words, bool final) {
    if (onTextRecognition) {
      onTextRecognition(R"({"alternates":[{"recognizedWords":")" + words + R"(","confidence":1.0}],"resultType":)" +
                        (final ? "2" : "0") + "}");
    }
  }
  std::string heard;
};

class RealChatPaneTest : public ::testing::Test {
 protected:
  RealChatPaneTest() {
    sounds_.clock.advanceOnEveryReading();
    presented_.emplace(root_, testing::allPresentations().front());
    soundScope_ = sound::DiroOsSoundScope::attach(root_, *sounds_.engine);
    DiroChatPaneState::Account account = session_.account();
    DiroChatPaneState::Services services;
    services.chat = {.origin = chat_.origin(), .clock = &clock_, .makeHttpClient = chat_.httpClientFactory()};
    pane_ = Gtk::make_managed<DiroRealChatPane>(
        DiroRealChatPane::Options{.persona = {"kaelo", "Living Kaelo", "Kaelo", 0xFF6C2BD9},
                                  .account = account,
                                  .services = services,
                                  .speech = speech_,
                                  .onConnectAccount = [this] { ++accountPages_; }});
    root_.pack_start(*pane_);
    window_.show(root_);
    EXPECT_TRUE(pumpUntil([&] { return ui::findByKey(root_, "dash-chat-begin") != nullptr; }, "the empty chat"));
  }
  ~RealChatPaneTest() override {
    chat_.release("answer");
    diro::testing::pump();
  }

  std::vector<DiroOsSoundEvent> chatSounds() const {
    std::vector<DiroOsSoundEvent> chat;
    for (DiroOsSoundEvent event : sounds_.playedEvents()) {
      if (event == DiroOsSoundEvent::messageSent || event == DiroOsSoundEvent::messageReceived ||
          event == DiroOsSoundEvent::operationFailed) {
        chat.push_back(event);
      }
    }
    return chat;
  }
  void send(const std::string& text) {
    diro::testing::typeInto(find<Gtk::Widget>(root_, "chat-composer-kaelo"), text);
    press(root_, "send-kaelo");
  }
  // Sends `text` and waits for the answer's bubble.
  void converse(const std::string& text) {
    send(text);
    ASSERT_TRUE(pumpUntil([&] { return ui::findByKey(root_, "message-bubble-assistant") != nullptr; }, "the answer"));
  }
  // The composer's text view, which holds the keyboard focus while the user writes.
  Gtk::Widget& composerText() {
    Gtk::Widget& keyed = find<Gtk::Widget>(root_, "chat-composer-kaelo");
    auto* composer = dynamic_cast<ui::MultilineTextField*>(&keyed);
    return composer ? composer->textView() : keyed;
  }

  accounts::testing::SignedInTestAccount user_;
  accounts::testing::FakeConversationFunctions conversations_{user_.backend};
  diro::testing::FakeChatService chat_;
  platform::ManualClock clock_;
  ScriptedSpeechPlatform speechPlatform_;
  std::shared_ptr<correction::DiroSpeechFrontEnd> speech_ =
      std::make_shared<correction::DiroSpeechFrontEnd>(correction::DiroSpeechFrontEnd::Dependencies{&speechPlatform_, &clock_});
  testing::PlayableAccount session_{user_.controller, user_.uid};
  diro::testing::OsSoundEngineHarness sounds_;
  testing::TestWindow window_;
  Gtk::Box root_;
  std::optional<testing::Presented> presented_;
  ui::ScopeAttachment soundScope_;
  DiroRealChatPane* pane_ = nullptr;
  int accountPages_ = 0;
};

TEST_F(RealChatPaneTest, SendingShowsBothBubblesWithTheirSounds) {
  converse("Hello");
  EXPECT_NE(ui::findByKey(root_, "message-bubble-user"), nullptr);
  EXPECT_TRUE(testing::showsText(root_, "kaelo: Hello"));
  ASSERT_TRUE(pumpUntil([&] { return chatSounds().size() == 2; }, "the two sounds"));
  EXPECT_EQ(chatSounds(), (std::vector<DiroOsSoundEvent>{DiroOsSoundEvent::messageSent, DiroOsSoundEvent::messageReceived}));
  ASSERT_TRUE(pumpUntil([&] { return conversations_.appendLog().size() == 2; }, "both turns stored"));
  EXPECT_TRUE(testing::showsText(root_, "Final AI speech is saved to Redez Azedaruz."));
  diro::testing::pumpFrame(window_.window());
  testing::saveScreenshot(window_.window(), "chat-pane-360x720");
}

TEST_F(RealChatPaneTest, ATimeOutGivesItsSentenceAndTheDraftBack) {
  chat_.scriptNext("/chat/kaelo", {.hold = "answer"});
  send("Are you there?");
  // The request reaches the service on its own thread; the loader is a row of the list, built
  // in the window's next layout: either may come first.
  ASSERT_TRUE(pumpUntil(
      [&] { return chat_.heldCount("answer") == 1 && ui::findByKey(root_, "send-loading-kaelo") != nullptr; },
      "the held request and its loader"));
  clock_.advance(180s);
  ASSERT_TRUE(pumpUntil([&] { return ui::findByKey(root_, "send-status-kaelo") != nullptr; }, "the notice"));
  EXPECT_TRUE(testing::showsText(root_, DiroChatPaneState::kTimedOut));
  EXPECT_EQ(pane_->state().composer().text(), "Are you there?");
  ASSERT_TRUE(pumpUntil([&] { return chatSounds().size() == 2; }, "the two sounds"));
  EXPECT_EQ(chatSounds(), (std::vector<DiroOsSoundEvent>{DiroOsSoundEvent::messageSent, DiroOsSoundEvent::operationFailed}));
}

TEST_F(RealChatPaneTest, SigningOutWhileWaitingEmptiesThePane) {
  chat_.scriptNext("/chat/kaelo", {.hold = "answer"});
  send("Hello");
  ASSERT_TRUE(pumpUntil([&] { return chat_.heldCount("answer") == 1 && conversations_.appendLog().size() == 1; },
                        "the held request"));
  session_.signOut();
  diro::testing::pump();
  EXPECT_EQ(ui::findByKey(root_, "message-bubble-user"), nullptr);
  chat_.release("answer");
  platform::pumpMainLoopUntil([] { return false; }, 300ms);
  EXPECT_EQ(ui::findByKey(root_, "message-bubble-assistant"), nullptr);
  EXPECT_EQ(conversations_.appendLog(), (std::vector<std::string>{"user:Hello"}));
  EXPECT_EQ(chatSounds(), (std::vector<DiroOsSoundEvent>{DiroOsSoundEvent::messageSent}));
  EXPECT_EQ(ui::findByKey(root_, "unity-learning-speech-notice"), nullptr);

  // Signed out, a send asks to sign in; "Connect your account" opens the account page.
  send("Still there?");
  ASSERT_TRUE(pumpUntil([&] { return ui::findByKey(root_, "connect-chat-kaelo") != nullptr; }, "the sign-in notice"));
  EXPECT_TRUE(testing::showsText(root_, DiroChatPaneState::kSignInToSend));
  press(root_, "connect-chat-kaelo");
  EXPECT_EQ(accountPages_, 1);
  EXPECT_EQ(pane_->state().composer().text(), "Still there?");
  EXPECT_EQ(chatSounds().size(), 1u);
}

}  // namespace
}  // namespace diro::shell

namespace diro::shell {
namespace {

// The dashboard's three persona chats as the home builds them: the word pane (and its history
// read) exists only once its tab is first pressed.
TEST(PersonaChatsTest, AChatIsBuiltAndReadOnlyWhenItsTabIsFirstPressed) {
  accounts::testing::SignedInTestAccount user;
  accounts::testing::FakeConversationFunctions conversations(user.backend);
  conversations.seed(user.uid, "word", {{"user", "Where do I begin?"}, {"assistant", "In the beginning."}});
  diro::testing::FakeChatService chat;
  diro::testing::OsSoundEngineHarness sounds;
  sounds.clock.advanceOnEveryReading();
  testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  testing::Presented presented(root, testing::allPresentations().front());
  ui::ScopeAttachment soundScope = sound::DiroOsSoundScope::attach(root, *sounds.engine);
  DiroPersonaPanes personas({.buildPane =
                                 [&](const DiroPersonaDestination& persona) -> Gtk::Widget* {
                                   DiroChatPaneState::Services services;
                                   services.chat = {.origin = chat.origin(), .makeHttpClient = chat.httpClientFactory()};
                                   return Gtk::make_managed<DiroRealChatPane>(DiroRealChatPane::Options{
                                       .persona = {persona.id, persona.title, persona.title, persona.color},
                                       .account = DiroChatPaneState::Account::of(user.controller),
                                       .services = services});
                                 },
                             .emitSound = [&](DiroOsSoundEvent event) { sounds.engine->emit(event); }});
  root.pack_start(personas.panes(), Gtk::PACK_EXPAND_WIDGET);
  root.pack_start(personas.tabs(), Gtk::PACK_SHRINK);
  window.show(root);
  auto channelsRead = [&] {
    std::vector<std::string> channels;
    for (const auto& call : user.backend.calls("listDiroConversationMessages")) {
      channels.push_back(call.data.at("channel").get<std::string>());
    }
    return channels;
  };
  ASSERT_TRUE(pumpUntil([&] { return channelsRead().size() == 1; }, "the first pane's history"));
  EXPECT_EQ(channelsRead(), (std::vector<std::string>{"kaelo"}));
  EXPECT_FALSE(personas.built(1));

  press(root, "dash-persona-0-0");
  EXPECT_EQ(sounds.count(DiroOsSoundEvent::navigationSwitched), 0);
  press(root, "dash-persona-0-1");
  ASSERT_TRUE(pumpUntil([&] { return testing::showsText(root, "In the beginning."); }, "the word pane's history"));
  EXPECT_EQ(channelsRead(), (std::vector<std::string>{"kaelo", "word"}));
  EXPECT_EQ(sounds.count(DiroOsSoundEvent::navigationSwitched), 1);
  diro::testing::pumpFrame(window.window());
  testing::saveScreenshot(window.window(), "dashboard-chat-word-360x720");
}

}  // namespace
}  // namespace diro::shell

namespace diro::shell {
namespace {

TEST_F(RealChatPaneTest, TheCorrectionContextIsThisUsersConversationWithThePersona) {
  converse("Hello");
  const correction::DiroWendrilContext context = pane_->wendrilContext();
  EXPECT_TRUE(context.conversational);
  EXPECT_FALSE(context.finalizing);
  EXPECT_EQ(context.audience, correction::DiroWendrilAudience::associate);
  ASSERT_TRUE(context.conversation);
  EXPECT_EQ(context.conversation->id(),
            user_.uid + ":kaelo:" + std::to_string(pane_->state().generation()));
  EXPECT_EQ(context.conversation->turns(), (std::vector<std::string>{"Hello", "kaelo: Hello"}));
  session_.signOut();
  EXPECT_EQ(pane_->wendrilContext().conversation->id().rfind("guest:kaelo:", 0), 0u);
}

}  // namespace
}  // namespace diro::shell

namespace diro::shell {
namespace {

// Where `widget` stands in the window: left, top, right, bottom.
std::array<int, 4> placeInWindow(Gtk::Widget& widget) {
  int x = 0, y = 0;
  widget.translate_coordinates(*widget.get_toplevel(), 0, 0, x, y);
  return {x, y, x + widget.get_allocated_width(), y + widget.get_allocated_height()};
}

// In a 360 x 720 window the composer's microphone, field and send button, and the speech notice
// under them, stand inside the pane as far in from its sides as the bubbles.
TEST_F(RealChatPaneTest, TheComposerStandsInsideAThreeHundredSixtyPixelPane) {
  converse("Hello");
  diro::testing::pumpFrame(window_.window());
  const auto bubble = placeInWindow(find<Gtk::Widget>(root_, "message-bubble-user"));
  ASSERT_EQ(bubble[2], 360 - 16) << "the user's bubble stands 16 px in from the right";
  for (const char* key : {"microphone-kaelo", "chat-composer-kaelo", "send-kaelo", "unity-learning-speech-notice"}) {
    SCOPED_TRACE(key);
    const auto [left, top, right, bottom] = placeInWindow(find<Gtk::Widget>(root_, key));
    EXPECT_GE(left, 16);
    EXPECT_LE(right, bubble[2]);
    EXPECT_LE(bottom, 720);
  }
  EXPECT_EQ(placeInWindow(find<Gtk::Widget>(root_, "send-kaelo"))[2], bubble[2]) << "the send button ends where the bubbles do";
}

}  // namespace
}  // namespace diro::shell

namespace diro::shell {
namespace {

// The empty chat on a phone: all of it readable and clear of the composer, and "Begin your
// conversation" puts the keyboard focus into the composer, ready for the first words.
TEST_F(RealChatPaneTest, TheEmptyChatStandsClearOfTheComposerAndBeginningFocusesIt) {
  diro::testing::pumpFrame(window_.window());
  for (const diro::testing::LookFault& fault : diro::testing::findCutOrCoveredText(window_.window())) {
    ADD_FAILURE() << fault;
  }
  const auto explore = placeInWindow(find<Gtk::Widget>(root_, "dash-chat-explore"));
  const auto composer = placeInWindow(find<Gtk::Widget>(root_, "chat-composer-kaelo"));
  EXPECT_LE(explore[3], composer[1]) << "\"Explore Kaelo Online\" ends above the composer";
  Gtk::Widget& field = composerText();
  ASSERT_FALSE(field.has_focus());
  press(root_, "dash-chat-begin");
  EXPECT_TRUE(pumpUntil([&] { return field.has_focus(); }, "the composer focused"));
}

// A tap on the chat outside any control (a bubble) takes the focus from the composer, and the
// keyboard with it.
TEST_F(RealChatPaneTest, ATapOutsideAnyControlPutsTheComposerAway) {
  converse("Hello");
  Gtk::Widget& keyed = find<Gtk::Widget>(root_, "chat-composer-kaelo");
  Gtk::Widget& field = composerText();
  diro::testing::typeInto(keyed, "More");
  ASSERT_TRUE(field.has_focus());
  diro::testing::tap(find<Gtk::Widget>(root_, "message-bubble-assistant"));
  diro::testing::pump();
  EXPECT_FALSE(field.has_focus());
  EXPECT_EQ(pane_->state().composer().text(), "More") << "the draft stays";
}

}  // namespace
}  // namespace diro::shell

namespace diro::shell {
namespace {

// The microphone takes the focus from the composer and starts dictation after what was typed;
// what is heard follows the typed words; a second tap stops, and the final words stay. Writing
// in the composer while listening cancels the dictation. Send waits while listening.
TEST_F(RealChatPaneTest, TheMicrophoneDictatesAfterTheTypedWordsAndWritingCancelsIt) {
  using correction::DiroOstrelVoicePhase;
  Gtk::Widget& keyed = find<Gtk::Widget>(root_, "chat-composer-kaelo");
  Gtk::Widget& field = composerText();
  diro::testing::typeInto(keyed, "Please ");
  ASSERT_TRUE(field.has_focus());
  press(root_, "microphone-kaelo");
  ASSERT_TRUE(pumpUntil([&] { return testing::showsText(root_, "Listening\u2026 tap the microphone to stop."); },
                        "listening"));
  EXPECT_FALSE(field.has_focus()) << "the keyboard goes while speaking";
  EXPECT_EQ(speechPlatform_.captures, 1);
  speechPlatform_.say("read me a psalm");
  ASSERT_TRUE(pumpUntil([&] { return pane_->state().composer().text() == "Please read me a psalm"; }, "the words"));
  EXPECT_FALSE(find<Gtk::Widget>(root_, "send-kaelo").get_sensitive()) << "no send while listening";

  press(root_, "microphone-kaelo");
  ASSERT_TRUE(pumpUntil([&] { return speechPlatform_.stops == 1 && !testing::showsText(root_, "Listening\u2026 tap the microphone to stop."); },
                        "the stop"));
  diro::testing::pump();
  EXPECT_EQ(pane_->state().composer().text(), "Please read me a psalm");

  // Again, and then a tap into the composer: the dictation is cancelled, the text stays.
  press(root_, "microphone-kaelo");
  ASSERT_TRUE(pumpUntil([&] { return speechPlatform_.captures == 2 && testing::showsText(root_, "Listening\u2026 tap the microphone to stop."); },
                        "listening again"));
  diro::testing::tap(keyed);
  ASSERT_TRUE(pumpUntil([&] { return speechPlatform_.cancels >= 1; }, "the cancel"));
  ASSERT_TRUE(pumpUntil([&] { return !testing::showsText(root_, "Listening\u2026 tap the microphone to stop."); },
                        "not listening"));
  EXPECT_EQ(pane_->state().composer().text(), "Please read me a psalm");
  EXPECT_TRUE(field.has_focus());
}

}  // namespace
}  // namespace diro::shell
