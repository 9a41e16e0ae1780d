// The conversation thread as alice meets it, against the fake backend with the real online
// adapter, bob writing from his own account: the 5 s refresh, sends and their sentences, the
// composer's keys, the prayer placed from the picker and dragging one bubble onto another.

#include "messenger_fixture.h"

#include <diro/church/pages/wordboard.h>
#include <diro/church/wordboard_text.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/messenger/prayer_share.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/testing/window_input.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_watch.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/image.h>
#include <gtkmm/textview.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;

// A send that waits for `gate` and then goes through `real` (none: fails). A plain function,
// since a coroutine lambda's captures go with the adapter that holds it.
platform::Task<DiroSocialActionResult> heldSend(std::shared_ptr<platform::Completer<void>> gate,
                                                std::optional<DiroSocialOperation<DiroSocialActionResult, DiroConversationDraft>> real,
                                                DiroConversationDraft draft) {
  // The gate comes before the check of `real`, so a send that is going to fail also keeps the page
  // busy until the test lets it go.
  co_await *gate;
  if (!real) throw StateError("held");
  co_return co_await (*real)(draft);
}

constexpr const char* kNotConfirmed =
    "The community service did not confirm this send. Your draft remains on this phone.";

// The shared base of the thread tests. With the default false the page behaves as on the phone;
// the desk classes pass true, which changes how a drag starts and what Enter does.
class ThreadTest : public ::testing::Test, public MessengerFixture {
 public:
  explicit ThreadTest(bool palette = false) : MessengerFixture(palette) {}

  // Opens alice's conversation with bob, through a replaced adapter if one is given, and returns
  // after the first refresh. The page belongs to the navigator, so the stored pointer and the
  // returned reference are good only until the page is popped; opening again points `page` at the
  // new one.
  VeshThreadPage& openThread(std::optional<DiroSocialAdapter> adapter = std::nullopt) {
    page = &open(std::make_unique<VeshThreadPage>(session, conversation(), adapter.value_or(alice->adapter), false, clock));
    settle();
    return *page;
  }
  // Lets the running refresh finish and the page draw what it changed.
  void settle() {
    // Needs a page that is still alive, as it reads through `page`. It waits for a refresh only; a
    // send or a merge has to be waited for through busy() or the status line.
    EXPECT_TRUE(pumpUntil([&] { return !page->refreshing(); }, "the refresh"));
    pumpFrames();
  }
  void tick() {
    // Moves the test's clock by exactly one refresh period, so no real time passes. Under a cover
    // no refresh starts and settle returns without waiting for one.
    clock.advance(VeshThreadPage::kRefreshPeriod);
    settle();
  }
  // Empty when the line is missing as well as when it is blank, so tests can wait for any answer
  // or compare with "".
  std::string status() {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(window, "vesh-composer-status"));
    return label ? std::string(label->get_text()) : std::string();
  }
  // Looked up on each call, because a reopened thread has a composer of its own.
  ui::MultilineTextField& composer() { return find<ui::MultilineTextField>(window, "vesh-thread-composer"); }
  // Adds to what the composer already holds: after a restored draft "Peace", typing " to you "
  // gives "Peace to you " before trimming.
  void sendTyped(const std::string& text) {
    diro::testing::typeInto(composer(), text);
    press(window, "vesh-thread-send");
  }
  // The id of the listed message with `text`.
  std::string idOf(const std::string& text) {
    // Compares each item's own message and not its parts, so a message drawn inside another's
    // merged bubble is not found by its text. Ids needed after a merge have to be taken before it.
    for (const VeshThreadItem& item : page->items()) {
      if (item.message.text == text) return item.message.id;
    }
    ADD_FAILURE() << "no message " << text;
    return {};
  }
  // Counts the send calls that reached the backend, so a refusal made by the page, or a replaced
  // send that never passes the call on, leaves it unchanged.
  std::size_t sends() const { return backend.calls(kSend).size(); }

  // Drags the bubble of `source` onto that of `target` with the mouse; on the phone the press
  // is held for 500 ms of the page's clock first.
  void drag(const std::string& source, const std::string& target, bool hold) {
    GtkWidget* top = GTK_WIDGET(window.window().gobj());
    auto& from = find<VeshMessageBubble>(window, "vesh-message-" + source);
    // Both points are measured before the button goes down, since the page changes while something
    // is dragged.
    const auto start = diro::testing::pointOnScreen(from.card());
    auto& to = find<VeshMessageBubble>(window, "vesh-message-" + target);
    const auto end = diro::testing::pointOnScreen(to.card());
    diro::testing::input::movePointer(top, start);
    diro::testing::input::buttonDown(top);
    diro::testing::pump();
    // The clock moves between the press and the first motion, because on the phone the bubble must
    // be held in place before it can be dragged. With `hold` false the pointer moves at once.
    if (hold) {
      clock.advance(VeshThreadPage::kPhoneHold);
      diro::testing::pump();
    }
    // Stops halfway first, so that the drag gets motion before it arrives at the target. With a
    // start at y 400 and an end at y 200 this step goes to y 300, at the same x.
    diro::testing::input::movePointer(top, {start.x, (start.y + end.y) / 2});
    diro::testing::pump();
    diro::testing::input::movePointer(top, end);
    diro::testing::pump();
    // Read before the button is released, as the highlight and the drag image belong to the drag
    // and end with it. They are kept as plain flags because a merge can remove the dragged bubble,
    // after which `from` must not be used.
    hovered = to.highlighted();
    sourceHidden = from.get_opacity() < 1;
    imageShown = maybeFind(window, "vesh-thread-drag-image") != nullptr;
    diro::testing::input::buttonUp(top);
    diro::testing::pump();
    // Covers a running refresh only; a test that expects a merge still has to wait until the page
    // is no longer busy.
    settle();
  }

  // Null until a thread is opened, so settle, tick, idOf and drag may only be used after that.
  VeshThreadPage* page = nullptr;
  // Seen mid-drag: the target highlighted, the dragged bubble's place left empty.
  bool hovered = false;
  // Like its neighbours it describes the latest drag only; every call of drag overwrites it.
  bool sourceHidden = false;
  bool imageShown = false;
};

TEST_F(ThreadTest, APeersMessageShowsAtTheNextTickAndNotWhileAnotherPageCoversTheThread) {
  openThread();
  EXPECT_TRUE(showsText(window, "A quiet beginning"));
  sendAs(*bob, "Hello from Bob");
  // Draws without moving the clock, so the message can be missing only because no refresh was due.
  pumpFrames();
  EXPECT_FALSE(showsText(window, "Hello from Bob")) << "nothing before the tick";
  tick();
  EXPECT_TRUE(showsText(window, "Hello from Bob"));
  EXPECT_FALSE(showsText(window, "A quiet beginning"));

  auto cover = std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Cover"), ui::RouteSettings{"cover", {}});
  (void)navigator.push(cover);
  pumpFrames();
  sendAs(*bob, "While covered");
  // Taken after bob's second message is sent, so his own traffic is not counted as a refresh by
  // alice's page.
  const std::size_t queries = backend.requestCount(diro::testing::FakeFirestore::kRunQuery);
  tick();
  tick();
  EXPECT_EQ(backend.requestCount(diro::testing::FakeFirestore::kRunQuery), queries) << "no refresh under a cover";
  navigator.pop();
  pumpFrames();
  // Uncovering the thread does not fetch by itself; the message comes with the next tick.
  EXPECT_FALSE(showsText(window, "While covered"));
  tick();
  EXPECT_TRUE(showsText(window, "While covered"));
}

TEST_F(ThreadTest, AConfirmedSendShowsItsSentenceClearsTheComposerAndListsTheMessage) {
  // Put in the session before the page is built, since the composer takes its draft on opening.
  session.messageDrafts[kChat] = "Peace";
  openThread();
  EXPECT_EQ(composer().controller().text(), "Peace") << "the draft comes back";
  sendTyped(" to you ");
  ASSERT_TRUE(pumpUntil([&] { return status() == "Message sent."; }, "the send"));
  pumpFrames();
  EXPECT_EQ(composer().controller().text(), "");
  // The entry has to be gone and not merely empty, which operator[] could not show because it
  // would create one.
  EXPECT_EQ(session.messageDrafts.count(kChat), 0u);
  ASSERT_EQ(sends(), 1u);
  EXPECT_EQ(backend.calls(kSend)[0].data["text"], "Peace to you") << "trimmed";
  EXPECT_EQ(backend.calls(kSend)[0].data["isPrayer"], false);
  EXPECT_TRUE(showsText(window, "Peace to you"));
}

TEST_F(ThreadTest, BlanksAreKeptAsTheDraftAndNothingIsSent) {
  openThread();
  sendTyped("   ");
  pumpFrames();
  EXPECT_EQ(status(), "Write a message before sending this conversation.");
  // The spaces are kept as typed, while the backend count below shows that nothing was sent.
  EXPECT_EQ(session.messageDrafts[kChat], "   ");
  EXPECT_EQ(sends(), 0u);
}

TEST_F(ThreadTest, ASendThatFailsKeepsTheTextAndSaysItWasNotConfirmed) {
  DiroSocialAdapter failing = alice->adapter;
  failing.sendMessage = [](DiroConversationDraft) -> platform::Task<DiroSocialActionResult> {
    throw StateError("Kaelo Online could not complete this request.");
    // Never reached; it turns the lambda into a coroutine, so the error comes through the awaited
    // task.
    co_return DiroSocialActionResult{};
  };
  openThread(failing);
  sendTyped("Are you there?");
  ASSERT_TRUE(pumpUntil([&] { return status() == kNotConfirmed; }, "the failed send"));
  EXPECT_EQ(composer().controller().text(), "Are you there?");
  EXPECT_EQ(session.messageDrafts[kChat], "Are you there?");
  // The busy state has to end on the failure path too, or no later send could start.
  EXPECT_FALSE(page->busy()) << "the next send may start";
}

TEST_F(ThreadTest, TypingWhileTheDraftSettlesSendsNothingUntilSendIsPressedAgain) {
  auto& runner = underCorrection().adaptive.runner;
  openThread();
  diro::testing::typeInto(composer(), "Peace");
  // Work started from here on is held. The wait for a held entry shows that the send has begun
  // settling "Peace" before more is typed.
  runner.hold = true;
  press(window, "vesh-thread-send");
  ASSERT_TRUE(pumpUntil([&] { return !runner.held.empty(); }, "the draft settling"));
  typeAtTheEnd(composer(), " be with you");
  runner.releaseHeld();
  ASSERT_TRUE(pumpUntil([&] { return status() == "Your draft is still changing. Try again when ready."; },
                        "the refusal"));
  EXPECT_EQ(sends(), 0u);
  // The refusal leaves the later typing in place, so the second press sends the full "Peace be
  // with you".
  EXPECT_EQ(composer().controller().text(), "Peace be with you");
  EXPECT_FALSE(page->busy());

  press(window, "vesh-thread-send");
  ASSERT_TRUE(pumpUntil([&] { return status() == "Message sent."; }, "the second send"));
  ASSERT_EQ(sends(), 1u);
  EXPECT_EQ(backend.calls(kSend)[0].data["text"], "Peace be with you");
}

// The send button shows a send's progress in its icon; the page's refreshes in between, which
// change nothing of it, leave its image as it is.
TEST_F(ThreadTest, TheSendIconFollowsASendAndIsLeftAsItIsByRefreshes) {
  auto gate = std::make_shared<platform::Completer<void>>();
  DiroSocialAdapter waiting = alice->adapter;
  // The lambda is a plain function that hands its captures to heldSend by value; the suspended
  // coroutine then owns them, whatever becomes of the adapter.
  waiting.sendMessage = [gate, real = *alice->adapter.sendMessage](DiroConversationDraft draft) {
    return heldSend(gate, real, std::move(draft));
  };
  openThread(waiting);
  // Asks the button for its image on every call, so a replaced image is read correctly as well.
  auto icon = [this] {
    auto* image = dynamic_cast<Gtk::Image*>(find<Gtk::Button>(window, "vesh-thread-send").get_image());
    return image ? std::string(image->get_icon_name()) : std::string();
  };
  EXPECT_EQ(icon(), "mail-send-symbolic");
  // Remembers the image object and not its icon name. A refresh that put in a new image with the
  // same icon would pass a comparison of names but not the comparison of pointers below.
  const ui::WidgetWatch shown(*find<Gtk::Button>(window, "vesh-thread-send").get_image());
  tick();
  diro::testing::typeInto(composer(), "Peace");
  pumpFrames();
  EXPECT_EQ(shown.get(), find<Gtk::Button>(window, "vesh-thread-send").get_image());

  press(window, "vesh-thread-send");
  ASSERT_TRUE(pumpUntil([&] { return page->busy(); }, "the send starting"));
  pumpFrames();
  EXPECT_EQ(icon(), "content-loading-symbolic");
  // Lets the held send go on to the backend, whose confirmation must bring the first icon back.
  gate->tryComplete();
  ASSERT_TRUE(pumpUntil([&] { return status() == "Message sent."; }, "the send"));
  pumpFrames();
  EXPECT_EQ(icon(), "mail-send-symbolic");
}

// A send that is still running when the page goes keeps the text as the draft, also once the
// server confirms it after all.
TEST_F(ThreadTest, LeavingWhileASendRunsKeepsTheDraft) {
  auto gate = std::make_shared<platform::Completer<void>>();
  DiroSocialAdapter waiting = alice->adapter;
  waiting.sendMessage = [gate, real = *alice->adapter.sendMessage](DiroConversationDraft draft) {
    return heldSend(gate, real, std::move(draft));
  };
  openThread(waiting);
  sendTyped("On its way");
  ASSERT_TRUE(pumpUntil([&] { return page->busy(); }, "the send starting"));
  // Popped while the send still waits at the gate, so the page cannot yet know how it ends and has
  // to keep the text.
  navigator.pop();
  pumpFrames();
  EXPECT_EQ(session.messageDrafts[kChat], "On its way");
  gate->tryComplete();
  ASSERT_TRUE(pumpUntil([&] { return sends() == 1; }, "the late send"));
  // The backend has the call at this point, but what follows its answer may still be queued.
  // Draining the loop lets that run first, so the check below would catch a late removal of the
  // draft.
  platform::drainMainLoop();
  EXPECT_EQ(session.messageDrafts[kChat], "On its way");
}

// A bubbles load that waits for `gate`. A plain function, as heldSend.
platform::Task<DiroSocialBubbleSnapshot> heldBubbles(std::shared_ptr<platform::Completer<void>> gate,
                                                     DiroOptionalSocialOperation<DiroSocialBubbleSnapshot, std::string> real,
                                                     std::string chatId) {
  // The operation is optional and is dereferenced only after the gate, so alice's adapter must
  // offer conversationBubbles.
  co_await *gate;
  co_return co_await (*real)(chatId);
}

// A popped page goes only at a later turn of the main loop; a refresh that ends in between
// rebuilds the composer's chat tools in a page that left its window. (GTK 3's revealer gave a
// child added then the window it had destroyed, and the test program aborted.)
TEST_F(ThreadTest, ARefreshEndingAfterThePageLeftItsWindowRebuildsTheToolsSafely) {
  auto gate = std::make_shared<platform::Completer<void>>();
  DiroSocialAdapter waiting = alice->adapter;
  waiting.conversationBubbles = [gate, real = alice->adapter.conversationBubbles](std::string chatId) {
    return heldBubbles(gate, real, std::move(chatId));
  };
  // The page goes into a plain box and not onto the navigator, so the test decides when it leaves
  // the window and keeps it alive through `thread` meanwhile.
  Gtk::Box holder(Gtk::ORIENTATION_VERTICAL);
  root.pack_start(holder, Gtk::PACK_EXPAND_WIDGET);
  window.show(root);
  auto thread = std::make_unique<VeshThreadPage>(session, conversation(), waiting, false, clock);
  holder.pack_start(*thread, Gtk::PACK_EXPAND_WIDGET);
  thread->show_all();
  pumpFrames();
  // Proves that the first refresh is still held by the gate; if it had ended already, the removal
  // would not happen in the middle of one.
  ASSERT_TRUE(thread->refreshing());
  holder.remove(*thread);
  // Released only after the page is out of the window, so the refresh ends, and the tools are
  // rebuilt, while the page has no window around it.
  gate->complete();
  ASSERT_TRUE(pumpUntil([&] { return !thread->refreshing(); }, "the refresh"));
  // Put back because maybeFind searches from the window and could not see the tools otherwise.
  holder.pack_start(*thread, Gtk::PACK_EXPAND_WIDGET);
  pumpFrames();
  EXPECT_NE(maybeFind(window, "vesh-chat-tool-Prayer Share", ui::Reach::all), nullptr);
  holder.remove(*thread);
}

TEST_F(ThreadTest, LeavingKeepsWhatTheComposerHoldsAndReopeningShowsIt) {
  openThread();
  diro::testing::typeInto(composer(), "Later");
  navigator.pop();
  diro::testing::pump();
  // A popped page is destroyed at a later turn of the loop, so the loop is drained before the
  // stored draft is read.
  platform::drainMainLoop();
  EXPECT_EQ(session.messageDrafts[kChat], "Later");
  openThread();
  EXPECT_EQ(composer().controller().text(), "Later");
}

TEST_F(ThreadTest, OnThePhoneEnterBreaksTheLineAndOnlyTheButtonSends) {
  openThread();
  diro::testing::typeInto(composer(), "ab");
  // On the phone Return is an ordinary character: "ab", the break and "c" make "ab\nc", and no
  // send is counted.
  diro::testing::pressKey(composer().textView(), GDK_KEY_Return);
  diro::testing::typeInto(composer(), "c");
  pumpFrames();
  EXPECT_EQ(composer().controller().text(), "ab\nc");
  EXPECT_EQ(sends(), 0u);
}

TEST_F(ThreadTest, APrayerPlacedAfterAWordGivesTheWordABlankLineAndThePrayerInPrayerMode) {
  openThread();
  diro::testing::typeInto(composer(), "Friend");
  press(window, "vesh-chat-tools-handle");
  pumpFrames();
  press(window, "vesh-chat-tool-Prayer Share");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-prayer-choice-0") != nullptr; }, "the prayer picker"));
  press(window, "vesh-prayer-choice-0");
  // The composer is found again once the picker has closed, which marks the return to the thread.
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-thread-composer") != nullptr; }, "back in the thread"));
  pumpFrames();
  std::string prayer = DiroPrayerShare::prayers()[0];
  // The page leaves off the last character of the stored prayer, so the expected text has to leave
  // it off as well.
  prayer.pop_back();
  // Two line breaks after "Friend" make one blank line between the word and the prayer.
  EXPECT_EQ(composer().controller().text(), "Friend\n\n" + prayer);
  EXPECT_EQ(session.messageDrafts[kChat], "Friend\n\n" + prayer);
  EXPECT_TRUE(page->prayerMode());
  press(window, "vesh-thread-send");
  ASSERT_TRUE(pumpUntil([&] { return status() == "Message sent."; }, "the prayer send"));
  EXPECT_EQ(backend.calls(kSend).back().data["isPrayer"], true);
  EXPECT_TRUE(page->prayerMode()) << "kept across sends";
}


TEST_F(ThreadTest, AddingThePeerConfirmsAndTheButtonSaysSo) {
  openThread();
  auto& add = find<Gtk::Button>(window, "vesh-thread-add-vadov");
  EXPECT_EQ(add.get_label(), "Add to Vadov List");
  press(add);
  ASSERT_TRUE(pumpUntil([&] { return status() == "Added to your Vadov List."; }, "the addition"));
  pumpFrames();
  ASSERT_EQ(session.contacts.size(), 1u);
  EXPECT_EQ(session.contacts[0].id, bob->uid);
  // Looked up again and not read through `add`, as the page has been redrawn since the press and
  // may have built a new button.
  EXPECT_EQ(find<Gtk::Button>(window, "vesh-thread-add-vadov").get_label(), "On your Vadov List");
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-thread-add-vadov").get_sensitive());
}

TEST_F(ThreadTest, AnUnconfirmedAdditionChangesNoContact) {
  DiroSocialAdapter local = alice->adapter;
  local.addVadovByUid = [](std::string uid) -> platform::Task<DiroContact> {
    // The operation succeeds, but the contact is marked local, so the backend has not confirmed
    // it. The page must not take it into the contacts merely because no error was thrown.
    co_return DiroContact{.id = uid, .name = "Bob", .local = true};
  };
  openThread(local);
  press(window, "vesh-thread-add-vadov");
  ASSERT_TRUE(pumpUntil([&] { return !status().empty(); }, "the answer"));
  EXPECT_EQ(status(), "Vadov addition was not confirmed. Try again.");
  EXPECT_TRUE(session.contacts.empty());
}

TEST_F(ThreadTest, TheGiftFlowSaysWhetherItWasDelivered) {
  // The outcome has three forms: true for a delivered gift, nullopt for a flow that was left, and
  // an error. Leaving must produce no sentence at all, which sets it apart from a failure.
  struct Case {
    const char* name;
    std::function<platform::Task<std::optional<bool>>()> outcome;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"delivered", []() -> platform::Task<std::optional<bool>> { co_return true; }, "AirDrop delivered."},
      {"left without a gift", []() -> platform::Task<std::optional<bool>> { co_return std::nullopt; }, ""},
      {"failed", []() -> platform::Task<std::optional<bool>> {
         throw StateError("The AirDrop account changed.");
         co_return false;
       }, "AirDrop could not be opened for this account."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiroSocialAdapter gifting = alice->adapter;
    gifting.openAirdrop = [outcome = c.outcome](Gtk::Widget&, DiroConversationSummary summary) {
      // The page passes on the conversation it shows, and a gift needs its one peer.
      EXPECT_TRUE(summary.peerUid.has_value());
      return outcome();
    };
    openThread(gifting);
    press(window, "vesh-chat-tools-handle");
    pumpFrames();
    press(window, "vesh-chat-tool-AirDrop");
    // Waits on the busy state and not on the status, since the second case rightly ends with an
    // empty line.
    ASSERT_TRUE(pumpUntil([&] { return !page->busy(); }, "the gift flow"));
    settle();
    EXPECT_EQ(status(), c.status);
    // Every case gets a fresh page, so a sentence left by one cannot satisfy the next.
    navigator.pop();
    diro::testing::pump();
  }
}

TEST_F(ThreadTest, AGroupConversationOffersNoProfileNoAdditionAndNoGift) {
  // Opened directly because openThread always uses the conversation with bob. Here peerUid is
  // nullopt, which is how the page recognises a group.
  page = &open(std::make_unique<VeshThreadPage>(session, DiroConversationSummary{kChat, "Bob, Carol", "", std::nullopt},
                                                alice->adapter, false, clock));
  settle();
  EXPECT_EQ(maybeFind(window, "vesh-thread-peer-profile"), nullptr);
  EXPECT_EQ(maybeFind(window, "vesh-thread-add-vadov"), nullptr);
  press(window, "vesh-chat-tools-handle");
  pumpFrames();
  // The gift tool stays listed but switched off, with a tooltip, while the profile and addition
  // buttons are absent altogether.
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-chat-tool-AirDrop").get_sensitive());
  EXPECT_EQ(find<Gtk::Button>(window, "vesh-chat-tool-AirDrop").get_tooltip_text(), "AirDrop — coming next");
}

TEST_F(ThreadTest, AnAnimatedEmojiSentFromThePickerClosesItAndIsListed) {
  openThread();
  press(window, "vesh-chat-tools-handle");
  pumpFrames();
  press(window, "vesh-chat-tool-Animated Emojis");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-emoji-send-preset") != nullptr; }, "the picker"));
  press(window, "vesh-emoji-send-preset");
  // Both conditions are needed: the picker has to be gone and the thread has to have finished its
  // work after the send.
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-thread-composer") != nullptr && !page->busy(); },
                        "back in the thread"));
  settle();
  ASSERT_EQ(sends(), 1u);
  // An emoji message is ordinary text on the backend: the prefix "EMOJI:" and then the frames in
  // order, separated by "|".
  EXPECT_EQ(backend.calls(kSend)[0].data["text"], "EMOJI:🙂|😊|😄|😊|🙂");
  EXPECT_EQ(backend.calls(kSend)[0].data["isPrayer"], false);
  ASSERT_EQ(page->items().size(), 1u);
  EXPECT_NE(maybeFind(window, "vesh-animated-emoji-" + page->items()[0].message.id), nullptr);
  EXPECT_EQ(status(), "") << "the thread's line stays empty for emoji";
}

TEST_F(ThreadTest, AnEmojiSendWhileATextSendRunsIsRefused) {
  auto gate = std::make_shared<platform::Completer<void>>();
  DiroSocialAdapter waiting = alice->adapter;
  waiting.sendMessage = [gate, real = *alice->adapter.sendMessage](DiroConversationDraft draft) {
    return heldSend(gate, real, std::move(draft));
  };
  openThread(waiting);
  sendTyped("first");
  ASSERT_TRUE(pumpUntil([&] { return page->busy(); }, "the text send"));
  // Calls the page directly while the text send waits at the gate. That this runs to completion
  // shows that the refusal is immediate; an emoji queued behind the text send would never finish
  // here.
  const DiroEmojiSendAnswer answer = platform::runUntilComplete(page->sendAnimatedEmoji("EMOJI:🙂|😊"));
  EXPECT_FALSE(answer.accepted);
  EXPECT_EQ(answer.message, "Another send is in progress.");
  gate->tryComplete();
  ASSERT_TRUE(pumpUntil([&] { return status() == "Message sent."; }, "the text send ending"));
  // Only the text arrived; the refused emoji was not sent later either.
  EXPECT_EQ(sends(), 1u);
}

// Bubbles: "A" by alice and "B" by bob may merge; a prayer and an emoji never do.
class DragTest : public ThreadTest {
 public:
  // The messages are sent before any thread is opened, so the first refresh lists all four and the
  // tests can take their ids at once.
  explicit DragTest(bool palette = false) : ThreadTest(palette) {
    sendAs(*alice, "A");
    sendAs(*bob, "B");
    sendAs(*bob, "Bless you", /*prayer=*/true);
    sendAs(*alice, "EMOJI:🙂|😊");
  }
};

// The same four messages as in DragTest, with a palette, under which a drag needs no hold.
class DeskDragTest : public DragTest {
 public:
  DeskDragTest() : DragTest(true) {}
};

TEST_F(DragTest, OnThePhoneAHeldBubbleDroppedOnAnotherMergesThem) {
  openThread();
  // Taken before the drag, because after the merge B is no longer an item of its own and idOf
  // would not find it.
  const std::string a = idOf("A"), b = idOf("B");
  drag(b, a, /*hold=*/true);
  EXPECT_TRUE(hovered) << "the bubble under the drag is highlighted";
  EXPECT_TRUE(sourceHidden) << "the dragged bubble's place shows nothing";
  EXPECT_TRUE(imageShown) << "a copy follows the pointer";
  EXPECT_EQ(maybeFind(window, "vesh-thread-drag-image"), nullptr) << "and goes with the drop";
  ASSERT_TRUE(pumpUntil([&] { return !page->busy(); }, "the merge"));
  settle();
  // The bubble that was dropped on becomes the root, and its id comes first: dragging b onto a
  // stores ids [a, b] with root a.
  EXPECT_EQ(storedGroups(), platform::Json::array({{{"ids", {a, b}}, {"root", a}}}));
  EXPECT_EQ(maybeFind(window, "vesh-message-" + b), nullptr) << "B is drawn inside A's bubble";
  EXPECT_TRUE(showsText(window, "A"));
  EXPECT_TRUE(showsText(window, "B"));
  ASSERT_NE(maybeFind(window, "vesh-part-sender-" + b), nullptr) << "two senders: names above the parts";
}

TEST_F(DragTest, WithoutTheHoldNothingDrags) {
  openThread();
  // The same pair that merges when held; the missing 500 ms are the only difference.
  drag(idOf("B"), idOf("A"), /*hold=*/false);
  EXPECT_FALSE(hovered);
  EXPECT_TRUE(storedGroups().is_null());
}

TEST_F(DeskDragTest, WithAPaletteADragStartsAtOnceAndMerges) {
  openThread();
  const std::string a = idOf("A"), b = idOf("B");
  drag(b, a, /*hold=*/false);
  ASSERT_TRUE(pumpUntil([&] { return !page->busy(); }, "the merge"));
  settle();
  EXPECT_EQ(storedGroups(), platform::Json::array({{{"ids", {a, b}}, {"root", a}}}));
  EXPECT_EQ(maybeFind(window, "vesh-message-" + b), nullptr);
}

TEST_F(DeskDragTest, DropsOnItselfOfPrayersAndEmojiOrWhileBusyDoNothing) {
  auto gate = std::make_shared<platform::Completer<void>>();
  DiroSocialAdapter waiting = alice->adapter;
  // Given no real operation, the held send ends in an error once released. It never reaches the
  // backend, so it cannot disturb the count of commits.
  waiting.sendMessage = [gate](DiroConversationDraft draft) { return heldSend(gate, std::nullopt, std::move(draft)); };
  openThread(waiting);
  // The prayer and the emoji are found by their raw stored text, as the items keep the message and
  // not its drawn form.
  const std::string a = idOf("A"), b = idOf("B"), prayer = idOf("Bless you"), emoji = idOf("EMOJI:🙂|😊");
  // Counted before the first drag, so a single merge written by any of the drops below would show.
  const std::size_t commitsBefore = backend.requestCount(diro::testing::FakeFirestore::kCommit);
  struct Case {
    const char* name;
    std::string source, target;
  };
  for (const Case& c : std::vector<Case>{{"onto itself", a, a},
                                         {"a prayer dragged", prayer, a},
                                         {"onto a prayer", b, prayer},
                                         {"an emoji dragged", emoji, a},
                                         {"onto an emoji", b, emoji}}) {
    SCOPED_TRACE(c.name);
    drag(c.source, c.target, false);
    EXPECT_FALSE(hovered);
    EXPECT_FALSE(page->busy());
  }
  // Busy: a send is held.
  sendTyped("hold on");
  ASSERT_TRUE(pumpUntil([&] { return page->busy(); }, "the held send"));
  // The pair b onto a does merge when the page is idle, so only the running send can be what
  // prevents it here.
  drag(b, a, false);
  EXPECT_FALSE(hovered);
  EXPECT_FALSE(sourceHidden) << "no bubble is draggable while busy";
  EXPECT_EQ(backend.requestCount(diro::testing::FakeFirestore::kCommit), commitsBefore);
  EXPECT_TRUE(storedGroups().is_null());
  // The held coroutine is let go and the page waited for, so that no send is still running when
  // the test ends.
  gate->tryComplete();
  ASSERT_TRUE(pumpUntil([&] { return !page->busy(); }, "the held send ending"));
}

TEST_F(DeskDragTest, ARefusedMergeRefreshesAndSaysSo) {
  DiroSocialAdapter refusing = alice->adapter;
  refusing.changeBubbles = [](std::string, std::string, std::string) -> platform::Task<void> {
    throw StateError("Refresh before merging these bubbles.");
    // Makes the lambda a coroutine though it is never reached; the refusal then comes through the
    // task the page awaits.
    co_return;
  };
  openThread(refusing);
  // Taken after the thread has settled, so any further query belongs to the refresh that follows
  // the refused merge.
  const std::size_t queries = backend.requestCount(diro::testing::FakeFirestore::kRunQuery);
  drag(idOf("B"), idOf("A"), false);
  ASSERT_TRUE(pumpUntil([&] { return status() == "Bubble change was not confirmed. Refreshed shared messages."; },
                        "the refusal"));
  EXPECT_GT(backend.requestCount(diro::testing::FakeFirestore::kRunQuery), queries) << "refreshed";
  // idOf matches separate items only, so finding B by its text already shows that it was not
  // merged on the phone.
  EXPECT_NE(maybeFind(window, "vesh-message-" + idOf("B")), nullptr) << "still on its own";
}

// The thread with a palette, where Enter sends and Shift+Enter breaks the line.
class DeskThreadTest : public ThreadTest {
 public:
  DeskThreadTest() : ThreadTest(true) {}
};

TEST_F(DeskThreadTest, ShiftEnterBreaksTheSelectionEnterSendsAndNeitherActsWhileSending) {
  openThread();
  auto& field = composer();
  diro::testing::typeInto(field, "abcd");
  Gtk::TextView& view = field.textView();
  auto buffer = view.get_buffer();
  // Selects "bc" in "abcd" (offsets 1 to 3). The break replaces the selection, which gives "a\nd"
  // with the caret just after the break, at offset 2.
  buffer->select_range(buffer->get_iter_at_offset(1), buffer->get_iter_at_offset(3));
  pumpFrames();
  diro::testing::pressKey(view, GDK_KEY_Return, GDK_SHIFT_MASK);
  pumpFrames();
  EXPECT_EQ(field.controller().text(), "a\nd");
  EXPECT_EQ(field.controller().selection(), platform::TextSelection::collapsed(2));
  buffer->place_cursor(buffer->end());
  pumpFrames();
  // The keypad's Enter is a different key value from Return and has to behave the same with Shift.
  diro::testing::pressKey(view, GDK_KEY_KP_Enter, GDK_SHIFT_MASK);
  pumpFrames();
  EXPECT_EQ(field.controller().text(), "a\nd\n") << "at the end it appends";
  EXPECT_EQ(sends(), 0u);

  diro::testing::pressKey(view, GDK_KEY_Return);
  ASSERT_TRUE(pumpUntil([&] { return status() == "Message sent."; }, "Enter sending"));
  // The composer held "a\nd\n"; the send trims the break at the end and keeps the one inside.
  EXPECT_EQ(backend.calls(kSend)[0].data["text"], "a\nd");
}

TEST_F(DeskThreadTest, AWordboardTileGoesIntoTheComposerAndTheSheetSends) {
  openThread();
  diro::testing::typeInto(composer(), "Thank");
  press(window, "diro-wordboard-open");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-thread-wordboard") != nullptr; }, "the sheet"));
  auto& board = find<church::DiroWordboard>(window, "vesh-thread-wordboard");
  // The sheet is found before its word banks are loaded, and tiles can be read only after that.
  ASSERT_TRUE(pumpUntil([&] { return board.loaded(); }, "the banks"));
  pumpFrames();
  // Read before the press, because using a tile may change what the board offers next.
  const std::string tile = board.tiles(0)[0];
  press(window, "wordboard-tile-0");
  pumpFrames();
  // The expected text is worked out with the board's own insert rule, from "Thank" with the caret
  // at its end, offset 5. The test thus checks that the page applies the rule to the composer and
  // not how the rule sets spaces.
  const platform::TextEditingValue expected =
      church::DiroWordboardText::insert({"Thank", platform::TextSelection::collapsed(5), {}}, tile);
  EXPECT_EQ(composer().controller().text(), expected.text);
  EXPECT_EQ(session.messageDrafts[kChat], expected.text);
  press(window, "wordboard-send");
  ASSERT_TRUE(pumpUntil([&] { return status() == "Message sent."; }, "the send from the sheet"));
  EXPECT_EQ(maybeFind(window, "vesh-thread-wordboard"), nullptr) << "the sheet closed";
}

TEST_F(DeskThreadTest, WhileSendingTheKeysDoNothing) {
  auto gate = std::make_shared<platform::Completer<void>>();
  DiroSocialAdapter waiting = alice->adapter;
  waiting.sendMessage = [gate, real = *alice->adapter.sendMessage](DiroConversationDraft draft) {
    return heldSend(gate, real, std::move(draft));
  };
  openThread(waiting);
  auto& field = composer();
  diro::testing::typeInto(field, "once");
  // On the desk this Enter starts the send, which then stays at the gate while the other keys are
  // tried.
  diro::testing::pressKey(field.textView(), GDK_KEY_Return);
  ASSERT_TRUE(pumpUntil([&] { return page->busy(); }, "the send starting"));
  diro::testing::pressKey(field.textView(), GDK_KEY_Return, GDK_SHIFT_MASK);
  diro::testing::pressKey(field.textView(), GDK_KEY_Return);
  pumpFrames();
  // Neither a line break nor a cleared field: the text stays as it was sent until the answer
  // comes.
  EXPECT_EQ(field.controller().text(), "once");
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-thread-send").get_sensitive());
  DiroChatToolsScope* tools = DiroChatToolsScope::maybeOf(field);
  ASSERT_NE(tools, nullptr) << "the thread publishes its chat actions";
  EXPECT_FALSE(tools->members().idle());
  // The action itself is taken away while busy, so a tool that reads the scope has nothing to
  // call.
  EXPECT_FALSE(tools->members().chooseGift) << "no gift while busy";
  gate->tryComplete();
  ASSERT_TRUE(pumpUntil([&] { return status() == "Message sent."; }, "the one send"));
  // The second Enter was ignored and not queued, so the backend saw one send.
  EXPECT_EQ(sends(), 1u);
}

// A thread with a merged bubble (two senders), a prayer and an animated emoji: on the phone in
// the messenger's own colours, and on a tablet in each presentation.
class ShotTest : public ::testing::Test {
 public:
  // Works on a fixture passed in, because each test builds its own with another presentation and
  // window size and so cannot inherit a single one.
  static void seed(MessengerFixture& f) {
    f.sendAs(*f.alice, "Shall we pray for the harvest tonight?");
    f.sendAs(*f.bob, "Yes, and for the Okafor family.");
    f.sendAs(*f.bob, "The LORD bless thee, and keep thee.", /*prayer=*/true);
    f.sendAs(*f.alice, "EMOJI:🙏|✨|🙏");
    f.sendAs(*f.bob, "See you at seven.");
    const auto snapshot = platform::runUntilComplete((*f.alice->adapter.conversationBubbles)(MessengerFixture::kChat));
    // Guards the two indexes used below. A failed ASSERT leaves this function only, so the caller
    // would go on to shoot and fail there.
    ASSERT_GE(snapshot.messages.size(), 2u);
    platform::runUntilComplete(
        (*f.alice->adapter.changeBubbles)(MessengerFixture::kChat, snapshot.messages[1].id, snapshot.messages[0].id));
  }
  static void shoot(MessengerFixture& f, const std::string& name) {
    auto& page = f.open(std::make_unique<VeshThreadPage>(f.session, f.conversation(), f.alice->adapter, false, f.clock));
    // Five messages were sent and two of them merged into one bubble, so the thread is complete
    // with four items.
    ASSERT_TRUE(pumpUntil([&] { return !page.refreshing() && page.items().size() == 4; }, "the messages"));
    f.pumpFrames();
    // Checks the merge before the picture is taken; the sender's name above the second part
    // appears only where the parts have different senders.
    ASSERT_NE(maybeFind(f.window, "vesh-part-sender-" + page.items()[0].parts.at(1).id), nullptr) << "merged";
    diro::testing::saveScreenshot(f.window.window(), name);
  }
};

TEST_F(ShotTest, OnThePhone) {
  // No presentation is given, so the page is drawn in the messenger's own colours.
  MessengerFixture f(std::nullopt, 360, 720);
  seed(f);
  shoot(f, "messenger-thread-360x720");
}

TEST_F(ShotTest, OnATabletInEachPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Built inside the loop, so each presentation gets its own window and backend and the seeded
    // messages do not add up from one picture to the next.
    MessengerFixture f(look, 1440, 900);
    seed(f);
    shoot(f, look.screenshotName("messenger-thread-1440x900"));
  }
}

}  // namespace
}  // namespace diro::messenger
