// The chat pane's state against the loopback chat service and backend: a turn from the
// composer to both messages with their sounds, its failures and what they leave, a sign-out
// while an answer is awaited, the saved history and a new conversation.

#include <diro/shell/chat_pane_state.h>

#include <diro/shell/testing/playable_account.h>

#include <diro/accounts/testing/fake_conversation_functions.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_chat_service.h>
#include <diro/testing/temporary_directory.h>

#include "fake_redez_worker.h"

#include <gtest/gtest.h>

#include <fstream>

namespace diro::shell {
namespace {

using namespace std::chrono_literals;
using accounts::DiroAuthStatus;
using diro::testing::FakeFirebaseBackend;
using platform::Task;

// Wires a pane to local fakes and records what it does: sounds, archived answers and focus
// requests. The service lambdas capture the fixture, so panes must not outlive it; the tests keep
// them as locals.
class ChatPaneStateTest : public ::testing::Test {
 protected:
  DiroChatPaneState::Account account() { return session_.account(); }
  DiroChatPaneState::Services services() {
    DiroChatPaneState::Services services;
    // The chat client runs on the manual clock, so its 180 s budget passes only when a test calls
    // clock_.advance.
    services.chat = {.origin = chat_.origin(), .clock = &clock_, .makeHttpClient = chat_.httpClientFactory()};
    services.emitSound = [this](DiroChatSound sound) { sounds_.push_back(sound); };
    services.focusComposer = [this] { ++focusRequests_; };
    services.recordAnswer = [this](std::string persona, std::string, std::string, std::string answer) -> Task<void> {
      archived_.push_back(persona + ": " + answer);
      co_return;
    };
    return services;
  }
  // Returns once loading is over, whether the read worked or failed; a test that cares must check
  // historyFailed. It uses EXPECT because the ASSERT macros work only in functions that return
  // void.
  std::unique_ptr<DiroChatPaneState> openPane(std::string id = "kaelo", std::string title = "Living Kaelo") {
    auto pane = std::make_unique<DiroChatPaneState>(DiroChatPersona{id, title, title}, account(), services());
    pane->start();
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return !pane->loading(); }, 10s));
    return pane;
  }
  void signOut() { session_.signOut(); }
  void type(DiroChatPaneState& pane, std::string text) { pane.composer().setText(std::move(text)); }
  // Waits for both stages of a turn to end and returns false if they do not within 10 s, which is
  // why callers wrap it in ASSERT_TRUE. It says nothing about whether the turn succeeded.
  bool settle(DiroChatPaneState& pane) {
    return platform::pumpMainLoopUntil([&] { return !pane.sending() && !pane.finalizing(); }, 10s);
  }

  // Must stay ahead of conversations_ and session_: members are initialised in declaration order,
  // and both are built from this account.
  accounts::testing::SignedInTestAccount user_;
  accounts::testing::FakeConversationFunctions conversations_{user_.backend};
  diro::testing::FakeChatService chat_;
  platform::ManualClock clock_;
  testing::PlayableAccount session_{user_.controller, user_.uid};
  std::vector<DiroChatSound> sounds_;
  std::vector<std::string> archived_;
  int focusRequests_ = 0;
};

TEST_F(ChatPaneStateTest, ATurnShowsBothMessagesAndStoresThem) {
  auto pane = openPane();
  ASSERT_TRUE(pane->canSend());
  // The outer spaces must be gone everywhere further on: in the shown message, in the stored log
  // and in the answer that echoes the text.
  type(*pane, "  Hello  ");
  pane->send();
  // Right after send the turn may be in either stage, so either flag will do here; the next line
  // waits for the sending stage.
  EXPECT_TRUE(pane->finalizing() || pane->sending());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return pane->sending(); }, 10s));
  // Checked before the turn has settled: the user's message is already shown and the composer is
  // already empty while the answer is still awaited.
  EXPECT_EQ(pane->messages(), (std::vector<DiroChatMessage>{{"Hello", true}}));
  EXPECT_EQ(pane->composer().text(), "");
  ASSERT_TRUE(settle(*pane));
  EXPECT_EQ(pane->messages(), (std::vector<DiroChatMessage>{{"Hello", true}, {"kaelo: Hello", false}}));
  EXPECT_EQ(sounds_, (std::vector<DiroChatSound>{DiroChatSound::messageSent, DiroChatSound::messageReceived}));
  EXPECT_FALSE(pane->notice());
  // settle watches only the pane's flags, so the two stored entries are waited for separately
  // before the log is compared.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return conversations_.appendLog().size() == 2; }, 10s));
  EXPECT_EQ(conversations_.appendLog(), (std::vector<std::string>{"user:Hello", "assistant:kaelo: Hello"}));
  // The persona appears twice because the fixture writes "kaelo: " before an answer that is itself
  // "kaelo: Hello".
  EXPECT_EQ(archived_, (std::vector<std::string>{"kaelo: kaelo: Hello"}));
  EXPECT_EQ(chat_.requestBodies("/chat/kaelo").at(0).at("session_id"), "diro_" + user_.uid + "_kaelo");

  // A blank composer only focuses it.
  type(*pane, "   ");
  // The focus count goes from 0 to 1 and the message count stays at 2, so no turn was started.
  pane->send();
  ASSERT_TRUE(settle(*pane));
  EXPECT_EQ(focusRequests_, 1);
  EXPECT_EQ(pane->messages().size(), 2u);
}

// Whatever the cause, a failed turn must leave the same things behind: the user's message stays in
// the list, the text returns to the composer, and a notice and the failure sound follow. The cases
// are a timeout, an error status, an error while the user types something new, and a persona whose
// turn fails with no error scripted.
TEST_F(ChatPaneStateTest, AFailedAnswerKeepsTheMessageAndGivesTheDraftBack) {
  // A reply with a hold name is kept back by the chat service until the test releases that name;
  // with an empty name the test has nothing to wait for.
  struct Case {
    std::string persona;
    diro::testing::JsonScriptedReply reply;
    const char* notice;
    std::string typedMeanwhile;  // put into the composer while the answer is awaited
  };
  const Case cases[] = {
      {"kaelo", {.hold = "late"}, DiroChatPaneState::kTimedOut, ""},
      {"kaelo", {.status = 503, .json = platform::OrderedJson{{"detail", "busy"}}}, DiroChatPaneState::kCouldNotComplete, ""},
      {"kaelo", {.status = 503, .hold = "typed"}, DiroChatPaneState::kCouldNotComplete, "Something new"},
      {"device", {}, DiroChatPaneState::kCouldNotComplete, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    // The fixture is shared by all the cases, so sounds of the previous one have to go before the
    // exact comparison below.
    sounds_.clear();
    auto pane = openPane(c.persona, "Device");
    // Earlier cases' messages come back with the saved history.
    const std::size_t before = pane->messages().size();
    chat_.scriptNext("/chat/kaelo", c.reply);
    type(*pane, "Hello");
    pane->send();
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return pane->messages().size() == before + 1; }, 10s));
    if (!c.reply.hold.empty()) {
      // Once the service holds the request, the client has already started its budget timer.
      // Advancing the clock any earlier could miss that timer, and the timeout case would not end.
      ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount(c.reply.hold) == 1; }, 10s));
    }
    if (!c.typedMeanwhile.empty()) {
      type(*pane, c.typedMeanwhile);
      // Released only after the new text is in the composer, so the failure finds a draft that it
      // must not overwrite.
      chat_.release(c.reply.hold);
    }
    // Exactly the client's request budget. The reply is still held at this point, so the timer is
    // what ends the turn.
    if (c.reply.hold == "late") clock_.advance(180s);
    ASSERT_TRUE(settle(*pane));
    EXPECT_EQ(pane->notice(), c.notice);
    ASSERT_EQ(pane->messages().size(), before + 1);
    EXPECT_EQ(pane->messages().back(), (DiroChatMessage{"Hello", true}));
    // The sent text comes back only into an empty composer: "" becomes "Hello", while "Something
    // new" stays as typed.
    EXPECT_EQ(pane->composer().text(), c.typedMeanwhile.empty() ? "Hello" : c.typedMeanwhile);
    EXPECT_EQ(sounds_, (std::vector<DiroChatSound>{DiroChatSound::messageSent, DiroChatSound::operationFailed}));
    // Lets the timed-out reply arrive after the checks and drains the loop while the pane still
    // exists; in the other cases nothing is held under this name.
    chat_.release("late");
    platform::drainMainLoop();
  }
}

TEST_F(ChatPaneStateTest, SigningOutWhileWaitingEmptiesThePaneAndDropsTheAnswer) {
  auto pane = openPane();
  chat_.scriptNext("/chat/kaelo", {.hold = "answer"});
  type(*pane, "Hello");
  pane->send();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("answer") == 1; }, 10s));
  // With the user's message stored before the sign-out, the log comparison further down can change
  // only if the dropped answer gets stored too.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return conversations_.appendLog().size() == 1; }, 10s));
  signOut();
  // Nothing pumps the loop between signOut and these checks, so the pane has to empty itself
  // during the change notification.
  EXPECT_TRUE(pane->messages().empty());
  EXPECT_FALSE(pane->sending());
  EXPECT_TRUE(pane->ready());
  chat_.release("answer");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.requestCount("/chat/kaelo") == 1; }, 10s));
  // The predicate is never true, so the loop runs for the full 300 ms. An answer that wrongly came
  // through would have that time to show up, since an absence cannot be waited for.
  platform::pumpMainLoopUntil([] { return false; }, 300ms);
  EXPECT_TRUE(pane->messages().empty());
  EXPECT_EQ(conversations_.appendLog(), (std::vector<std::string>{"user:Hello"}));
  EXPECT_EQ(sounds_, (std::vector<DiroChatSound>{DiroChatSound::messageSent}));

  // Signed out, a send asks to sign in and keeps the draft, silently.
  type(*pane, "Still there?");
  pane->send();
  ASSERT_TRUE(settle(*pane));
  EXPECT_EQ(pane->notice(), DiroChatPaneState::kSignInToSend);
  EXPECT_TRUE(pane->connectRequired());
  EXPECT_EQ(pane->composer().text(), "Still there?");
  // Still the one sound from the first "Hello": neither the dropped answer nor the refused send
  // added another.
  EXPECT_EQ(sounds_.size(), 1u);
}

// The saved message belongs to the first user, and so does the half-typed draft; both must vanish
// when the uid changes.
TEST_F(ChatPaneStateTest, AnotherUserNeverSeesThePreviousConversation) {
  conversations_.seed(user_.uid, "god", {{"user", "Private"}});
  auto pane = openPane("god", "Living God");
  ASSERT_EQ(pane->messages().size(), 1u);
  type(*pane, "Half a thought");
  session_.switchTo("someone-else");
  // Checked before the loop is pumped, so the old conversation must be cleared at the switch and
  // not only when the next load finishes.
  EXPECT_TRUE(pane->messages().empty());
  EXPECT_EQ(pane->composer().text(), "");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane->loading(); }, 10s));
  EXPECT_TRUE(pane->messages().empty());
  // The read for "someone-else" fails because PlayableAccount changes only the uid that the pane
  // sees, while its calls still go to the first user's controller.
  EXPECT_TRUE(pane->historyFailed());
}

TEST_F(ChatPaneStateTest, LoadsTheSavedConversationAndRetriesAFailedRead) {
  conversations_.seed(user_.uid, "word", {{"user", "Hello"}, {"assistant", "Peace"}});
  auto pane = openPane("word", "Living Word");
  EXPECT_EQ(pane->messages(), (std::vector<DiroChatMessage>{{"Hello", true}, {"Peace", false}}));

  // The call succeeds, but "messages" is a string where a list is needed, which must count as a
  // failed read. It is scripted for one call, so the retry gets the seeded messages again.
  user_.backend.scriptNext("listDiroConversationMessages", FakeFirebaseBackend::result({{"messages", "none"}}));
  auto failing = openPane("word", "Living Word");
  EXPECT_TRUE(failing->historyFailed());
  EXPECT_EQ(failing->notice(), DiroChatPaneState::kHistoryFailed);
  // Sending stays blocked while the saved conversation is unknown, and opens again only after a
  // read that works.
  EXPECT_FALSE(failing->canSend());
  failing->retryHistory();
  // Both flags are needed, because loading also ends when a read fails.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !failing->loading() && !failing->historyFailed(); }, 10s));
  EXPECT_TRUE(failing->canSend());
  EXPECT_EQ(failing->messages().size(), 2u);
}

TEST_F(ChatPaneStateTest, ANewConversationStartsEmptyAndAnUnconfirmedOneBlocksSending) {
  conversations_.seed(user_.uid, "kaelo", {{"user", "Old"}});
  auto pane = openPane();
  ASSERT_EQ(pane->messages().size(), 1u);
  pane->refreshConversation();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane->refreshing(); }, 10s));
  EXPECT_TRUE(pane->messages().empty());
  EXPECT_TRUE(pane->freshConversation());
  EXPECT_TRUE(pane->canSend());

  // The reply to the reset is lost, so the pane cannot tell whether the backend carried it out. It
  // must block sending until a history read settles the question.
  user_.backend.loseNextReply("resetDiroConversation");
  pane->refreshConversation();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane->refreshing(); }, 10s));
  EXPECT_EQ(pane->notice(), DiroChatPaneState::kRefreshFailed);
  EXPECT_FALSE(pane->canSend());
  type(*pane, "Hello");
  // The send is tried although canSend is false: no message may appear, which shows that the block
  // holds in send itself and not just in the flag.
  pane->send();
  platform::drainMainLoop();
  EXPECT_TRUE(pane->messages().empty());
  // "Try again" reads the history, which settles the pending reset.
  pane->retryHistory();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane->loading() && !pane->historyFailed(); }, 10s));
  EXPECT_TRUE(pane->canSend());
}

// A correction that returns no text must end the turn before anything is shown or requested. The
// draft stays, and the composer gets the focus once.
TEST_F(ChatPaneStateTest, ACorrectionThatCannotSettleLeavesTheDraft) {
  DiroChatPaneState::Services withCorrection = services();
  withCorrection.correct = [](std::string, std::function<bool()>) -> Task<std::optional<std::string>> {
    co_return std::nullopt;
  };
  // Built by hand because openPane takes the fixture's plain services and has no way to pass the
  // replaced correction.
  DiroChatPaneState pane({"kaelo", "Living Kaelo", "Living Kaelo"}, account(), withCorrection);
  pane.start();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane.loading(); }, 10s));
  type(pane, "Helo");
  pane.send();
  ASSERT_TRUE(settle(pane));
  EXPECT_TRUE(pane.messages().empty());
  EXPECT_EQ(pane.composer().text(), "Helo");
  EXPECT_EQ(focusRequests_, 1);
  EXPECT_EQ(chat_.requestCount("/chat/kaelo"), 0u);
}

}  // namespace
}  // namespace diro::shell

namespace diro::shell {
namespace {

// Covers both ways into the journal. Unlocked, the pane calls saveConversation, where an exception
// means failure; locked, it calls fileDraftInJournal, whose bool says whether the page saved the
// text.
TEST_F(ChatPaneStateTest, FilesTheConversationInTheJournal) {
  struct Case {
    std::string persona;
    bool locked;
    bool savedOnPage;  // what the journal page answers while locked
    std::string source;
    const char* notice;
    DiroChatSound sound;
  };
  // The source can differ from the persona: "word" is filed as "livingWord". "zazev" goes out
  // unchanged, is refused and gives the failure notice. In the last row the page answers false, so
  // neither notice nor sound is expected and that row's sound is not read.
  const Case cases[] = {
      {"word", false, false, "livingWord", DiroChatPaneState::kSavedToJournal, DiroChatSound::contentSaved},
      {"zazev", false, false, "zazev", DiroChatPaneState::kJournalFailed, DiroChatSound::operationFailed},
      {"kaelo", true, true, "kaelo", DiroChatPaneState::kSavedToJournal, DiroChatSound::contentSaved},
      {"kaelo", true, false, "kaelo", nullptr, DiroChatSound::messageSent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.persona + (c.locked ? " locked" : ""));
    std::vector<std::pair<std::string, std::string>> filed;
    DiroChatPaneState::Services journal = services();
    // These lambdas capture locals of the loop body by reference. The pane is declared after them
    // and so is destroyed first.
    journal.journalLocked = [&] { return c.locked; };
    journal.saveConversation = [&](std::string source, std::string text) -> Task<void> {
      // The journal takes only its four sources.
      if (source != "god" && source != "kaelo" && source != "livingWord" && source != "bible") {
        throw ArgumentError("Unsupported journal conversation source.");
      }
      filed.emplace_back(source, text);
      co_return;
    };
    journal.fileDraftInJournal = [&](std::string source, std::string text) -> Task<bool> {
      filed.emplace_back(source, text);
      co_return c.savedOnPage;
    };
    // "kaelo" has two rows on one account. Seeding it a second time would double the conversation
    // and break the exact text comparison below.
    if (conversations_.messages(user_.uid, c.persona).empty()) {
      conversations_.seed(user_.uid, c.persona, {{"user", "Hello"}, {"assistant", "Peace"}});
    }
    DiroChatPaneState pane({c.persona, "Living One", "Living One"}, account(), journal);
    pane.start();
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane.loading() && !pane.messages().empty(); }, 10s));
    sounds_.clear();
    ASSERT_TRUE(pane.saveAvailable());
    pane.saveToJournal();
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane.savingJournal(); }, 10s));
    if (c.notice) {
      EXPECT_EQ(pane.notice(), c.notice);
      EXPECT_EQ(sounds_, (std::vector<DiroChatSound>{c.sound}));
    } else {
      EXPECT_FALSE(pane.notice());
      EXPECT_TRUE(sounds_.empty());
    }
    // Empty for "zazev", whose save throws before anything is recorded. Otherwise the text is the
    // title followed by each turn, labelled "You" or with the persona's title, with blank lines
    // between.
    if (!filed.empty()) {
      EXPECT_EQ(filed.at(0).first, c.source);
      EXPECT_EQ(filed.at(0).second, "Living One\n\nYou: Hello\n\nLiving One: Peace");
    }
  }
}

// Each transcript replaces the one before it and is joined to the text that stood there when
// dictation began. "Hello" with "wor" and then "world" gives "Hello world", with the caret at 5 +
// 1 + 5 = 11. With an empty composer no space is put in front.
TEST_F(ChatPaneStateTest, DictationFollowsWhatWasTypedBeforeIt) {
  auto pane = openPane();
  type(*pane, " Hello ");
  pane->beginDictation();
  pane->applyVoiceTranscript("wor");
  pane->applyVoiceTranscript("world");
  EXPECT_EQ(pane->composer().text(), "Hello world");
  EXPECT_EQ(pane->composer().selection(), platform::TextSelection::collapsed(11));
  pane->composer().clear();
  pane->beginDictation();
  pane->applyVoiceTranscript("world");
  EXPECT_EQ(pane->composer().text(), "world");
}

// A final dictation goes to the learning account of the user who dictated, while that user is
// still the one signed in; the pane says whether it was saved.
TEST_F(ChatPaneStateTest, FinalDictationsAreSavedToTheDictatingUsersLearningAccount) {
  diro::testing::TemporaryDirectory home;
  // The fake worker has to sit at the path where the client looks below the home directory given
  // in its options.
  const std::filesystem::path worker = home.path() / ".local/share/diro/ostrel-corpus";
  university::test::installFakeRedezWorker(worker);
  diro::testing::TemporaryDirectory emptyHome;  // no worker installed: every save fails
  std::filesystem::path homeInUse = home.path();
  std::vector<std::string> owners;
  DiroChatPaneState::Services learning = services();
  // Records an owner for each client created. The home path is copied into the options at that
  // moment, so changing homeInUse later affects only clients created afterwards.
  learning.learningClient = [&](std::string owner, university::DiroRedezAzedaruzClient::CurrentUser current) {
    owners.push_back(owner);
    university::DiroRedezAzedaruzClientOptions options;
    options.home = [at = homeInUse.string()]() -> std::optional<std::string> { return at; };
    return std::make_unique<university::DiroRedezAzedaruzClient>(std::move(current), std::move(owner), std::move(options));
  };
  auto pane = std::make_unique<DiroChatPaneState>(DiroChatPersona{"kaelo", "Living Kaelo", "Kaelo"}, account(), learning);
  pane->start();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane->loading(); }, 10s));
  // Each log entry is a JSON object whose "line" string holds the request as JSON again, hence the
  // two parses. If there is no log file yet, the list is empty.
  auto requests = [&] {
    std::vector<platform::OrderedJson> lines;
    std::ifstream log(worker / "requests.log");
    for (std::string entry; std::getline(log, entry);) {
      lines.push_back(platform::OrderedJson::parse(platform::OrderedJson::parse(entry).at("line").get<std::string>()));
    }
    return lines;
  };

  pane->beginDictation();
  pane->saveLearningTranscript("Grace and peace");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return pane->learningNotice().has_value(); }, 10s));
  EXPECT_EQ(pane->learningNotice(), DiroChatPaneState::kSpeechSaved);
  ASSERT_EQ(requests().size(), 1u);
  const platform::OrderedJson request = requests().at(0);
  EXPECT_EQ(request.at("operation"), "transcript");
  EXPECT_EQ(request.at("text"), "Grace and peace");
  EXPECT_EQ(request.at("recording_id").get<std::string>().size(), 36u);
  EXPECT_EQ(owners, std::vector<std::string>{user_.uid});

  // Another user signs in: the notice and the learning client go; what the first user's
  // dictation still finishes is saved for nobody.
  session_.switchTo("someone-else");
  EXPECT_FALSE(pane->learningNotice().has_value());
  // No dictation was begun for the new user, so this transcript still belongs to the first one and
  // must not reach the worker; the request count stays at 1.
  pane->saveLearningTranscript("Not for them");
  platform::pumpMainLoopUntil([] { return false; }, 200ms);
  EXPECT_EQ(requests().size(), 1u);

  // A save that fails says so and keeps the draft.
  homeInUse = emptyHome.path();
  pane->beginDictation();
  type(*pane, "My draft");
  pane->saveLearningTranscript("Lost words");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return pane->learningNotice().has_value(); }, 10s));
  EXPECT_EQ(pane->learningNotice(), DiroChatPaneState::kSpeechNotSaved);
  EXPECT_EQ(pane->composer().text(), "My draft");
  // Two clients in all: one for the first user and one for this failed save. The transcript left
  // over from the first user's dictation created none.
  EXPECT_EQ(owners, (std::vector<std::string>{user_.uid, "someone-else"}));
}

TEST_F(ChatPaneStateTest, AStudyTurnSendsTheStudyPromptAndStopsWhenTheUserChanges) {
  DiroChatPaneState::Services study = services();
  int interactions = 0;
  // While this is empty the study context is returned at once; once filled, it holds the context
  // read back until the test completes it.
  std::optional<platform::Completer<bool>> gate;
  study.onStudyInteraction = [&] { ++interactions; };
  study.studyContext = [&](std::string) -> Task<platform::OrderedJson> {
    if (gate) {
      platform::Completer<bool> waiting = *gate;
      co_await waiting;
    }
    co_return platform::OrderedJson{{"personal_ul", {"Grace carried me through the winter."}}};
  };
  DiroChatPaneState pane({"word", "Living Word", "Living Word"}, account(), study);
  pane.start();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane.loading(); }, 10s));
  type(pane, "What is grace?");
  EXPECT_EQ(interactions, 1);
  pane.send();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return pane.messages().size() == 2; }, 10s));
  // The request carries the study context together with the question, while the pane's own message
  // shows just what the user typed.
  const std::string sent = chat_.requestBodies("/chat/word").at(0).at("message").get<std::string>();
  EXPECT_NE(sent.find("Grace carried me through the winter."), std::string::npos);
  EXPECT_NE(sent.find("What is grace?"), std::string::npos);
  EXPECT_EQ(pane.messages().at(0).text, "What is grace?");

  // The user changes while the context is read: the turn ends without a request.
  gate.emplace();
  type(pane, "And mercy?");
  pane.send();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return pane.sending(); }, 10s));
  session_.switchTo("someone-else");
  // Completed only after the switch, so the waiting turn resumes under another user. The request
  // count must stay at the 1 from the first question.
  gate->tryComplete(true);
  platform::pumpMainLoopUntil([] { return false; }, 200ms);
  EXPECT_EQ(chat_.requestCount("/chat/word"), 1u);
  EXPECT_TRUE(pane.messages().empty());
}

}  // namespace
}  // namespace diro::shell

namespace diro::shell {
namespace {

// The chef's answer comes from the backend function runDiroPrivateChef, called as the signed-in
// user, and the recipe text must reach the pane's second message.
TEST_F(ChatPaneStateTest, TheChefAnswersWithThePreparedRecipe) {
  platform::Json library = {{"books", platform::Json::array()}};
  for (const char* name : {"Soups", "Stews", "Breads"}) {
    library["books"].push_back({{"file_name", name}, {"content", "lentil soup with garlic " + std::string(300, 'g')}});
  }
  auto corpus = std::make_shared<const coordinator::DiroChefCorpus>(coordinator::DiroChefCorpus::fromJson(library));
  DiroChatPaneState::Services chef = services();
  chef.chefCorpus = [corpus]() -> Task<std::shared_ptr<const coordinator::DiroChefCorpus>> { co_return corpus; };
  std::vector<std::string> callers;
  user_.backend.function("runDiroPrivateChef", [&](const diro::testing::FakeCallableRequest& call) {
    callers.push_back(*call.uid);
    return FakeFirebaseBackend::result({{"content", "Lentil soup\n\nSimmer the lentils."}});
  });
  DiroChatPaneState pane({"chef", "Zidire Dare", "Zidire Dare"}, account(), chef);
  pane.start();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !pane.loading(); }, 10s));
  type(pane, "Something warm with lentils");
  pane.send();
  // Also stops at a notice, so a failed turn ends the wait early and the next assertion prints
  // that notice.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return pane.messages().size() == 2 || pane.notice(); }, 10s));
  ASSERT_EQ(pane.messages().size(), 2u) << pane.notice().value_or("");
  EXPECT_NE(pane.messages()[1].text.find("Simmer the lentils."), std::string::npos);
  EXPECT_EQ(callers, (std::vector<std::string>{user_.uid}));

  // This reply has no "content", so it must end in the failure notice although the call itself
  // succeeded.
  user_.backend.scriptNext("runDiroPrivateChef", FakeFirebaseBackend::result({{"note", "none"}}));
  type(pane, "Bread");
  pane.send();
  ASSERT_TRUE(settle(pane));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return pane.notice().has_value(); }, 10s));
  EXPECT_EQ(pane.notice(), DiroChatPaneState::kCouldNotComplete);
}

}  // namespace
}  // namespace diro::shell
