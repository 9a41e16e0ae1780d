// The order of a pane's chat turns (answers at once, storage one turn after the other) and the
// merge of a read-back history with the messages shown.

#include <diro/shell/chat_pipeline.h>
#include <diro/shell/conversation_merge.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace diro::shell {
namespace {

using namespace std::chrono_literals;
using platform::Completer;
using platform::Task;

// One merge item: the letter is the message, the index tells copies apart.
struct Item {
  std::string key;
  std::string origin;  // "r" (store) or "l" (shown)
};

// Each character becomes one item, so a repeated letter gives items with equal keys: "AAB" with
// "r" makes two stored copies of A and one of B.
std::vector<Item> itemsOf(const std::string& letters, const std::string& origin) {
  std::vector<Item> items;
  for (char c : letters) items.push_back({std::string(1, c), origin});
  return items;
}

// Every item is written as key, origin and a space. The trailing space is part of the result,
// which is why the expected strings below end with one, as in "Ar Br ".
std::string render(const std::vector<Item>& items) {
  std::string text;
  for (const Item& item : items) text += item.key + item.origin + " ";
  return text;
}

TEST(ConversationMergeTest, KeepsShownItemsAndAddsStoredOnesInPlace) {
  struct Case {
    std::string remote, local, merged;
  };
  // An "l" in the result means the shown copy won over the stored one. In AXB against AB the
  // letters A and B match and stay shown, while X comes from the store and lands between them.
  // Copies are matched one to one: AAB against AB pairs one A and adds the other as "Ar". The
  // shown order also holds: for BA against AB the stored A comes after B, finds no shown partner
  // there, and is added at the end.
  const Case cases[] = {
      {"AB", "ABC", "Al Bl Cl "},
      {"AXB", "AB", "Al Xr Bl "},
      {"AB", "", "Ar Br "},
      {"", "C", "Cl "},
      {"AB", "ACB", "Al Cl Bl "},
      {"AAB", "AB", "Al Ar Bl "},
      {"BA", "AB", "Al Bl Ar "},
      {"AA", "AA", "Al Al "},
      {"ABC", "ABC", "Al Bl Cl "},
  };
  // The key is the letter alone. With the origin in it, a stored A and a shown A would not match
  // and each merge would show both.
  const std::function<std::string(const Item&)> keyOf = [](const Item& item) { return item.key; };
  for (const Case& c : cases) {
    EXPECT_EQ(render(mergeConversationHistory(itemsOf(c.remote, "r"), itemsOf(c.local, "l"), keyOf)), c.merged)
        << "remote " << c.remote << ", local " << c.local;
  }
}

// A store whose every call waits for the test, writing to one log in the order calls finish.
class ChatPipelineTest : public ::testing::Test {
 protected:
  // Suspends until the test completes the completer, so the test decides when and in which order
  // the answers come. The text "fail" is turned into an exception, which lets a test choose a
  // failing service with the same call that delivers an answer.
  Task<std::string> answerWhen(Completer<std::string> answer) {
    std::string text = co_await answer;
    if (text == "fail") throw FormatError("The service failed.");
    co_return text;
  }

  // The entries in the log tell the turns apart by name: turn "1" answered with "answer 1" writes
  // "u1" and then "a1:answer 1". The answer handed to afterAnswer goes to a list of its own,
  // because its order follows the arrival of the answers and not the storage queue.
  DiroChatTurn<std::string> turn(const std::string& name, Completer<std::string> answer) {
    return {
        .request = [this, answer] { return answerWhen(answer); },
        .isCurrent = [this] { return current_; },
        .persistUser = [this, name]() -> Task<void> {
          log_.push_back("u" + name);
          // Thrown after the log entry is written, so a failed store still shows that it was
          // attempted.
          if (failUser_) throw StateError("Not stored.");
          co_return;
        },
        .persistAnswer = [this, name](std::string answer) -> Task<void> {
          log_.push_back("a" + name + ":" + answer);
          co_return;
        },
        .afterAnswer = [this](std::string answer) -> Task<void> {
          aside_.push_back(answer);
          if (failAside_) throw StateError("Not archived.");
          co_return;
        },
    };
  }

  // An empty answer is ambiguous until done is set. After that, a non-empty error means the
  // request failed, and no answer with no error means the turn was dropped as no longer current.
  struct Outcome {
    bool done = false;
    std::optional<std::string> answer;
    std::string error;
  };
  std::shared_ptr<Outcome> start(DiroChatTurn<std::string> turn) {
    auto outcome = std::make_shared<Outcome>();
    // The coroutine gets its data as parameters, not captures: parameters are kept in the
    // coroutine's frame, while the captures of this temporary lambda would be gone once it first
    // suspends. The outcome is shared because both the running coroutine and the test hold it.
    platform::spawn([](DiroChatPipeline& pipeline, DiroChatTurn<std::string> turn,
                       std::shared_ptr<Outcome> outcome) -> Task<void> {
      try {
        Task<std::optional<std::string>> asking = pipeline.request<std::string>(std::move(turn));
        outcome->answer = co_await std::move(asking);
      } catch (const std::exception& error) {
        outcome->error = error.what();
      }
      // Set after the try block, so a wait on done ends for a failed turn too.
      outcome->done = true;
    }(pipeline_, std::move(turn), outcome));
    return outcome;
  }

  DiroChatPipeline pipeline_;
  std::vector<std::string> log_;
  std::vector<std::string> aside_;
  bool current_ = true;
  bool failUser_ = false;
  bool failAside_ = false;
};

TEST_F(ChatPipelineTest, StoresTurnsInTheOrderSentWhateverOrderTheAnswersCome) {
  Completer<std::string> first, second;
  auto one = start(turn("1", first));
  auto two = start(turn("2", second));
  second.tryComplete("answer 2");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return two->done; }, 5s));
  // The second answer is shown at once; its storage waits for the first turn.
  EXPECT_EQ(two->answer, "answer 2");
  EXPECT_EQ(log_, (std::vector<std::string>{"u1"}));
  first.tryComplete("answer 1");
  // Waits for the log as well as for the answer, since an answer is handed over without waiting
  // for its storage. Four entries are two messages and two answers.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return one->done && log_.size() == 4; }, 5s));
  EXPECT_EQ(log_, (std::vector<std::string>{"u1", "a1:answer 1", "u2", "a2:answer 2"}));
  // Second before first: this step runs as each answer arrives, outside the storage order checked
  // above.
  EXPECT_EQ(aside_, (std::vector<std::string>{"answer 2", "answer 1"}));
}

TEST_F(ChatPipelineTest, AFailedTurnStoresItsMessageOnlyAndTheNextGoesOn) {
  Completer<std::string> first, second;
  auto one = start(turn("1", first));
  auto two = start(turn("2", second));
  first.tryComplete("fail");
  second.tryComplete("answer 2");
  // Three entries are the full count here: both messages and the second answer. The failed turn
  // has no answer to store, yet it must release the queue for "u2" to appear.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return one->done && two->done && log_.size() == 3; }, 5s));
  EXPECT_EQ(one->error, "The service failed.");
  EXPECT_EQ(log_, (std::vector<std::string>{"u1", "u2", "a2:answer 2"}));
}

TEST_F(ChatPipelineTest, StoreAndArchiveFailuresNeverReachTheAnswer) {
  failUser_ = true;
  failAside_ = true;
  Completer<std::string> answer;
  auto one = start(turn("1", answer));
  answer.tryComplete("answer 1");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return one->done && log_.size() == 2; }, 5s));
  EXPECT_EQ(one->answer, "answer 1");
  // The answer is stored although storing its message threw, so one failed step does not cancel
  // the next one of the same turn.
  EXPECT_EQ(log_, (std::vector<std::string>{"u1", "a1:answer 1"}));
}

TEST_F(ChatPipelineTest, ATurnThatStopsBeingCurrentStoresNothingMore) {
  Completer<std::string> answer;
  auto one = start(turn("1", answer));
  // Lets the turn run up to its wait for the answer, so "u1" is stored while the turn is still
  // current. What follows then tests the answer alone.
  platform::drainMainLoop();
  EXPECT_EQ(log_, (std::vector<std::string>{"u1"}));
  current_ = false;  // the user signed out while the answer was awaited
  answer.tryComplete("late");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return one->done; }, 5s));
  platform::drainMainLoop();
  // A turn that went stale ends quietly, with neither an answer nor an error. Its text still
  // reaches afterAnswer, so that step does not depend on the turn being current, unlike
  // persistAnswer.
  EXPECT_FALSE(one->answer);
  EXPECT_TRUE(one->error.empty());
  EXPECT_EQ(aside_, (std::vector<std::string>{"late"}));
  EXPECT_EQ(log_, (std::vector<std::string>{"u1"}));

  // A turn that is not current from the start stores not even its message.
  Completer<std::string> next;
  auto two = start(turn("2", next));
  next.tryComplete("ignored");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return two->done; }, 5s));
  platform::drainMainLoop();
  EXPECT_EQ(log_, (std::vector<std::string>{"u1"}));
}

}  // namespace
}  // namespace diro::shell
