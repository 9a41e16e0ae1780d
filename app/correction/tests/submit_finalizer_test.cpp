/*
 * Runs the submit finalizer against a scripted correction engine and checks which text is sent in
 * the end. The finalizer asks for corrections pass by pass until an answer leaves no work pending,
 * and gives nothing when the text cannot settle or the run has been overtaken. Small answer
 * functions build the engine's replies, and each test either lets the runner answer by script or
 * holds its replies to act in between. The last test applies edits to plain text directly.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_submit_finalizer.h>
#include <diro/platform/json.h>
#include <diro/platform/main_loop.h>

#include <diro/correction/testing/adaptive_fixture.h>

#include <fstream>
#include <sstream>

namespace diro::correction {
namespace {

using engine::MethodResponse;
using platform::runUntilComplete;
using testing::AdaptiveFixture;
using testing::offsetOf;
using testing::reply;
using testing::ScriptedEdit;
using testing::WendrilRequest;

// An answer replacing the first `from` in the request's text by `to`.
MethodResponse replacing(const WendrilRequest& request, const std::string& from, const std::string& to, bool pending) {
  // Edits and lengths are counted in UTF-16 units, not in bytes of the UTF-8 text, so both the
  // text and `from` are converted before measuring.
  const std::u16string units = toUtf16(request.text);
  const auto at = offsetOf(units, from);
  std::vector<ScriptedEdit> edits;
  // When `from` does not occur, the answer has no edits. Cases use this on purpose: "zzz" is in
  // none of the texts, so it means "nothing to correct".
  if (at >= 0) edits.push_back({at, at + static_cast<std::int64_t>(toUtf16(from).size()), to});
  return MethodResponse::success(reply(static_cast<std::int64_t>(units.size()), edits, engine::EncodableValue(pending)));
}

using Answer = std::function<MethodResponse(const WendrilRequest&)>;

Answer fix(std::string from, std::string to, bool pending = false) {
  // Captures copies, as the function returned is called long after the arguments of `fix` are
  // gone.
  return [from, to, pending](const WendrilRequest& request) { return replacing(request, from, to, pending); };
}
Answer failing() {
  return [](const WendrilRequest&) { return MethodResponse::error("unavailable", "No engine"); };
}
Answer none() {
  return [](const WendrilRequest&) { return MethodResponse::notImplemented(); };
}

// One text with the engine's scripted answers. An empty `expected` means that the finalizer gives
// nothing, which differs from giving back the text unchanged.
struct FinalizerCase {
  const char* name;
  std::string text;
  std::vector<Answer> answers;  // one per pass; the last repeats
  std::optional<std::string> expected;
  std::size_t passes;
};

TEST(SubmitFinalizerTest, SettlesReturnsTheTextUnchangedOrNothing) {
  // The first answer is treated differently from later ones: if it fails, the typed text is sent,
  // but a failure after pending work gives nothing, since the text is then half corrected.
  const std::vector<FinalizerCase> cases = {
      {"without the native engine the text is sent as typed", "teh cat", {none()}, "teh cat", 1},
      {"a failed first answer sends the text as typed", "teh cat", {failing()}, "teh cat", 1},
      {"one answer with edits settles at once", "teh cat", {fix("teh", "the")}, "the cat", 1},
      {"an answer without edits settles the text", "the cat", {fix("zzz", "z")}, "the cat", 1},
      {"pending work is asked again until it settles", "teh cat adn dog",
       {fix("teh", "the", true), fix("adn", "and", true), fix("zzz", "z")}, "the cat and dog", 3},
      {"pending work then an invalid answer gives nothing", "teh cat", {fix("teh", "the", true), failing()},
       std::nullopt, 2},
      {"A to B and back to A gives nothing", "colour", {fix("colour", "color", true), fix("color", "colour", true)},
       std::nullopt, 2},
      {"64 passes without settling give nothing", "a", {fix("zzz", "z", true)}, std::nullopt, 64},
  };
  for (const FinalizerCase& c : cases) {
    SCOPED_TRACE(c.name);
    AdaptiveFixture f;
    f.runner.script = [&c, &f](const WendrilRequest& request) {
      // The request being answered is already in the list, so the count is at least 1. With two
      // answers, the third request gives min(3, 2) - 1 = 1, the last answer again. In the 64-pass
      // case the index stays 0.
      const std::size_t pass = std::min(f.runner.requests.size(), c.answers.size()) - 1;
      return c.answers[pass](request);
    };
    DiroWendrilSubmitFinalizer finalizer(f.engine);
    const auto settled = runUntilComplete(finalizer.correctCurrent({}, c.text, [] { return true; }));
    EXPECT_EQ(settled, c.expected);
    EXPECT_EQ(f.runner.requests.size(), c.passes);
    // Lets work still queued on the main loop run while the engine and finalizer exist; both are
    // destroyed at the end of this round.
    platform::drainMainLoop();
  }
}

TEST(SubmitFinalizerTest, EveryPassAsksWithTheFinalizingContextOfTheConversation) {
  AdaptiveFixture f;
  // Matches nothing and leaves nothing pending, so the run ends after one pass and there is
  // exactly one request to look at.
  f.runner.script = fix("zzz", "z");
  DiroWendrilSubmitFinalizer finalizer(f.engine);
  DiroWendrilContext context;
  context.conversational = true;
  context.audience = DiroWendrilAudience::associate;
  runUntilComplete(finalizer.correctCurrent(context, "see you", [] { return true; }));
  ASSERT_EQ(f.runner.requests.size(), 1u);
  EXPECT_EQ(f.runner.requests[0].contextFlags, 1);
  platform::drainMainLoop();
}

TEST(SubmitFinalizerTest, AnEditOrANewRunWhileWaitingVoidsTheRun) {
  enum class Interruption { invalidate, composerChanged, newerRun };
  for (const Interruption interruption : {Interruption::invalidate, Interruption::composerChanged, Interruption::newerRun}) {
    SCOPED_TRACE(static_cast<int>(interruption));
    AdaptiveFixture f;
    // Replies wait until the test gives them, which opens the gap in which each interruption
    // happens.
    f.runner.hold = true;
    DiroWendrilSubmitFinalizer finalizer(f.engine);
    bool current = true;
    // The outer optional tells whether the run has ended, the inner one whether it gave a text. A
    // voided run ends with the outer set and the inner empty.
    std::optional<std::optional<std::string>> first;
    platform::spawn(testing::keepInto(finalizer.correctCurrent({}, "teh cat", [&current] { return current; }), first));
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return f.runner.held.size() == 1; }, std::chrono::seconds(5)));
    if (interruption == Interruption::invalidate) finalizer.invalidate();
    if (interruption == Interruption::composerChanged) current = false;
    std::optional<std::optional<std::string>> second;
    if (interruption == Interruption::newerRun) {
      platform::spawn(testing::keepInto(finalizer.correctCurrent({}, "teh dog", [] { return true; }), second));
    }
    // A valid correction for "teh cat", 7 units long with "teh" at 0 to 3. The run must yield
    // nothing although its answer is good, because it was overtaken.
    f.runner.held[0]->success(reply(7, {{0, 3, "the"}}));
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return first.has_value(); }, std::chrono::seconds(5)));
    EXPECT_EQ(*first, std::nullopt);
    if (interruption == Interruption::newerRun) {
      // The second request is awaited only after the first has been answered, so the test holds
      // even if the engine sends one request at a time.
      ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return f.runner.held.size() == 2; }, std::chrono::seconds(5)));
      f.runner.held[1]->success(reply(7, {{0, 3, "the"}}));
      ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return second.has_value(); }, std::chrono::seconds(5)));
      // The newer run is not harmed by the older one's late answer and settles its own text.
      EXPECT_EQ(*second, std::optional<std::string>("the dog"));
    }
    platform::drainMainLoop();
  }
}

TEST(SubmitFinalizerTest, TheCommitLearnedPairsTheSettledTextWithTheTypedOne) {
  AdaptiveFixture f;
  f.runner.script = fix("DeShawnn", "DeShawn");
  DiroWendrilSubmitFinalizer finalizer(f.engine);
  const auto settled = runUntilComplete(finalizer.correctCurrent({}, "McKay met DeShawnn", [] { return true; }));
  EXPECT_EQ(settled, std::optional<std::string>("McKay met DeShawn"));

  // The profile keeps the words the writer typed and kept: McKay, not the corrected DeShawnn
  // (the typed text) nor DeShawn (only the settled text).
  platform::Json profile;
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] {
        std::ifstream in(f.defaultFile());
        std::stringstream text;
        text << in.rdbuf();
        // The profile is written some time after the text settles. A file that is missing or still
        // empty reads as "" and means try again.
        if (text.str().empty()) return false;
        profile = platform::parseJson(text.str());
        return profile.value("totalCommits", 0) == 1;
      },
      std::chrono::seconds(5)));
  ASSERT_TRUE(profile.contains("tokens"));
  std::vector<std::string> words;
  for (const auto& [word, memory] : profile["tokens"].items()) words.push_back(word);
  // The list is exact, so "met" must be absent as well as both spellings of the corrected name.
  EXPECT_EQ(words, (std::vector<std::string>{"McKay"}));
}

TEST(SubmitFinalizerTest, ALongTextGoesThroughTheDocumentEngine) {
  AdaptiveFixture f;
  f.runner.script = fix("teh", "the");
  DiroWendrilSubmitFinalizer finalizer(f.engine);
  // Grows in steps of 5 from 9 characters and ends at 3004. All of it is ASCII, so that is also
  // the number of units, too many for one request of at most 2048.
  std::string text = "teh start";
  while (text.size() < 3000) text += " word";
  const auto settled = runUntilComplete(finalizer.correctCurrent({}, text, [] { return true; }));
  ASSERT_TRUE(settled.has_value());
  // The correction from the first chunk must land at the start of the rejoined text.
  EXPECT_EQ(settled->substr(0, 9), "the start");
  EXPECT_GE(f.runner.requests.size(), 2u);  // in chunks
  for (const auto& request : f.runner.requests) EXPECT_LE(toUtf16(request.text).size(), 2048u);
  platform::drainMainLoop();
}

TEST(SubmitFinalizerTest, ApplyingAResultToPlainText) {
  const std::string emoji = "Hi \xF0\x9F\x98\x80 teh";  // the emoji is units 3 and 4
  EXPECT_EQ(DiroWendrilSubmitFinalizer::applyToText(emoji, DiroWendrilResult(9, {{6, 9, "the"}}, false, true)),
            "Hi \xF0\x9F\x98\x80 the");
  // The edits come in reverse order and are still applied at their original positions, giving "the
  // and".
  EXPECT_EQ(DiroWendrilSubmitFinalizer::applyToText("teh adn", DiroWendrilResult(7, {{4, 7, "and"}, {0, 3, "the"}}, false, true)),
            "the and");
  // The text is 9 units long, and each result breaks one rule. A refused result changes nothing at
  // all: in the overlapping case the first edit would be valid alone, but it is not applied
  // either.
  const std::vector<DiroWendrilResult> refused = {
      DiroWendrilResult(8, {{0, 3, "the"}}, false, true),                 // another length
      DiroWendrilResult(9, {{4, 5, "x"}}, false, true),                   // inside a surrogate pair
      DiroWendrilResult(9, {{0, 3, "x"}, {2, 4, "y"}}, false, true),      // overlapping
      DiroWendrilResult(9, {{1, 1, "x"}, {1, 1, "y"}}, false, true),      // same start
      DiroWendrilResult(9, {{8, 10, "x"}}, false, true),                  // past the end
  };
  for (const DiroWendrilResult& result : refused) EXPECT_EQ(DiroWendrilSubmitFinalizer::applyToText(emoji, result), emoji);
}

}  // namespace
}  // namespace diro::correction
