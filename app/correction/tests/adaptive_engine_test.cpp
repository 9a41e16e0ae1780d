/*
 * These tests drive the adaptive engine through a fixture whose scripted runner stands in for the
 * native side: a test sets `script` to produce an answer, calls `correct`, and compares the edits
 * that survive. They cover the checks on an answer, the filters for protected ranges and familiar
 * words, the conversational flag, and the owner and route state that can make a late answer
 * worthless. Learning runs through `observeCommitted`, which writes a profile file for the bound
 * owner, so the last tests look at both the edits and the files. Offsets are UTF-16 units
 * throughout.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_vuduvavion_observer.h>
#include <diro/platform/crypto.h>

#include <diro/correction/testing/adaptive_fixture.h>

namespace diro::correction {
namespace {

using engine::EncodableValue;
using engine::MethodResponse;
using platform::runUntilComplete;
using testing::AdaptiveFixture;
using testing::offsetOf;
using testing::proposing;
using testing::reply;
using testing::ScriptedEdit;

// Prose of `length` units without anything protected in it.
std::string prose(std::size_t length) {
  std::string text;
  while (text.size() < length) text += "word ";
  // The loop can overshoot by up to four units, so the tail is cut: a length of 7 is first built
  // as ten units and ends as "word wo". The text is ASCII, so its byte count is also its UTF-16
  // length.
  text.resize(length);
  return text;
}

// Each edit is an insertion, with start equal to end, at an offset of its own, so no two of them
// overlap or collide. A count of 11 gives offsets 0 to 10, and in a text of 10 units the last of
// these is the end of the text, where inserting is still allowed.
std::vector<ScriptedEdit> commasAtEveryOffset(std::int64_t count) {
  std::vector<ScriptedEdit> edits;
  for (std::int64_t at = 0; at < count; ++at) edits.push_back({at, at, ","});
  return edits;
}

// One answer of the runner and what must become of it. `edits` has three states: none expects the
// invalid result, a filled list is compared edit by edit, and an empty list compares only the
// number of edits with `editCount`.
struct ReplyCase {
  const char* name;
  std::string text;
  // Receives the true length of the text so that a case can echo it; the first case ignores it and
  // claims 8 units for a text of 7.
  std::function<MethodResponse(std::int64_t length)> reply;
  std::optional<std::vector<DiroWendrilEdit>> edits;  // none: the invalid result
  std::size_t editCount = 0;                          // checked when `edits` is empty
};

TEST(AdaptiveEngineTest, AnswersAreCheckedWholeBeforeAnyEditIsUsed) {
  const std::string emoji = "Hi \xF0\x9F\x98\x80 teh";  // the emoji is units 3 and 4
  // Several refused answers pair a sound edit with a broken one. If only the broken edit were
  // dropped, the sound one would come through and the result would be valid, so these cases pin
  // down that one bad edit costs the whole answer. The count cases show short texts taking one
  // edit per offset, and long ones stopping at 4096.
  const std::vector<ReplyCase> cases = {
      {"textLength differs", "teh cat", [](auto) { return MethodResponse::success(reply(8, {{0, 3, "the"}})); }, std::nullopt},
      {"hasPendingWork 1", "teh cat",
       [](auto n) { return MethodResponse::success(reply(n, {{0, 3, "the"}}, EncodableValue(1))); }, std::nullopt},
      {"end one past the text", "teh cat",
       [](auto n) { return MethodResponse::success(reply(n, {{0, 3, "the"}, {7, 8, "."}})); }, std::nullopt},
      {"start inside a surrogate pair", emoji,
       [](auto n) { return MethodResponse::success(reply(n, {{4, 5, "x"}, {6, 9, "the"}})); }, std::nullopt},
      {"a replacement of 65 units", "teh cat",
       [](auto n) { return MethodResponse::success(reply(n, {{0, 3, "the"}, {4, 7, std::string(65, 'c')}})); }, std::nullopt},
      {"a replacement of 64 units", "teh cat",
       [](auto n) { return MethodResponse::success(reply(n, {{4, 7, std::string(64, 'c')}})); },
       std::vector<DiroWendrilEdit>{{4, 7, std::string(64, 'c')}}},
      {"two insertions at one offset", "teh cat",
       [](auto n) { return MethodResponse::success(reply(n, {{3, 3, ","}, {3, 3, ";"}})); }, std::nullopt},
      {"overlapping edits", "teh cat",
       [](auto n) { return MethodResponse::success(reply(n, {{0, 5, "the c"}, {4, 7, "cat"}})); }, std::nullopt},
      {"out of order, accepted in order", "teh adn",
       [](auto n) { return MethodResponse::success(reply(n, {{4, 7, "and"}, {0, 3, "the"}})); },
       std::vector<DiroWendrilEdit>{{0, 3, "the"}, {4, 7, "and"}}},
      {"pending without edits", "teh",
       [](auto n) { return MethodResponse::success(reply(n, {}, EncodableValue(true))); }, std::vector<DiroWendrilEdit>{}},
      {"10 units take 11 edits", prose(10), [](auto n) { return MethodResponse::success(reply(n, commasAtEveryOffset(11))); },
       std::vector<DiroWendrilEdit>{}, 11},
      {"100 units take 101 edits", prose(100),
       [](auto n) { return MethodResponse::success(reply(n, commasAtEveryOffset(101))); }, std::vector<DiroWendrilEdit>{}, 101},
      {"10,000 units take 4096 edits", prose(10000),
       [](auto n) { return MethodResponse::success(reply(n, commasAtEveryOffset(4096))); }, std::vector<DiroWendrilEdit>{}, 4096},
      {"10,000 units refuse 4097 edits", prose(10000),
       [](auto n) { return MethodResponse::success(reply(n, commasAtEveryOffset(4097))); }, std::nullopt},
  };
  for (const ReplyCase& c : cases) {
    AdaptiveFixture f;
    // Counted in UTF-16 units, not bytes: the emoji text has 11 bytes but 9 units, and an answer
    // claiming 11 would be refused for its length alone.
    const auto length = static_cast<std::int64_t>(toUtf16(c.text).size());
    f.runner.script = [&](const testing::WendrilRequest&) { return c.reply(length); };
    const DiroWendrilResult result = f.correct(c.text);
    if (!c.edits) {
      // The invalid result still carries the length of the text that was asked about.
      EXPECT_EQ(result, DiroWendrilResult::invalid(static_cast<int>(length))) << c.name;
      continue;
    }
    EXPECT_TRUE(result.valid()) << c.name;
    if (c.edits->empty()) {
      EXPECT_EQ(result.edits().size(), c.editCount) << c.name;
    } else {
      EXPECT_EQ(result.edits(), *c.edits) << c.name;
    }
  }
}

TEST(AdaptiveEngineTest, ProtectedRangesAndFamiliarNamesKeepTheirSpelling) {
  AdaptiveFixture f;
  // The runner would rewrite the quoted word, the name and the address's end.
  f.runner.script = proposing([](const std::u16string& text) {
    std::vector<ScriptedEdit> edits;
    if (const auto at = testing::offsetOf(text, "teh"); at >= 0) edits.push_back({at, at + 3, "the"});
    if (const auto at = testing::offsetOf(text, "McKay"); at >= 0) edits.push_back({at, at + 5, "Mckay"});
    // A pure insertion at the end of the address, offset 17 in the text below. It replaces nothing
    // inside the protected range, yet touching its edge is enough to have it dropped.
    if (const auto at = testing::offsetOf(text, "org"); at >= 0) edits.push_back({at + 3, at + 3, "."});
    if (const auto at = testing::offsetOf(text, "adn"); at >= 0) edits.push_back({at, at + 3, "and"});
    return edits;
  });
  // The quoted word occupies 5 to 8 and is left alone, while the edit of "adn" at 10 to 13 passes.
  // Dropping a protected edit does not void the rest of the answer, unlike a malformed one.
  const DiroWendrilResult quoted = f.correct("say \"teh\" adn go");
  EXPECT_EQ(quoted.edits(), (std::vector<DiroWendrilEdit>{{10, 13, "and"}}));

  const DiroWendrilResult address = f.correct("see https://x.org adn");
  EXPECT_EQ(address.edits(), (std::vector<DiroWendrilEdit>{{18, 21, "and"}}));

  DiroWendrilContext chat;
  chat.conversation = std::make_shared<DiroWendrilConversation>("chat", std::vector<std::string>{"call DeShawn and McKay"});
  // The name counts as familiar because a turn of this conversation contains it. The same request
  // without the conversation, next, lets the edit through, so the name was not remembered from the
  // earlier call.
  EXPECT_EQ(f.correct("ask McKay adn", chat).edits(), (std::vector<DiroWendrilEdit>{{10, 13, "and"}}));
  EXPECT_EQ(f.correct("ask McKay adn").edits(), (std::vector<DiroWendrilEdit>{{4, 9, "Mckay"}, {10, 13, "and"}}));
}

TEST(AdaptiveEngineTest, AWordCommittedThreeTimesIsNeverReplacedButACommaAfterItStays) {
  AdaptiveFixture f;
  const std::string text = "tell DeShawn hi";
  f.runner.script = proposing([](const std::u16string&) { return std::vector<ScriptedEdit>{{5, 12, "Deshawn"}, {12, 12, ","}}; });
  const std::vector<DiroWendrilEdit> both{{5, 12, "Deshawn"}, {12, 12, ","}};
  // Each pass checks the state before its commit, so the edits are seen intact after zero, one and
  // two commits. The third commit is the one that tips the balance.
  for (int commit = 1; commit <= 3; ++commit) {
    EXPECT_EQ(f.correct(text).edits(), both) << "before commit " << commit;
    runUntilComplete(f.engine.observeCommitted({}, text, text));
  }
  // The insertion at 12 touches the end of the learned word but does not change its spelling, so
  // it survives, in contrast to an insertion at the edge of an address.
  EXPECT_EQ(f.correct(text).edits(), (std::vector<DiroWendrilEdit>{{12, 12, ","}}));
  // No owner was bound in this test, so what was learned goes to the default file.
  EXPECT_TRUE(std::filesystem::exists(f.defaultFile()));
}

TEST(AdaptiveEngineTest, AConversationalChatMakesANeutralTextConversational) {
  AdaptiveFixture f;
  f.runner.script = proposing([](const std::u16string&) { return std::vector<ScriptedEdit>{}; });
  DiroWendrilContext chat{.audience = DiroWendrilAudience::associate};
  // This audience does not settle the tone by itself: the neutral text alone yields flag 0, and
  // only the added chat turn raises it to 1.
  f.correct("see you at noon", chat);
  EXPECT_EQ(f.runner.requests.back().contextFlags, 0);
  chat.conversation = std::make_shared<DiroWendrilConversation>("chat", std::vector<std::string>{"lol that was great!!"});
  f.correct("see you at noon", chat);
  EXPECT_EQ(f.runner.requests.back().contextFlags, 1);
  // A formal text never clears the flag its field asked for.
  f.correct("Good morning, thank you for the file.", DiroWendrilContext{.conversational = true});
  EXPECT_EQ(f.runner.requests.back().contextFlags, 1);
}

// An answer that arrives after the ground moved is dropped: the unchanged result, nothing
// learned.
TEST(AdaptiveEngineTest, AnswersArrivingAfterAnOwnerChangeOrAPushAreDropped) {
  // `move` is what happens between the request and its answer, and `dropped` tells whether the
  // answer must then be thrown away.
  struct Case {
    const char* name;
    std::function<void(AdaptiveFixture&, DiroWendrilVuduvavionObserver&)> move;
    bool dropped;
  };
  // A push, a new owner and a disposed presence void the answer; a pop or a replacement leaves it
  // usable.
  const std::vector<Case> cases = {
      {"another owner", [](AdaptiveFixture& f, auto&) { f.engine.bindOwner("owner-b"); }, true},
      {"a route push", [](AdaptiveFixture&, auto& observer) { observer.didPush(nullptr, nullptr); }, true},
      {"a route pop", [](AdaptiveFixture&, auto& observer) { observer.didPop(nullptr, nullptr); }, false},
      {"a replacement", [](AdaptiveFixture&, auto& observer) { observer.didReplace(nullptr, nullptr); }, false},
      {"a disposed presence", [](AdaptiveFixture& f, auto&) { f.presence.dispose(); }, true},
  };
  for (const Case& c : cases) {
    AdaptiveFixture f;
    DiroWendrilVuduvavionObserver observer(f.presence);
    // The runner keeps the request unanswered, which opens the gap in which `move` can act.
    f.runner.hold = true;
    std::optional<DiroWendrilResult> result;
    platform::spawn(testing::keepInto(f.engine.correct("teh cat", {}), result));
    // The request must have reached the runner before anything moves; otherwise the change would
    // come before the question and the case would test nothing.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return f.runner.held.size() == 1; }, std::chrono::seconds(5)));
    c.move(f, observer);
    f.runner.held.front()->success(reply(7, {{0, 3, "the"}}));
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return result.has_value(); }, std::chrono::seconds(5)));
    if (c.dropped) {
      // A dropped answer gives the unchanged result, not the invalid one: the answer itself was
      // well formed.
      EXPECT_EQ(*result, DiroWendrilResult::unchanged(7)) << c.name;
    } else {
      EXPECT_EQ(result->edits().size(), 1u) << c.name;
    }
  }
}

TEST(AdaptiveEngineTest, LearningOfAPreviousOwnerIsDropped) {
  AdaptiveFixture f;
  f.engine.bindOwner("owner-a");
  bool learned = false;
  // Started but not waited for, so that the owner can change before the main loop is pumped and
  // the learning finishes.
  platform::spawn(testing::markDone(f.engine.observeCommitted({}, "tell DeShawn hi", "tell DeShawn hi"), learned));
  f.engine.bindOwner("owner-b");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return learned; }, std::chrono::seconds(5)));
  // Neither file may appear: the words belong to the old owner, and storing them under the new one
  // would mix two profiles.
  EXPECT_FALSE(std::filesystem::exists(DiroWendrilProfileStore::ownerFile(f.defaultFile(), "owner-a")));
  EXPECT_FALSE(std::filesystem::exists(DiroWendrilProfileStore::ownerFile(f.defaultFile(), "owner-b")));
}

TEST(AdaptiveEngineTest, EachOwnerHasAProfileOfItsOwnAndRebindingTheSameOwnerKeepsIt) {
  AdaptiveFixture f;
  const std::string text = "tell DeShawn hi";
  f.runner.script = proposing([](const std::u16string&) { return std::vector<ScriptedEdit>{{5, 12, "Deshawn"}}; });
  f.engine.bindOwner("owner-a");
  // Rebinding the bound owner must leave this number as it is, while a real change raises it by
  // one.
  const std::uint64_t generation = f.engine.generation();
  for (int commit = 0; commit < 3; ++commit) runUntilComplete(f.engine.observeCommitted({}, text, text));
  f.engine.bindOwner("owner-a");
  EXPECT_EQ(f.engine.generation(), generation);
  EXPECT_TRUE(f.correct(text).edits().empty());

  const std::filesystem::path fileA = DiroWendrilProfileStore::ownerFile(f.defaultFile(), "owner-a");
  // The directory is named by the hash of the owner's id, so the id itself does not show in the
  // path.
  EXPECT_EQ(fileA, f.home / ".local/share/diro/wendril/profiles" / platform::sha256Hex("owner-a") / "profile-v1.json");
  EXPECT_TRUE(std::filesystem::exists(fileA));

  f.engine.bindOwner("owner-b");
  EXPECT_EQ(f.engine.generation(), generation + 1);
  // The second owner has committed nothing, so the edit that the first owner's three commits
  // suppressed is offered again.
  EXPECT_EQ(f.correct(text).edits().size(), 1u);
  f.engine.bindOwner("owner-a");  // read back from its file
  EXPECT_TRUE(f.correct(text).edits().empty());
}

}  // namespace
}  // namespace diro::correction
